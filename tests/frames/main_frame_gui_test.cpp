// The real main frame loaded from the staged resource library, as a user meets it: its File
// menu, its keys (each owned by one action, and a key press runs its command) and the
// program's own icon on the main window and on a child frame.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/sound_service.h"
#include "frames/child_frames.h"
#include "frames/main_frame.h"
#include "frames/program_icon.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/resource.h"
#include "platform/win/library.h"
#include "platform/win/window.h"
#include "support/gui_start.h"

namespace {

namespace fs = std::filesystem;
using frames_test::Stage;

// Lets a test compare a shown text with the library's own string, so the wording isn't copied into
// the test.
std::string Text(UINT id) {
    std::string text;
    win::LoadResourceString(id, &text);
    return text;
}

// Each test gets a new fixture, and with it a fresh frame, temporary install folder and list of
// boxes; the application and the library are shared through the static members. The frame is held
// by a plain pointer and goes away through DestroyWindow in TearDown, so no test deletes it.
class MainFrameGui : public testing::Test {
  protected:
    // Runs once before the first test, since a process can hold only one QApplication at a time;
    // the three static pointers are filled here for every test after it.
    static void SetUpTestSuite() {
        frames_test::StartGuiApp("main_frame_gui_test", qapp, app, library);
    }

    void SetUp() override {
        // A failed ASSERT in SetUp skips the test body but TearDown still runs, which is why
        // TearDown checks the main window pointer before using it.
        ASSERT_NE(library, nullptr) << "the staged resource library (run kestrix-data first)";
        ASSERT_TRUE(fs::exists(Stage() + "/disc1/disc1.id"));
        app->m_paths.installFolder = install.Root() + "/";
        app->m_paths.disc1Folder = app->m_paths.dataFolder = Stage() + "/disc1/";
        app->m_paths.disc2Folder = Stage() + "/disc2/";
        // Must be in place before LoadFrame, which can already raise a message box. Each box is
        // recorded and answered No, so none waits for a user.
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            boxes.push_back(text);
            return IDNO;
        });
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        app->m_pMainWnd = frame;
        frame->ShowWindow(SW_SHOW);
        frame->GetWidget()->activateWindow();
        // Qt delivers a window's shortcuts only while that window is active, so the key tests
        // depend on this wait.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame->GetWidget()));
        boxes.clear();  // the sound warning: the test has no sound device
    }

    void TearDown() override {
        if (app->m_pMainWnd)
            app->m_pMainWnd->DestroyWindow();
        app->m_pMainWnd = nullptr;
        // Pending events run while the responder is still set, so a late box finds this fixture
        // alive. The responder captures this and has to be removed before the fixture is
        // destroyed.
        QApplication::processEvents();
        win::SetMessageBoxResponder(nullptr);
    }

    QMainWindow* Window() { return frame->MainWindowWidget(); }

    static inline QApplication* qapp = nullptr;
    static inline CChessApp* app = nullptr;
    static inline HINSTANCE library = nullptr;
    testing_support::TempTree install;
    CMainFrame* frame = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(MainFrameGui, FileMenuHoldsTheGameFileCommandsAndNewIsEnabled) {
    QList<QAction*> top = Window()->menuBar()->actions();
    ASSERT_FALSE(top.isEmpty());
    EXPECT_EQ(top.front()->text(), "&File");
    QMenu* file = top.front()->menu();
    ASSERT_NE(file, nullptr);
    std::vector<UINT> ids;
    for (QAction* a : file->actions())
        if (!a->isSeparator())
            ids.push_back(CFrameWnd::ActionId(a));
    // The vectors are compared element by element, so the order of the menu counts as well as its
    // content; separators were left out above.
    const std::vector<UINT> expected = {57600, 32772, 32771, 61466, 61467, 57601, 57603, 57604,
                                        57602, 32897, 32898, 57606, 32796, 32896, 57665};
    EXPECT_EQ(ids, expected);
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->FindMenuAction(57600)->isEnabled()) << "File New starts a game";
    EXPECT_TRUE(frame->FindMenuAction(57665)->isEnabled()) << "Exit";
}

