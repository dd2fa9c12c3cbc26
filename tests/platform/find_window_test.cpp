// Cross-process windows through window handles: FindWindow's handle carries WM_CLOSE to the
// owner, and a window registered here receives WM_CLOSE sent from elsewhere.
#include <stdlib.h>

#include <chrono>

#include <gtest/gtest.h>

#include "platform/win/shared_window.h"
#include "platform/win/window.h"
#include "support/child.h"

namespace {

using namespace testing_support;

// Points KESTRIX_RUNTIME_DIR at a temporary folder before the test body starts a child or
// registers a window. `temp` is a member, so the path stays valid through TearDown.
class FindWindows : public ::testing::Test {
  protected:
    void SetUp() override { ::setenv("KESTRIX_RUNTIME_DIR", (temp.Path() + "/run").c_str(), 1); }
    void TearDown() override { ::unsetenv("KESTRIX_RUNTIME_DIR"); }
    TempFolder temp;
};

// Returns 0 without calling the base class, so WM_CLOSE is counted but does not destroy the
// window; the test does that itself later.
class Closable : public win::WindowObject {
  public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
        if (message == WM_CLOSE)
            ++closes;
        return 0;
    }
    int closes = 0;
};

TEST_F(FindWindows, WmCloseThroughTheFoundHandleEndsTheOwner) {
    Child owner;
    ASSERT_TRUE(
        Start(&owner, "kxchild.exe window Tavrel \"KestrixFrame e1\"", temp.Path().c_str()));
    char buf[6];
    DWORD got = 0;
    // Blocks until the child writes something; a lookup made earlier could run before the child's
    // window exists.
    ASSERT_TRUE(ReadFile(owner.output, buf, 6, &got, nullptr));

    HWND hwnd = FindWindow("Tavrel", "KestrixFrame e1");
    ASSERT_NE(hwnd, nullptr);
    EXPECT_TRUE(IsWindow(hwnd));
    // A null title matches on the class name alone.
    EXPECT_EQ(FindWindow("Tavrel", nullptr), hwnd) << "the same window found twice";
    EXPECT_EQ(FindWindow("Tavrel", "KestrixFrame e2"), nullptr);

    SendMessage(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(owner.Wait(), 3u);
    // Wait has returned by now, so this lookup does not race with the owner's exit.
    EXPECT_EQ(FindWindow("Tavrel", nullptr), nullptr);
}

TEST_F(FindWindows, ARegisteredWindowGetsWmCloseAndVanishesWhenDestroyed) {
    Closable window;
    HWND hwnd = win::AttachWindow(&window);
    ASSERT_TRUE(win::RegisterSharedWindow(hwnd, "Tavrel", "Local e4"));

    auto entry = win::FindSharedWindow("Tavrel", "Local e4");
    ASSERT_TRUE(entry);
    EXPECT_EQ(FindWindow("Tavrel", "Local e4") == hwnd, false) << "found our own handle, not a "
                                                                  "stand-in";
    ASSERT_TRUE(win::RequestSharedWindowClose(*entry));
    // The close arrives as a posted message to the window's thread.
    ASSERT_TRUE(WaitUntil([&] {
        // The posted close reaches WindowProc through DispatchMessage, so without this pump
        // `closes` would stay 0 until the wait gave up.
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
        return window.closes == 1;
    }));

    DestroyWindow(hwnd);
    EXPECT_FALSE(win::FindSharedWindow("Tavrel", "Local e4")) << "a destroyed window was found";
    // The handle's value outlives its window, so registration has to notice that nothing stands
    // behind it.
    EXPECT_FALSE(win::RegisterSharedWindow(hwnd, "Tavrel", "again"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
