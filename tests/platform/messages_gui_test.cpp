// The GUI thread's queue inside a real Qt event loop (offscreen): wake-ups, ordering, nested
// loops, timers, and the filtered wait of the command channel while the game thread sends.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

#include "platform/win/message_queue.h"
#include "support/message_test_util.h"

namespace {

using namespace msgtest;
using Log = std::vector<std::string>;

// A window of the main thread with a message posted to it before the GUI thread attached.
Recorder* earlyWindow = nullptr;

// The application of every test here; made once, on the main thread, before the first test.
class GuiEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "messages_gui_test";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        earlyWindow = new Recorder;  // lives to the end of the program
        PostMessage(win::AttachWindow(earlyWindow), kA, 1, 0);
        win::AttachGuiThread();
    }
    void TearDown() override { app_.reset(); }

  private:
    std::unique_ptr<QApplication> app_;
};
testing::Environment* const guiEnvironment = testing::AddGlobalTestEnvironment(new GuiEnvironment);

// Runs the Qt event loop until `done` holds or `ms` pass.
bool PumpUntil(const std::function<bool()>& done, int ms = 10000) {
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > ms)
            loop.quit();
    });
    poll.start(1);
    if (!done())
        loop.exec();
    return done();
}

bool Contains(const Log& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

TEST(GuiLoop, MessagesPostedBeforeTheGuiThreadAttachedAreDelivered) {
    EXPECT_TRUE(PumpUntil([] { return Contains(earlyWindow->Log(), "a1"); }));
}

TEST(GuiLoop, QtLoopHandlesSentMessagesBeforePostedOnes) {
    Recorder window;
    window.onMessage = [](UINT m, WPARAM w, LPARAM) { return m == kB ? LRESULT(w + 1) : 0; };
    HWND h = win::AttachWindow(&window);
    LRESULT result = 0;
    Worker worker([&] {
        PostMessage(h, kA, 1, 0);
        PostMessage(h, kA, 2, 0);
        result = SendMessage(h, kB, 3, 0);
    });
    // The Qt loop does not run until all three wait.
    ASSERT_TRUE(WaitUntil([] { return win::detail::PendingSentCount(GetCurrentThreadId()) == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return window.Log().size() == 3; }));
    worker.Join();
    EXPECT_EQ(window.Log(), (Log{"b3", "a1", "a2"}));
    EXPECT_EQ(result, 4);
}

// The command channel's wait on the GUI thread: a filtered peek and the sent-messages step in
// 100 ms slices around a wait for the reply event, while the game thread sends the move-played
// message (and posts others), then signals the reply and waits for the acknowledgement.
TEST(GuiLoop, FilteredWaitWhileTheGameThreadSendsTheMovePlayedMessage) {
    constexpr UINT kMovePlayed = WM_USER + 1;  // 0x401, "b" in the log
    constexpr UINT kStatus = WM_USER + 10;     // posted, "k" in the log
    constexpr int kRounds = 10;
    Recorder board;
    HWND hb = win::AttachWindow(&board);
    board.onMessage = [&](UINT m, WPARAM, LPARAM) {
        if (m != kMovePlayed)
            return LRESULT(0);
        UpdateWindow(hb);  // the animation repaints at once, inside the handler
        return LRESULT(1);
    };
    HANDLE reply = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE ack = CreateEvent(nullptr, FALSE, FALSE, nullptr);

    Worker game([&] {
        for (int i = 1; i <= kRounds; ++i) {
            PostMessage(hb, kStatus, WPARAM(i), 0);
            LRESULT r = SendMessage(hb, kMovePlayed, WPARAM(i), 0);
            board.Note("returned" + std::to_string(i) + (r == 1 ? "" : ":bad-result"));
            SetEvent(reply);
            if (WaitForSingleObject(ack, 10000) != WAIT_OBJECT_0) {
                board.Note("ack-timeout");
                return;
            }
        }
    });

    for (int i = 1; i <= kRounds; ++i) {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            MSG m;
            PeekMessage(&m, nullptr, kMovePlayed, kMovePlayed, PM_NOREMOVE);
            win::HandleSentMessages();
            if (WaitForSingleObject(reply, 100) == WAIT_OBJECT_0)
                break;
            ASSERT_LT(clock.elapsed(), 10000) << "round " << i << " deadlocked";
        }
        board.Note("acked" + std::to_string(i));
        SetEvent(ack);
    }
    game.Join();

    // The posted messages waited through the filtered wait; the Qt loop delivers them in order.
    ASSERT_TRUE(PumpUntil([&] { return board.Log().size() == size_t(4 * kRounds); }));
    Log expected;
    for (int i = 1; i <= kRounds; ++i) {
        for (const char* e : {"b", "returned", "acked"})
            expected.push_back(e + std::to_string(i));
    }
    for (int i = 1; i <= kRounds; ++i)
        expected.push_back("k" + std::to_string(i));
    EXPECT_EQ(board.Log(), expected);
    CloseHandle(reply);
    CloseHandle(ack);
}

