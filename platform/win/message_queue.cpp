// Per-thread message queues: sent messages, posted messages, the quit flag, and the pump steps
// that take from them (PeekMessage, GetMessage, HandleSentMessages, MsgWaitForMultipleObjects).
//
// Every look at a queue runs inside a kernel wait's wake predicate. That predicate is only asked
// while the thread's suspend gate is open, and under the same lock as the gate, so a suspended
// thread takes no message: each pump step is a gate point.
#include "platform/win/message_queue.h"

#include <unordered_map>

#include "platform/win/kernel.h"

namespace win::detail {
namespace {

// Allocated once and never freed, so that a thread ending late in process exit can still reach the
// map from ~QueueHolder. Guarded by WaitLock().
std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>& Queues() {
    static auto* queues = new std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>>;
    return *queues;
}

// While the thread handles a message another thread sent (InSendMessage).
thread_local bool handlingForeignSend = false;

// Sets the flag for one window procedure call and restores the old value afterwards, also when an
// exception leaves the scope. Scopes nest: if the handler of a foreign send sends to a window of
// its own thread, InSendMessage is false inside that inner call and true again after it.
class InSendScope {
  public:
    explicit InSendScope(bool foreign) : saved_(handlingForeignSend) {
        handlingForeignSend = foreign;
    }
    ~InSendScope() { handlingForeignSend = saved_; }

  private:
    bool saved_;
};

// Ends the queue with its thread: waiting senders return 0, the thread's windows go.
struct QueueHolder {
    std::shared_ptr<ThreadQueue> queue;
    ~QueueHolder() {
        if (!queue)
            return;
        {
            // The queue is marked dead, its items finished and its windows retired in one locked
            // step, so no sender can slip an item in after the clearing and wait for it forever.
            std::lock_guard<std::mutex> g(WaitLock());
            queue->alive = false;
            for (auto& item : queue->sent) {
                item->done = true;
                item->result = 0;
            }
            queue->sent.clear();
            queue->posted.clear();
            queue->timers.clear();
            // The system may reuse a thread id, so the entry goes only if it still points to this
            // very queue.
            auto it = Queues().find(queue->threadId);
            if (it != Queues().end() && it->second == queue)
                Queues().erase(it);
            RetireThreadWindowsLocked(queue->threadId);
        }
        NotifyWaiters();
    }
};
thread_local QueueHolder currentQueue;

// Handles one sent item on the owner thread and releases its sender.
void HandleItem(const std::shared_ptr<SentItem>& item) {
    WindowObject* window = nullptr;
    {
        // The window is looked up again here because it may have been destroyed while the item
        // waited. If it is gone, a WindowCall still runs, with null, and a plain message just
        // gives 0.
        std::lock_guard<std::mutex> g(WaitLock());
        const WindowEntry* entry = FindWindowLocked(item->hwnd);
        if (entry && entry->threadId == GetCurrentThreadId())
            window = entry->object;
    }
    LRESULT result = 0;
    {
        InSendScope scope(item->fromOtherThread);
        if (item->call)
            result = item->call(window);
        else if (window)
            result = window->WindowProc(item->message, item->wParam, item->lParam);
    }
    {
        // The sender reads the result as soon as it sees done, so both are set under one lock.
        std::lock_guard<std::mutex> g(WaitLock());
        item->done = true;
        item->result = result;
    }
    NotifyWaiters();
}

// Takes the oldest sent item of `queue`, if any. Under the lock.
std::shared_ptr<SentItem> PopSentLocked(ThreadQueue& queue) {
    if (queue.sent.empty())
        return nullptr;
    auto item = std::move(queue.sent.front());
    queue.sent.pop_front();
    return item;
}

// A posted message, WM_QUIT or a due timer that passes the filter. Under the lock.
bool TakeLocked(ThreadQueue& q, HWND hwnd, UINT min, UINT max, bool remove, MSG* out) {
    // The order is posted messages, then quit, then timers. WM_QUIT therefore appears only when no
    // posted message passes the filter, and the filter doesn't apply to WM_QUIT itself. Without
    // remove, the posted message or the quit flag stays for the next look.
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (FilterMatches(it->hwnd, it->message, hwnd, min, max)) {
            *out = *it;
            if (remove)
                q.posted.erase(it);
            return true;
        }
    }
    if (q.quit) {
        *out = MSG{};
        out->message = WM_QUIT;
        out->wParam = WPARAM(q.quitCode);
        out->time = TickCount();
        if (remove)
            q.quit = false;
        return true;
    }
    return TakeTimerLocked(q, hwnd, min, max, remove, out);
}

// After taking from the GUI thread's queue: when more waits, the Qt loop must come back for it
// even if the message just taken runs a nested loop. Under the lock.
bool WakeIfMoreLocked(ThreadQueue& q) {
    const bool more =
        !q.sent.empty() || !q.posted.empty() || q.quit || TimerDueLocked(q, nullptr, 0, 0);
    // RequestWakeLocked sets wakePending, so it must be asked only when something is left to wake
    // for.
    return more && RequestWakeLocked(q);
}

DWORD MsUntil(Clock::time_point t) {
    auto now = Clock::now();
    if (t <= now)
        return 0;
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(t - now).count();
    // For 1200 us this gives (1200 + 999) / 1000 = 2 ms; plain division would give 1 and end the
    // wait too early.
    return DWORD((us + 999) / 1000);  // rounded up: the timer is due when the wait ends
}

// What one gated look at the queue found.
enum class Look { Nothing, HandledSent, Taken, Replan };

// One look at the calling thread's queue, waiting up to `timeoutMs`: a sent message is handled
// first; otherwise `take` (under the lock) decides. A change of the timers ends a wait so that
// the caller can re-plan its time-out.
Look LookOnce(ThreadQueue& q, DWORD timeoutMs, const std::function<bool()>& take) {
    constexpr DWORD kWoken = WAIT_OBJECT_0 + 1;
    std::shared_ptr<SentItem> incoming;
    bool taken = false;
    bool wake = false;
    // Noted before the wait starts, so a timer change that comes in between already differs from
    // it and ends the wait at the first look.
    const unsigned generation = [&] {
        std::lock_guard<std::mutex> g(WaitLock());
        return q.timerGeneration;
    }();
    DWORD r = WaitObjects(
        {}, false, timeoutMs,
        [&] {
            // A successful pop skips take, so one look yields one thing at most, and posted
            // messages, quit and timers wait until the sent items are gone.
            if ((incoming = PopSentLocked(q)) || (taken = take())) {
                wake = WakeIfMoreLocked(q);
                return true;
            }
            return q.timerGeneration != generation;
        },
        kWoken);
    // The wake goes out before HandleItem, whose window procedure may run a loop of its own and
    // needs the Qt loop to come back for the rest.
    if (wake)
        WakeGuiLoop();
    if (r != kWoken)
        return Look::Nothing;
    if (incoming) {
        HandleItem(incoming);
        return Look::HandledSent;
    }
    return taken ? Look::Taken : Look::Replan;
}

}  // namespace

