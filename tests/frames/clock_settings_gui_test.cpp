// The clock settings sheet on its templates from the staged resource library, driven as a user
// would: its result for each mode crosses the clock command bytes into the clock, which writes
// the settings words that "user.cfg" stores; the zero rules, the range checks, the saved mode's
// first choice, the two options written at each click and the help texts from the data disc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "core/user_settings.h"
#include "frames/clock_settings.h"
#include "frames/clock_view.h"
#include "platform/afx/cstring.h"
#include "platform/afx/msgbox.h"
#include "platform/win/window.h"
#include "resources/string_ids.h"

namespace {

namespace fs = std::filesystem;

std::string Stage() {
    // A std::string must not be built from a null pointer, so an unset variable becomes an empty
    // path and the file check in SetUp then stops the test.
    const char* s = std::getenv("KESTRIX_STAGE");
    return s ? s : "";
}

// The click lands 8 pixels from the left edge, at half height. Qt buttons with an indicator react
// only on the indicator and label, so the middle of a wide control could miss. A failed assertion
// here leaves this helper only; the caller goes on.
void Click(CWnd* control) {
    ASSERT_NE(control, nullptr);
    QWidget* w = control->GetWidget();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

// What a user does on a page: shows it, then clicks and types.
struct PageInput {
    // Points into the sheet under test and owns nothing, so an input is valid only while that
    // sheet lives.
    CPropertyPage* page;
    // Clicks are made in this order and before any text is entered, so a custom radio is chosen
    // before its edits are filled.
    std::vector<UINT> clicks;
    // Being a map, the texts are entered in ascending order of control id, not in the order a case
    // lists them.
    std::map<UINT, std::string> texts;
};

class ClockSettingsGui : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // QApplication keeps a reference to argc and uses argv for its whole life, so both are
        // static rather than locals of this function.
        static int argc = 1;
        static char name[] = "clock_settings_gui_test";
        static char* argv[] = {name, nullptr};
        qapp = new QApplication(argc, argv);
        win::AttachGuiThread();
        resources = new testing_support::RealResources;
    }
    static void TearDownTestSuite() {
        // The resources go first, while the QApplication they were created under still exists.
        delete resources;
        delete qapp;
    }
    void SetUp() override {
        ASSERT_TRUE(resources->Loaded()) << "the resource library did not load";
        ASSERT_TRUE(fs::exists(Stage() + "/disc1/clocks.txt")) << "run kestrix-data first";
        chess.m_paths.dataFolder = Stage() + "/disc1/";
        // A known starting mode: the sudden death page is the mode page present when a sheet
        // opens, unless a test saves another mode.
        chess.m_settings[core::kSetClockMode] = kClockSuddenDeath;
        // Each message box is answered with OK at once and its text kept, so no box can block a
        // test. The responder captures this fixture, which is why TearDown has to remove it before
        // the fixture is destroyed.
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override { win::SetMessageBoxResponder(nullptr); }

    // Runs the sheet modally while `act` works on it; the sheet's result.
    static INT_PTR Run(CClockModePS& sheet, const std::function<void()>& act) {
        // The timer is queued before DoModal and fires once the modal loop runs, when the window
        // exists. The action must end by pressing a button that closes the sheet; otherwise
        // DoModal does not return.
        QTimer::singleShot(0, act);
        return sheet.DoModal();
    }

    // Shows each page in turn and enters the input there.
    static void Enter(CClockModePS& sheet, const std::vector<PageInput>& inputs) {
        for (const PageInput& in : inputs) {
            // The page must be part of the sheet at this moment. A mode page is added by its radio
            // on the first page, so that click has to come earlier. On failure the remaining
            // inputs are skipped, but the caller still goes on to press its button.
            ASSERT_TRUE(sheet.SetActivePage(in.page)) << in.page->GetTemplateId();
            QApplication::processEvents();
            for (UINT id : in.clicks)
                Click(in.page->GetDlgItem(id));
            for (const auto& [id, text] : in.texts)
                in.page->SetDlgItemText(int(id), text.c_str());
        }
    }

    static inline QApplication* qapp = nullptr;
    static inline testing_support::RealResources* resources = nullptr;
    // Built anew for each test, so settings written by one test do not reach the next.
    CChessApp chess;
    std::vector<std::string> boxes;
};

std::string Text(UINT id) {
    return testing_support::RealResources::Text(id);
}

// The "user.cfg" word at `index` in the stored bytes.
int32_t StoredWord(const core::UserSettings& s, int index) {
    const auto bytes = s.SettingsBytes();
    const uint8_t* p = bytes.data() + 4 * index;
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                   uint32_t(p[3]) << 24);
}

