// The great games' and the reviews' choosers in their real template (360) with the real
// resource library and the staged pictures, clips and lip-sync records, driven by mouse and
// key events as a person would: the game table, the queen's introduction and closing words,
// return mode, Escape's starting result, a missing game picture, and the review list with its
// colours and results.
#include "commentary/chooser_dlgs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "board/board_view.h"
#include "common/real_resources.h"
#include "core/chess_app.h"
#include "media/bag_archive.h"
#include "media/bmp_writer.h"
#include "media/dib.h"
#include "media/lip_sync.h"
#include "media/media_host.h"
#include "media/phased_sprite.h"
#include "media/sound_system.h"
#include "media/talking_sprite.h"
#include "platform/afx/msgbox.h"
#include "platform/win/window.h"
#include "resources/string_ids.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The path keeps its trailing slash because callers append file names straight to it. With
// KESTRIX_STAGE unset it becomes "/disc1/", which the great2.bag check in SetUp is there to catch.
std::string StageData() {
    const char* stage = std::getenv("KESTRIX_STAGE");
    return std::string(stage ? stage : "") + "/disc1/";
}

// Expected titles, captions and messages are read by id from the loaded resources, so the tests
// compare against the same text the dialogs use and not against copies.
std::string Text(UINT id) {
    CString text;
    text.LoadString(id);
    return std::string(LPCSTR(text));
}

// Steps run while a modal dialog is up: each waits for its condition (polled every 5 ms), then
// acts. When the deadline passes first, the dialog is ended and the test fails.
class Script {
  public:
    using Check = std::function<bool()>;
    using Act = std::function<void()>;
    // Steps run in the order they are added. Their callables mostly capture the test's locals by
    // reference, so those locals must outlive Run.
    Script& When(Check check, Act act, std::string what) {
        m_steps.push_back({std::move(check), std::move(act), std::move(what)});
        return *this;
    }
    // Runs `modal` (which shows the dialog) with the steps, and polls `watch` on every tick.
    void Run(CDialog& dialog, const std::function<void()>& modal, const Act& watch = {}) {
        // Shared by reference between the poll below and the check after the modal call: the index
        // of the step being waited for.
        std::size_t next = 0;
        // One deadline covers the whole script; it is not renewed for each step.
        const auto deadline = Clock::now() + std::chrono::seconds(90);
        // The watch has a timer of its own: a step's action may run a loop of its own, inside
        // which its timer does not fire again.
        QTimer watching, poll;
        // The default watch is an empty function, which must not be connected because calling it
        // would throw.
        if (watch) {
            QObject::connect(&watching, &QTimer::timeout, watch);
            watching.start(2);
        }
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The window is tested before the step's condition, so conditions are not evaluated
            // until the dialog has a window. At most one step runs per tick.
            if (next < m_steps.size() && dialog.GetSafeHwnd() && m_steps[next].check()) {
                // The step is counted and its action copied before it runs, so next already names
                // the following step even if the action closes the dialog.
                auto act = m_steps[next++].act;
                act();
            } else if (Clock::now() > deadline && dialog.GetSafeHwnd()) {
                // Reached with steps left, or with all of them done while the dialog stays open;
                // the second case is reported as waiting for "the end".
                ADD_FAILURE() << "timed out waiting for: "
                              << (next < m_steps.size() ? m_steps[next].what : "the end");
                // Ending the dialog lets the blocked modal call return, so a stuck test fails and
                // does not hang.
                dialog.EndDialog(IDABORT);
            }
        });
        // The timers must be running before modal(), which blocks until the dialog closes; their
        // ticks are delivered by the dialog's own event loop.
        poll.start(5);
        modal();
        poll.stop();
        watching.stop();
        // Catches a dialog that closed by itself before the script was through, which the deadline
        // branch would not see.
        EXPECT_EQ(next, m_steps.size())
            << "steps left: " << (next < m_steps.size() ? m_steps[next].what : "");
    }

  private:
    struct Step {
        Check check;
        Act act;
        std::string what;
    };
    std::vector<Step> m_steps;
};