TEST_F(MainFrameGui, EachKeyBelongsToOneEnabledActionAndShowsInTheMenu) {
    const std::map<std::string, UINT> keys = {
        {"Ctrl+N", 57600}, {"Ctrl+O", 57601}, {"Ctrl+S", 57603}, {"Ctrl+Shift+S", 57604},
        {"Ctrl+Q", 57665}, {"Ctrl+Z", 32775}, {"F1", 57666},
    };
    frame->UpdateCommandUI();  // the update rules disable some actions; none of them owns keys
    std::map<std::string, int> owners;
    // The search covers all actions below the window, so a shortcut held by both a menu item and
    // some other action is counted twice and fails below.
    for (QAction* a : Window()->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts()) {
            const std::string text = k.toString().toStdString();
            ++owners[text];
            EXPECT_TRUE(a->isEnabled()) << text << " is owned by a disabled action";
        }
    for (const auto& [text, count] : owners)
        EXPECT_EQ(count, 1) << text << " is owned by " << count << " actions";
    for (const auto& [text, id] : keys) {
        // A key that no action owns is missing from the map; operator[] then adds it with 0, and
        // the comparison with 1 fails.
        EXPECT_EQ(owners[text], 1) << text;
        // Two lookups for one command: the key action must carry the shortcut, while the menu item
        // must show it as text after a tab.
        QAction* key = frame->FindKeyAction(id);
        ASSERT_NE(key, nullptr) << text;
        EXPECT_EQ(key->shortcut(), QKeySequence(QString::fromStdString(text)));
        // The menu item shows the keys that work, and only those.
        QAction* item = frame->FindMenuAction(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->text().endsWith("\t" + QString::fromStdString(text)))
            << item->text().toStdString();
    }
    // The loop above went from the table to the menu; this one goes back, so an item showing a key
    // outside the table fails too.
    for (QAction* a : Window()->menuBar()->findChildren<QAction*>()) {
        qsizetype tab = a->text().indexOf('\t');
        if (tab < 0)
            continue;
        const std::string shown = a->text().mid(tab + 1).toStdString();
        // Has to be an ASSERT: at() below throws for a key that isn't in the table.
        ASSERT_TRUE(keys.count(shown)) << a->text().toStdString() << " shows keys that do nothing";
        EXPECT_EQ(keys.at(shown), CFrameWnd::ActionId(a)) << shown;
    }
}

TEST_F(MainFrameGui, KeyPressRunsItsCommand) {
    // Ctrl+Q is Exit: the application closes the main window, which asks first (No here).
    QTest::keyClick(Window(), Qt::Key_Q, Qt::ControlModifier);
    // The box may come only after more events are handled, so the check is repeated for up to ten
    // seconds. The cast gives both sides the same type, as the macro needs.
    QTRY_COMPARE_WITH_TIMEOUT(int(boxes.size()), 1, 10000);
    std::string quitQuestion;
    win::LoadResourceString(kTextConfirmQuit, &quitQuestion);
    EXPECT_EQ(boxes.front(), quitQuestion);
    EXPECT_EQ(app->m_pMainWnd, frame) << "answering No keeps the program";

    // The key stays with its action: a second press asks again.
    boxes.clear();
    QTest::keyClick(Window(), Qt::Key_Q, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(int(boxes.size()), 1, 10000);
}

TEST_F(MainFrameGui, WhileTheWizardIsUpTheRulesGreyTheMenusAndTheToolbar) {
    frame->m_busy = 1;
    frame->UpdateCommandUI();
    // Help stays; the commands without a rule of the frame follow their handlers.
    const std::vector<UINT> open = {57666, 57664, 61466, 61467, 57606};
    for (QAction* a : Window()->findChildren<QAction*>()) {
        const UINT id = CFrameWnd::ActionId(a);
        // Separators and submenu headings are passed over, as they stand for no command.
        if (!id || a->menu())
            continue;
        // Checked both ways: 57664 is in the list and must be enabled, 57600 is not and must be
        // grey.
        const bool expected = std::find(open.begin(), open.end(), id) != open.end();
        EXPECT_EQ(a->isEnabled(), expected) << id << " " << a->text().toStdString();
    }
    frame->m_busy = 0;
    frame->UpdateCommandUI();
    EXPECT_TRUE(frame->FindMenuAction(57600)->isEnabled());
    EXPECT_TRUE(frame->FindMenuAction(32778)->isEnabled());
    EXPECT_EQ(frame->FindMenuAction(32778)->text().toStdString(), Text(kTextPause));
}

TEST_F(MainFrameGui, EveryCommandOnTheMenuAndToolbarHasAPromptAndATip) {
    std::vector<UINT> ids;
    for (QAction* a : Window()->findChildren<QAction*>())
        if (UINT id = CFrameWnd::ActionId(a); id && !a->menu())
            ids.push_back(id);
    // Without a lower bound an empty list would let the loop below pass without checking anything.
    ASSERT_GT(ids.size(), 40u);
    for (UINT id : ids) {
        std::string text;
        ASSERT_TRUE(win::LoadResourceString(id, &text)) << id << " has no string";
        const auto nl = text.find('\n');
        ASSERT_NE(nl, std::string::npos) << id << ": " << text;
        EXPECT_GT(nl, 0u) << id << " has no prompt";
        // With "ab\nc" the break is at 2 and 3 < 4 passes; with "ab\n" it is 3 < 3, so an empty
        // tip fails.
        EXPECT_LT(nl + 1, text.size()) << id << " has no tip";
    }
    QAction* item = frame->FindMenuAction(32775);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->statusTip().toStdString(), "Take back the last move");
}

