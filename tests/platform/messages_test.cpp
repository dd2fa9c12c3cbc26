// Window handles, message queues, cross-thread sends, pump steps, timers and painting hooks,
// without a GUI: the threads here pump through PeekMessage/GetMessage only.
#include <gtest/gtest.h>

#include <memory>

#include "platform/win/message_queue.h"
#include "support/message_test_util.h"

namespace {

using namespace msgtest;
using Log = std::vector<std::string>;

// Both FALSE arguments matter: the event resets itself and starts unsignalled, so one SetEvent
// releases one wait and leaves the event clear. The tests that wait on the same event more than
// once rely on this.
HANDLE NewEvent() {
    return CreateEvent(nullptr, FALSE, FALSE, nullptr);
}

// ---- Ordering ---------------------------------------------------------------------------------

TEST(MessageOrder, SentBeforePostedEachInItsOwnOrder) {
    HANDLE go = NewEvent();
    Recorder window;
    // Only kB gives a non-zero answer, derived from wParam, so every result can be traced to its
    // own send: the sender with w = 2 must get 20 and no other value.
    window.onMessage = [](UINT m, WPARAM w, LPARAM) { return m == kB ? LRESULT(w * 10) : 0; };
    std::atomic<HWND> hwnd{nullptr};
    Worker owner([&] {
        hwnd = win::AttachWindow(&window);
        WaitForSingleObject(go, 10000);  // not a pump point: everything queues meanwhile
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
        win::DetachWindow(hwnd);
    });
    ASSERT_TRUE(WaitUntil([&] { return hwnd != nullptr; }));

    PostMessage(hwnd, kA, 1, 0);
    PostMessage(hwnd, kA, 2, 0);
    LRESULT results[3] = {};
    std::vector<std::unique_ptr<Worker>> senders;
    // The senders start one at a time, and each must show up in the owner's pending count before
    // the next one starts. Without that wait the scheduler would decide the arrival order, and the
    // b1, b2, b3 check below would mean nothing.
    for (int i = 0; i < 3; ++i) {
        senders.push_back(std::make_unique<Worker>(
            [&, i] { results[i] = SendMessage(hwnd, kB, WPARAM(i + 1), 0); }));
        ASSERT_TRUE(
            WaitUntil([&] { return win::detail::PendingSentCount(owner.Id()) == size_t(i + 1); }));
    }
    // Posted when all three sends are already pending, while a1 and a2 were posted before them.
    // One batch therefore lies on each side of the sends, and the log has to put every send ahead
    // of both.
    PostMessage(hwnd, kA, 3, 0);
    SetEvent(go);
    // The senders stay blocked until the owner has answered them. Joining them also makes the
    // plain results array readable here, as each worker writes its own element.
    for (auto& s : senders)
        s->Join();
    owner.Join();

    // The first peek has to deliver every pending send before it returns a1. Sends go straight to
    // the window, so they appear in the log without ever passing through the DispatchMessage loop.
    EXPECT_EQ(window.Log(), (Log{"b1", "b2", "b3", "a1", "a2", "a3"}));
    EXPECT_EQ(results[0], 10);
    EXPECT_EQ(results[1], 20);
    EXPECT_EQ(results[2], 30);
    CloseHandle(go);
}

TEST(PeekMessage, FiltersFindTheRightMessageAndNoRemoveLeavesIt) {
    Recorder a, b;
    HWND ha = win::AttachWindow(&a);
    HWND hb = win::AttachWindow(&b);
    PostMessage(ha, kA, 1, 0);
    PostMessage(hb, kB, 2, 0);
    PostThreadMessage(GetCurrentThreadId(), kC, 3, 0);
    PostMessage(ha, kD, 4, 0);

    // As a window filter, -1 selects messages that have no window, such as those from
    // PostThreadMessage. A null filter is different: it takes window and thread messages alike.
    const HWND threadOnly = reinterpret_cast<HWND>(-1);
    // The queue holds a1 and d4 for ha, b2 for hb and c3 for the thread, in the order a1, b2, c3,
    // d4. A range of 0 to 0 means no range filter. With {nullptr, kB, kC} both b2 and c3 pass and
    // the older b2 wins; with {ha, kB, kC} nothing passes, because ha's own messages lie outside
    // the range.
    struct Case {
        HWND hwnd;
        UINT min, max;
        const char* expected;  // null: nothing passes
    } cases[] = {
        {nullptr, 0, 0, "a1"},
        {hb, 0, 0, "b2"},
        {threadOnly, 0, 0, "c3"},
        {ha, kD, kD, "d4"},
        {nullptr, kB, kC, "b2"},
        {ha, kB, kC, nullptr},
        {nullptr, kD + 1, WM_APP, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "filter " << c.hwnd << " [" << c.min << "," << c.max << "]");
        for (int look = 0; look < 2; ++look) {  // the second look finds the same message
            MSG m;
            BOOL found = PeekMessage(&m, c.hwnd, c.min, c.max, PM_NOREMOVE);
            // Compares finding with expecting before m is read: after a failed peek there is no
            // message to tag, and c.expected is null.
            ASSERT_EQ(found != FALSE, c.expected != nullptr);
            if (found) {
                EXPECT_EQ(Tag(m.message, m.wParam), c.expected);
            }
        }
    }

    // Removing with a filter takes that message only; the rest come in post order.
    MSG m;
    // Takes d4 from behind three older messages, so the removal must unlink one entry from the
    // middle or end of the queue and leave the others in their order.
    ASSERT_TRUE(PeekMessage(&m, ha, kD, kD, PM_REMOVE));
    EXPECT_EQ(Tag(m.message, m.wParam), "d4");
    EXPECT_EQ(m.hwnd, ha);
    Log order;
    // The suffix records a null m.hwnd, so the comparison also proves that c3 came out as a thread
    // message and that a1 and b2 kept their windows.
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        order.push_back(Tag(m.message, m.wParam) + (m.hwnd ? "" : "@thread"));
    EXPECT_EQ(order, (Log{"a1", "b2", "c3@thread"}));
    EXPECT_TRUE(a.Log().empty()) << "a peek dispatched a posted message";
}

// ---- Cross-thread sends -----------------------------------------------------------------------

TEST(CrossThreadSend, BlocksUntilTheOwnerHandledItAndReturnsItsResult) {
    Recorder window;
    std::atomic<DWORD> handledOn{0};
    std::atomic<BOOL> inSend{FALSE};
    // The handler leaves its evidence in atomics because it runs on the owner thread for the first
    // send and the test reads the values on the main thread.
    window.onMessage = [&](UINT, WPARAM w, LPARAM) {
        handledOn = GetCurrentThreadId();
        inSend = InSendMessage();
        Sleep(50);  // the sender must still be waiting
        return LRESULT(w + 100);
    };
    std::atomic<HWND> hwnd{nullptr};
    Worker owner([&] {
        hwnd = win::AttachWindow(&window);
        RunMessageLoop();
        win::DetachWindow(hwnd);
    });
    ASSERT_TRUE(WaitUntil([&] { return hwnd != nullptr; }));

    // 5 + 100 = 105 can only come from the handler. As the send returns after the handler has
    // finished, handledOn and inSend are already set when the next lines read them.
    EXPECT_EQ(SendMessage(hwnd, kA, 5, 0), 105);
    EXPECT_EQ(handledOn, owner.Id());
    EXPECT_TRUE(inSend) << "InSendMessage is false inside a send from another thread";
    EXPECT_EQ(GetWindowThreadProcessId(hwnd, nullptr), owner.Id());

    // On the owner thread the same call is a direct call.
    Recorder local;
    // Overwrites the same two variables, which still hold the owner's id and TRUE from the first
    // half. A handler that never ran would therefore fail the checks below instead of passing on
    // old values.
    local.onMessage = [&](UINT, WPARAM, LPARAM) {
        handledOn = GetCurrentThreadId();
        inSend = InSendMessage();
        return LRESULT(1);
    };
    HWND hl = win::AttachWindow(&local);
    EXPECT_EQ(SendMessage(hl, kA, 0, 0), 1);
    EXPECT_EQ(handledOn, GetCurrentThreadId());
    EXPECT_FALSE(inSend);

    // Makes RunMessageLoop return on the owner, so the worker can detach its window and finish.
    PostThreadMessage(owner.Id(), kQuitLoop, 0, 0);
}

TEST(CrossThreadSend, BlockedSenderHandlesSendsBackToItsOwnThread) {
    // Main sends to B's window; B's handler sends back to main's window before it answers.
    Recorder mine;
    mine.onMessage = [](UINT, WPARAM w, LPARAM) { return LRESULT(w * 2); };
    HWND hmine = win::AttachWindow(&mine);
    std::atomic<DWORD> echoOn{0};
    // Runs while the main thread is itself blocked inside SendMessage to the other window. That
    // wait has to serve incoming sends, or both threads would wait for each other for good.
    mine.onMessage = [&](UINT, WPARAM w, LPARAM) {
        echoOn = GetCurrentThreadId();
        return LRESULT(w * 2);
    };

    Recorder theirs;
    // The nested send goes back to the thread that is waiting for this very answer. For w = 3 the
    // main window returns 6 and this handler answers 7.
    theirs.onMessage = [&](UINT, WPARAM w, LPARAM) { return SendMessage(hmine, kB, w, 0) + 1; };
    std::atomic<HWND> htheirs{nullptr};
    Worker b([&] {
        htheirs = win::AttachWindow(&theirs);
        RunMessageLoop();
        win::DetachWindow(htheirs);
    });
    ASSERT_TRUE(WaitUntil([&] { return htheirs != nullptr; }));

    // Each round nests one send inside another, and a distinct i ties every answer to its own
    // request. Repeating it shows that a finished round leaves nothing behind that disturbs the
    // next.
    for (WPARAM i = 1; i <= 20; ++i)
        ASSERT_EQ(SendMessage(htheirs, kA, i, 0), LRESULT(i * 2 + 1));
    EXPECT_EQ(echoOn, GetCurrentThreadId()) << "the send back ran on the wrong thread";
    // Twenty rounds with one send back each: none was lost and none was delivered twice.
    EXPECT_EQ(mine.Log().size(), 20u);
    PostThreadMessage(b.Id(), kQuitLoop, 0, 0);
}

// ---- Dead and missing windows -----------------------------------------------------------------

TEST(DeadWindows, MessagesToZeroOrDestroyedHandlesAreDropped) {
    Recorder gone;
    HWND h = win::AttachWindow(&gone);
    ASSERT_TRUE(IsWindow(h));
    // Destroying the window notifies the object twice, in the order checked below, and clears the
    // handle it stores. The object itself lives on, which is why its log can still be read.
    ASSERT_TRUE(DestroyWindow(h));
    EXPECT_EQ(gone.Log(), (Log{"destroy", "ncdestroy"}));
    EXPECT_EQ(gone.Handle(), nullptr);

    // A null handle and a handle that was once valid must behave alike: each call returns its zero
    // or FALSE result at once, without blocking.
    for (HWND dead : {HWND(nullptr), h}) {
        SCOPED_TRACE(testing::Message() << "handle " << dead);
        EXPECT_EQ(SendMessage(dead, kA, 1, 0), 0);
        EXPECT_FALSE(PostMessage(dead, kA, 1, 0));
        EXPECT_FALSE(IsWindow(dead));
        EXPECT_EQ(win::WindowFromHandle(dead), nullptr);
        EXPECT_FALSE(DestroyWindow(dead));
        EXPECT_FALSE(InvalidateRect(dead, nullptr, TRUE));
        EXPECT_FALSE(UpdateWindow(dead));
        EXPECT_EQ(GetWindowThreadProcessId(dead, nullptr), 0u);
    }
    // Checked for h alone, outside the loop, because a null window is a valid argument here: it
    // asks for a thread timer, as ThreadTimerGetsItsOwnIdAndDispatchCallsItsProcedure does.
    EXPECT_EQ(SetTimer(h, 1, 10, nullptr), 0u);
    // Still just the two entries from the destruction, so none of the calls above reached the
    // object through its old handle.
    EXPECT_EQ(gone.Log().size(), 2u);

    Recorder next;
    // If the value of h were handed out again, a thread still keeping the old handle would reach
    // the new window by mistake.
    HWND h2 = win::AttachWindow(&next);
    EXPECT_NE(h2, h) << "a handle was reused";
    win::DetachWindow(h2);
}

TEST(DeadWindows, QueuedMessagesOfADetachedWindowAreDiscarded) {
    Recorder keep;
    HWND hk = win::AttachWindow(&keep);
    MSG m;
    {
        Recorder doomed;
        HWND hd = win::AttachWindow(&doomed);
        // The messages for the doomed window surround the one for the window that stays, so the
        // clean-up has to pick out entries by window and cannot simply empty the queue.
        PostMessage(hd, kA, 1, 0);
        PostMessage(hk, kB, 2, 0);
        PostMessage(hd, kC, 3, 0);
        ASSERT_EQ(SetTimer(hd, 9, 1, nullptr), 9u);
    }  // the object detaches itself as it goes
    // Longer than the 1 ms timer period. Had the timer outlived its window, its tick would be due
    // by now and would appear in the list next to b2.
    Sleep(5);
    Log left;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        left.push_back(Tag(m.message, m.wParam));
    EXPECT_EQ(left, (Log{"b2"}));
}

TEST(DeadWindows, SendToAWindowDestroyedWhileTheSenderWaitsReturnsZero) {
    HANDLE go = NewEvent();
    Recorder window;
    // The answer 7 would give the handler away if it ran: the sender has to get 0, for a window
    // that went before the message was handled.
    window.onMessage = [](UINT, WPARAM, LPARAM) { return LRESULT(7); };
    std::atomic<HWND> hwnd{nullptr};
    Worker owner([&] {
        hwnd = win::AttachWindow(&window);
        // This wait does not handle sends, so the message is certain to be still pending when the
        // window is destroyed.
        WaitForSingleObject(go, 10000);
        DestroyWindow(hwnd);
        // Pumping after the destruction gives the abandoned send a chance to be delivered late;
        // the log check at the end shows that it is not.
        MSG m;
        while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&m);
    });
    ASSERT_TRUE(WaitUntil([&] { return hwnd != nullptr; }));
    // Differs both from the expected 0 and from the handler's 7, so a result that was never
    // written cannot pass.
    LRESULT result = -1;
    Worker sender([&] { result = SendMessage(hwnd, kA, 1, 0); });
    ASSERT_TRUE(WaitUntil([&] { return win::detail::PendingSentCount(owner.Id()) == 1; }));
    SetEvent(go);
    sender.Join();
    owner.Join();
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window.Log(), (Log{"destroy", "ncdestroy"}));
    CloseHandle(go);
}

