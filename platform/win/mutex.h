// Mutexes: CreateMutex / ReleaseMutex.
//
// Every mutex is a recursive kernel object owned by a thread: waits (kernel.h) take it,
// ReleaseMutex gives it back (ERROR_NOT_OWNER from another thread).
//
// A named mutex is also per user across processes, for the single-instance test: the first
// process to create a name holds an exclusive flock on a lock file in win::RuntimeFolder(). A
// CreateMutex of that name in another process, or again in this one, still returns a handle
// but sets ERROR_ALREADY_EXISTS, for as long as the holder lives. The claim ends when the
// holder calls ReleaseMutex or closes its last handle of the name, and when it dies, since the
// system drops a dead process's flocks. The lock file is close-on-exec: child processes never
// keep a claim alive.
#pragma once

#include "platform/win/kernel.h"  // GetLastError
#include "platform/win/types.h"

HANDLE CreateMutex(void* security, BOOL initialOwner, LPCSTR name);
// Releases the calling thread's ownership and, for a named mutex, this process's claim on the
// name. FALSE with ERROR_NOT_OWNER when there was neither.
BOOL ReleaseMutex(HANDLE mutex);