std::shared_ptr<ThreadQueue> CurrentQueueLocked() {
    if (!currentQueue.queue) {
        auto q = std::make_shared<ThreadQueue>();
        q->threadId = GetCurrentThreadId();
        // Replaces an entry that may be left under a reused thread id.
        Queues()[q->threadId] = q;
        currentQueue.queue = std::move(q);
    }
    return currentQueue.queue;
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
    std::lock_guard<std::mutex> g(WaitLock());
    return CurrentQueueLocked();
}

std::shared_ptr<ThreadQueue> QueueOfThreadLocked(DWORD threadId) {
    auto it = Queues().find(threadId);
    return it == Queues().end() || !it->second->alive ? nullptr : it->second;
}

// Several changes share one wake-up: the first returns true, later ones false until wakePending is
// cleared. A caller that gets true and doesn't call WakeGuiLoop leaves the flag set, and further
// changes then wake nothing.
bool RequestWakeLocked(ThreadQueue& queue) {
    if (!queue.gui || queue.wakePending)
        return false;
    queue.wakePending = true;
    return true;
}

// An hwnd of -1 passes only messages without a window, null passes messages of all windows, and
// another value passes that window alone. The range is inclusive and is ignored only when both
// ends are 0: min 5 with max 0 lets nothing through.
bool FilterMatches(HWND msgHwnd, UINT message, HWND hwnd, UINT min, UINT max) {
    if (hwnd == reinterpret_cast<HWND>(-1)) {
        if (msgHwnd)
            return false;
    } else if (hwnd && msgHwnd != hwnd) {
        return false;
    }
    return (min == 0 && max == 0) || (message >= min && message <= max);
}

size_t PendingSentCount(DWORD threadId) {
    std::lock_guard<std::mutex> g(WaitLock());
    auto q = QueueOfThreadLocked(threadId);
    return q ? q->sent.size() : 0;
}

