/*
 * Implements anonymous pipes on top of pipe2, with one PipeEnd object for each descriptor. Peeking
 * has to consume bytes from the OS pipe, so Fill moves them into peeked_, and both Read and Peek
 * serve from there. lock_ guards that buffer and is released while Read sleeps, so a peek can go
 * on beside a blocked read. Write uses neither the buffer nor the lock.
 */
#include "platform/win/pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace win {
namespace {

// Without this, writing to a pipe with no reader would kill the process; ignored, the write fails
// with EPIPE, which Write reports as ERROR_NO_DATA.
void IgnoreSigpipe() {
    static std::once_flag once;
    std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

PipeEnd::~PipeEnd() {
    ::close(fd_);
}

size_t PipeEnd::Waiting(bool* hangUp) {
    pollfd p{fd_, POLLIN, 0};
    *hangUp = false;
    // Poll must come before the byte count. Once a hang-up is seen no writer can add more, so a
    // later count of 0 really is the end. Counting first could miss bytes written just before the
    // writer closed.
    while (::poll(&p, 1, 0) < 0 && errno == EINTR) {
    }
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) < 0)
        n = 0;
    if (n == 0 && (p.revents & (POLLHUP | POLLERR)))
        *hangUp = true;
    return size_t(std::max(n, 0));
}

void PipeEnd::Fill(size_t want) {
    if (peeked_.size() >= want)
        return;
    bool hangUp = false;
    // Reads only what is missing: with 4 bytes held, 10 wanted and 20 in the pipe, it takes 6 and
    // appends them, which keeps stream order.
    size_t n = std::min(want - peeked_.size(), Waiting(&hangUp));
    if (n == 0)
        return;
    size_t old = peeked_.size();
    peeked_.resize(old + n);
    ssize_t got;
    do {
        // Never more than the pipe holds, so this does not block.
        got = ::read(fd_, peeked_.data() + old, n);
    } while (got < 0 && errno == EINTR);
    // Trims the space that read did not fill; a failed read adds nothing.
    peeked_.resize(old + size_t(std::max<ssize_t>(got, 0)));
}

BOOL PipeEnd::Read(void* buffer, DWORD size, DWORD* bytesRead) {
    if (bytesRead)
        *bytesRead = 0;
    if (!readEnd_) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (size == 0)
        return TRUE;
    for (;;) {
        {
            std::lock_guard<std::mutex> g(lock_);
            // Tops up earlier peeked bytes, so one read can return both: with 3 held, 5 in the
            // pipe and size 6, it returns 6 and leaves 2.
            Fill(size);
            if (!peeked_.empty()) {
                size_t n = std::min<size_t>(size, peeked_.size());
                std::memcpy(buffer, peeked_.data(), n);
                peeked_.erase(peeked_.begin(), peeked_.begin() + long(n));
                if (bytesRead)
                    *bytesRead = DWORD(n);
                return TRUE;
            }
            bool hangUp = false;
            // Counts again because bytes may have arrived since Fill; in that case the loop goes
            // round and takes them.
            if (Waiting(&hangUp) == 0 && hangUp) {
                SetLastError(ERROR_BROKEN_PIPE);
                return FALSE;
            }
        }
        // Block outside the lock until bytes arrive or the last writer goes.
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, -1) < 0 && errno != EINTR) {
            SetLastError(ERROR_BROKEN_PIPE);
            return FALSE;
        }
    }
}

BOOL PipeEnd::Write(const void* buffer, DWORD size, DWORD* bytesWritten) {
    if (bytesWritten)
        *bytesWritten = 0;
    if (readEnd_) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    const char* p = static_cast<const char*>(buffer);
    DWORD done = 0;
    // A write may accept only part of the data, so this continues from `done`, and a failure still
    // reports how much went through.
    while (done < size) {
        ssize_t n = ::write(fd_, p + done, size - done);  // blocks while the pipe is full
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (bytesWritten)
                *bytesWritten = done;
            SetLastError(errno == EPIPE ? ERROR_NO_DATA : ERROR_BROKEN_PIPE);
            return FALSE;
        }
        done += DWORD(n);
    }
    if (bytesWritten)
        *bytesWritten = done;
    return TRUE;
}

BOOL PipeEnd::Peek(void* buffer, DWORD size, DWORD* bytesRead, DWORD* totalAvailable) {
    std::lock_guard<std::mutex> g(lock_);
    Fill(size);
    bool hangUp = false;
    // Held and unread bytes together: with 10 waiting and size 4, Fill moves 4 and the total is 4
    // + 6 = 10. Held bytes keep the total above 0, so a hang-up is not reported until they are
    // read.
    size_t total = peeked_.size() + Waiting(&hangUp);
    if (total == 0 && hangUp) {
        SetLastError(ERROR_BROKEN_PIPE);
        return FALSE;
    }
    size_t n = std::min<size_t>(size, peeked_.size());
    if (n)
        std::memcpy(buffer, peeked_.data(), n);
    if (bytesRead)
        *bytesRead = DWORD(n);
    if (totalAvailable)
        *totalAvailable = DWORD(std::min<size_t>(total, 0xFFFFFFFFu));
    return TRUE;
}

}  // namespace win

using namespace win;

BOOL CreatePipe(HANDLE* readPipe, HANDLE* writePipe, void*, DWORD bufferSize) {
    if (!readPipe || !writePipe) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    IgnoreSigpipe();
    int fds[2];
    // Close-on-exec stops a child from inheriting a stray write end, which would keep the reader
    // from ever seeing the hang-up.
    if (::pipe2(fds, O_CLOEXEC) < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    if (bufferSize > 0)
        ::fcntl(fds[1], F_SETPIPE_SZ, int(std::min<DWORD>(bufferSize, 1u << 20)));  // advisory
    *readPipe = NewHandle(std::make_shared<PipeEnd>(fds[0], true));
    *writePipe = NewHandle(std::make_shared<PipeEnd>(fds[1], false));
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL PeekNamedPipe(HANDLE pipe, void* buffer, DWORD size, DWORD* bytesRead, DWORD* totalAvailable,
                   DWORD* leftThisMessage) {
    // Cleared before the checks, so a failing call leaves zeros in the counts.
    if (bytesRead)
        *bytesRead = 0;
    if (totalAvailable)
        *totalAvailable = 0;
    if (leftThisMessage)
        *leftThisMessage = 0;
    auto end = ObjectAs<PipeEnd>(pipe);
    if (!end || !end->IsReadEnd()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!buffer && size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    GatePoint();
    return end->Peek(buffer, size, bytesRead, totalAvailable);
}