TEST(DeadWindows, WindowsOfAnEndedThreadAreGone) {
    Recorder window;
    HWND hwnd = nullptr;
    {
        // The worker returns without detaching its window, so only the end of its thread can
        // invalidate the handle.
        Worker owner([&] { hwnd = win::AttachWindow(&window); });
    }
    // The thread's queue is retired just after its handle is signalled.
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(hwnd); }));
    EXPECT_FALSE(PostMessage(hwnd, kA, 1, 0));
    EXPECT_EQ(SendMessage(hwnd, kA, 1, 0), 0);
    EXPECT_FALSE(DestroyWindow(hwnd));
}

TEST(DeadWindows, OnlyTheOwnerMayDestroyAWindow) {
    Recorder window;
    HWND hwnd = win::AttachWindow(&window);
    BOOL destroyed = TRUE;
    DWORD error = 0;
    Worker other([&] {
        destroyed = DestroyWindow(hwnd);
        // The last error is kept per thread, so it has to be read on the thread whose call failed,
        // before another call replaces it.
        error = GetLastError();
    });
    other.Join();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(error, ERROR_ACCESS_DENIED);
    // The refusal leaves the window fully alive, with no destruction begun halfway.
    EXPECT_TRUE(IsWindow(hwnd));
}

// ---- Thread messages, quit and GetMessage -----------------------------------------------------