// The position is relative to the window's own widget. As in real Qt events, the left button
// counts as held during the press but no longer during the release. sendEvent delivers at once, so
// the handler's effects can be read as soon as this returns.
void Mouse(CWnd& wnd, QEvent::Type type, int x, int y) {
    QWidget* w = wnd.GetWidget();
    QMouseEvent e(type, QPointF(x, y), w->mapToGlobal(QPointF(x, y)), Qt::LeftButton,
                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
void Click(CWnd& wnd, int x, int y) {
    Mouse(wnd, QEvent::MouseButtonPress, x, y);
    Mouse(wnd, QEvent::MouseButtonRelease, x, y);
}
// Only the key press is sent; no release follows it.
void Escape(CWnd& wnd) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(wnd.GetWidget(), &press);
}

// Button centres.
constexpr int kGameX = 7 + 40;
// Games are numbered from 1 to 7 and the number is not checked. Game 4 takes kTops[3], 186, and
// gives 186 + 20 = 206.
int GameY(int game) {
    static constexpr int kTops[7] = {8, 68, 127, 186, 247, 307, 366};
    return kTops[game - 1] + 20;
}
// The point is (585, 351). Its left part, 555, is the place the tests expect of the view button
// once a game has been clicked; until then the button stands at 4000 and a click here would miss
// it.
constexpr POINT kView{555 + 30, 336 + 15};
constexpr POINT kExit{555 + 30, 377 + 15};

// Gives each test its own install folder, sound system and application object, with message boxes
// answered automatically. A test usually builds a dialog and a Script, lets the script click
// through the modal call, then checks the dialog's result, the boxes in m_boxes and the clips
// gathered by Started.
class Choosers : public ::testing::Test {
  protected:
    // QApplication keeps references to argc and argv, so both are static. An application that
    // already exists is reused, since Qt allows only one.
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "chooser_dlgs_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
        win::AttachGuiThread();
    }
    void SetUp() override {
        ASSERT_TRUE(m_resources.Loaded());
        ASSERT_TRUE(fs::exists(StageData() + "great2.bag")) << "the data tree is staged";
        // The process id and the test's name keep runs side by side from sharing a folder, so one
        // run's clean-up cannot remove another's files.
        m_install = fs::temp_directory_path() /
                    ("choosers-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_install);
        fs::copy_file(StageData() + "../kestrix/sync.bag", m_install / "sync.bag");
        m_installText = m_install.string() + "/";
        // This points into m_installText's own buffer, so that string must not change while the
        // application uses the folder. TearDown clears the pointer.
        m_app.m_installFolder = m_installText.data();
        media::SetInstallFolder(m_installText);
        media::SetDataFolder(StageData());
        // All three switches point at the same m_on, which is 1, so every kind of sound is on
        // together.
        m_app.m_pSound = m_sound = new SoundSystem(SoundSwitches{&m_on, &m_on, &m_on});
        m_sound->ResetSoundState();
        ASSERT_TRUE(m_sound->StartSound(nullptr));
        // Answering OK at once keeps a message box from blocking the test, and the recorded text
        // lets the test check what was reported.
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            m_boxes.push_back(text);
            return IDOK;
        });
        InstallChooserHooks();
        // Discards clips recorded before this point, so that Started holds only what the test
        // itself sets off.
        CChessApp::TakeStartedClips();
    }
    void TearDown() override {
        // The responder captures this fixture, so it must be gone before the fixture is destroyed.
        win::SetMessageBoxResponder(nullptr);
        PresentationHooks() = {};
        // The bag is closed before the install folder, which holds the copied sync.bag, is
        // removed.
        LipSyncBag().Close();
        m_app.m_installFolder = nullptr;
        std::error_code ignored;
        fs::remove_all(m_install, ignored);
        // m_data is set only by DataWithout. Removing it deletes the symbolic links themselves and
        // leaves the staged files they point to alone.
        if (!m_data.empty())
            fs::remove_all(m_data, ignored);
    }

    // The clips started since last asked, "channel:id".
    std::vector<std::string> Started() {
        // New clips are added to m_started and the whole list is returned, so polling does not
        // lose the earlier clips that a later check of their order needs.
        auto clips = CChessApp::TakeStartedClips();
        m_started.insert(m_started.end(), clips.begin(), clips.end());
        return m_started;
    }
    bool HasStarted(const std::string& clip) {
        const auto all = Started();
        return std::find(all.begin(), all.end(), clip) != all.end();
    }
    // A data folder like the staged one whose "great2.bag" lacks `missing`.
    void DataWithout(const std::string& missing) {
        // Everything except great2.bag is linked to the staged data. The bag is packed anew from
        // the staged pictures: 3 common ones and 2 for each of 7 games make 17 members, or 16 when
        // one of them is left out.
        m_data = fs::temp_directory_path() / ("choosers-data-" + std::to_string(::getpid()));
        fs::create_directories(m_data);
        for (const auto& entry : fs::directory_iterator(StageData()))
            if (entry.path().filename() != "great2.bag")
                fs::create_symlink(entry.path(), m_data / entry.path().filename());
        BagPacker packer;
        std::vector<std::string> members = {"ggtitle.bmp", "view.bmp", "exit.bmp"};
        for (int n = 1; n <= 7; ++n) {
            members.push_back("great_" + std::to_string(n) + ".bmp");
            members.push_back("game_" + std::to_string(n) + ".bmp");
        }
        for (const std::string& member : members) {
            if (member == missing)
                continue;
            CDIB picture;
            ASSERT_TRUE(picture.Load(StageData().c_str(), "great2.bag", member.c_str())) << member;
            packer.Add(member, EncodeBitmap(picture));
        }
        ASSERT_TRUE(packer.Write((m_data / "great2.bag").string().c_str()));
        // Replaces the folder chosen in SetUp, so this has to happen before the dialog loads its
        // pictures.
        media::SetDataFolder(m_data.string() + "/");
    }

    testing_support::RealResources m_resources;
    fs::path m_install, m_data;
    std::string m_installText;
    std::int32_t m_on = 1;
    CChessApp m_app;
    // The same object as m_app.m_pSound, kept under its own type for the channel checks.
    SoundSystem* m_sound = nullptr;
    std::vector<std::string> m_boxes;
    std::vector<std::string> m_started;
};