TEST_F(ClockSettingsGui, EachModeCrossesTheCommandBytesIntoTheClocksSettingsWords) {
    struct Case {
        const char* name;
        // A function rather than plain data, because the inputs hold pointers to the pages of a
        // sheet that is created later, one per case.
        std::function<std::vector<PageInput>(CClockModePS&)> input;
        // The count is the number of values after it: {1, 3, 0, 0, 5} is mode 1 with three values,
        // 0 hours, 0 minutes, 5 seconds.
        std::vector<uint8_t> leadingBytes;  // mode, count, values
        std::map<int, int32_t> words;       // user.cfg words after the clock applied them
    };
    const std::vector<Case> cases = {
        {"sudden death 0:00:05",
         [](CClockModePS& s) {
             return std::vector<PageInput>{
                 {&s.m_mainMenu, {IDC_CLOCK_SUDDEN}, {}},
                 {&s.m_suddenDeath,
                  {IDC_CLOCK_RADIO_CUSTOM},
                  {{IDC_CLOCK_HOURS, "0"}, {IDC_CLOCK_MINUTES, "0"}, {IDC_CLOCK_SECONDS, "5"}}}};
         },
         {1, 3, 0, 0, 5},
         {{core::kSetClockMode, 1},
          {core::kSetPeriod1Time, 5},
          {core::kSetWhiteStartTime, 5},
          {core::kSetBlackStartTime, 5},
          {core::kSetClockSource, 0}}},
        {"sudden death twenty-five minutes",
         [](CClockModePS& s) {
             // No radio on the first page is needed, as sudden death is the saved mode. The preset
             // gives 25 minutes, 25 * 60 = 1500 seconds.
             return std::vector<PageInput>{{&s.m_suddenDeath, {IDC_CLOCK_RADIO_B}, {}}};
         },
         {1, 3, 0, 25, 0},
         {{core::kSetClockMode, 1}, {core::kSetPeriod1Time, 1500}}},
        {"Fischer twenty minutes and ten seconds",
         [](CClockModePS& s) {
             // This click happens while the input list is being built, before Enter runs. Listing
             // it as a later step would be too late, since Enter could not activate the Fischer
             // page. The other modes below do the same.
             Click(s.m_mainMenu.GetDlgItem(IDC_CLOCK_FISCHER));
             return std::vector<PageInput>{{&s.m_fischer, {IDC_CLOCK_RADIO_C}, {}}};
         },
         {2, 5, 0, 20, 0, 0, 10},
         {{core::kSetClockMode, 2}, {core::kSetPeriod1Time, 1200}, {core::kSetIncrement, 10}}},
        {"Fischer chosen, its page never shown",
         [](CClockModePS& s) {
             // Only the radio is clicked, so the page's controls are never used; its defaults, 3
             // minutes and 3 seconds, must still reach the clock as 180 and 3.
             return std::vector<PageInput>{{&s.m_mainMenu, {IDC_CLOCK_FISCHER}, {}}};
         },
         {2, 5, 0, 3, 0, 0, 3},
         {{core::kSetClockMode, 2}, {core::kSetPeriod1Time, 180}, {core::kSetIncrement, 3}}},
        {"two periods, 300 moves in the second",
         [](CClockModePS& s) {
             Click(s.m_mainMenu.GetDlgItem(IDC_CLOCK_MULTI));
             // Eleven values: three times of hours, minutes and seconds, then two move counts. The
             // byte for 300 holds 300 - 256 = 44, yet the settings word must be 300, so the clock
             // cannot be taking the count from that byte alone.
             return std::vector<PageInput>{{&s.m_multiPeriod,
                                            {IDC_CLOCK_TWO_PERIODS},
                                            {{IDC_CLOCK_HOURS, "2"},
                                             {IDC_CLOCK_MOVES1, "40"},
                                             {IDC_CLOCK_P2_HOURS, "1"},
                                             {IDC_CLOCK_MOVES2, "300"},
                                             {IDC_CLOCK_P3_HOURS, "0"},
                                             {IDC_CLOCK_P3_MINUTES, "30"}}}};
         },
         {4, 11, 2, 0, 0, 1, 0, 0, 0, 30, 0, 40, uint8_t(300)},
         {{core::kSetClockMode, 4},
          {core::kSetPeriod1Time, 7200},
          {core::kSetPeriod2Time, 3600},
          {core::kSetPeriod3Time, 1800},
          {core::kSetPeriod1Moves, 40},
          {core::kSetPeriod2Moves, 300}}},
        {"three periods, 500 and 200 moves",
         [](CClockModePS& s) {
             Click(s.m_mainMenu.GetDlgItem(IDC_CLOCK_MULTI));
             // Here the first count is the one too large for a byte: 500 - 256 = 244 in the
             // command, 500 in the word. The times are left at the page's defaults.
             return std::vector<PageInput>{
                 {&s.m_multiPeriod,
                  {IDC_CLOCK_THREE_PERIODS},
                  {{IDC_CLOCK_MOVES1, "500"}, {IDC_CLOCK_MOVES2, "200"}}}};
         },
         {5, 11, 2, 0, 0, 0, 0, 0, 1, 0, 0, uint8_t(500), 200},
         {{core::kSetClockMode, 5}, {core::kSetPeriod1Moves, 500}, {core::kSetPeriod2Moves, 200}}},
        {"one period, its defaults",
         [](CClockModePS& s) {
             Click(s.m_mainMenu.GetDlgItem(IDC_CLOCK_MULTI));
             // An empty input still shows the page. With one period the last time slot is sent all
             // the same, and its 1 hour arrives as 3600 in the third period's word.
             return std::vector<PageInput>{{&s.m_multiPeriod, {}, {}}};
         },
         {3, 11, 2, 0, 0, 0, 0, 0, 1, 0, 0, 40, 0},
         {{core::kSetClockMode, 3}, {core::kSetPeriod1Moves, 40}, {core::kSetPeriod3Time, 3600}}},
        {"hour glass 3:20",
         [](CClockModePS& s) {
             Click(s.m_mainMenu.GetDlgItem(IDC_CLOCK_HOURGLASS));
             // Hour glass sends minutes and seconds without hours: 3 * 60 + 20 = 200, which is
             // also White's starting time.
             return std::vector<PageInput>{{&s.m_hourglass,
                                            {IDC_CLOCK_RADIO_CUSTOM},
                                            {{IDC_CLOCK_MINUTES, "3"}, {IDC_CLOCK_SECONDS, "20"}}}};
         },
         {6, 2, 3, 20},
         {{core::kSetClockMode, 6}, {core::kSetPeriod1Time, 200}, {core::kSetWhiteStartTime, 200}}},
        {"no clock",
         [](CClockModePS& s) {
             return std::vector<PageInput>{{&s.m_mainMenu, {IDC_CLOCK_NONE}, {}}};
         },
         {0, 0},
         {{core::kSetClockMode, 0}, {core::kSetClockRunning, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // OK saves the chosen mode, so without this reset each case would open on the mode of the
        // case before it.
        chess.m_settings[core::kSetClockMode] = kClockSuddenDeath;
        CClockModePS sheet;
        const INT_PTR result = Run(sheet, [&] {
            Enter(sheet, c.input(sheet));
            sheet.PressButton(PSBTN_OK);
        });
        ASSERT_EQ(result, IDOK);
        // The streamed part is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        EXPECT_EQ(chess.m_settings[core::kSetClockMode], sheet.GetMode()) << "word 21 on OK";

        const std::vector<uint8_t> bytes = CClockView::SettingsCommandBytes(sheet);
        // Guards the iterator arithmetic in the next check. The command may be longer than the
        // listed prefix, and only the prefix is compared.
        ASSERT_GE(bytes.size(), c.leadingBytes.size());
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.leadingBytes.size()),
                  c.leadingBytes);
        ClockSettingsArgs args;
        // The copy checks no bounds; the command has to fit in args.bytes.
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(args.bytes));
        core::UserSettings stored;
        // Starts at 1 so that the sudden death case, which expects 0, proves that the clock wrote
        // this word.
        stored[core::kSetClockSource] = 1;
        ChessClock clock;
        // The clock writes through this pointer, so the settings are attached before the command
        // is applied and are declared first to outlive the clock.
        clock.AttachSettings(&stored);
        clock.ApplyReceivedSettings(args);
        for (const auto& [index, value] : c.words)
            EXPECT_EQ(StoredWord(stored, index), value) << "word " << index;
    }
}

