// Kernel objects: events, waits, threads and the cooperative suspend gate.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "platform/win/kernel.h"

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds, cut off and not rounded, so 119.9 ms reads as 119. The steady clock keeps
// changes of the system time out of the result.
long ElapsedMs(Clock::time_point since) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

TEST(KernelEvents, AutoResetReleasesOneWaitAndResets) {
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(e, nullptr);
    // A timeout of 0 only polls the state, so this shows that the event starts unsignalled without
    // blocking the test.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    SetEvent(e);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    // The wait before this one used up the single signal from SetEvent.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT) << "auto-reset event stayed signalled";
    CloseHandle(e);
}

TEST(KernelEvents, ManualResetStaysSignalledUntilReset) {
    HANDLE e = CreateEvent(nullptr, TRUE, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
    ResetEvent(e);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_TIMEOUT);
    CloseHandle(e);
}

TEST(KernelEvents, NamedEventIsSharedAndReportsAlreadyExists) {
    HANDLE a = CreateEvent(nullptr, FALSE, FALSE, "KernelTestEvent");
    // The last error is the only sign of whether a named create made the event or opened an
    // existing one, so it is read before any other call can change it.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    HANDLE b = CreateEvent(nullptr, FALSE, FALSE, "KernelTestEvent");
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    // Two different handles lead to one event: the set through a is seen by the wait on b.
    ASSERT_NE(a, b);
    SetEvent(a);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    CloseHandle(a);
    CloseHandle(b);
    EXPECT_EQ(OpenEvent(EVENT_ALL_ACCESS, FALSE, "KernelTestEvent"), nullptr)
        << "a name outlived its last handle";
}

TEST(KernelWaits, TimedWaitTimesOutAfterItsTime) {
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    auto start = Clock::now();
    EXPECT_EQ(WaitForSingleObject(e, 120), WAIT_TIMEOUT);
    // 5 ms of slack below the 120 ms asked for absorbs rounding and timer differences.
    EXPECT_GE(ElapsedMs(start), 115);
    CloseHandle(e);
}

TEST(KernelWaits, WaitForMultipleReturnsTheSignalledIndex) {
    HANDLE e[3] = {CreateEvent(nullptr, FALSE, FALSE, nullptr),
                   CreateEvent(nullptr, FALSE, FALSE, nullptr),
                   CreateEvent(nullptr, FALSE, FALSE, nullptr)};
    SetEvent(e[2]);
    // Wait-any returns the index of the signalled handle, here 2, and resets that auto-reset
    // event.
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_OBJECT_0 + 2);
    SetEvent(e[0]);
    // Only e[0] is set, so wait-all fails, and it must leave e[0] signalled: the next two calls
    // set just e[1] and e[2] before wait-all succeeds.
    EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), WAIT_TIMEOUT);
    SetEvent(e[1]);
    SetEvent(e[2]);
    EXPECT_EQ(WaitForMultipleObjects(3, e, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(3, e, FALSE, 0), WAIT_TIMEOUT) << "wait-all consumed all";
    for (HANDLE h : e)
        CloseHandle(h);
}

TEST(KernelHandles, ClosedAndBogusHandlesFailCleanly) {
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    EXPECT_TRUE(CloseHandle(e));
    // No handle is created after the first close, so the old value cannot have been given out
    // again.
    EXPECT_FALSE(CloseHandle(e));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_FAILED);
    EXPECT_FALSE(SetEvent(e));
    EXPECT_EQ(WaitForSingleObject(nullptr, 0), WAIT_FAILED);
    // A successful suspend returns the previous count, so failure needs a value of its own,
    // DWORD(-1).
    EXPECT_EQ(SuspendThread(INVALID_HANDLE_VALUE), DWORD(-1));
}

// The pointer carries a plain number and is never dereferenced; a parameter of 42 becomes exit
// code 42.
UINT ReturnParam(LPVOID p) {
    return UINT(reinterpret_cast<std::uintptr_t>(p));
}

TEST(KernelThreads, ThreadHandleSignalsAtExitWithItsCode) {
    HANDLE t = CreateThread(nullptr, 0, ReturnParam, reinterpret_cast<LPVOID>(42), 0, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(t, &code));
    EXPECT_EQ(code, 42u);
    CloseHandle(t);
}

// Shared by the test and its thread without a lock, hence the atomics. It lives on the test's
// stack, so the thread must end before the test returns.
struct Counter {
    std::atomic<int> ticks{0};
    std::atomic<bool> stop{false};
};

UINT CountWhileSleeping(LPVOID p) {
    auto* c = static_cast<Counter*>(p);
    while (!c->stop) {
        Sleep(5);  // a gate point
        ++c->ticks;
    }
    return 7;
}

TEST(KernelThreads, SuspendStopsAtTheNextGatePointAndResumeGoesOn) {
    Counter c;
    HANDLE t = CreateThread(nullptr, 0, CountWhileSleeping, &c, 0, nullptr);
    Sleep(50);
    // Suspend returns the count before the call, 0 for a running thread; the resume below returns
    // 1 for the same reason.
    EXPECT_EQ(SuspendThread(t), 0u);
    Sleep(30);  // let it reach its gate
    int frozen = c.ticks;
    Sleep(100);
    // One extra tick is allowed, for an increment already under way when frozen was read.
    EXPECT_LE(c.ticks - frozen, 1) << "a suspended thread kept running";
    EXPECT_EQ(ResumeThread(t), 1u);
    Sleep(60);
    // The tick allowed above could make frozen + 1, so only a larger count proves progress after
    // the resume.
    EXPECT_GT(c.ticks, frozen + 1) << "the thread did not resume";
    c.stop = true;
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    CloseHandle(t);
}

// The wait result becomes the thread's exit code, so a test can see how the wait ended.
UINT WaitOnEvent(LPVOID p) {
    return WaitForSingleObject(static_cast<HANDLE>(p), INFINITE);
}

TEST(KernelThreads, CreatedSuspendedRunsOnlyAfterResume) {
    // The event starts signalled, so the thread would end at once if it ran; the timeout below can
    // then only come from its suspended start.
    HANDLE e = CreateEvent(nullptr, FALSE, TRUE, nullptr);
    HANDLE t = CreateThread(nullptr, 0, WaitOnEvent, e, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(WaitForSingleObject(t, 100), WAIT_TIMEOUT);
    ResumeThread(t);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    // Starts at 1 because WAIT_OBJECT_0 is 0, and a code that was never written must not pass.
    DWORD code = 1;
    GetExitCodeThread(t, &code);
    EXPECT_EQ(code, WAIT_OBJECT_0);
    CloseHandle(t);
    CloseHandle(e);
}

TEST(KernelThreads, SuspendedWaiterDoesNotConsumeAnAutoResetEvent) {
    HANDLE e = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    HANDLE t = CreateThread(nullptr, 0, WaitOnEvent, e, 0, nullptr);
    Sleep(30);
    SuspendThread(t);
    SetEvent(e);
    Sleep(50);
    // This wait takes the signal the suspended thread left alone, so the event must be set again
    // before that thread can finish.
    EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0) << "suspended thread took the event";
    SetEvent(e);
    ResumeThread(t);
    EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
    CloseHandle(t);
    CloseHandle(e);
}

TEST(KernelLocks, CriticalSectionIsRecursive) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    EnterCriticalSection(&cs);
    // The thread already owns the section, so this raises its depth to two and needs two leaves.
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
}

}  // namespace