// After the click on view the script has no more steps: the dialog must close by itself once the
// queen has finished, or the deadline fails the test. The stings follow the game number, 8049 +
// game, so game 4 is awaited as 8049 + 4 = 8053.
TEST_F(Choosers, AGameButtonShowsItsPictureAndViewLetsTheQueenIntroduceIt) {
    CGreatGamesDlg dlg;
    std::set<int> rows;
    int viewBefore = 0, viewAfter = 0, resultAtStart = 0;
    std::string title;
    Script script;
    script
        .When([&] { return CGreatGamesDlg::Current() == &dlg && dlg.GetGameButton(7); },
              [&] {
                  resultAtStart = dlg.GetResult();
                  title = std::string(LPCSTR(dlg.GetWindowText()));
                  viewBefore = dlg.GetViewButton()->GetX();
                  Click(dlg, kGameX, GameY(4));
              },
              "the chooser")
        .When([&] { return HasStarted("7:8053"); },
              [&] {
                  viewAfter = dlg.GetViewButton()->GetX();
                  Click(dlg, kView.x, kView.y);
              },
              "game 4's sting");
    DWORD_PTR modal = 0;
    script.Run(
        dlg, [&] { modal = DWORD_PTR(dlg.DoModal()); },
        [&] {
            // There is not always a queen, so the pointer is tested on each tick. The set keeps
            // only distinct rows, and its size shows how many mouth positions were seen.
            if (dlg.GetQueen())
                rows.insert(dlg.GetQueen()->GetRow());
        });
    EXPECT_EQ(resultAtStart, -1);
    EXPECT_EQ(title, Text(kTextGreatGamesTitle));
    EXPECT_EQ(viewBefore, 4000) << "off screen until a game is clicked";
    EXPECT_EQ(viewAfter, 555);
    // The modal return value and the dialog's own result are separate: IDOK here, while GetResult
    // gives 100 for view.
    EXPECT_EQ(modal, DWORD_PTR(IDOK));
    EXPECT_EQ(dlg.GetResult(), 100);
    EXPECT_EQ(dlg.GetSelectedGame(), 4);
    EXPECT_EQ(std::string(dlg.GetGameCaption()), Text(kTextGreatGame4));
    const auto clips = Started();
    const auto at = [&](const std::string& c) {
        return std::find(clips.begin(), clips.end(), c) - clips.begin();
    };
    // This must come before the order checks: a clip that is absent gets the position past the
    // end, which would let a "less than" check pass.
    ASSERT_TRUE(HasStarted("9:4781") && HasStarted("9:4782")) << testing::PrintToString(clips);
    EXPECT_LT(at("7:8053"), at("9:4781"));
    EXPECT_LT(at("9:4781"), at("9:4782")) << "the introduction in its order";
    EXPECT_GE(rows.size(), 4u) << "her mouth follows the lip-sync records";
    EXPECT_FALSE(m_sound->IsChannelPlaying(7)) << "channel 7 stops with the dialog";
}

