// The small dialogs on their templates from the resource library: which control edits which
// settings word and what OK and Cancel write back; the player's variables from a "vars.txt" in
// a temporary install folder, including files and profiles that do not fit the tables.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/player_vars.h"
#include "core/user_settings.h"
#include "frames/small_dialogs.h"
#include "platform/afx/cstring.h"
#include "platform/afx/msgbox.h"
#include "platform/win/paths.h"
#include "platform/win/window.h"
#include "support/dialog_fixture.h"

namespace {

// Opens each small dialog modally, works its controls by clicks and text from a queued callback,
// and compares the stored values once the dialog has closed. Run does this for the options, about,
// two-choice and engine dialogs, and ShowVars for the variables dialog, whose list it also
// returns. The tests prepare chess.m_settings, the current player's variables or "vars.txt" before
// the dialog opens, since its contents come from there. That state is global, so a test sets what
// it needs itself, and the current player is cleared after each test.
class SmallDialogs : public frames_test::DialogTest {
  protected:
    // Tests register the address of a Profile on their own stack. It no longer exists by now, so
    // the pointer must not stay set for the next test.
    void TearDown() override {
        DialogTest::TearDown();
        core::SetCurrentPlayerVars(nullptr);
    }

    // Runs `dialog` modally while `act` works on it once it is up; the dialog's result.
    static INT_PTR Run(CDialog& dialog, const std::function<void()>& act) {
        // The callback is queued before DoModal because DoModal blocks; it fires from the dialog's
        // own event loop. The act has to close the dialog, or this function never returns.
        QTimer::singleShot(0, act);
        return dialog.DoModal();
    }
};

// A click where a check box's or a radio button's indicator is, or on a push button.
void Click(CWnd* control) {
    ASSERT_NE(control, nullptr);
    QWidget* w = control->GetWidget();
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

// ---- Options -----------------------------------------------------------------------------------

struct CheckWord {
    UINT control;
    // The index of the word in UserSettings that the control shows and writes.
    int word;
    const char* name;
};
// The position in this table also fixes the starting state: FillSettings turns odd entries on and
// even ones off, so sound effects start off and music starts on.
const CheckWord kChecks[] = {
    {IDC_OPT_SOUND_EFFECTS, core::kSetSoundEffects, "sound effects"},
    {IDC_OPT_MUSIC, core::kSetMusic, "music"},
    {IDC_OPT_ANIMATION, core::kSetAnimateMoves, "piece animation"},
    {IDC_OPT_CHECK_NOTICE, core::kSetCheckNotice, "check notice"},
    {IDC_OPT_EXPLANATIONS, core::kSetExplanations, "explanation boxes"},
    {IDC_OPT_SPEECH, core::kSetSpeech, "speech"},
    {IDC_OPT_PALETTE_WARNING, core::kSetPaletteWarning, "256-colour warning"},
};

// Every settings value set to a different number, the options' words to on and off by turns.
void FillSettings(core::UserSettings& settings) {
    // Distinct numbers make a write to the wrong word visible. This loop has to run first, because
    // the lines after it replace some of the values with ones the controls can show.
    for (int i = 0; i < core::UserSettings::kValueCount; ++i)
        settings[i] = 100 + i;
    for (size_t i = 0; i < std::size(kChecks); ++i)
        settings[kChecks[i].word] = int(i % 2);
    // The intro choice selects one of four buttons, so it needs a value from 0 to 3 and not its
    // filler number.
    settings[core::kSetIntroChoice] = 1;
}

// Toggles one check box per round in a new dialog and then compares the whole settings table. A
// control tied to the wrong word fails twice over: the wrong word changes and its own does not.
TEST_F(SmallDialogs, EachOptionsCheckShowsAndWritesItsOwnWordOnly) {
    for (const CheckWord& check : kChecks) {
        core::UserSettings& settings = chess.m_settings;
        FillSettings(settings);
        // A copy, as settings refers to the live object that the dialog writes.
        core::UserSettings before = settings;
        COptionsDlg dialog;
        std::array<UINT, std::size(kChecks)> shown{};
        const INT_PTR result = Run(dialog, [&] {
            // The states are read before the click, so they show what the dialog loaded.
            for (size_t i = 0; i < std::size(kChecks); ++i)
                shown[i] = dialog.IsDlgButtonChecked(int(kChecks[i].control));
            Click(dialog.GetDlgItem(int(check.control)));
            Click(dialog.GetDlgItem(IDOK));
        });
        ASSERT_EQ(result, IDOK) << check.name;
        for (size_t i = 0; i < std::size(kChecks); ++i)
            EXPECT_EQ(int(shown[i]), before[kChecks[i].word])
                << kChecks[i].name << " did not show its word when " << check.name << " opened";
        for (int i = 0; i < core::UserSettings::kValueCount; ++i) {
            // The words of the check boxes hold 0 or 1, so 1 minus the old value is the toggled
            // one. Music starts at 1 and has to end at 0, while a word such as 100 + i stays as it
            // was.
            const int expected = i == check.word ? 1 - before[i] : before[i];
            EXPECT_EQ(settings[i], expected) << "word " << i << " after toggling " << check.name;
        }
    }
}

TEST_F(SmallDialogs, EachIntroButtonWritesItsChoice) {
    for (int pick = 0; pick < 4; ++pick) {
        FillSettings(chess.m_settings);
        // The starting choice mirrors the pick: pick 0 starts at 3, pick 1 at 2, and so on. The
        // two are never equal, so each click is a real change, and across the rounds each button
        // is also seen as the one checked at the start.
        chess.m_settings[core::kSetIntroChoice] = 3 - pick;
        core::UserSettings before = chess.m_settings;
        COptionsDlg dialog;
        size_t groupSize = 0;
        // Stays -1 if no button of the group is checked, which no expected value matches.
        int shown = -1;
        Run(dialog, [&] {
            std::vector<CButton*> group = dialog.RadioGroup(IDC_OPT_INTRO);
            groupSize = group.size();
            for (size_t i = 0; i < group.size(); ++i)
                if (group[i]->GetCheck() == BST_CHECKED)
                    shown = int(i);
            // If the group is too short, the click is left out and the size check below reports
            // it, without an access past the end.
            if (size_t(pick) < group.size())
                Click(group[size_t(pick)]);
            Click(dialog.GetDlgItem(IDOK));
        });
        EXPECT_EQ(groupSize, 4u) << "movie, pictures and the two without an intro";
        EXPECT_EQ(shown, 3 - pick);
        for (int i = 0; i < core::UserSettings::kValueCount; ++i)
            EXPECT_EQ(chess.m_settings[i], i == core::kSetIntroChoice ? pick : before[i])
                << "word " << i << " after intro button " << pick;
    }
}

TEST_F(SmallDialogs, OptionsCancelAndTheCloseBoxWriteNothing) {
    // Two ways to leave without OK: the Cancel button, and the message a window gets from its
    // close box.
    const std::function<void(CDialog&)> closes[] = {
        [](CDialog& d) { Click(d.GetDlgItem(IDCANCEL)); },
        [](CDialog& d) { ::SendMessage(d.m_hWnd, WM_CLOSE, 0, 0); },
    };
    for (const auto& close : closes) {
        FillSettings(chess.m_settings);
        core::UserSettings before = chess.m_settings;
        COptionsDlg dialog;
        const INT_PTR result = Run(dialog, [&] {
            // Each check box is toggled and the intro moves from 1 to 2, so a stray write on
            // closing would change at least one word.
            for (const CheckWord& check : kChecks)
                Click(dialog.GetDlgItem(int(check.control)));
            Click(dialog.RadioGroup(IDC_OPT_INTRO).at(2));
            close(dialog);
        });
        EXPECT_EQ(result, IDCANCEL);
        for (int i = 0; i < core::UserSettings::kValueCount; ++i)
            EXPECT_EQ(chess.m_settings[i], before[i]) << "word " << i;
    }
}

// ---- About box and two choices -----------------------------------------------------------------

TEST_F(SmallDialogs, AboutBoxOpensOnItsTemplateAndCloses) {
    CAboutDlg dialog;
    std::string title;
    EXPECT_EQ(Run(dialog,
                  [&] {
                      // The title is read while the window exists; after DoModal it would be too
                      // late.
                      title = dialog.GetWindowText().str();
                      Click(dialog.GetDlgItem(IDOK));
                  }),
              IDOK);
    EXPECT_NE(title.find("Kestrix"), std::string::npos) << title;
}

TEST_F(SmallDialogs, TwoChoicesAreTwoSeparateGroups) {
    struct Pick {
        int first, second;
    };
    // The second group is clicked after the first. If the buttons formed one group, that click
    // would clear the first choice, and a pick such as 1 and 1 would not come back. The pair 0 and
    // 0 is left out because the dialog starts with it.
    for (Pick pick : {Pick{1, 0}, Pick{0, 1}, Pick{1, 1}}) {
        CTwoRadioDlg dialog;
        EXPECT_EQ(dialog.m_first, 0);
        EXPECT_EQ(dialog.m_second, 0);
        size_t firstSize = 0, secondSize = 0;
        Run(dialog, [&] {
            std::vector<CButton*> first = dialog.RadioGroup(IDC_TWO_RADIO_FIRST);
            std::vector<CButton*> second = dialog.RadioGroup(IDC_TWO_RADIO_SECOND);
            firstSize = first.size();
            secondSize = second.size();
            // The at() call throws on a group that is too short, where plain indexing would read
            // past its end.
            Click(first.at(size_t(pick.first)));
            Click(second.at(size_t(pick.second)));
            Click(dialog.GetDlgItem(IDOK));
        });
        EXPECT_EQ(firstSize, 2u);
        EXPECT_EQ(secondSize, 2u);
        EXPECT_EQ(dialog.m_first, pick.first);
        EXPECT_EQ(dialog.m_second, pick.second);
    }
}

// ---- Player's variables ------------------------------------------------------------------------

// A profile's variables as the profile hands them out; asking past the table fails the test.
class Profile : public core::PlayerVars {
  public:
    // The table is filled in full whatever count claims, so a test may claim too many variables or
    // a negative number. The values follow from the index: variable 0 is -3, 1 is 7 and 2 is 17.
    explicit Profile(int count) : count(count) {
        for (int i = 0; i < 1000; ++i)
            values[size_t(i)] = i * 10 - 3;
    }
    int GetVarCount() const override { return count; }
    int GetVar(int index) const override {
        // A bad index is first reported as a test failure; at() then throws, so nothing outside
        // the array is read.
        EXPECT_GE(index, 0);
        EXPECT_LT(index, 1000);
        return values.at(size_t(index));
    }
    int count;
    std::array<int, 1000> values{};
};

// Builds a line as the list shows it: the name filled up with dots to 60 characters, then the
// value. "1 Games won" has 11 characters and gets 49 dots. The name must not be longer than 60, or
// the unsigned subtraction wraps round; the longest one used here has 49.
std::string Dotted(const std::string& name, int value) {
    return name + std::string(60 - name.size(), '.') + "= " + std::to_string(value);
}

// Opens the variables dialog, lets `act` work on it, and returns the list's lines.
std::vector<std::string> ShowVars(CPlayerVarsDlg& dialog,
                                  const std::function<void()>& act = nullptr) {
    std::vector<std::string> lines;
    QTimer::singleShot(0, [&] {
        // The act runs before the lines are collected, so the result shows the list as the act
        // left it.
        if (act)
            act();
        for (int i = 0; i < dialog.m_list.GetCount(); ++i) {
            CString text;
            dialog.m_list.GetText(i, text);
            lines.push_back(text.str());
        }
        Click(dialog.GetDlgItem(IDOK));
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    return lines;
}

TEST_F(SmallDialogs, VarsWithoutAPlayerSayNoPlayerLoaded) {
    // The file is there on purpose, so the message can only come from the missing player.
    tree.Write("install/vars.txt", "0 Games played\n1 Games won\n");
    CPlayerVarsDlg dialog;
    EXPECT_EQ(ShowVars(dialog), std::vector<std::string>{"no player loaded"});
}

TEST_F(SmallDialogs, VarsShowEachNameFromTheFileWithItsValue) {
    // Line ends of either kind; the profile's count includes one more than it shows.
    tree.Write("install/vars.txt", "0 Games played\r\n1 Games won\n2 Games lost\n3 Last\n");
    // Four variables give three lines, so "3 Last" must not appear in the list.
    Profile profile(4);
    profile.values[1] = 7;
    core::SetCurrentPlayerVars(&profile);
    // The install folder is made current first, so finding the data folder current at the end
    // proves that the dialog changed it.
    SetCurrentDirectory(chess.m_paths.installFolder.c_str());
    CPlayerVarsDlg dialog;
    const std::vector<std::string> lines = ShowVars(dialog);
    EXPECT_EQ(lines,
              (std::vector<std::string>{Dotted("0 Games played", -3), Dotted("1 Games won", 7),
                                        Dotted("2 Games lost", 17)}));
    char folder[300] = {};
    GetCurrentDirectory(sizeof folder, folder);
    EXPECT_EQ(std::filesystem::path(folder), std::filesystem::path(tree.Path("data")))
        << "the data folder is current again after the file was read";
}

TEST_F(SmallDialogs, VarsWithoutTheFileShowOnlyDotsAndValues) {
    Profile profile(3);
    core::SetCurrentPlayerVars(&profile);
    CPlayerVarsDlg dialog;
    // An empty name leaves 60 dots, and a count of 3 gives two lines.
    EXPECT_EQ(ShowVars(dialog), (std::vector<std::string>{Dotted("", -3), Dotted("", 7)}));
}

// A line longer than a name's room keeps its start and does not push the names after it along.
TEST_F(SmallDialogs, VarsCutALongLineAndKeepTheNamesAfterIt) {
    // This line has 70 characters, of which the first 49 are kept: "5 " and 47 times x. The rest
    // has to be skipped up to the line break; if it were taken as the next name, the values 17 and
    // 27 would stand beside the wrong names.
    const std::string longLine = "5 " + std::string(60, 'x') + " the end";
    const std::string exact = std::string(49, 'e');  // just fits, with its line break
    tree.Write("install/vars.txt", "0 First\n" + longLine + "\n" + exact + "\n3 After\n4 Last");
    Profile profile(5);
    core::SetCurrentPlayerVars(&profile);
    CPlayerVarsDlg dialog;
    const std::vector<std::string> lines = ShowVars(dialog);
    EXPECT_EQ(lines,
              (std::vector<std::string>{Dotted("0 First", -3), Dotted(longLine.substr(0, 49), 7),
                                        Dotted(exact, 17), Dotted("3 After", 27)}));
    // With five variables the list stops at index 3, so the fifth name is read from the dialog
    // directly.
    EXPECT_STREQ(dialog.Name(4), "4 Last") << "a last line without a line break";
}

// More lines than names and a profile that claims more variables than it can hold: both stop
// at the table's 1000.
TEST_F(SmallDialogs, VarsStopAtTheTablesEnd) {
    std::string file;
    // These are 200 lines more than the table has names.
    for (int i = 0; i < 1200; ++i)
        file += "var " + std::to_string(i) + "\n";
    tree.Write("install/vars.txt", file);
    struct Case {
        int claimed;
        size_t shown;
    };
    // The list has one line fewer than the claimed count, after that count is limited to 1000, and
    // never fewer than none. So 5000, 1001 and 1000 all give 999 lines, 2 gives one, and 1, 0 and
    // -5 give an empty list.
    for (Case c : {Case{5000, 999}, Case{1000, 999}, Case{1001, 999}, Case{2, 1}, Case{1, 0},
                   Case{0, 0}, Case{-5, 0}}) {
        Profile profile(c.claimed);
        core::SetCurrentPlayerVars(&profile);
        CPlayerVarsDlg dialog;
        const std::vector<std::string> lines = ShowVars(dialog);
        ASSERT_EQ(lines.size(), c.shown) << "a profile claiming " << c.claimed;
        // An empty list has no last line to look at. For 999 lines the last is "var 998" with the
        // value 9977.
        if (!lines.empty()) {
            EXPECT_EQ(lines.back(),
                      Dotted("var " + std::to_string(c.shown - 1), int(c.shown - 1) * 10 - 3))
                << c.claimed;
        }
        // The names are read up to the last place in the table even when the profile claims few
        // variables or none.
        EXPECT_STREQ(dialog.Name(999), "var 999");
    }
}

TEST_F(SmallDialogs, VarsRefillReadsTheFileAndTheValuesAgain) {
    tree.Write("install/vars.txt", "0 Old\n1 Old\n2 Old\n");
    Profile profile(4);
    core::SetCurrentPlayerVars(&profile);
    CPlayerVarsDlg dialog;
    std::vector<std::string> before;
    const std::vector<std::string> after = ShowVars(dialog, [&] {
        // The first list is copied here, since ShowVars collects its lines only after this act has
        // pressed the refill button.
        for (int i = 0; i < dialog.m_list.GetCount(); ++i) {
            CString text;
            dialog.m_list.GetText(i, text);
            before.push_back(text.str());
        }
        // The new file has one line where the old had three. A refill that only overwrote the
        // names it found would leave "1 Old" and "2 Old" standing.
        tree.Write("install/vars.txt", "0 New\n");
        profile.values[0] = 42;
        Click(dialog.GetDlgItem(IDC_VARS_REFILL));
    });
    EXPECT_EQ(before, (std::vector<std::string>{Dotted("0 Old", -3), Dotted("1 Old", 7),
                                                Dotted("2 Old", 17)}));
    EXPECT_EQ(after, (std::vector<std::string>{Dotted("0 New", 42), Dotted("", 7), Dotted("", 17)}))
        << "names the shorter file no longer has are gone";
}

// ---- Engine options ----------------------------------------------------------------------------

TEST_F(SmallDialogs, EngineOptionsShowAndWriteTheirOwnWords) {
    // The two words start different and are then exchanged, so a control bound to the other word
    // would show the wrong number.
    chess.m_settings.engineOptions[0] = 2;
    chess.m_settings.engineOptions[1] = 1;
    CEngineOptionsDlg dialog;
    std::string first, second;
    EXPECT_EQ(Run(dialog,
                  [&] {
                      CString text;
                      dialog.GetDlgItemText(IDC_ENGINE_FIRST_OPTION, text);
                      first = text.str();
                      dialog.GetDlgItemText(IDC_ENGINE_SECOND_OPTION, text);
                      second = text.str();
                      dialog.SetDlgItemText(IDC_ENGINE_FIRST_OPTION, "1");
                      dialog.SetDlgItemText(IDC_ENGINE_SECOND_OPTION, "2");
                      Click(dialog.GetDlgItem(IDOK));
                  }),
              IDOK);
    EXPECT_EQ(first, "2");
    EXPECT_EQ(second, "1");
    EXPECT_EQ(chess.m_settings.engineOptions[0], 1);
    EXPECT_EQ(chess.m_settings.engineOptions[1], 2);
}

TEST_F(SmallDialogs, EngineOptionsCancelAndRefusedTextWriteNothing) {
    int boxes = 0;
    // This responder counts in a local variable by reference, so it has to be removed again before
    // the test returns.
    win::SetMessageBoxResponder([&](const std::string&, UINT) {
        ++boxes;
        return IDOK;
    });
    chess.m_settings.engineOptions[0] = 2;
    chess.m_settings.engineOptions[1] = 1;
    {
        CEngineOptionsDlg dialog;
        EXPECT_EQ(Run(dialog,
                      [&] {
                          // "0" is a number that differs from the stored 2, so a write on Cancel
                          // would show.
                          dialog.SetDlgItemText(IDC_ENGINE_FIRST_OPTION, "0");
                          Click(dialog.GetDlgItem(IDCANCEL));
                      }),
                  IDCANCEL);
    }
    {
        CEngineOptionsDlg dialog;
        bool stayedOpen = false;
        EXPECT_EQ(Run(dialog,
                      [&] {
                          // The first value is acceptable and only the second is not. The refusal
                          // must hold for both, so the first word has to remain 2 and not become
                          // 0.
                          dialog.SetDlgItemText(IDC_ENGINE_FIRST_OPTION, "0");
                          dialog.SetDlgItemText(IDC_ENGINE_SECOND_OPTION, "two");
                          Click(dialog.GetDlgItem(IDOK));
                          // The widget pointer is tested first, so a dialog that had closed gives
                          // false here and no null access.
                          stayedOpen = dialog.GetWidget() && dialog.GetWidget()->isVisible();
                          // The dialog is still up after the refusal, so it needs this click for
                          // DoModal to return.
                          Click(dialog.GetDlgItem(IDCANCEL));
                      }),
                  IDCANCEL);
        EXPECT_TRUE(stayedOpen) << "a value that is not a number keeps the dialog open";
    }
    win::SetMessageBoxResponder(nullptr);
    EXPECT_EQ(boxes, 1) << "the refused value is explained once";
    EXPECT_EQ(chess.m_settings.engineOptions[0], 2);
    EXPECT_EQ(chess.m_settings.engineOptions[1], 1);
}

}  // namespace
