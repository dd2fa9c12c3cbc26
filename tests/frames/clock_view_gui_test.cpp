// The clock view as the main frame opens it from the application's template 137, with the staged
// resource library and data disc: its window record and track sizes, what it draws for each post
// of the clock, the font fit, a flag fall with the time-expired notice, the context menus, the
// set-time dialog and the clock settings sheet, whose result crosses the clock command block
// into the clock and its settings words.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "core/user_settings.h"
#include "core/window_handles.h"
#include "frames/child_frames.h"
#include "frames/clock_settings.h"
#include "frames/clock_view.h"
#include "frames/main_frame.h"
#include "frames/view_broadcast.h"
#include "platform/afx/cstring.h"
#include "platform/afx/document.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/menu.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/resource.h"
#include "platform/win/library.h"
#include "platform/win/window.h"
#include "resources/string_ids.h"
#include "support/gui_start.h"

// The board's place in the tests: a plain view whose document the clock view joins.
class ClockHostView : public CView {
    // The host template in SetUpTestSuite creates this view through its runtime class, so the
    // dynamic-create pair has to stay even though the view adds nothing of its own.
    DECLARE_DYNCREATE(ClockHostView)
};
IMPLEMENT_DYNCREATE(ClockHostView, CView)

namespace {

namespace fs = std::filesystem;
using frames_test::Stage;
using frames_test::Text;

// Keeps the commands the main window receives.
class RecordingMainFrame : public CMainFrame {
  public:
    // It grows for the life of the frame, so a test that looks for a command clears it just before
    // the step it checks.
    std::vector<UINT> commands;
    // Records first and forwards afterwards, so a command is kept whether or not the base class
    // handles it.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        // The command id is the low word of wParam; the high word carries the notification code
        // and is dropped.
        commands.push_back(UINT(wParam & 0xFFFF));
        return CMainFrame::OnCommand(wParam, lParam);
    }
};

// Runs `act` on the modal dialog of template `templateId` once it is up (the dialog object behind
// it). The poll ends with it; a test that expects no modal window deletes the poll itself.
QTimer* WhenModal(UINT templateId, std::function<void(CWnd*)> act) {
    // A modal dialog holds its caller in a nested event loop, so the test can only reach it from a
    // timer that fires inside that loop. Start the poll before the call that opens the dialog. The
    // lambda copies `act`, but whatever `act` captures by reference must outlive the dialog.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act, templateId] {
        // The dialog asked for, shown: not one that is still going away.
        QWidget* modal = QApplication::activeModalWidget();
        auto* dialog = modal ? dynamic_cast<CDialog*>(CWnd::FromWidget(modal)) : nullptr;
        // Any mismatch just waits for the next tick, 10 ms later. Checking the template id keeps a
        // poll meant for one dialog from acting on another, such as the time-expired notice when
        // the set-time dialog is awaited.
        if (!dialog || dialog->GetTemplateId() != templateId || !modal->isVisible())
            return;
        // Stopped before `act` runs, because a click inside `act` may process events while the
        // dialog is still up, and a second tick would act on it twice.
        poll->stop();
        // Deletion is deferred because this code is running from the timer's own signal.
        poll->deleteLater();
        act(CWnd::FromWidget(modal));
    });
    poll->start();
    // The pointer is good only until the poll fires, since the timer then deletes itself. Keep it
    // only where the dialog is not expected.
    return poll;
}