TEST_F(ClockSettingsGui, ZeroTimesAreReplacedWithAMessage) {
    struct Case {
        const char* name;
        std::function<std::vector<PageInput>(CClockModePS&)> input;
        // What the sheet must report after OK, as hours, minutes and seconds.
        ClockHms time1, increment;
        UINT message;
    };
    auto fischer = [](std::string m, std::string s, std::string im, std::string is) {
        // Captured by value: the returned function runs long after this helper's string parameters
        // are gone.
        return [=](CClockModePS& sheet) {
            Click(sheet.m_mainMenu.GetDlgItem(IDC_CLOCK_FISCHER));
            return std::vector<PageInput>{{&sheet.m_fischer,
                                           {IDC_CLOCK_RADIO_CUSTOM},
                                           {{IDC_CLOCK_HOURS, "0"},
                                            {IDC_CLOCK_MINUTES, m},
                                            {IDC_CLOCK_SECONDS, s},
                                            {IDC_CLOCK_INC_MINUTES, im},
                                            {IDC_CLOCK_INC_SECONDS, is}}}};
        };
    };
    // Only the part that is zero is replaced, a base time by 3 minutes and an increment by 3
    // seconds. An entered increment of 5 seconds or a base of 1 minute stays as typed. When both
    // are zero, a single message covers both.
    const std::vector<Case> cases = {
        {"Fischer, both zero",
         fischer("0", "0", "0", "0"),
         {0, 3, 0},
         {0, 0, 3},
         kTextFischerBothZero},
        {"Fischer, base zero",
         fischer("0", "0", "0", "5"),
         {0, 3, 0},
         {0, 0, 5},
         kTextFischerBaseZero},
        {"Fischer, increment zero",
         fischer("1", "0", "0", "0"),
         {0, 1, 0},
         {0, 0, 3},
         kTextFischerIncrementZero},
        {"hour glass 0:00",
         [](CClockModePS& sheet) {
             Click(sheet.m_mainMenu.GetDlgItem(IDC_CLOCK_HOURGLASS));
             return std::vector<PageInput>{{&sheet.m_hourglass,
                                            {IDC_CLOCK_RADIO_CUSTOM},
                                            {{IDC_CLOCK_MINUTES, "0"}, {IDC_CLOCK_SECONDS, "0"}}}};
         },
         {0, 1, 0},
         {-1, -1, -1},
         kTextHourGlassZero},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list is shared by the whole test, so the previous case's message has to go before
        // this one is counted.
        boxes.clear();
        CClockModePS sheet;
        const INT_PTR result = Run(sheet, [&] {
            Enter(sheet, c.input(sheet));
            sheet.PressButton(PSBTN_OK);
        });
        // Unlike an entry that is out of range, a zero time does not hold the sheet open: OK ends
        // it with the replaced values.
        ASSERT_EQ(result, IDOK);
        EXPECT_EQ(boxes, std::vector<std::string>{Text(c.message)});
        EXPECT_EQ(sheet.GetTime1(), c.time1);
        EXPECT_EQ(sheet.GetIncrement(), c.increment);
    }
}

