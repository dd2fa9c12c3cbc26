// The layer's own view of windows and message queues, shared by window.cpp, message_queue.cpp,
// timer.cpp and gui_loop.cpp. System code uses window.h only.
//
// Every field here is guarded by win::WaitLock(): the waits of kernel.h evaluate their wake
// predicates under that lock, so a thread blocked in a send or a message wait sees queue changes
// without a lost wake-up. Window procedures and painting hooks always run outside the lock.
#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/win/window.h"

namespace win::detail {

using Clock = std::chrono::steady_clock;

// What a queued call does with the live window object (null when the window is gone).
using WindowCall = std::function<LRESULT(WindowObject*)>;

// A message sent from another thread, or a call queued to the owner (the painting hooks).
struct SentItem {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    WindowCall call;  // when set, runs in place of WindowProc
    bool fromOtherThread = true;
    bool done = false;  // the sender's wait ends
    LRESULT result = 0;
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    DWORD elapseMs = 1;
    TIMERPROC proc = nullptr;
    Clock::time_point due;
};

struct ThreadQueue {
    DWORD threadId = 0;
    bool alive = true;         // false once the thread has ended
    bool gui = false;          // the queue of the GUI thread: changes wake the Qt loop
    bool wakePending = false;  // a wake-up of the Qt loop is on its way
    std::deque<std::shared_ptr<SentItem>> sent;
    std::deque<MSG> posted;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    unsigned timerGeneration = 0;  // changes whenever the timers change (waits re-plan)
};

struct WindowEntry {
    WindowObject* object = nullptr;
    DWORD threadId = 0;
    std::shared_ptr<ThreadQueue> queue;
};

// ---- Under WaitLock() ----
// The calling thread's queue, created on first use and retired when the thread ends.
std::shared_ptr<ThreadQueue> CurrentQueueLocked();
std::shared_ptr<ThreadQueue> QueueOfThreadLocked(DWORD threadId);
// The entry of a live window whose owner thread still runs, or null.
const WindowEntry* FindWindowLocked(HWND hwnd);
// Marks that the queue changed; returns true when the Qt loop must be woken (call WakeGuiLoop
// after releasing the lock).
bool RequestWakeLocked(ThreadQueue& queue);
// Drops the windows of a thread that has ended.
void RetireThreadWindowsLocked(DWORD threadId);
// Whether a message `msg` passes a PeekMessage filter.
bool FilterMatches(HWND msgHwnd, UINT message, HWND hwnd, UINT min, UINT max);

// Timers (timer.cpp).
bool TakeTimerLocked(ThreadQueue& queue, HWND hwnd, UINT min, UINT max, bool remove, MSG* out);
bool TimerDueLocked(const ThreadQueue& queue, HWND hwnd, UINT min, UINT max);
std::optional<Clock::time_point> NextTimerDueLocked(const ThreadQueue& queue, HWND hwnd, UINT min,
                                                    UINT max);
void KillWindowTimersLocked(ThreadQueue& queue, HWND hwnd);

// ---- Without the lock ----
std::shared_ptr<ThreadQueue> CurrentQueue();
// Calls `call` with the window on its owner thread and returns its result: directly on the owner
// thread, else queued and waited for (handling the caller's own sent messages meanwhile).
// 0 when the window is gone.
LRESULT CallOnOwner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WindowCall call);
// Queues `call` to the window's owner without waiting; FALSE when the window is gone.
BOOL QueueToOwner(HWND hwnd, WindowCall call);
// Posts the wake-up event to the GUI thread's dispatcher (gui_loop.cpp).
void WakeGuiLoop();
// How many sent messages wait in a thread's queue (diagnostics and tests).
size_t PendingSentCount(DWORD threadId);
// Milliseconds of the steady clock, the time stamp of queued messages.
DWORD TickCount();

}  // namespace win::detail
