// Anonymous pipes: the channel to child programs (the engines and their companion).
//
// A pipe is a real OS pipe, so either end can become a child's standard stream. Each end is an
// IoObject: ReadFile and WriteFile (kernel.h) work on it.
//
// - ReadFile on the read end blocks until at least one byte waits or every writer is gone,
//   then takes what waits, up to the size asked (a short read is normal). With no writer left
//   and nothing waiting it fails with ERROR_BROKEN_PIPE.
// - WriteFile on the write end writes everything; while the pipe is full it blocks until the
//   reader takes bytes. With the reader gone it fails with ERROR_NO_DATA (SIGPIPE is ignored in
//   this process and restored to its default in started programs).
// - PeekNamedPipe copies what waits without taking it and counts it. The read end keeps the
//   bytes it peeked in a buffer of its own; reads take them first, so order is kept.
//
// A writer is "gone" only when every copy of the write end is closed, including the copy this
// process still holds after handing it to a child. After CreateProcess the caller closes its
// handles to the ends the child received (as on Win32); otherwise a dead child is never seen
// as dead.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "platform/win/kernel.h"

namespace win {

class PipeEnd : public IoObject {
  public:
    PipeEnd(int fd, bool readEnd) : fd_(fd), readEnd_(readEnd) {}
    ~PipeEnd() override;
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;

    BOOL Read(void* buffer, DWORD size, DWORD* bytesRead) override;
    BOOL Write(const void* buffer, DWORD size, DWORD* bytesWritten) override;
    BOOL Peek(void* buffer, DWORD size, DWORD* bytesRead, DWORD* totalAvailable);

    // The descriptor, for handing the end to a child. Still owned by this object.
    int Fd() const { return fd_; }
    bool IsReadEnd() const { return readEnd_; }

  private:
    // Bytes the pipe holds now (without blocking); sets *hangUp when no writer is left.
    size_t Waiting(bool* hangUp);
    // Moves up to `want` waiting bytes into the peek buffer. Called with lock_ held.
    void Fill(size_t want);

    const int fd_;
    const bool readEnd_;
    std::mutex lock_;
    std::vector<char> peeked_;  // taken off the OS pipe by a peek, not yet read
};

}  // namespace win

// Creates a pipe of about `bufferSize` bytes (0: the system's default; the OS rounds it to
// whole pages). Fails with ERROR_INVALID_PARAMETER when an out-pointer is null.
BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, void* security, DWORD bufferSize);

// Copies up to `size` waiting bytes into `buffer` (may be null when `size` is 0) without taking
// them. Any out-pointer may be null. `bytesRead` is how many were copied; `totalAvailable`
// counts everything waiting, which under a busy writer can exceed the copy even when `size`
// had room (bytes that arrived meanwhile), so only `bytesRead` says what `buffer` holds;
// `leftThisMessage` is 0 (byte pipes have no messages). Fails with ERROR_BROKEN_PIPE when
// nothing waits and no writer is left, ERROR_INVALID_HANDLE on anything but a pipe's read end.
// A gate point.
BOOL PeekNamedPipe(HANDLE pipe, void* buffer, DWORD size, DWORD* bytesRead, DWORD* totalAvailable,
                   DWORD* leftThisMessage);