// A null control, as from an item id the dialog lacks, fails the test and returns from this helper
// only; the caller goes on.
void Click(CWnd* control) {
    ASSERT_NE(control, nullptr);
    QWidget* w = control->GetWidget();
    // The point is relative to the control: 8 pixels in from its left edge and halfway down, so a
    // control 24 high is clicked at (8, 12).
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

// The application, the library and the host template are made once for the suite, while the main
// frame, the clock channel's lock and event, and the install folder are new for each test. State
// kept in the application therefore carries over, and SetUp and TearDown have to put it back.
class ClockViewGui : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Fills the three statics; `app` is used on the next line, so this has to come first.
        frames_test::StartGuiApp("clock_view_gui_test", qapp, app, library);
        app->RegisterViewTemplates();
        // Pairs the clock's resource id with the plain host view, which gives the tests a document
        // and a child frame without a real board.
        host = new CMultiDocTemplate(IDR_CLOCK, RUNTIME_CLASS(CChessDoc),
                                     RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(ClockHostView));
    }

    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so missing staged data shows
        // up as this message and not as odd results later.
        ASSERT_NE(library, nullptr) << "the staged resource library (run kestrix-data first)";
        ASSERT_TRUE(fs::exists(Stage() + "/disc1/clocks.txt")) << "run kestrix-data first";
        app->m_paths.installFolder = install.Root() + "/";
        app->m_paths.disc1Folder = app->m_paths.dataFolder = Stage() + "/disc1/";
        // Answers each box with OK and keeps its text, so a refusal can be checked and no box
        // waits for a user.
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        core::UserSettings& s = app->m_settings;
        // A common starting point: clock on, no sound, notice on, sudden death, no stored window
        // place. Tests change single words after this, so a new test that depends on another word
        // should set it itself.
        s[core::kSetClockRunning] = 1;
        s[core::kSetFlagFallSound] = 0;
        s[core::kSetTimeExpiredBox] = 1;
        s[core::kSetClockMode] = kClockSuddenDeath;
        s.windows[core::kRecordClock] = {};
        app->m_profileGame = 0;
        app->m_networkGame = 0;
        g_clockShownRunning = 1;
        // The channel is given the addresses of this lock and event, so both must exist before
        // Attach and outlive its use of them.
        InitializeCriticalSection(&lock);
        // Auto-reset and initially not signalled.
        event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        // Attached before any clock view opens, because opening one already writes a command to
        // the channel.
        app->m_clockChannel.Attach(&lock, event);

        main = new RecordingMainFrame;
        ASSERT_TRUE(main->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        app->m_pMainWnd = main;
        // A fixed size leaves room for the clock frame at its widest, 640 pixels.
        main->MoveWindow(0, 0, 1000, 700);
        main->ShowWindow(SW_SHOW);
        CDocument* doc = host->OpenDocumentFile(nullptr);
        ASSERT_NE(doc, nullptr);
        ASSERT_FALSE(doc->Views().empty());
        // Kept so that a test can make the host frame the active child again.
        hostFrame = doc->Views().front()->GetParentFrame();
        QApplication::processEvents();
        // Drops boxes raised while the windows came up; tests compare the list with exact
        // contents.
        boxes.clear();
    }

    void TearDown() override {
        // The context menu test installs a responder that refers to its own locals, which are gone
        // by now.
        win::SetPopupMenuResponder(nullptr);
        // Not the main window any more when it goes: no quit is posted to end the next test's
        // modal loops.
        app->m_pMainWnd = nullptr;
        // The windows go first, while the channel and the message box responder still work, then
        // the queue is emptied. Only after that are the channel, its event and its lock taken
        // away.
        main->DestroyWindow();
        QApplication::processEvents();
        // The responder holds this fixture's address, and the fixture is destroyed after TearDown.
        win::SetMessageBoxResponder(nullptr);
        // Detached before the event is closed and the lock deleted, so the application is not left
        // with pointers to dead objects.
        app->m_clockChannel.Attach(nullptr, nullptr);
        CloseHandle(event);
        DeleteCriticalSection(&lock);
        // The application outlives the test, and a failed assertion can leave a test before it
        // resets these flags itself.
        app->m_profileGame = 0;
        app->m_networkGame = 0;
    }

    // Opens the clock view as the View menu does.
    CClockView* OpenView() {
        // The view is not taken from this call: it is found through the global handle once events
        // have run. The result is null if no handle was set or if it belongs to another class.
        main->ShowViewOfClass(app->m_pClockTemplate, RUNTIME_CLASS(CClockView));
        QApplication::processEvents();
        HWND handle = g_hClockView;
        return handle ? dynamic_cast<CClockView*>(CWnd::FromHandle(handle)) : nullptr;
    }

    // Every command written to the clock since the last call.
    std::vector<std::vector<uint8_t>> ClockCommands() {
        // Reading empties the channel, so a call whose result is ignored serves to discard earlier
        // commands. Each block is copied out because the buffer is reused for the next read.
        std::vector<std::vector<uint8_t>> out;
        uint8_t block[ClockChannel::kBlockBytes];
        while (app->m_clockChannel.Read(block))
            out.emplace_back(block, block + ClockChannel::kBlockBytes);
        return out;
    }

    static core::WindowRecord RecordOf(CWnd* window) {
        core::WindowRecord r;
        core::GetWindowRecord(window, &r);
        return r;
    }

    static inline QApplication* qapp = nullptr;
    static inline CChessApp* app = nullptr;
    static inline HINSTANCE library = nullptr;
    static inline CMultiDocTemplate* host = nullptr;
    testing_support::TempTree install;
    RecordingMainFrame* main = nullptr;
    CFrameWnd* hostFrame = nullptr;
    std::vector<std::string> boxes;
    CRITICAL_SECTION lock{};
    HANDLE event = nullptr;
};

