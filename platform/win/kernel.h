// Kernel objects, handles and waits.
//
// Every waitable thing (thread, process, event, mutex, pipe end) is a KernelObject kept in one
// process-wide handle table; a HANDLE is an id into it, never reused, so a closed or stale handle
// is an ordinary failure and never a dangling pointer.
//
// All waits of the process share one lock and one condition variable. That keeps waits on
// several objects, the cooperative suspend gate and the message queues (which wake waiting
// threads too) in one simple, obviously race-free scheme; the system has a handful of threads,
// so the shared wake-ups cost nothing that matters.
//
// Suspend is cooperative (POSIX cannot stop a thread where it is): SuspendThread closes a gate
// that the thread checks at every platform wait, sleep and message send. Those gate points lie
// outside every lock the system takes, so a suspended thread never holds one.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace win {

class KernelObject {
  public:
    virtual ~KernelObject() = default;
    // Whether a wait on the object is satisfied now. Called with WaitLock() held.
    virtual bool IsSignaled() const { return false; }
    // A wait on the object was satisfied: auto-reset events reset themselves, mutexes are
    // taken. Called with WaitLock() held.
    virtual void Acquire() {}
};

// A kernel object that bytes can be read from or written to (files, pipe ends). ReadFile and
// WriteFile dispatch to it. Each returns FALSE and sets the Win32 error on failure.
class IoObject : public KernelObject {
  public:
    virtual BOOL Read(void* buffer, DWORD size, DWORD* bytesRead);
    virtual BOOL Write(const void* buffer, DWORD size, DWORD* bytesWritten);
};

// The lock under which every object's signal state changes and every wait looks at it.
std::mutex& WaitLock();
// Wakes every waiting thread to look again; call after changing any signal state.
void NotifyWaiters();

// Handle table.
HANDLE NewHandle(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> ObjectOf(HANDLE handle);
template <class T>
std::shared_ptr<T> ObjectAs(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(ObjectOf(handle));
}

// The wait that every blocking call of the layer goes through. Waits until one (or, with
// `waitAll`, every) object is signalled, `timeoutMs` passes, or `wake` (called with WaitLock()
// held) returns true. Returns WAIT_OBJECT_0 + index, WAIT_TIMEOUT, or `wakeResult`. The calling
// thread's suspend gate is honoured throughout: a suspended thread neither acquires nor wakes.
DWORD WaitObjects(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll,
                  DWORD timeoutMs, const std::function<bool()>& wake = {},
                  DWORD wakeResult = WAIT_FAILED);

// Blocks while the calling thread is suspended. Every gate point calls it.
void GatePoint();

// The per-user folder for cross-process rendezvous (the single-instance lock, the registry of
// cross-process windows): KESTRIX_RUNTIME_DIR, else $XDG_RUNTIME_DIR/kestrix, else
// /tmp/kestrix-<uid>. Created with mode 0700 on first use.
std::string RuntimeFolder();

}  // namespace win

// ---- The Win32 calls -------------------------------------------------------------------------

DWORD GetLastError();
void SetLastError(DWORD error);

BOOL CloseHandle(HANDLE handle);
// Read and write on any IoObject handle (file or pipe end); a bad handle fails with
// ERROR_INVALID_HANDLE. Reads are gate points.
BOOL ReadFile(HANDLE handle, void* buffer, DWORD size, DWORD* bytesRead, void* overlapped);
BOOL WriteFile(HANDLE handle, const void* buffer, DWORD size, DWORD* bytesWritten,
               void* overlapped);
DWORD WaitForSingleObject(HANDLE handle, DWORD timeoutMs);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs);
void Sleep(DWORD ms);

// Events: auto-reset or manual, optionally named (process-wide by name; opening an existing
// name returns a new handle to the same event and sets ERROR_ALREADY_EXISTS).
HANDLE CreateEvent(void* security, BOOL manualReset, BOOL initialState, LPCSTR name);
HANDLE OpenEvent(DWORD access, BOOL inherit, LPCSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
constexpr DWORD EVENT_ALL_ACCESS = 0x1F0003;

// Critical sections: recursive locks. Not gate points.
struct CRITICAL_SECTION {
    std::recursive_mutex* impl = nullptr;
};
void InitializeCriticalSection(CRITICAL_SECTION* cs);
void DeleteCriticalSection(CRITICAL_SECTION* cs);
void EnterCriticalSection(CRITICAL_SECTION* cs);
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs);
void LeaveCriticalSection(CRITICAL_SECTION* cs);

// Threads. A thread runs `proc(param)`; its handle is signalled when it ends and holds the exit
// code (STILL_ACTIVE while running). `createSuspended` starts it behind a closed gate.
using THREAD_PROC = UINT (*)(LPVOID);
constexpr DWORD STILL_ACTIVE = 259;
constexpr DWORD CREATE_SUSPENDED = 0x4;
HANDLE CreateThread(void* security, size_t stackSize, THREAD_PROC proc, LPVOID param, DWORD flags,
                    DWORD* threadId);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
// Returns the previous suspend count, or (DWORD)-1 for a bad handle. The thread stops at its
// next gate point, never inside a lock.
DWORD SuspendThread(HANDLE thread);
DWORD ResumeThread(HANDLE thread);
DWORD GetCurrentThreadId();
HANDLE GetCurrentThread();