TEST(ThreadMessages, PostThreadMessageAndQuitEndGetMessage) {
    std::atomic<bool> ready{false};
    HANDLE go = NewEvent();
    Log seen;
    // No value GetMessage returns, so the check for FALSE below cannot pass unless the loop really
    // ran to its end.
    BOOL last = -2;
    MSG quit;
    Worker w([&] {
        MSG m;
        PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);  // makes the thread's queue
        ready = true;
        WaitForSingleObject(go, 10000);  // all three wait before the loop starts
        // GetMessage returns 0 for WM_QUIT and -1 for an error. Comparing with > 0 ends the loop
        // on both, whereas a plain truth test would keep spinning on -1.
        while ((last = GetMessage(&m, nullptr, 0, 0)) > 0) {
            seen.push_back(Tag(m.message, m.wParam) + (m.hwnd ? "" : "@thread"));
            // Asks for the quit while c3 is still queued. The request must not overtake it: the
            // loop sees c3 first, and only then does GetMessage return 0.
            if (m.message == kB)
                PostQuitMessage(int(m.wParam));
        }
        // The loop leaves the quit message in m, and its wParam carries the exit code given to
        // PostQuitMessage, here 42 from b42.
        quit = m;
    });
    // Posting to a thread needs its queue to exist, so nothing is posted until the worker's first
    // peek has made it.
    ASSERT_TRUE(WaitUntil([&] { return ready.load(); }));
    EXPECT_TRUE(PostThreadMessage(w.Id(), kA, 1, 0));
    EXPECT_TRUE(PostThreadMessage(w.Id(), kB, 42, 0));
    EXPECT_TRUE(PostThreadMessage(w.Id(), kC, 3, 0));
    SetEvent(go);
    w.Join();
    CloseHandle(go);
    // The quit comes after the posted messages that were already waiting.
    EXPECT_EQ(seen, (Log{"a1@thread", "b42@thread", "c3@thread"}));
    EXPECT_EQ(last, FALSE);
    EXPECT_EQ(quit.message, WM_QUIT);
    EXPECT_EQ(quit.wParam, 42u);

    SetLastError(0);
    EXPECT_FALSE(PostThreadMessage(0x7FFFFFF0, kA, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
    MSG m;
    // A handle that names no window is reported as -1 instead of blocking for a message that could
    // never come.
    EXPECT_EQ(GetMessage(&m, reinterpret_cast<HWND>(0x12345), 0, 0), -1);
}

// ---- Timers -----------------------------------------------------------------------------------

TEST(Timers, FireInAWorkersMessageLoopAndStopWhenKilled) {
    HANDLE third = NewEvent();
    Recorder window;
    std::atomic<int> ticks{0};
    std::atomic<HWND> hwnd{nullptr};
    window.onMessage = [&](UINT m, WPARAM id, LPARAM) {
        // The counter only moves for timer 7, as && stops at the first false test. On the third
        // tick the handler kills its own timer from inside the dispatch; one more tick would raise
        // ticks to 4 and fail the check below.
        if (m == WM_TIMER && id == 7 && ++ticks == 3) {
            KillTimer(hwnd, 7);
            SetEvent(third);
        }
        return LRESULT(0);
    };
    Worker owner([&] {
        HWND h = win::AttachWindow(&window);
        SetTimer(h, 7, 60000, nullptr);  // far off: the loop sleeps without a deadline in sight
        // Published only after the first SetTimer, so the main thread's later call is certain to
        // find a timer to replace.
        hwnd = h;
        RunMessageLoop();
        win::DetachWindow(h);
    });
    ASSERT_TRUE(WaitUntil([&] { return hwnd != nullptr; }));
    Sleep(20);  // let the loop settle into its wait
    // Set again from another thread: replaces the timer and wakes the waiting loop.
    ASSERT_EQ(SetTimer(hwnd, 7, 5, nullptr), 7u);
    ASSERT_EQ(WaitForSingleObject(third, 10000), WAIT_OBJECT_0);
    // Twenty periods of 5 ms, ample time for a timer that survived KillTimer to show itself.
    Sleep(100);
    EXPECT_EQ(ticks, 3) << "a killed timer went on firing";
    // The handler has already removed the timer, so there is nothing left to kill.
    EXPECT_FALSE(KillTimer(hwnd, 7));
    PostThreadMessage(owner.Id(), kQuitLoop, 0, 0);
    owner.Join();
    CloseHandle(third);
}

TEST(Timers, TickComesAfterPostedMessagesAndDoesNotPileUp) {
    Recorder window;
    HWND h = win::AttachWindow(&window);
    ASSERT_EQ(SetTimer(h, 1, 200, nullptr), 1u);
    // The tick is due at 200 ms and the next only at about 400 ms, so the loop drains the queue
    // between the two. With a very short period a second, genuine tick could come due during the
    // loop and spoil the count.
    Sleep(250);  // due, and a slow consumer: still one tick
    PostMessage(h, kA, 1, 0);
    MSG m;
    Log order;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
        order.push_back(Tag(m.message, m.wParam));
    // a1 was posted after the tick had come due and still comes out first, since a timer message
    // is produced only when no posted message is waiting.
    EXPECT_EQ(order, (Log{"a1", "timer1"}));
    EXPECT_TRUE(KillTimer(h, 1));
    EXPECT_FALSE(KillTimer(h, 1));
    win::DetachWindow(h);
}

// A plain function pointer cannot capture anything, so the procedure hands its result to the test
// through this global. Zero means not called, as the id is checked to be non-zero.
std::atomic<UINT_PTR> procTimerId{0};
void CountingTimerProc(HWND hwnd, UINT message, UINT_PTR id, DWORD) {
    if (!hwnd && message == WM_TIMER)
        procTimerId = id;
}

TEST(Timers, ThreadTimerGetsItsOwnIdAndDispatchCallsItsProcedure) {
    UINT_PTR id = SetTimer(nullptr, 0, 1, reinterpret_cast<void*>(&CountingTimerProc));
    ASSERT_NE(id, 0u);
    // With no window the first call chose the id. Passing that id back restarts the same timer, so
    // a single KillTimer at the end is enough.
    EXPECT_EQ(SetTimer(nullptr, id, 1, reinterpret_cast<void*>(&CountingTimerProc)), id)
        << "re-setting made a new timer";
    Sleep(5);
    MSG m;
    // The tick has no window, so the thread-only filter finds it, and the WM_TIMER range keeps
    // everything else out.
    ASSERT_TRUE(PeekMessage(&m, reinterpret_cast<HWND>(-1), WM_TIMER, WM_TIMER, PM_REMOVE));
    EXPECT_EQ(m.wParam, id);
    // There is no window to receive this message, so DispatchMessage has to call the procedure
    // that was given to SetTimer.
    DispatchMessage(&m);
    EXPECT_EQ(procTimerId, id);
    EXPECT_TRUE(KillTimer(nullptr, id));
}

// ---- Waits and the suspend gate ---------------------------------------------------------------

TEST(MsgWait, EndsOnObjectMessageOrTimeoutAndHandlesSendsMeanwhile) {
    HANDLE ev = NewEvent();
    Recorder window;
    HWND h = win::AttachWindow(&window);

    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 30, QS_ALLINPUT), WAIT_TIMEOUT);
    PostMessage(h, kA, 1, 0);
    // A message is reported as the index just past the handles: with one handle that is
    // WAIT_OBJECT_0 + 1, while the handle itself is WAIT_OBJECT_0.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 5000, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    MSG m;
    // Takes the message out so that the next wait can end through the event alone.
    ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
    SetEvent(ev);
    // This wait also uses up the signal, as the event resets itself. The wait further down
    // therefore depends on the worker's own SetEvent.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 5000, QS_POSTMESSAGE), WAIT_OBJECT_0);

    // A worker sends to us and only then sets the event: the wait must handle the send.
    Worker sender([&] {
        SendMessage(h, kB, 2, 0);
        SetEvent(ev);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &ev, FALSE, 10000, QS_POSTMESSAGE), WAIT_OBJECT_0);
    sender.Join();
    // Only the send reached the window; the posted a1 was removed by the peek but never
    // dispatched.
    EXPECT_EQ(window.Log(), (Log{"b2"}));

    SetTimer(h, 3, 10, nullptr);
    // With no handles the message index is 0, so here WAIT_OBJECT_0 means that the timer came due.
    EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10000, QS_TIMER), WAIT_OBJECT_0);
    ASSERT_TRUE(PeekMessage(&m, h, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, WM_TIMER);
    KillTimer(h, 3);
    // A count of one without an array is refused at once rather than treated as a wait on messages
    // only.
    EXPECT_EQ(MsgWaitForMultipleObjects(1, nullptr, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    win::DetachWindow(h);
    CloseHandle(ev);
}

// A suspended thread stops at its next gate point, whichever way it pumps.
class SuspendWhilePumping : public testing::TestWithParam<bool> {};

TEST_P(SuspendWhilePumping, StopsAtTheNextPumpStepUntilResumed) {
    const bool peekLoop = GetParam();
    HANDLE handled = NewEvent();
    Recorder window;
    std::atomic<int> count{0};
    window.onMessage = [&](UINT, WPARAM, LPARAM) {
        ++count;
        SetEvent(handled);
        return LRESULT(0);
    };
    std::atomic<HWND> hwnd{nullptr};
    std::atomic<bool> stop{false};
    Worker owner([&] {
        hwnd = win::AttachWindow(&window);
        if (peekLoop) {
            MSG m;
            while (!stop) {
                while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE))
                    DispatchMessage(&m);
                Sleep(1);
            }
        } else {
            RunMessageLoop();
        }
        win::DetachWindow(hwnd);
    });
    ASSERT_TRUE(WaitUntil([&] { return hwnd != nullptr; }));
    PostMessage(hwnd, kA, 1, 0);
    // The event is set inside the handler, so the owner may not be back in its loop when it is
    // suspended. It makes no difference: the thread stops at its next pump step, before it can
    // take message 2.
    ASSERT_EQ(WaitForSingleObject(handled, 10000), WAIT_OBJECT_0);

    // SuspendThread and ResumeThread return the suspend count from before the call: 0 for a
    // running thread here, then 1 when the single suspension is lifted.
    ASSERT_EQ(SuspendThread(owner.Handle()), 0u);
    PostMessage(hwnd, kA, 2, 0);
    Sleep(200);
    EXPECT_EQ(count, 1) << "a suspended thread handled a message";
    ASSERT_EQ(ResumeThread(owner.Handle()), 1u);
    ASSERT_EQ(WaitForSingleObject(handled, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(count, 2);

    // Each loop style has its own way out: the flag ends the peek loop, and kQuitLoop ends
    // RunMessageLoop. Doing both spares the test a branch.
    stop = true;
    PostThreadMessage(owner.Id(), kQuitLoop, 0, 0);
    owner.Join();
    CloseHandle(handled);
}

INSTANTIATE_TEST_SUITE_P(PumpStyles, SuspendWhilePumping, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& p) {
                             return p.param ? "PeekAndSleep" : "GetMessage";
                         });

// ---- Painting hooks ---------------------------------------------------------------------------

class PaintRecorder : public Recorder {
  public:
    // Only left and bottom are logged, which is enough to tell rectangles apart: {1, 2, 3, 4} with
    // erase gives "invalidate:1,4:erase".
    void OnInvalidate(const RECT* rect, bool erase) override {
        Note("invalidate" +
             (rect ? ":" + std::to_string(rect->left) + "," + std::to_string(rect->bottom)
                   : std::string(":all")) +
             (erase ? ":erase" : "") + OnOwner());
    }
    void OnUpdateNow() override { Note("update" + OnOwner()); }
    // Has to be set before the window is attached, because OnOwner compares against it on every
    // hook call.
    std::atomic<DWORD> owner{0};

  private:
    // Empty on the right thread, so a hook run elsewhere changes the logged text and fails the
    // plain log comparison.
    std::string OnOwner() { return GetCurrentThreadId() == owner ? "" : ":WRONG-THREAD"; }
};

TEST(Painting, HooksRunOnTheOwnerThreadImmediateOrQueued) {
    PaintRecorder local;
    local.owner = GetCurrentThreadId();
    HWND hl = win::AttachWindow(&local);
    RECT r{1, 2, 3, 4};
    EXPECT_TRUE(InvalidateRect(hl, &r, TRUE));
    EXPECT_TRUE(UpdateWindow(hl));
    // One call triggers both hooks, invalidation first. The null rectangle is logged as ":all",
    // and no ":erase" follows because RDW_ERASE is not among the flags.
    EXPECT_TRUE(RedrawWindow(hl, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW));
    EXPECT_EQ(local.Log(), (Log{"invalidate:1,4:erase", "update", "invalidate:all", "update"}));

    PaintRecorder remote;
    std::atomic<HWND> hwnd{nullptr};
    Worker owner([&] {
        remote.owner = GetCurrentThreadId();
        hwnd = win::AttachWindow(&remote);
        RunMessageLoop();
        win::DetachWindow(hwnd);
    });
    ASSERT_TRUE(WaitUntil([&] { return hwnd != nullptr; }));
    r = RECT{5, 6, 7, 8};
    EXPECT_TRUE(InvalidateRect(hwnd, &r, FALSE));
    r = RECT{};                       // the queued request kept its own copy
    EXPECT_TRUE(UpdateWindow(hwnd));  // returns once the owner has repainted
    EXPECT_EQ(remote.Log(), (Log{"invalidate:5,8", "update"}));
    PostThreadMessage(owner.Id(), kQuitLoop, 0, 0);
}

}  // namespace