// ---- Opening and closing -----------------------------------------------------------------------

TEST_F(ClockViewGui, OpensAtItsRecordAsksForTheTimesAndStoresItsPlaceWhenClosed) {
    // Left, top, right, bottom: a frame 300 wide and 80 high, inside the track limits checked
    // below, so it should appear unchanged.
    app->m_settings.windows[core::kRecordClock] = {10, 20, 310, 100, 1};
    app->m_settings[core::kSetClockMode] = kClockFischer;
    TheClock().SetUpFischerMode(CTimeSpan(180), CTimeSpan(2));
    CClockView* view = OpenView();
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(app->IsViewOpen(kViewClock));
    const core::WindowRecord placed = RecordOf(frame);
    EXPECT_EQ(placed.left, 10);
    EXPECT_EQ(placed.top, 20);
    EXPECT_EQ(placed.right, 310);
    EXPECT_EQ(placed.bottom, 100);
    EXPECT_EQ(frame->MinTrackSize().cx, 140);
    EXPECT_EQ(frame->MinTrackSize().cy, 56);
    EXPECT_EQ(frame->MaxTrackSize().cx, 640);
    EXPECT_EQ(frame->MaxTrackSize().cy, 100);
    EXPECT_EQ(view->GetWindowText().str(), "Clock Mode: Fischer");
    EXPECT_EQ(frame->GetWindowText().str(), "Clock Mode: Fischer");
    // Opening sends exactly one command, which asks the clock to post its times.
    const auto commands = ClockCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0][0], kClockCmdPostTimes);

    // Hidden and shown with the other views: the open-views bit follows, the caption comes
    // from the clock's mode.
    view->SendMessage(UM_HIDE_VIEW, 0, 0);
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_FALSE(app->IsViewOpen(kViewClock));
    // The mode changes while the view is hidden, so the new caption shows that it is taken afresh
    // when the view is shown.
    TheClock().SetUpHourGlass(CTimeSpan(300));
    view->SendMessage(UM_SHOW_VIEW, 0, 0);
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_TRUE(app->IsViewOpen(kViewClock));
    EXPECT_EQ(frame->GetWindowText().str(), "Clock Mode: Hour Glass");

    // Large size, then closed: the record keeps where it was.
    view->SendMessage(WM_COMMAND, CClockView::kCmdLarge, 0);
    QApplication::processEvents();
    const core::WindowRecord large = RecordOf(frame);
    EXPECT_EQ(large.left, 0);
    EXPECT_EQ(large.top, 0);
    EXPECT_EQ(large.right, 464);
    EXPECT_EQ(large.bottom, 70);
    view->SendMessage(0x430, 0, 0);  // closes the frame
    // Closing is waited for through the event loop, for up to ten seconds; the global handle going
    // null marks the end of the view.
    ASSERT_TRUE(QTest::qWaitFor([] { return g_hClockView.load() == nullptr; }, 10000));
    EXPECT_FALSE(app->IsViewOpen(kViewClock));
    // Only the size is compared: it must be that of the large layout, not the 300 by 80 the view
    // opened with.
    const core::WindowRecord stored = app->m_settings.windows[core::kRecordClock];
    EXPECT_EQ(stored.right - stored.left, 464);
    EXPECT_EQ(stored.bottom - stored.top, 70);
}

