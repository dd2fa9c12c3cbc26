/*
 * Turns integer handles into shared objects and builds events, threads and waits on them. A call
 * looks its handle up in the table and gets a shared pointer, which keeps the object alive for the
 * rest of the call even if the handle is closed meanwhile. Waits and sleeps end up in WaitObjects,
 * which tests signal states under WaitLock() and blocks on one condition variable. Code that can
 * let a waiter go on changes the state under that lock first and then calls NotifyWaiters. The
 * last error and the thread's own state are kept per thread.
 */
#include "platform/win/kernel.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <thread>
#include <unordered_map>

namespace win {
namespace {

std::condition_variable& WaitCondition() {
    // Never destroyed: detached threads may still notify while the process exits.
    static auto* cv = new std::condition_variable;
    return *cv;
}

struct HandleTable {
    std::mutex lock;
    // The table holds one share of an object. Waits, running threads and other handles may hold
    // more, so erasing an entry does not always destroy the object.
    std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
    std::uintptr_t next = 0x100;  // small values stay invalid, as in Win32
};

HandleTable& Handles() {
    static HandleTable* table = new HandleTable;  // outlives static destructors of other units
    return *table;
}

// What the suspend gate needs of a thread; shared by the thread and its handle.
struct ThreadState {
    DWORD id = 0;
    int suspendCount = 0;  // guarded by WaitLock()
};

std::atomic<DWORD> nextThreadId{1};

// Makes the state on first use, for threads that CreateThread did not start. It returns a
// reference so that a thread started by CreateThread can put in the state its creator prepared.
std::shared_ptr<ThreadState>& CurrentState() {
    thread_local std::shared_ptr<ThreadState> state;
    if (!state) {
        state = std::make_shared<ThreadState>();
        state->id = nextThreadId++;
    }
    return state;
}

thread_local DWORD lastError = 0;

class ThreadObject : public KernelObject {
  public:
    explicit ThreadObject(std::shared_ptr<ThreadState> s) : state(std::move(s)) {}
    bool IsSignaled() const override { return finished; }
    std::shared_ptr<ThreadState> state;
    // Set together with exitCode under one lock, so whoever sees it true also reads the final
    // code.
    bool finished = false;          // guarded by WaitLock()
    DWORD exitCode = STILL_ACTIVE;  // guarded by WaitLock()
};

thread_local std::weak_ptr<ThreadObject> currentThreadObject;
thread_local HANDLE currentThreadHandle = nullptr;

class EventObject : public KernelObject {
  public:
    EventObject(bool manual, bool initial) : manualReset(manual), signaled(initial) {}
    bool IsSignaled() const override { return signaled; }
    // Runs under the same hold of the lock that found the event signalled. One SetEvent on an
    // auto-reset event therefore releases one waiter; others that wake find it false again.
    void Acquire() override {
        if (!manualReset)
            signaled = false;
    }
    const bool manualReset;
    bool signaled;  // guarded by WaitLock()
};

std::mutex& EventNamesLock() {
    static std::mutex m;
    return m;
}
// The pointers are weak, so a name does not keep its event alive. An expired entry stays in the
// map until CreateEvent reuses the name.
std::map<std::string, std::weak_ptr<EventObject>>& EventNames() {
    static auto* names = new std::map<std::string, std::weak_ptr<EventObject>>;
    return *names;
}

// Needs WaitLock() held and takes nothing itself, so a waitAll wait acquires all its objects or
// none. Otherwise the lowest signalled index wins: with objects 1 and 2 of three signalled, the
// index is 1.
bool Satisfied(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll,
               size_t* index) {
    // An empty list is never satisfied, even with waitAll, so such a wait ends only by `wake` or
    // by its timeout.
    if (objects.empty())
        return false;
    if (waitAll) {
        for (const auto& o : objects)
            if (!o->IsSignaled())
                return false;
        *index = 0;
        return true;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i]->IsSignaled()) {
            *index = i;
            return true;
        }
    }
    return false;
}

}  // namespace