// The cast keeps the low 32 bits, so the value wraps after about 49.7 days; compare two stamps by
// unsigned subtraction.
DWORD TickCount() {
    return DWORD(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
}

// A window of the calling thread is called directly. For another thread's window the item goes
// into the owner's queue, and the loop below waits until HandleItem or ~QueueHolder marks it done.
// Meanwhile the caller handles items sent to itself; otherwise two threads sending to each other
// would both wait forever.
LRESULT CallOnOwner(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, WindowCall call) {
    if (!hwnd)
        return 0;
    // The direct path has no wait, so it needs this gate point to stop a suspended thread.
    GatePoint();
    WindowObject* direct = nullptr;
    std::shared_ptr<SentItem> item;
    std::shared_ptr<ThreadQueue> mine;
    bool wake = false;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        const WindowEntry* entry = FindWindowLocked(hwnd);
        if (!entry)
            return 0;
        if (entry->threadId == GetCurrentThreadId()) {
            direct = entry->object;
        } else {
            mine = CurrentQueueLocked();  // so that the owner can send back while we wait
            item = std::make_shared<SentItem>();
            item->hwnd = hwnd;
            item->message = message;
            item->wParam = wParam;
            item->lParam = lParam;
            item->call = std::move(call);
            entry->queue->sent.push_back(item);
            wake = RequestWakeLocked(*entry->queue);
        }
    }
    if (direct) {
        InSendScope scope(false);
        return call ? call(direct) : direct->WindowProc(message, wParam, lParam);
    }
    NotifyWaiters();
    if (wake)
        WakeGuiLoop();
    for (;;) {
        constexpr DWORD kWoken = WAIT_OBJECT_0 + 1;
        std::shared_ptr<SentItem> incoming;
        bool finished = false;
        bool wake = false;
        LRESULT result = 0;
        WaitObjects(
            {}, false, INFINITE,
            [&] {
                // The own item is tested first: once it is done the send returns, and items still
                // queued for this thread stay for its next pump step.
                if (item->done) {
                    finished = true;
                    result = item->result;
                    return true;
                }
                if (!(incoming = PopSentLocked(*mine)))
                    return false;
                wake = WakeIfMoreLocked(*mine);
                return true;
            },
            kWoken);
        if (wake)
            WakeGuiLoop();
        if (finished)
            return result;
        if (incoming)
            HandleItem(incoming);
    }
}

// Queues the call even when the caller is the owner; it then runs at a later pump step, and
// InSendMessage reports false during it.
BOOL QueueToOwner(HWND hwnd, WindowCall call) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        const WindowEntry* entry = FindWindowLocked(hwnd);
        if (!entry)
            return FALSE;
        auto item = std::make_shared<SentItem>();
        item->hwnd = hwnd;
        item->call = std::move(call);
        item->fromOtherThread = entry->threadId != GetCurrentThreadId();
        entry->queue->sent.push_back(std::move(item));
        wake = RequestWakeLocked(*entry->queue);
    }
    NotifyWaiters();
    if (wake)
        WakeGuiLoop();
    return TRUE;
}

}  // namespace win::detail

namespace win {

// The take function refuses everything, so only sent items are handled; posted messages, the quit
// flag and timers stay. With a time-out of 0 the loop ends once no sent item is left.
int HandleSentMessages() {
    auto q = detail::CurrentQueue();
    int handled = 0;
    while (detail::LookOnce(*q, 0, [] { return false; }) == detail::Look::HandledSent)
        ++handled;
    return handled;
}

}  // namespace win

using namespace win;
using namespace win::detail;

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return CallOnOwner(hwnd, message, wParam, lParam, {});
}

// The message goes to the queue of the window's owner, whichever thread posts it. A null hwnd
// fails like an unknown window; PostThreadMessage is the way to post without one.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        const WindowEntry* entry = hwnd ? FindWindowLocked(hwnd) : nullptr;
        if (!entry) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        MSG m;
        m.hwnd = hwnd;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        m.time = TickCount();
        entry->queue->posted.push_back(m);
        wake = RequestWakeLocked(*entry->queue);
    }
    NotifyWaiters();
    if (wake)
        WakeGuiLoop();
    return TRUE;
}

BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        // A thread has a queue only after its first use of one, so posting to a running thread
        // that never pumped, sent or peeked can fail here.
        auto q = QueueOfThreadLocked(threadId);
        if (!q) {
            SetLastError(ERROR_INVALID_THREAD_ID);
            return FALSE;
        }
        MSG m;
        m.message = message;
        m.wParam = wParam;
        m.lParam = lParam;
        m.time = TickCount();
        q->posted.push_back(m);
        wake = RequestWakeLocked(*q);
    }
    NotifyWaiters();
    if (wake)
        WakeGuiLoop();
    return TRUE;
}

// Quit is a flag, not a queued message: posted messages that pass the filter still come first, and
// a second call before WM_QUIT is taken just replaces the exit code.
void PostQuitMessage(int exitCode) {
    bool wake = false;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        auto q = CurrentQueueLocked();
        q->quit = true;
        q->quitCode = exitCode;
        wake = RequestWakeLocked(*q);
    }
    NotifyWaiters();
    if (wake)
        WakeGuiLoop();
}

BOOL InSendMessage() {
    return handlingForeignSend ? TRUE : FALSE;
}

