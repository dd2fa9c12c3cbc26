// Window and thread timers. A timer is not a queued message: the pump steps make its WM_TIMER
// when the timer is due and nothing else waits, so a late timer yields one tick, not a pile.
#include <algorithm>
#include <atomic>

#include "platform/win/kernel.h"
#include "platform/win/message_queue.h"

namespace win::detail {
namespace {

// The largest signed 32-bit value, 2147483647 ms, or about 24.8 days.
constexpr UINT kMaxElapseMs = 0x7FFFFFFF;

// Treats a timer as if it were a WM_TIMER message for its window, so taking, testing and waiting
// all apply the same filter.
bool TimerMatches(const Timer& t, HWND hwnd, UINT min, UINT max) {
    return FilterMatches(t.hwnd, WM_TIMER, hwnd, min, max);
}

// Ids for thread timers (hwnd 0), unique across the process.
std::atomic<UINT_PTR> nextThreadTimerId{0x7000};

}  // namespace

// Picks the matching timer that has been due longest; on a tie the one earlier in the list wins.
// With `remove` false the due time stays, so the next call sees the same tick again. `out` is
// written only on success.
bool TakeTimerLocked(ThreadQueue& queue, HWND hwnd, UINT min, UINT max, bool remove, MSG* out) {
    const auto now = Clock::now();
    Timer* best = nullptr;
    for (auto& t : queue.timers) {
        if (t.due <= now && TimerMatches(t, hwnd, min, max) && (!best || t.due < best->due))
            best = &t;
    }
    if (!best)
        return false;
    *out = MSG{};
    out->hwnd = best->hwnd;
    out->message = WM_TIMER;
    out->wParam = best->id;
    out->lParam = reinterpret_cast<LPARAM>(best->proc);
    out->time = TickCount();
    // Counted from now, not from the old due time: a 100 ms timer due at 1000 and taken at 1350 is
    // next due at 1450, and the ticks missed in between are dropped.
    if (remove)
        best->due = now + std::chrono::milliseconds(best->elapseMs);
    return true;
}

bool TimerDueLocked(const ThreadQueue& queue, HWND hwnd, UINT min, UINT max) {
    const auto now = Clock::now();
    return std::any_of(queue.timers.begin(), queue.timers.end(), [&](const Timer& t) {
        return t.due <= now && TimerMatches(t, hwnd, min, max);
    });
}

// The time returned may already have passed if a tick is waiting. It is empty when no timer
// matches the filter.
std::optional<Clock::time_point> NextTimerDueLocked(const ThreadQueue& queue, HWND hwnd, UINT min,
                                                    UINT max) {
    std::optional<Clock::time_point> next;
    for (const auto& t : queue.timers) {
        if (TimerMatches(t, hwnd, min, max) && (!next || t.due < *next))
            next = t.due;
    }
    return next;
}

void KillWindowTimersLocked(ThreadQueue& queue, HWND hwnd) {
    auto gone = std::remove_if(queue.timers.begin(), queue.timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd; });
    // The generation rises only if a timer really went. Unlike KillTimer, this wakes nobody
    // itself.
    if (gone != queue.timers.end()) {
        queue.timers.erase(gone, queue.timers.end());
        ++queue.timerGeneration;
    }
}

}  // namespace win::detail

using namespace win;
using namespace win::detail;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void* timerProc) {
    // An interval of 0 becomes 1 ms.
    const DWORD elapse = std::clamp<UINT>(elapseMs, 1, kMaxElapseMs);
    bool wake = false;
    UINT_PTR result;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        std::shared_ptr<ThreadQueue> q;
        if (hwnd) {
            const WindowEntry* entry = FindWindowLocked(hwnd);
            if (!entry) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return 0;
            }
            // The timer goes to the queue of the window's own entry, whichever thread calls.
            q = entry->queue;
        } else {
            q = CurrentQueueLocked();
        }
        // Window and id together identify a timer; setting the same pair again replaces it and
        // restarts its interval.
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        // For a thread timer the id passed in counts only if it names an existing one. Otherwise a
        // fresh id is drawn, so callers must keep the returned value for KillTimer.
        if (!hwnd && it == q->timers.end())
            id = nextThreadTimerId++;
        Timer t;
        t.hwnd = hwnd;
        t.id = id;
        t.elapseMs = elapse;
        t.proc = reinterpret_cast<TIMERPROC>(timerProc);
        t.due = Clock::now() + std::chrono::milliseconds(elapse);
        if (it != q->timers.end())
            *it = t;
        else
            q->timers.push_back(t);
        ++q->timerGeneration;
        wake = RequestWakeLocked(*q);
        // 0 signals failure, so a window timer with id 0 reports 1. It is still stored under 0,
        // and KillTimer finds it by that id.
        result = hwnd && id == 0 ? 1 : id;
    }
    // Called after the lock is released, so that woken threads need not wait for this one to let
    // go of it.
    NotifyWaiters();
    if (wake)
        WakeGuiLoop();
    return result;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        std::shared_ptr<ThreadQueue> q;
        if (hwnd) {
            const WindowEntry* entry = FindWindowLocked(hwnd);
            if (!entry) {
                SetLastError(ERROR_INVALID_WINDOW_HANDLE);
                return FALSE;
            }
            q = entry->queue;
        } else {
            q = CurrentQueueLocked();
        }
        auto it = std::find_if(q->timers.begin(), q->timers.end(),
                               [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
        // An unknown id fails, and so does killing the same timer twice.
        if (it == q->timers.end()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        q->timers.erase(it);
        ++q->timerGeneration;
        wake = RequestWakeLocked(*q);
    }
    NotifyWaiters();
    if (wake)
        WakeGuiLoop();
    return TRUE;
}