// The mode and the last game are set before DoModal. The closing words play without any click, and
// only afterwards does the script choose another game and leave.
TEST_F(Choosers, ReturnModeShowsTheLastGameAgainAndTheQueenSumsItUp) {
    CGreatGamesDlg dlg;
    dlg.SetReturnMode(TRUE);
    dlg.SetSelectedGame(4);
    std::set<int> viewPlaces;
    int pictureX = 0, viewAfterClick = 0;
    Script script;
    // All three conditions are needed so that the clicks come after the closing sequence and do
    // not interrupt her.
    script.When([&] { return dlg.GetTimerState() == 2 && !dlg.GetQueen() && !dlg.IsSpeaking(); },
                [&] {
                    // A missing picture is recorded as -1, so it fails the comparison with 177
                    // below and does not crash the step.
                    pictureX = dlg.GetGamePicture() ? dlg.GetGamePicture()->GetX() : -1;
                    Click(dlg, kGameX, GameY(2));
                    viewAfterClick = dlg.GetViewButton()->GetX();
                    Click(dlg, kExit.x, kExit.y);
                },
                "the closing words to end");
    script.Run(
        dlg, [&] { dlg.DoModal(); },
        [&] {
            // Sampling stops at timer state 2, because the script's click then moves the view
            // button on purpose.
            if (dlg.GetSafeHwnd() && dlg.GetViewButton() && dlg.GetTimerState() < 2)
                viewPlaces.insert(dlg.GetViewButton()->GetX());
        });
    EXPECT_EQ(pictureX, 177);
    EXPECT_EQ(viewPlaces, std::set<int>{4000}) << "the timer's picture leaves view off screen";
    EXPECT_EQ(viewAfterClick, 555) << "a game's button brings it";
    const auto clips = Started();
    std::vector<std::string> ours;
    // Other clips may start as well; only the two stings and the two closing clips are compared.
    // The sting of game 2 is 8049 + 2 = 8051.
    for (const std::string& c : clips)
        if (c == "7:8053" || c == "9:4830" || c == "9:4831" || c == "7:8051")
            ours.push_back(c);
    EXPECT_EQ(ours, (std::vector<std::string>{"7:8053", "9:4830", "9:4831", "7:8051"}));
    EXPECT_EQ(dlg.GetResult(), 101);
    EXPECT_EQ(dlg.GetSelectedGame(), 2);
}