// The default for objects that cannot be read; like Write below, it reports zero bytes and fails.
BOOL IoObject::Read(void*, DWORD, DWORD* bytesRead) {
    if (bytesRead)
        *bytesRead = 0;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

BOOL IoObject::Write(const void*, DWORD, DWORD* bytesWritten) {
    if (bytesWritten)
        *bytesWritten = 0;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

std::mutex& WaitLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

void NotifyWaiters() {
    // Waiters with different conditions share the variable. Waking just one could pick a thread
    // that cannot go on and leave the right one asleep.
    WaitCondition().notify_all();
}

HANDLE NewHandle(std::shared_ptr<KernelObject> object) {
    auto& t = Handles();
    std::lock_guard<std::mutex> g(t.lock);
    std::uintptr_t id = t.next;
    // Handles run 0x100, 0x104, 0x108 and so on. An object given out twice gets two ids, and each
    // must be closed.
    t.next += 4;
    t.objects.emplace(id, std::move(object));
    return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<KernelObject> ObjectOf(HANDLE handle) {
    auto& t = Handles();
    std::lock_guard<std::mutex> g(t.lock);
    auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
    return it == t.objects.end() ? nullptr : it->second;
}

DWORD WaitObjects(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll,
                  DWORD timeoutMs, const std::function<bool()>& wake, DWORD wakeResult) {
    using Clock = std::chrono::steady_clock;
    const bool forever = timeoutMs == INFINITE;
    // Fixed once, so wake-ups do not lengthen the wait: a 500 ms wait woken after 200 ms has 300
    // ms left. For INFINITE the deadline is not used.
    const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
    auto state = CurrentState();
    std::unique_lock<std::mutex> l(WaitLock());
    for (;;) {
        // A suspended thread does not even time out. Once resumed it looks at the objects before
        // the clock, so a signal that came meanwhile wins over an expired timeout.
        if (state->suspendCount == 0) {
            size_t index = 0;
            if (Satisfied(objects, waitAll, &index)) {
                if (waitAll) {
                    for (const auto& o : objects)
                        o->Acquire();
                } else {
                    objects[index]->Acquire();
                }
                return WAIT_OBJECT_0 + static_cast<DWORD>(index);
            }
            // Tested after the objects and before the deadline, so a timeout of 0 still polls both
            // once.
            if (wake && wake())
                return wakeResult;
            if (!forever && Clock::now() >= deadline)
                return WAIT_TIMEOUT;
        }
        // A suspended thread must wait without a deadline. Once the deadline had passed,
        // wait_until would return at once and the loop would spin until the thread was resumed.
        if (forever || state->suspendCount > 0) {
            WaitCondition().wait(l);
        } else {
            WaitCondition().wait_until(l, deadline);
        }
    }
}

// The caller must not hold WaitLock(), which is not recursive.
void GatePoint() {
    auto state = CurrentState();
    std::unique_lock<std::mutex> l(WaitLock());
    WaitCondition().wait(l, [&] { return state->suspendCount == 0; });
}

std::string RuntimeFolder() {
    std::string dir;
    // A variable that is set but empty counts as unset, and the next choice is tried.
    if (const char* e = std::getenv("KESTRIX_RUNTIME_DIR"); e && *e) {
        dir = e;
    } else if (const char* x = std::getenv("XDG_RUNTIME_DIR"); x && *x) {
        dir = std::string(x) + "/kestrix";
    } else {
        dir = "/tmp/kestrix-" + std::to_string(getuid());
    }
    ::mkdir(dir.c_str(), 0700);
    return dir;
}

}  // namespace win

using namespace win;

DWORD GetLastError() {
    return lastError;
}
void SetLastError(DWORD error) {
    lastError = error;
}

BOOL CloseHandle(HANDLE handle) {
    auto& t = Handles();
    std::shared_ptr<KernelObject> doomed;  // released outside the table lock
    {
        std::lock_guard<std::mutex> g(t.lock);
        auto it = t.objects.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Moved out so that erase drops only an empty pointer. If this was the last share, the
        // destructor runs at return; under the table lock, a destructor that used a handle would
        // deadlock.
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    return TRUE;
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD size, DWORD* bytesRead, void*) {
    if (bytesRead)
        *bytesRead = 0;
    auto io = ObjectAs<IoObject>(handle);
    // A null buffer is accepted when the size is 0.
    if (!io || (!buffer && size)) {
        SetLastError(io ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    GatePoint();
    return io->Read(buffer, size, bytesRead);
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD size, DWORD* bytesWritten, void*) {
    if (bytesWritten)
        *bytesWritten = 0;
    auto io = ObjectAs<IoObject>(handle);
    if (!io || (!buffer && size)) {
        SetLastError(io ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return io->Write(buffer, size, bytesWritten);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs) {
    return WaitForMultipleObjects(1, &handle, FALSE, timeoutMs);
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<KernelObject>> objects;
    // Every handle is resolved before the wait starts, so one bad handle fails the call with
    // nothing acquired.
    for (DWORD i = 0; i < count; ++i) {
        auto o = ObjectOf(handles[i]);
        if (!o) {
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        objects.push_back(std::move(o));
    }
    return WaitObjects(objects, waitAll != FALSE, timeoutMs);
}

void Sleep(DWORD ms) {
    // With no objects and no `wake`, only the timeout ends this. Sleep(0) still stops at the
    // suspend gate, and INFINITE never returns.
    WaitObjects({}, false, ms);
}

// ---- Events ----------------------------------------------------------------------------------

HANDLE CreateEvent(void*, BOOL manualReset, BOOL initialState, LPCSTR name) {
    if (name && *name) {
        // Held from lookup to insertion, so two threads creating the same name at once cannot make
        // two events.
        std::lock_guard<std::mutex> g(EventNamesLock());
        auto& names = EventNames();
        if (auto existing = names[name].lock()) {
            // The existing event keeps its own reset mode and state; the arguments passed here are
            // ignored.
            SetLastError(ERROR_ALREADY_EXISTS);
            return NewHandle(existing);
        }
        auto e = std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE);
        names[name] = e;
        // Clears an older error, so the caller can tell a new event from an opened one.
        SetLastError(ERROR_SUCCESS);
        return NewHandle(e);
    }
    SetLastError(ERROR_SUCCESS);
    return NewHandle(std::make_shared<EventObject>(manualReset != FALSE, initialState != FALSE));
}

HANDLE OpenEvent(DWORD, BOOL, LPCSTR name) {
    if (!name)
        return nullptr;
    std::lock_guard<std::mutex> g(EventNamesLock());
    auto it = EventNames().find(name);
    if (it == EventNames().end()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // The name may outlast its event; then it counts as not found.
    auto e = it->second.lock();
    if (!e) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return NewHandle(e);
}

static BOOL SetEventState(HANDLE handle, bool signaled) {
    auto e = ObjectAs<EventObject>(handle);
    if (!e) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        // A waiter holds this lock from its test until it sleeps, so the change cannot fall
        // between the two and be missed.
        std::lock_guard<std::mutex> g(WaitLock());
        e->signaled = signaled;
    }
    // A reset cannot satisfy a wait, so nobody needs waking.
    if (signaled)
        NotifyWaiters();
    return TRUE;
}

BOOL SetEvent(HANDLE event) {
    return SetEventState(event, true);
}
BOOL ResetEvent(HANDLE event) {
    return SetEventState(event, false);
}

// ---- Critical sections -----------------------------------------------------------------------

void InitializeCriticalSection(CRITICAL_SECTION* cs) {
    if (cs)
        cs->impl = new std::recursive_mutex;
}
void DeleteCriticalSection(CRITICAL_SECTION* cs) {
    if (!cs)
        return;
    delete cs->impl;
    // Cleared so that a second delete frees nothing. Entering afterwards takes no lock.
    cs->impl = nullptr;
}
void EnterCriticalSection(CRITICAL_SECTION* cs) {
    if (cs && cs->impl)
        cs->impl->lock();
}
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) {
    return cs && cs->impl && cs->impl->try_lock() ? TRUE : FALSE;
}
void LeaveCriticalSection(CRITICAL_SECTION* cs) {
    if (cs && cs->impl)
        cs->impl->unlock();
}

// ---- Threads ---------------------------------------------------------------------------------

HANDLE CreateThread(void*, size_t, THREAD_PROC proc, LPVOID param, DWORD flags, DWORD* threadId) {
    if (!proc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Made here and not on the new thread, so the id can be returned at once and the suspend count
    // is in place before the thread runs.
    auto state = std::make_shared<ThreadState>();
    state->id = nextThreadId++;
    if (flags & CREATE_SUSPENDED)
        state->suspendCount = 1;
    auto object = std::make_shared<ThreadObject>(state);
    HANDLE handle = NewHandle(object);
    if (threadId)
        *threadId = state->id;
    // The thread holds its own share of the object and can record its exit code even after the
    // handle is closed. It is never joined; its end is seen through the object.
    std::thread([object, state, proc, param, handle] {
        // Must come before GatePoint, which would otherwise test a fresh state with count 0 and
        // let a suspended thread run.
        CurrentState() = state;
        currentThreadObject = object;
        currentThreadHandle = handle;
        GatePoint();  // a thread created suspended waits here for ResumeThread
        UINT code = proc(param);
        {
            std::lock_guard<std::mutex> g(WaitLock());
            object->exitCode = code;
            object->finished = true;
        }
        NotifyWaiters();
    }).detach();
    return handle;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    auto t = ObjectAs<ThreadObject>(thread);
    if (!t || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(WaitLock());
    *exitCode = t->exitCode;
    return TRUE;
}

DWORD SuspendThread(HANDLE thread) {
    auto t = ObjectAs<ThreadObject>(thread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return DWORD(-1);
    }
    std::lock_guard<std::mutex> g(WaitLock());
    // Suspends nest: two calls return 0 and 1, and it takes two resumes to open the gate.
    return DWORD(t->state->suspendCount++);
}

DWORD ResumeThread(HANDLE thread) {
    auto t = ObjectAs<ThreadObject>(thread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return DWORD(-1);
    }
    DWORD previous;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        // The count before the call: from 2 it returns 2 and the thread stays stopped, from 1 it
        // returns 1 and the thread runs. At 0 it stays 0.
        previous = DWORD(t->state->suspendCount);
        if (t->state->suspendCount > 0)
            --t->state->suspendCount;
    }
    NotifyWaiters();
    return previous;
}

DWORD GetCurrentThreadId() {
    return CurrentState()->id;
}

HANDLE GetCurrentThread() {
    // Ids are not reused, so a lookup that succeeds can only find this thread's own object.
    if (currentThreadHandle && ObjectOf(currentThreadHandle))
        return currentThreadHandle;
    // A thread not started by CreateThread (the main thread): give it a handle on first use.
    auto object = std::make_shared<ThreadObject>(CurrentState());
    currentThreadObject = object;
    currentThreadHandle = NewHandle(object);
    return currentThreadHandle;
}