// Sent items are handled on the way, however many there are, and a timer change leads to a new
// look. The message is taken into a local first, so `msg` is untouched when the result is FALSE.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT removeFlags) {
    if (!msg)
        return FALSE;
    auto q = CurrentQueue();
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    MSG found;
    auto take = [&] { return TakeLocked(*q, hwnd, min, max, remove, &found); };
    for (;;) {
        switch (LookOnce(*q, 0, take)) {
            case Look::HandledSent:
            case Look::Replan:
                continue;
            case Look::Taken:
                *msg = found;
                return TRUE;
            case Look::Nothing:
                return FALSE;
        }
    }
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max) {
    // The result here is -1, which is nonzero: a loop that tests only for nonzero would go on with
    // an unfilled message. The value -1 for hwnd is a filter, not a window, so IsWindow isn't
    // asked about it.
    if (!msg || (hwnd && hwnd != reinterpret_cast<HWND>(-1) && !IsWindow(hwnd))) {
        SetLastError(msg ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
        return -1;
    }
    auto q = CurrentQueue();
    MSG found;
    auto take = [&] { return TakeLocked(*q, hwnd, min, max, true, &found); };
    for (;;) {
        DWORD timeout = INFINITE;
        {
            std::lock_guard<std::mutex> g(WaitLock());
            // The wait lasts no longer than the next matching timer. When it times out, LookOnce
            // returns Nothing, the loop comes round and the next look can take the timer.
            if (auto due = NextTimerDueLocked(*q, hwnd, min, max))
                timeout = MsUntil(*due);
        }
        if (LookOnce(*q, timeout, take) == Look::Taken) {
            *msg = found;
            return found.message == WM_QUIT ? FALSE : TRUE;
        }
    }
}

// Only tells whether this is a key message; no character message is posted.
BOOL TranslateMessage(const MSG* msg) {
    return msg && (msg->message == WM_KEYDOWN || msg->message == WM_KEYUP) ? TRUE : FALSE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg)
        return 0;
    // For a timer with a callback, lParam holds the function. It is called with no window lookup,
    // so it also works when hwnd is null.
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, TickCount());
        return 0;
    }
    WindowObject* window = nullptr;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        const WindowEntry* entry = msg->hwnd ? FindWindowLocked(msg->hwnd) : nullptr;
        // A window of another thread is not called from here; the message is dropped and the
        // result is 0.
        if (entry && entry->threadId == GetCurrentThreadId())
            window = entry->object;
    }
    if (!window)
        return 0;
    InSendScope scope(false);
    return window->WindowProc(msg->message, msg->wParam, msg->lParam);
}

// Waits for the handles or for queue input chosen by wakeMask; the result WAIT_OBJECT_0 + count
// means input. Posted messages, quit and timers are only noticed, not taken, so the caller must
// pump them afterwards.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs,
                                DWORD wakeMask) {
    if (count > MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    for (DWORD i = 0; i < count; ++i) {
        auto o = ObjectOf(handles[i]);
        if (!o) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(o));
    }
    auto q = CurrentQueue();
    const DWORD woken = WAIT_OBJECT_0 + count;
    const bool forever = timeoutMs == INFINITE;
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    for (;;) {
        // Worked out anew in each round, so handled sends and timer changes don't stretch the
        // total time-out. With 50 ms left and a timer due in 20 ms the slice is 20.
        DWORD slice = forever ? INFINITE : MsUntil(deadline);
        unsigned generation;
        {
            std::lock_guard<std::mutex> g(WaitLock());
            generation = q->timerGeneration;
            if (wakeMask & QS_TIMER) {
                if (auto due = NextTimerDueLocked(*q, nullptr, 0, 0))
                    slice = std::min(slice, MsUntil(*due));
            }
        }
        std::shared_ptr<SentItem> incoming;
        bool message = false;
        DWORD r = WaitObjects(
            objects, waitAll != FALSE, slice,
            [&] {
                // Sent items are taken whatever the mask says, since their senders are blocked.
                // The mask decides only whether handling one ends the wait.
                if ((incoming = PopSentLocked(*q)))
                    return true;
                if ((wakeMask & QS_POSTMESSAGE) && (!q->posted.empty() || q->quit))
                    message = true;
                else if ((wakeMask & QS_TIMER) && TimerDueLocked(*q, nullptr, 0, 0))
                    message = true;
                return message || q->timerGeneration != generation;
            },
            woken);
        if (r != woken && r != WAIT_TIMEOUT)
            return r;
        if (incoming) {
            HandleItem(incoming);
            if (wakeMask & QS_SENDMESSAGE)
                return woken;
            continue;
        }
        if (message)
            return woken;
        // A time-out may be only the end of a timer's slice; the wait is over only once the
        // caller's own deadline has passed.
        if (r == WAIT_TIMEOUT && !forever && Clock::now() >= deadline)
            return WAIT_TIMEOUT;
    }
}