TEST_F(ClockViewGui, AnEmptyOrDegenerateRecordLeavesTheFrameWhereItWasMade) {
    std::vector<core::WindowRecord> placed;
    // An empty record, one whose right edge lies left of its left edge (300 to 100), and one with
    // no height (80 to 80). Each should be ignored, which the equal sizes at the end show.
    for (core::WindowRecord record : {core::WindowRecord{}, core::WindowRecord{300, 40, 100, 90, 1},
                                      core::WindowRecord{50, 80, 250, 80, 1}}) {
        SCOPED_TRACE(std::to_string(record.left) + "," + std::to_string(record.top));
        app->m_settings.windows[core::kRecordClock] = record;
        // Each round starts with the host frame active, as the frame from the round before has
        // been destroyed.
        main->MDIActivate(hostFrame);
        CClockView* view = OpenView();
        ASSERT_NE(view, nullptr);
        placed.push_back(RecordOf(view->GetParentFrame()));
        EXPECT_GT(placed.back().right - placed.back().left, 0);
        EXPECT_GT(placed.back().bottom - placed.back().top, 0);
        view->GetParentFrame()->DestroyWindow();
        QApplication::processEvents();
    }
    // Sizes are compared but positions are not.
    for (const core::WindowRecord& r : placed) {
        EXPECT_EQ(r.right - r.left, placed.front().right - placed.front().left);
        EXPECT_EQ(r.bottom - r.top, placed.front().bottom - placed.front().top);
    }
}