TEST_F(Choosers, EscapeEndsEitherChooserWithItsStartingResult) {
    {
        SCOPED_TRACE("great games, in the queen's closing words");
        CGreatGamesDlg dlg;
        dlg.SetReturnMode(TRUE);
        dlg.SetSelectedGame(1);
        Script script;
        script.When([&] { return dlg.IsSpeaking(); }, [&] { Escape(dlg); }, "the queen speaking");
        INT_PTR modal = 0;
        script.Run(dlg, [&] { modal = dlg.DoModal(); });
        // DoModal reports the cancel, while the dialog's own result stays at its starting -1. Exit
        // would have given 101.
        EXPECT_EQ(modal, IDCANCEL);
        EXPECT_EQ(dlg.GetResult(), -1) << "not the exit her interruption would give";
    }
    {
        SCOPED_TRACE("great games, a game shown");
        CGreatGamesDlg dlg;
        Script script;
        script
            .When([&] { return dlg.GetGameButton(3) != nullptr; },
                  [&] { Click(dlg, kGameX, GameY(3)); }, "the chooser")
            .When([&] { return dlg.GetSelectedGame() == 3; }, [&] { Escape(dlg); }, "game 3");
        script.Run(dlg, [&] { dlg.DoModal(); });
        EXPECT_EQ(dlg.GetResult(), -1);
        int game = 0;
        // Through the board's hook: Escape chooses nothing to play.
        QTimer escape;
        // The hook creates its own dialog, so there is no object to hand to Script; a timer finds
        // the dialog through Current and waits for its buttons.
        QObject::connect(&escape, &QTimer::timeout, [&] {
            if (CGreatGamesDlg* shown = CGreatGamesDlg::Current();
                shown && shown->GetGameButton(1)) {
                // Stopped first, so that Escape is sent only once.
                escape.stop();
                Escape(*shown);
            }
        });
        escape.start(10);
        const int result = PresentationHooks().chooseGreatGame(nullptr, FALSE, 0, &game);
        EXPECT_EQ(result, -1);
        // game went in as 0, so the -1 shows that the hook writes it even when nothing was chosen.
        EXPECT_EQ(game, -1);
    }
    {
        SCOPED_TRACE("review");
        std::ofstream(m_install / "Ann-1.pre") << "x";
        CReviewDlg dlg;
        Script script;
        script.When([&] { return dlg.GetList() != nullptr; }, [&] { Escape(dlg); }, "the list");
        script.Run(dlg, [&] { dlg.DoModal(); });
        // The review chooser starts from 0, unlike the great games' -1.
        EXPECT_EQ(dlg.GetResult(), 0);
        EXPECT_EQ(dlg.GetSelectedName(), nullptr);
    }
}

// Game 5 lacks its picture and game 6 has one, so exactly one box is expected, and the second
// click shows that the chooser still responds after the report.
TEST_F(Choosers, AMissingGamePictureIsReportedAndTheChooserGoesOn) {
    DataWithout("game_5.bmp");
    CGreatGamesDlg dlg;
    int pictureX = 0;
    Script script;
    script
        .When([&] { return dlg.GetGameButton(5) != nullptr; },
              [&] { Click(dlg, kGameX, GameY(5)); }, "the chooser")
        .When([&] { return dlg.GetSelectedGame() == 5; },
              [&] {
                  pictureX = dlg.GetGamePicture() ? dlg.GetGamePicture()->GetX() : -1;
                  Click(dlg, kGameX, GameY(6));
              },
              "game 5")
        .When([&] { return dlg.GetSelectedGame() == 6; }, [&] { Click(dlg, kExit.x, kExit.y); },
              "game 6");
    script.Run(dlg, [&] { dlg.DoModal(); });
    EXPECT_EQ(m_boxes, std::vector<std::string>{Text(kTextGreatGamePictureMissing)});
    EXPECT_EQ(pictureX, 177) << "the empty picture is still placed";
    EXPECT_TRUE(HasStarted("7:8054")) << "and the sting plays";
    EXPECT_TRUE(HasStarted("7:8055"));
    EXPECT_EQ(dlg.GetResult(), 101);
}