TEST_F(ClockSettingsGui, OutOfRangeEntriesKeepTheSheetOpenAndCancelChangesNoMode) {
    // The saved mode differs from the multi-period mode chosen below, so a mode written in spite
    // of Cancel would show.
    chess.m_settings[core::kSetClockMode] = kClockHourGlass;
    // The options start at opposite values, so one click each tests both directions: 0 to 1 and 1
    // to 0.
    chess.m_settings[core::kSetFlagFallSound] = 0;
    chess.m_settings[core::kSetTimeExpiredBox] = 1;
    CClockModePS sheet;
    std::vector<std::string> refused;
    const INT_PTR result = Run(sheet, [&] {
        // The two options are written as they are clicked, whatever ends the sheet.
        Click(sheet.m_mainMenu.GetDlgItem(IDC_CLOCK_FLAG_SOUND));
        Click(sheet.m_mainMenu.GetDlgItem(IDC_CLOCK_EXPIRED_NOTICE));
        Click(sheet.m_mainMenu.GetDlgItem(IDC_CLOCK_MULTI));
        struct Bad {
            UINT id;
            const char* text;
        };
        // Three entries lie just past a value that is accepted elsewhere or past the end of a
        // range: 501 moves, where 500 passes, 3 hours, where 2 passes, and 60 minutes. The last is
        // not a number at all.
        for (Bad bad : {Bad{IDC_CLOCK_MOVES1, "501"}, Bad{IDC_CLOCK_HOURS, "3"},
                        Bad{IDC_CLOCK_P3_MINUTES, "60"}, Bad{IDC_CLOCK_MOVES1, "forty"}}) {
            Enter(sheet, {{&sheet.m_multiPeriod, {}, {{bad.id, bad.text}}}});
            // Cleared after the entry and just before OK, so the count covers only what OK itself
            // reports.
            boxes.clear();
            sheet.PressButton(PSBTN_OK);
            QApplication::processEvents();
            // Refused means exactly one message and a sheet whose window still exists.
            if (boxes.size() == 1 && sheet.GetSafeHwnd())
                refused.push_back(bad.text);
            // Overwrites the bad text, so the next round's message can be put down to its own
            // entry.
            sheet.m_multiPeriod.SetDlgItemText(int(bad.id), bad.id == IDC_CLOCK_HOURS ? "2" : "0");
        }
        sheet.PressButton(PSBTN_CANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(refused, (std::vector<std::string>{"501", "3", "60", "forty"}));
    EXPECT_EQ(chess.m_settings[core::kSetClockMode], kClockHourGlass);
    EXPECT_EQ(chess.m_settings[core::kSetFlagFallSound], 1);
    EXPECT_EQ(chess.m_settings[core::kSetTimeExpiredBox], 0);
}

TEST_F(ClockSettingsGui, TheSavedModeChoosesTheFirstPagesRadioAndTheModePage) {
    // Modes 3, 4 and 5 share one radio and one page. Mode 7 is none of the modes and falls back to
    // sudden death. With no clock the page shown is 1 and no mode page exists.
    struct Case {
        int savedMode;
        UINT checked;
        int shownPage;
    } cases[] = {
        {1, IDC_CLOCK_SUDDEN, 2}, {2, IDC_CLOCK_FISCHER, 3}, {3, IDC_CLOCK_MULTI, 4},
        {4, IDC_CLOCK_MULTI, 4},  {5, IDC_CLOCK_MULTI, 4},   {6, IDC_CLOCK_HOURGLASS, 5},
        {0, IDC_CLOCK_NONE, 1},   {7, IDC_CLOCK_SUDDEN, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.savedMode);
        chess.m_settings[core::kSetClockMode] = c.savedMode;
        CClockModePS sheet;
        UINT checked = 0;
        int shown = 0, pages = 0;
        Run(sheet, [&] {
            // Read while the sheet is still open, as the radio states belong to live controls. If
            // no radio is checked, the result stays 0 and matches no case.
            for (UINT id : {IDC_CLOCK_SUDDEN, IDC_CLOCK_FISCHER, IDC_CLOCK_MULTI,
                            IDC_CLOCK_HOURGLASS, IDC_CLOCK_NONE})
                if (sheet.m_mainMenu.IsDlgButtonChecked(int(id)))
                    checked = id;
            shown = sheet.ShownModePage();
            pages = sheet.GetPageCount();
            sheet.PressButton(PSBTN_CANCEL);
        });
        EXPECT_EQ(checked, c.checked);
        EXPECT_EQ(shown, c.shownPage);
        // The first page plus one mode page makes two; with no clock the first page stands alone.
        EXPECT_EQ(pages, c.shownPage == 1 ? 1 : 2) << "one mode page at a time";
    }
}

TEST_F(ClockSettingsGui, PagesShowTheirHelpTextsAndEnableTheCustomEdits) {
    // A file that cannot be opened gives an empty line, which the check for empty text further
    // down turns into a failure.
    auto firstLine = [](const std::string& file) {
        std::ifstream in(Stage() + "/disc1/" + file);
        std::string line;
        std::getline(in, line);
        return line;
    };
    CClockModePS sheet;
    std::map<std::string, std::string> shown;
    std::vector<bool> enabled;
    Run(sheet, [&] {
        // Keeps the text up to the first carriage return, which ends a line in an edit control. A
        // text without one is kept whole, since substr accepts npos as a length.
        auto help = [&](CPropertyPage& page) {
            CString text;
            page.GetDlgItemText(IDC_CLOCK_HELP, text);
            std::string s = text.str();
            return s.substr(0, s.find('\r'));
        };
        // The first page is already showing when the sheet opens, so it needs no activation.
        shown["clocks.txt"] = help(sheet.m_mainMenu);
        sheet.SetActivePage(&sheet.m_suddenDeath);
        shown["sudden.txt"] = help(sheet.m_suddenDeath);
        // Taken before and after the custom radio is clicked: the edits are closed while a preset
        // is chosen.
        enabled.push_back(sheet.m_suddenDeath.GetDlgItem(IDC_CLOCK_MINUTES)->IsWindowEnabled());
        Click(sheet.m_suddenDeath.GetDlgItem(IDC_CLOCK_RADIO_CUSTOM));
        enabled.push_back(sheet.m_suddenDeath.GetDlgItem(IDC_CLOCK_MINUTES)->IsWindowEnabled());
        // The mode radios are on the first page, so each change of mode returns there, clicks, and
        // only then activates the page that the click brought in.
        sheet.SetActivePage(&sheet.m_mainMenu);
        Click(sheet.m_mainMenu.GetDlgItem(IDC_CLOCK_FISCHER));
        sheet.SetActivePage(&sheet.m_fischer);
        shown["fisher.txt"] = help(sheet.m_fischer);
        sheet.SetActivePage(&sheet.m_mainMenu);
        Click(sheet.m_mainMenu.GetDlgItem(IDC_CLOCK_MULTI));
        sheet.SetActivePage(&sheet.m_multiPeriod);
        shown["multi.txt"] = help(sheet.m_multiPeriod);
        // With the default single period the second move count is disabled; choosing two periods
        // must open it.
        enabled.push_back(sheet.m_multiPeriod.GetDlgItem(IDC_CLOCK_MOVES2)->IsWindowEnabled());
        Click(sheet.m_multiPeriod.GetDlgItem(IDC_CLOCK_TWO_PERIODS));
        enabled.push_back(sheet.m_multiPeriod.GetDlgItem(IDC_CLOCK_MOVES2)->IsWindowEnabled());
        sheet.SetActivePage(&sheet.m_mainMenu);
        Click(sheet.m_mainMenu.GetDlgItem(IDC_CLOCK_HOURGLASS));
        sheet.SetActivePage(&sheet.m_hourglass);
        shown["hglass.txt"] = help(sheet.m_hourglass);
        sheet.PressButton(PSBTN_CANCEL);
    });
    for (const char* file : {"clocks.txt", "sudden.txt", "fisher.txt", "multi.txt", "hglass.txt"}) {
        // Checked first, so that two empty texts cannot pass as a match.
        EXPECT_FALSE(firstLine(file).empty()) << file;
        EXPECT_EQ(shown[file], firstLine(file)) << file;
    }
    // Two pairs of before and after: the sudden death minutes, then the second period's moves.
    EXPECT_EQ(enabled, (std::vector<bool>{false, true, false, true}));
}

}  // namespace