TEST_F(ClockViewGui, TheInstalledRecordFitsTheTrackSizes) {
    std::ifstream in(Stage() + "/kestrix/winpos.cfg", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    core::UserSettings s;
    s.ReadWindowBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    const core::WindowRecord& r = s.windows[core::kRecordClock];
    // Both dimensions must lie within the limits, or the frame could not take the size the record
    // asks for.
    EXPECT_GE(r.right - r.left, CClockView::kMinTrack.cx);
    EXPECT_LE(r.right - r.left, CClockView::kMaxTrack.cx);
    EXPECT_GE(r.bottom - r.top, CClockView::kMinTrack.cy);
    EXPECT_LE(r.bottom - r.top, CClockView::kMaxTrack.cy);
}

// ---- What it draws -----------------------------------------------------------------------------

TEST_F(ClockViewGui, DrawsWhatTheClockPosts) {
    app->m_settings[core::kSetTimeExpiredBox] = 0;  // a fall only redraws
    CClockView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // Expected texts are built from the library's strings, so the test follows the resources; only
    // spacing and digits are fixed here.
    const std::string white = Text(kTextClockWhite), black = Text(kTextClockBlack),
                      fallen = Text(kTextClockFallen), off = Text(kTextClockOff);
    struct Case {
        const char* name;
        int clockOn;
        BYTE profile;
        std::vector<int> falls;
        int64_t whiteSeconds, blackSeconds;
        std::string expected;
    };
    // Times are in seconds: 3723 is 3600 + 2 * 60 + 3, shown as 01:02:03. Hours neither wrap at 24
    // nor stop at two digits, so 360061 gives 100:01:01. A fallen side shows the fallen text in
    // place of its time, and two fallen sides show it once. The off text gives way to the times in
    // a profile game.
    const Case cases[] = {
        {"running", 1, 0, {}, 3723, 59, white + "  01:02:03    " + black + "  00:00:59"},
        {"whole hours past a day",
         1,
         0,
         {},
         30 * 3600,
         100 * 3600 + 61,
         white + "  30:00:00    " + black + "  100:01:01"},
        {"clock off", 0, 0, {}, 10, 10, off},
        {"clock off in a profile game",
         0,
         1,
         {},
         10,
         20,
         white + "  00:00:10    " + black + "  00:00:20"},
        {"White fell", 1, 0, {0}, 0, 10, fallen + "    " + black + "  00:00:10"},
        {"Black fell", 1, 0, {1}, 7, 0, white + "  00:00:07    " + fallen},
        {"both fell", 1, 0, {0, 1}, 0, 0, fallen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the fall marks left by the case before; they belong to the class, not to this
        // view.
        view->SendMessage(UM_CLOCK_RESET, 0, 0);
        app->m_settings[core::kSetClockRunning] = c.clockOn;
        app->m_profileGame = c.profile;
        // The first parameter is the side, 0 for White and 1 for Black, and the second is its
        // remaining seconds.
        view->SendMessage(UM_CLOCK_TIME, 0, LPARAM(c.whiteSeconds));
        view->SendMessage(UM_CLOCK_TIME, 1, LPARAM(c.blackSeconds));
        for (int side : c.falls)
            view->SendMessage(UM_CLOCK_FLAG, WPARAM(side), 0);
        EXPECT_EQ(view->ClockText(), c.expected);
    }
    app->m_profileGame = 0;
    view->SendMessage(UM_CLOCK_RESET, 0, 0);
    EXPECT_FALSE(CClockView::Fallen(0));
    EXPECT_FALSE(CClockView::Fallen(1));

    // Held down: posts are dropped until the button comes up.
    app->m_settings[core::kSetClockRunning] = 1;
    view->SendMessage(UM_CLOCK_TIME, 0, 5);
    QTest::mousePress(view->GetWidget(), Qt::LeftButton);
    view->SendMessage(UM_CLOCK_TIME, 0, 4);
    // Ten characters after White's name cover two spaces and eight digits and colons, which leaves
    // Black's part out of the comparison.
    EXPECT_EQ(view->ClockText().substr(0, white.size() + 10), white + "  00:00:05");
    QTest::mouseRelease(view->GetWidget(), Qt::LeftButton);
    // The post of 4 is not caught up on release; the display moves only with this next post.
    view->SendMessage(UM_CLOCK_TIME, 0, 3);
    EXPECT_EQ(view->ClockText().substr(0, white.size() + 10), white + "  00:00:03");

    // No clock: the word goes off and the view says so.
    view->SendMessage(UM_CLOCK_OFF, 0, 0);
    // The view itself writes the settings word on this message; the test had set it to 1 above.
    EXPECT_EQ(app->m_settings[core::kSetClockRunning], 0);
    EXPECT_EQ(view->ClockText(), off);
}

TEST(ClockFontFit, GrowsInStepsOfTenAndGivesUpAboveTwoHundred) {
    struct Case {
        const char* name;
        int clientWidth;
        std::function<int(int)> measure;
        int expected;
    } cases[] = {
        {"too narrow for 12 pixels", 100, [](int h) { return h * 100; }, 2},
        {"wide enough for every trial", 100000, [](int h) { return h; }, 10},
        {"the widest that fits", 500, [](int h) { return h * 4; }, 122},
        {"exactly as wide stops", 480, [](int h) { return h * 4; }, 112},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> trials;
        const int height = CClockView::FitFontHeight(c.clientWidth, [&](int h) {
            trials.push_back(h);
            return c.measure(h);
        });
        EXPECT_EQ(height, c.expected);
        ASSERT_FALSE(trials.empty());
        EXPECT_EQ(trials.front(), 12);
        // 202 is the first height in the series above 200, so it is the last one that may be
        // tried.
        EXPECT_LE(trials.back(), 202);
    }
}

TEST_F(ClockViewGui, TheFontFollowsTheWindowSize) {
    CClockView* view = OpenView();
    ASSERT_NE(view, nullptr);
    view->SendMessage(WM_COMMAND, CClockView::kCmdCompact, 0);
    QApplication::processEvents();
    const int compact = view->FontHeight();
    view->SendMessage(WM_COMMAND, CClockView::kCmdLarge, 0);
    QApplication::processEvents();
    const int large = view->FontHeight();
    EXPECT_GE(compact, 2);
    EXPECT_GT(large, compact);
    // 192 is the largest result possible: the last trial, 202, less ten.
    EXPECT_LE(large, 192);
}

// ---- Flag fall ---------------------------------------------------------------------------------

TEST(ClockFlagFall, DecidesByTheKindOfGameAndTheNoticeSetting) {
    struct Case {
        bool network, profile, notice;
        FlagFallAction action;
    } cases[] = {
        {true, false, true, FlagFallAction::kNothing},
        {true, true, true, FlagFallAction::kNothing},
        {false, true, true, FlagFallAction::kLossOnTime},
        {false, true, false, FlagFallAction::kLossOnTime},
        {false, false, false, FlagFallAction::kRedraw},
        {false, false, true, FlagFallAction::kNotice},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CClockView::DecideFlagFall(c.network, c.profile, c.notice), c.action)
            << c.network << c.profile << c.notice;
}

TEST_F(ClockViewGui, TheTimeExpiredNoticeNamesTheSideAndCancelAsksForANewGame) {
    CClockView* view = OpenView();
    ASSERT_NE(view, nullptr);
    struct Case {
        int side;
        int button;
        bool newGame;
    };
    // Black's fall is answered with OK and White's with Cancel, so the pair covers both texts and
    // both answers; only Cancel should bring the new-game command.
    for (const Case& c : {Case{1, IDOK, false}, Case{0, IDCANCEL, true}}) {
        SCOPED_TRACE(c.side);
        view->SendMessage(UM_CLOCK_RESET, 0, 0);
        // The commands from the round before would otherwise satisfy the search below.
        main->commands.clear();
        std::string shown;
        UINT templateId = 0;
        // Capturing locals by reference works here because sending the flag message does not
        // return until the dialog has closed.
        WhenModal(IDD_TIME_EXPIRED, [&](CWnd* w) {
            auto* dialog = dynamic_cast<CDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            templateId = dialog->GetTemplateId();
            CString text;
            dialog->GetDlgItemText(IDC_TIME_EXPIRED_TEXT, text);
            shown = text.str();
            // Clicked last, since it closes the dialog and the text must be read before that.
            Click(dialog->GetDlgItem(c.button));
        });
        view->SendMessage(UM_CLOCK_FLAG, WPARAM(c.side), 0);
        // Lets a command still in the queue reach the main frame before the list is searched.
        QApplication::processEvents();
        // Still 0 if the dialog never came up, so this also proves that the callback ran.
        EXPECT_EQ(templateId, IDD_TIME_EXPIRED);
        EXPECT_EQ(shown, Text(c.side ? kTextBlackTimeExpired : kTextWhiteTimeExpired));
        EXPECT_TRUE(CClockView::Fallen(c.side));
        // Searched for, not compared with the whole list, as other commands may be recorded too.
        const bool asked = std::find(main->commands.begin(), main->commands.end(),
                                     CClockView::kCmdNewGame) != main->commands.end();
        EXPECT_EQ(asked, c.newGame);
    }
}

TEST_F(ClockViewGui, InANetworkGameAFallOnlyMarksTheSide) {
    CClockView* view = OpenView();
    ASSERT_NE(view, nullptr);
    app->m_networkGame = 1;
    bool modal = false;
    // If the notice did appear, this would close it, so the test would fail and not hang inside
    // the modal loop.
    QTimer* poll = WhenModal(IDD_TIME_EXPIRED, [&](CWnd* w) {
        modal = true;
        if (auto* dialog = dynamic_cast<CDialog*>(w))
            dialog->EndDialog(IDOK);
    });
    view->SendMessage(UM_CLOCK_FLAG, 0, 0);
    QApplication::processEvents();
    EXPECT_FALSE(modal);
    // The poll never fired, so it is still alive and refers to `modal`; left running, it could act
    // on a later test's notice.
    delete poll;
    EXPECT_TRUE(CClockView::Fallen(0));
    // White's part comes first in the text, so the fallen text must stand at the very start.
    EXPECT_EQ(view->ClockText().substr(0, Text(kTextClockFallen).size()), Text(kTextClockFallen));
}

// ---- Context menu ------------------------------------------------------------------------------

TEST_F(ClockViewGui, TheContextMenuFollowsTheRunningFlagAndIsRefusedInProfileAndNetworkGames) {
    CClockView* view = OpenView();
    ASSERT_NE(view, nullptr);
    std::vector<UINT> firstItems;
    // Stands in for the user: notes the first item of the menu offered, or 0 if it is empty, and
    // picks the large size.
    win::SetPopupMenuResponder([&](const CMenu& menu) -> UINT {
        firstItems.push_back(menu.Items().empty() ? 0 : menu.Items().front().id);
        return CClockView::kCmdLarge;
    });
    auto rightClick = [&] {
        QTest::mouseClick(view->GetWidget(), Qt::RightButton, {}, QPoint(20, 10));
        QApplication::processEvents();
    };
    g_clockShownRunning = 1;
    rightClick();
    g_clockShownRunning = 0;
    rightClick();
    // One entry for each click, in order: the flag at 1 offers Pause, at 0 Resume.
    EXPECT_EQ(firstItems, (std::vector<UINT>{CClockView::kCmdPause, CClockView::kCmdResume}));
    const core::WindowRecord large = RecordOf(view->GetParentFrame());
    EXPECT_EQ(large.right - large.left, 464) << "the chosen command reaches the view";

    firstItems.clear();
    // Each flag is set alone, so the two refusals can be told apart by their texts and their
    // order.
    app->m_profileGame = 1;
    rightClick();
    app->m_profileGame = 0;
    app->m_networkGame = 1;
    rightClick();
    // The responder was not called, so no menu was put up; the message boxes took its place.
    EXPECT_TRUE(firstItems.empty());
    EXPECT_EQ(boxes,
              (std::vector<std::string>{Text(kTextClockInProfileGame),
                                        "Clocks are not implemented for an Internet game."}));
}

// ---- Set time ----------------------------------------------------------------------------------

TEST_F(ClockViewGui, SetTimeRefusesBadEntriesAndSendsTheTimeToTheClockThread) {
    CClockView* view = OpenView();
    ASSERT_NE(view, nullptr);
    // Throws away the command sent on opening, so that the count below covers the set-time dialog
    // alone.
    ClockCommands();
    // Has to be waiting before the flag message goes out, because SetUp left the notice on and the
    // message blocks until it is answered.
    WhenModal(IDD_TIME_EXPIRED, [](CWnd* w) { dynamic_cast<CDialog*>(w)->EndDialog(IDOK); });
    view->SendMessage(UM_CLOCK_FLAG, 1, 0);  // the notice comes up: OK
    // Black must carry a mark first, or the check that setting the time clears it would prove
    // nothing.
    ASSERT_TRUE(CClockView::Fallen(1));
    std::vector<std::string> refusedFor;
    bool stayedOpen = true;
    WhenModal(IDD_SET_TIME, [&](CWnd* w) {
        auto* dialog = dynamic_cast<CSetTimeDlg*>(w);
        ASSERT_NE(dialog, nullptr);
        for (const char* bad : {"101", "1x"}) {
            // Emptied for each entry, so a count of one means that this entry alone raised a
            // single box.
            boxes.clear();
            dialog->SetDlgItemText(1232, bad);
            Click(dialog->GetDlgItem(IDOK));
            if (boxes.size() == 1)
                refusedFor.push_back(bad);
            // Gathered over both entries: one early close is enough to make it false.
            stayedOpen = stayedOpen && dialog->GetSafeHwnd() && dialog->IsWindowVisible();
        }
        // The three fields together give 30 hours and 9 seconds, so 30 is accepted where 101 was
        // refused.
        dialog->SetDlgItemText(1232, "30");
        dialog->SetDlgItemText(1233, "0");
        dialog->SetDlgItemText(1234, "9");
        Click(dialog->GetDlgItem(IDOK));
    });
    // Returns only after the last click above has closed the dialog, so the results can be read
    // straight away.
    view->SendMessage(WM_COMMAND, CClockView::kCmdSetBlack, 0);
    EXPECT_EQ(refusedFor, (std::vector<std::string>{"101", "1x"}));
    EXPECT_TRUE(stayedOpen);
    const auto commands = ClockCommands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0][0], kClockCmdSetTime);
    EXPECT_EQ(commands[0][1], 1) << "Black";
    // Byte 0 is the command, byte 1 the side, and bytes 2 to 5 the seconds, lowest byte first:
    // 108009 arrives as E9 A5 01 00. The top byte is made unsigned before its shift, since a value
    // of 128 or more would overflow a signed int.
    const uint32_t seconds = commands[0][2] | commands[0][3] << 8 | commands[0][4] << 16 |
                             uint32_t(commands[0][5]) << 24;
    EXPECT_EQ(seconds, 30u * 3600 + 9);
    EXPECT_FALSE(CClockView::Fallen(1)) << "setting a side's time clears its mark";

    // With the clock off the commands do nothing.
    app->m_settings[core::kSetClockRunning] = 0;
    bool modal = false;
    QTimer* poll = WhenModal(IDD_SET_TIME, [&](CWnd* w) {
        modal = true;
        // Ends the dialog if it wrongly opens, so the failure is reported and the test does not
        // hang.
        dynamic_cast<CDialog*>(w)->EndDialog(IDCANCEL);
    });
    view->SendMessage(WM_COMMAND, CClockView::kCmdSetWhite, 0);
    QApplication::processEvents();
    EXPECT_FALSE(modal);
    delete poll;
    // Neither a dialog nor a command: with the clock off, nothing reaches the channel.
    EXPECT_TRUE(ClockCommands().empty());
}

}  // namespace