// A handler that runs a nested loop keeps the queue pumped: a send that already waited and a post
// that arrives later reach the window inside it, and the post closes it.
enum class Nested { EventLoop, Dialog, MessageBox };

class GuiNestedLoop : public testing::TestWithParam<Nested> {};

TEST_P(GuiNestedLoop, MessagesAreHandledInsideTheNestedLoop) {
    Recorder window;
    HWND h = win::AttachWindow(&window);
    std::function<void()> closeNested;
    window.onMessage = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
        if (m == kA) {
            // A loop that is never pumped must not hang the test: it closes itself after 10 s.
            QTimer guard;
            guard.setSingleShot(true);
            QObject::connect(&guard, &QTimer::timeout, [&] {
                window.Note("nested-timeout");
                closeNested();
            });
            guard.start(10000);
            switch (GetParam()) {
                case Nested::EventLoop: {
                    QEventLoop loop;
                    closeNested = [&] { loop.quit(); };
                    loop.exec();
                    break;
                }
                case Nested::Dialog: {
                    QDialog dialog;
                    closeNested = [&] { dialog.done(1); };
                    dialog.exec();
                    break;
                }
                case Nested::MessageBox: {
                    QMessageBox box(QMessageBox::Information, "Kestrix", "nested");
                    closeNested = [&] { box.done(0); };
                    box.exec();
                    break;
                }
            }
            closeNested = nullptr;
            window.Note("nested-done");
            return 0;
        }
        if (m == kC && closeNested)
            closeNested();
        return m == kB ? 22 : 0;
    };
    // kA (opens the loop) and kB wait before the Qt loop runs; kC comes while the loop is open.
    LRESULT results[2] = {};
    Worker opener([&] { results[0] = SendMessage(h, kA, 1, 0); });
    ASSERT_TRUE(WaitUntil([] { return win::detail::PendingSentCount(GetCurrentThreadId()) == 1; }));
    Worker second([&] { results[1] = SendMessage(h, kB, 2, 0); });
    ASSERT_TRUE(WaitUntil([] { return win::detail::PendingSentCount(GetCurrentThreadId()) == 2; }));
    Worker closer([&] {
        WaitUntil([&] { return Contains(window.Log(), "b2"); });
        PostMessage(h, kC, 3, 0);
    });
    ASSERT_TRUE(PumpUntil([&] { return Contains(window.Log(), "nested-done"); }));
    opener.Join();
    second.Join();
    closer.Join();
    EXPECT_EQ(window.Log(), (Log{"a1", "b2", "c3", "nested-done"}));
    EXPECT_EQ(results[1], 22) << "the second send did not get its result";
}

INSTANTIATE_TEST_SUITE_P(Loops, GuiNestedLoop,
                         testing::Values(Nested::EventLoop, Nested::Dialog, Nested::MessageBox),
                         [](const testing::TestParamInfo<Nested>& p) {
                             switch (p.param) {
                                 case Nested::EventLoop:
                                     return "EventLoop";
                                 case Nested::Dialog:
                                     return "Dialog";
                                 default:
                                     return "MessageBox";
                             }
                         });

TEST(GuiLoop, TimersFireInTheQtLoopAndStopWhenKilled) {
    Recorder window;
    HWND h = win::AttachWindow(&window);
    std::atomic<int> ticks[2] = {0, 0};
    window.onMessage = [&](UINT m, WPARAM id, LPARAM) {
        if (m == WM_TIMER && (id == 4 || id == 5) && ++ticks[id - 4] == 3)
            KillTimer(h, id);
        return LRESULT(0);
    };
    ASSERT_EQ(SetTimer(h, 4, 1, nullptr), 4u);           // set here, 1 ms
    Worker setter([&] { SetTimer(h, 5, 5, nullptr); });  // set from another thread
    setter.Join();
    ASSERT_TRUE(PumpUntil([&] { return ticks[0] == 3 && ticks[1] == 3; }));
    PumpUntil([] { return false; }, 100);
    EXPECT_EQ(ticks[0], 3);
    EXPECT_EQ(ticks[1], 3);
}

// WM_QUIT ends every running loop of the GUI thread, so it runs in a child process.
TEST(GuiLoopDeathTest, QuitMessageEndsTheQtLoopWithItsExitCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PostQuitMessage(3);
            std::_Exit(QCoreApplication::exec());  // no static destructors in the child
        },
        testing::ExitedWithCode(3), "");
}

}  // namespace
