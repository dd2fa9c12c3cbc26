// The waiting dialog stays while its flag is set and goes by itself when it clears; Cancel
// does not end it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <atomic>
#include <cstdlib>
#include <string>

#include "core/wait_dialog.h"
#include "platform/afx/resource.h"
#include "platform/win/window.h"

namespace {

// Handles events for at least `ms`; a plain sleep would leave the dialog's messages unhandled.
void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(WaitDialog, StaysWhileItsFlagIsSetAndGoesWhenItClears) {
    int argc = 1;
    char name[] = "wait_dialog_gui_test";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    win::AttachGuiThread();
    HINSTANCE lib =
        LoadLibrary((std::string(std::getenv("KESTRIX_STAGE")) + "/kestrix/kestrix.so").c_str());
    ASSERT_NE(lib, nullptr);
    // The dialog's resources are looked up in this library, so it stays loaded until the handle is
    // reset at the end.
    AfxSetResourceHandle(lib);

    std::atomic<int> busy{0};
    EXPECT_EQ(CWaitDialog::ShowWhile(&busy, nullptr), nullptr) << "nothing to wait for";

    busy = 1;
    CWaitDialog* dialog = CWaitDialog::ShowWhile(&busy, nullptr);
    ASSERT_NE(dialog, nullptr);
    // The handle is copied out because the dialog object may be gone once the flag clears; after
    // that the test asks only IsWindow about it.
    HWND handle = dialog->m_hWnd;
    ::SendMessage(handle, WM_COMMAND, 2, 0);  // Cancel
    Pump(600);
    EXPECT_TRUE(IsWindow(handle)) << "Cancel or time ended the wait while the flag was set";
    busy = 0;
    Pump(800);
    EXPECT_FALSE(IsWindow(handle)) << "the dialog stayed after its flag cleared";

    // Reset before the library is freed, so the resource handle does not point at an unloaded
    // module.
    AfxSetResourceHandle(nullptr);
    FreeLibrary(lib);
}

}  // namespace
