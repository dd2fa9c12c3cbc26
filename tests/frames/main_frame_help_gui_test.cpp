// The real main frame closes the help window when it closes after a help call succeeded, and
// leaves help alone when none did.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTextBrowser>
#include <filesystem>
#include <string>

#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "frames/main_frame.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/resource.h"
#include "platform/help/help.h"
#include "platform/win/library.h"
#include "platform/win/window.h"
#include "support/gui_start.h"

namespace {

using frames_test::Stage;

QWidget* VisibleHelpWindow() {
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->findChild<QTextBrowser*>())
            return top;
    return nullptr;
}

bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Windows destroyed outside an event loop are deleted here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

class MainFrameHelp : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        frames_test::StartGuiApp("main_frame_help_gui_test", qapp, app, library);
    }

    void SetUp() override {
        if (!std::filesystem::exists(Stage() + "/disc1/disc1.id"))
            GTEST_SKIP() << "no staged data: run kestrix-data --out build/stage";
        ASSERT_NE(library, nullptr) << "the staged resource library";
        app->m_paths.installFolder = install.Root() + "/";
        app->m_paths.disc1Folder = app->m_paths.dataFolder = Stage() + "/disc1/";
        app->m_paths.disc2Folder = Stage() + "/disc2/";
        app->EnsureDisc(1);  // the application's folder fields follow its paths
        win::SetMessageBoxResponder([](const std::string&, UINT) { return IDYES; });
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE));
        frame->ShowWindow(SW_SHOW);
        help = std::string(app->m_dataFolder) + "kestrix.hlp";
    }

    void TearDown() override {
        WinHelp(nullptr, nullptr, HELP_QUIT, 0);
        QApplication::processEvents();
        win::SetMessageBoxResponder(nullptr);
    }

    // Closes the frame as its close button would (every question answered Yes).
    void CloseFrame() {
        QPointer<QWidget> widget = frame->GetWidget();
        frame->SendMessage(WM_CLOSE, 0, 0);
        ASSERT_TRUE(PumpUntil([&] { return !widget; })) << "the frame did not close";
        frame = nullptr;
    }

    static inline QApplication* qapp = nullptr;
    static inline CChessApp* app = nullptr;
    static inline HINSTANCE library = nullptr;
    testing_support::TempTree install;
    testing_support::ScopedEnv windows{"KESTRIX_WINDOWS_DIR", install.Root().c_str()};
    CMainFrame* frame = nullptr;
    std::string help;
};

TEST_F(MainFrameHelp, ClosingAfterASuccessfulHelpCallClosesTheHelpWindow) {
    // A help window of its own, so that only the close's call can end it, not the frame's end.
    ASSERT_TRUE(WinHelp(nullptr, help.c_str(), HELP_CONTENTS, 0)) << help;
    QPointer<QWidget> window = VisibleHelpWindow();
    ASSERT_TRUE(window);
    frame->m_helpOpened = 1;  // as the help commands leave it
    CloseFrame();
    EXPECT_TRUE(PumpUntil([&] { return !window; })) << "the help window outlived the program";
}

TEST_F(MainFrameHelp, ClosingWithoutAHelpCallLeavesHelpAlone) {
    ASSERT_TRUE(WinHelp(nullptr, help.c_str(), HELP_CONTENTS, 0)) << help;
    QPointer<QWidget> window = VisibleHelpWindow();
    ASSERT_TRUE(window);
    CloseFrame();
    QApplication::processEvents();
    EXPECT_TRUE(window && window->isVisible()) << "the flag was clear: help is not told to quit";
}

}  // namespace