TEST_F(Choosers, TheReviewListShowsTheReviewsInItsColoursAndGivesTheChoice) {
    // The names are created out of order and with one foreign extension, so the expected rows show
    // both the sorting and the filter on ".pre".
    for (const char* name : {"Ann-3.pre", "Ann-1.pre", "Bob-2.pre", "notes.txt"})
        std::ofstream(m_install / name) << "x";
    struct Case {
        const char* what;
        int row;  // -2: exit; -1: no selection
        int result;
        const char* name;
    };
    const Case cases[] = {
        {"view the second", 1, 100, "Ann-3"},
        {"view with none chosen", -1, 101, nullptr},
        {"exit", -2, 101, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CReviewDlg dlg;
        std::vector<std::string> rows;
        int firstSelection = -2;
        RECT place{};
        QColor text, back;
        Script script;
        // The list alone is not enough to go on: the colours are compared later, so the step also
        // waits for the background colour to be set.
        script.When(
            [&] { return dlg.GetList() && dlg.GetBackColor() != 0; },
            [&] {
                CListBox* list = dlg.GetList();
                // Read before the step changes the selection, to show that the first row is chosen
                // at the start.
                firstSelection = list->GetCurSel();
                for (int i = 0; i < list->GetCount(); ++i) {
                    CString row;
                    list->GetText(i, row);
                    rows.push_back(LPCSTR(row));
                }
                // Mapped into the dialog's coordinates, so the expected corner (170, 43) does not
                // depend on where the window stands on the screen.
                const QPoint corner = list->GetWidget()->mapTo(dlg.GetWidget(), QPoint(0, 0));
                place = RECT{corner.x(), corner.y(), corner.x() + list->GetWidget()->width(),
                             corner.y() + list->GetWidget()->height()};
                // grab renders the list before its palette is read.
                list->GetWidget()->grab();
                const QPalette palette = list->GetWidget()->palette();
                text = palette.color(QPalette::Text);
                back = palette.color(QPalette::Base);
                // Row -1 clears the selection. For -2 the first row stays selected, so that case
                // shows that exit gives 101 even with a review chosen.
                if (c.row != -2)
                    list->SetCurSel(c.row);
                const POINT at = c.row == -2 ? kExit : kView;
                Click(dlg, at.x, at.y);
            },
            "the list");
        script.Run(dlg, [&] { dlg.DoModal(); });
        EXPECT_EQ(rows, (std::vector<std::string>{"Ann-1", "Ann-3", "Bob-2"}));
        EXPECT_EQ(firstSelection, 0);
        EXPECT_EQ(place.left, 170);
        EXPECT_EQ(place.top, 43);
        EXPECT_EQ(place.right - place.left, 300);
        EXPECT_EQ(place.bottom - place.top, 250);
        const COLORREF textRef = dlg.GetTextColor(), backRef = dlg.GetBackColor();
        EXPECT_EQ(text, QColor(GetRValue(textRef), GetGValue(textRef), GetBValue(textRef)));
        EXPECT_EQ(back, QColor(GetRValue(backRef), GetGValue(backRef), GetBValue(backRef)));
        // The nearest of the display's colours: the dark text and the light background.
        EXPECT_LT(GetRValue(textRef) + GetGValue(textRef) + GetBValue(textRef), 160);
        // The three parts add up to at most 3 * 255 = 765, so below 160 is dark and above 560 is
        // light without fixing the exact colour.
        EXPECT_GT(GetRValue(backRef) + GetGValue(backRef) + GetBValue(backRef), 560);
        EXPECT_EQ(dlg.GetResult(), c.result);
        // The exit case has neither a name nor row -1, so nothing is checked about its name.
        if (c.name) {
            EXPECT_STREQ(dlg.GetSelectedName() ? dlg.GetSelectedName() : "(none)", c.name);
        } else if (c.row == -1) {
            EXPECT_EQ(dlg.GetSelectedName(), nullptr);
        }
    }
    // Through the board's hook: the name comes only with view.
    std::string name;
    QTimer view;
    QObject::connect(&view, &QTimer::timeout, [&] {
        if (CReviewDlg* shown = CReviewDlg::Current(); shown && shown->GetList()) {
            view.stop();
            Click(*shown, kView.x, kView.y);
        }
    });
    view.start(10);
    EXPECT_EQ(PresentationHooks().chooseReview(nullptr, &name), 100);
    // Nothing is selected here, so the name is that of the first row, which is chosen from the
    // start.
    EXPECT_EQ(name, "Ann-1");
}

TEST_F(Choosers, AReviewChooserWithoutReviewsActsAsExit) {
    CReviewDlg dlg;
    // Starts at -1, so a count of 0 proves that the step really read the list. The install folder
    // holds no ".pre" file in this test, and view then gives 101, as exit does.
    int count = -1;
    Script script;
    script.When([&] { return dlg.GetList() != nullptr; },
                [&] {
                    count = dlg.GetList()->GetCount();
                    Click(dlg, kView.x, kView.y);
                },
                "the list");
    script.Run(dlg, [&] { dlg.DoModal(); });
    EXPECT_EQ(count, 0);
    EXPECT_EQ(dlg.GetResult(), 101);
    EXPECT_EQ(dlg.GetSelectedName(), nullptr);
}

}  // namespace
