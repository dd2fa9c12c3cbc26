// The window handle table and the calls on single windows: attach, detach, destroy, owner
// lookup and the painting hooks.
#include <unistd.h>

#include <map>

#include "platform/win/kernel.h"
#include "platform/win/message_queue.h"

namespace win {
namespace detail {
namespace {

// Keeps the process-wide map from window handles to objects, owner threads and message queues, and
// carries out calls on single windows through it. AttachWindow enters an object under the calling
// thread, and DetachWindow removes it along with its queued messages and timers. WaitLock guards
// the table and the queues, so functions ending in Locked expect the caller to hold it. Painting
// calls look up the owner first, then run the object's hook on that thread, directly or through
// its queue.
struct WindowTable {
    std::map<std::uintptr_t, WindowEntry> entries;
    std::uintptr_t next = 0x20000;  // stays below 2^31: handles survive 32-bit fields
};

WindowTable& Table() {
    static auto* table = new WindowTable;  // outlives the static destructors of other units
    return *table;
}

}  // namespace

// An entry whose queue is no longer alive counts as no window, even while it is still in the map.
const WindowEntry* FindWindowLocked(HWND hwnd) {
    auto& t = Table();
    auto it = t.entries.find(reinterpret_cast<std::uintptr_t>(hwnd));
    if (it == t.entries.end() || !it->second.queue->alive)
        return nullptr;
    return &it->second;
}

// Erases entries only: the objects keep their old handle value, which AttachWindow and
// DetachWindow both tolerate.
void RetireThreadWindowsLocked(DWORD threadId) {
    auto& t = Table();
    for (auto it = t.entries.begin(); it != t.entries.end();) {
        if (it->second.threadId == threadId)
            it = t.entries.erase(it);
        else
            ++it;
    }
}

}  // namespace detail

using namespace detail;

WindowObject::~WindowObject() {
    if (m_hWndObject)
        DetachWindow(m_hWndObject);
}

void WindowObject::OnInvalidate(const RECT*, bool) {}
void WindowObject::OnUpdateNow() {}

HWND AttachWindow(WindowObject* window) {
    if (!window)
        return nullptr;
    std::lock_guard<std::mutex> g(WaitLock());
    // A stored handle counts only if the table still knows it; an object whose owner thread has
    // ended gets a new one here.
    if (window->m_hWndObject && FindWindowLocked(window->m_hWndObject))
        return window->m_hWndObject;
    auto& t = Table();
    WindowEntry entry;
    entry.object = window;
    entry.threadId = GetCurrentThreadId();
    entry.queue = CurrentQueueLocked();
    HWND hwnd = reinterpret_cast<HWND>(t.next);
    // Handles step by 4 and the counter never goes back: 0x20000, then 0x20004, then 0x20008.
    t.next += 4;
    t.entries.emplace(reinterpret_cast<std::uintptr_t>(hwnd), std::move(entry));
    window->m_hWndObject = hwnd;
    return hwnd;
}

void DetachWindow(HWND hwnd) {
    if (!hwnd)
        return;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        auto& t = Table();
        auto it = t.entries.find(reinterpret_cast<std::uintptr_t>(hwnd));
        if (it == t.entries.end())
            return;
        // Moved out before the erase, because the object and the queue are still needed below.
        WindowEntry entry = std::move(it->second);
        t.entries.erase(it);
        // The object may already carry a newer handle, which must survive the removal of an old
        // one.
        if (entry.object->m_hWndObject == hwnd)
            entry.object->m_hWndObject = nullptr;
        ThreadQueue& q = *entry.queue;
        // Senders still waiting for this window return 0; what was queued for it is discarded.
        for (auto s = q.sent.begin(); s != q.sent.end();) {
            if ((*s)->hwnd == hwnd) {
                (*s)->done = true;
                (*s)->result = 0;
                s = q.sent.erase(s);
            } else {
                ++s;
            }
        }
        for (auto p = q.posted.begin(); p != q.posted.end();) {
            if (p->hwnd == hwnd)
                p = q.posted.erase(p);
            else
                ++p;
        }
        KillWindowTimersLocked(q, hwnd);
    }
    // Wakes the blocked senders, whose messages are now marked done, after the lock is released.
    NotifyWaiters();
}

WindowObject* WindowFromHandle(HWND hwnd) {
    std::lock_guard<std::mutex> g(WaitLock());
    const WindowEntry* entry = hwnd ? FindWindowLocked(hwnd) : nullptr;
    return entry ? entry->object : nullptr;
}

}  // namespace win

using namespace win;
using namespace win::detail;

BOOL IsWindow(HWND hwnd) {
    return WindowFromHandle(hwnd) ? TRUE : FALSE;
}

BOOL DestroyWindow(HWND hwnd) {
    DWORD owner = GetWindowThreadProcessId(hwnd, nullptr);
    if (!owner) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (owner != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    SendMessage(hwnd, WM_DESTROY, 0, 0);
    SendMessage(hwnd, WM_NCDESTROY, 0, 0);  // the handler may delete the object
    // If a handler deleted the object, its destructor has already detached the handle and this
    // finds nothing.
    DetachWindow(hwnd);
    return TRUE;
}

// Returns 0 for an unknown handle, which DestroyWindow and InvalidateRect use as their existence
// test.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
    DWORD thread = 0;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        if (const WindowEntry* entry = hwnd ? FindWindowLocked(hwnd) : nullptr)
            thread = entry->threadId;
    }
    if (processId)
        *processId = thread ? DWORD(::getpid()) : 0;
    return thread;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
    DWORD owner = GetWindowThreadProcessId(hwnd, nullptr);
    if (!owner)
        return FALSE;
    if (owner == GetCurrentThreadId()) {
        if (WindowObject* w = WindowFromHandle(hwnd))
            w->OnInvalidate(rect, erase != FALSE);
        return TRUE;
    }
    // The caller's rectangle may be gone when the owner runs this, so it is copied; the flag keeps
    // null (whole window) distinct from an empty rectangle.
    const bool whole = rect == nullptr;
    const RECT copy = rect ? *rect : RECT{};
    return QueueToOwner(hwnd, [whole, copy, erase](WindowObject* w) -> LRESULT {
        if (w)
            w->OnInvalidate(whole ? nullptr : &copy, erase != FALSE);
        return 0;
    });
}

BOOL UpdateWindow(HWND hwnd) {
    if (!IsWindow(hwnd))
        return FALSE;
    // The lambda does the work; WM_NULL merely fills the message parameter.
    CallOnOwner(hwnd, WM_NULL, 0, 0, [](WindowObject* w) -> LRESULT {
        if (w)
            w->OnUpdateNow();
        return 0;
    });
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, void*, UINT flags) {
    if (!IsWindow(hwnd))
        return FALSE;
    // Invalidation comes before the update so that the immediate repaint follows it: flags 0x0105
    // invalidate with erase, then repaint. RDW_ERASE alone does nothing.
    if (flags & RDW_INVALIDATE)
        InvalidateRect(hwnd, rect, (flags & RDW_ERASE) ? TRUE : FALSE);
    if (flags & RDW_UPDATENOW)
        UpdateWindow(hwnd);
    return TRUE;
}