// Channel 5 stays busy for three looks after each clip; every clip played is kept.
class SpeechChannel : public SoundService {
  public:
    std::vector<std::string> played;
    // Mutable because the const query IsChannelPlaying counts it down.
    mutable int busyLooks = 0;
    int playedWhileBusy = 0;

    void PlayClip(int channel, const char* id, LONG, DWORD) override {
        if (channel != 5)
            return;
        if (busyLooks > 0)
            ++playedWhileBusy;
        played.push_back(id);
        busyLooks = 3;
    }
    bool IsChannelPlaying(int channel) const override {
        // After a clip the counter is 3: three calls answer true and leave 2, 1 and 0, the fourth
        // answers false and leaves it at 0. Only asking frees the channel, not time.
        return channel == 5 && busyLooks > 0 && busyLooks-- > 0;
    }
    void ResetSoundState() override {}
    BOOL StartSound(HWND) override { return TRUE; }
    void StopSound() override {}
    BOOL LoadClip(int, const char*) override { return TRUE; }
    BOOL PreloadClips() override { return TRUE; }
    BOOL RestoreChannels() override { return TRUE; }
    void ReleaseChannel(int) override {}
    void PlayChannel(int, LONG, DWORD, BOOL) override {}
    void ReplayChannel(int) override {}
    void StopChannel(int) override {}
    void PauseChannel(int) override {}
    void FadeChannel(int, LONG) override {}
    bool IsSoundChannelEnabled(int) const override { return true; }
};

TEST_F(MainFrameGui, ANumbersClipsWaitForTheSpeechChannelAndTheFillerIsNotSaidTwice) {
    SpeechChannel speech;
    SoundService* before = app->m_pSound;
    app->m_pSound = &speech;
    // Of the six calls three are heard: 2354, its repeat dropped, 7, then 2354 again with two
    // repeats dropped. The 7 in between lets 2354 be said once more.
    for (UINT clip : {2354u, 2354u, 7u, 2354u, 2354u, 2354u})
        frame->PlayMoveClip(clip);
    // Put back before the checks, since speech lives on this test's stack and the application
    // outlasts it.
    app->m_pSound = before;
    EXPECT_EQ(speech.played, (std::vector<std::string>{"2354", "7", "2354"}));
    EXPECT_EQ(speech.playedWhileBusy, 0) << "a clip cut into the one before";
}

TEST_F(MainFrameGui, EveryWindowShowsTheProgramsOwnIcon) {
    const QImage ours = ProgramIcon().pixmap(32, 32).toImage();
    // Two null images compare equal, so without this check a missing icon could pass below.
    ASSERT_FALSE(ours.isNull());
    auto* child = new CChildFrame;
    ASSERT_TRUE(child->LoadFrame(IDR_CLOCK, WS_CHILD | WS_VISIBLE, frame));
    child->ShowWindow(SW_SHOW);
    QApplication::processEvents();
    for (QWidget* w : {frame->GetWidget(), child->GetWidget()}) {
        QIcon icon = w->windowIcon();
        ASSERT_FALSE(icon.isNull()) << "the toolkit's own picture would be shown";
        // QIcon has no equality of its own, so the pictures are compared pixel by pixel at one
        // size.
        EXPECT_EQ(icon.pixmap(32, 32).toImage(), ours);
    }
    child->DestroyWindow();
}

}  // namespace
