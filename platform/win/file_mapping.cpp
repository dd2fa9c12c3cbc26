/*
 * Keeps a file mapped at one address while it grows, by reserving the whole range first and laying
 * file pages over it. Open takes its own descriptor and a MappingClaim before it sizes and maps
 * the file, and fills the members only once nothing can fail. Grow extends the file before the
 * mapping, and publishes the new size last. Close undoes all of it, after which Open may be called
 * again.
 */
#include "platform/win/file_mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/win/file_errors.h"
#include "platform/win/files.h"
#include "platform/win/kernel.h"
#include "platform/win/mapped_files.h"

namespace win {
namespace {

size_t RoundUpToPage(size_t bytes) {
    // With 4096-byte pages, 1 and 4096 both give 4096, 4097 gives 8192 and 0 stays 0.
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

GrowableMapping::GrowableMapping() = default;

GrowableMapping::~GrowableMapping() {
    Close();
}

BOOL GrowableMapping::Open(LPCSTR path, DWORD disposition, size_t initialBytes,
                           size_t reserveBytes) {
    std::lock_guard<std::mutex> g(m_lock);
    // A reservation close to the largest size_t wraps while being rounded up and comes out smaller
    // than it went in, which the last test catches.
    if (m_base.load() || reserveBytes == 0 || initialBytes > reserveBytes ||
        RoundUpToPage(reserveBytes) < reserveBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // CreateFile does the path, read-only and truncation checks.
    HANDLE file = CreateFile(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                             disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    auto f = ObjectAs<FileObject>(file);
    // The duplicate keeps the file open after the handle is closed, so the mapping does not depend
    // on a handle's lifetime.
    const int fd = ::fcntl(f->Descriptor(), F_DUPFD_CLOEXEC, 0);
    const std::string realPath = f->RealPath();
    f.reset();
    CloseHandle(file);
    if (fd < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }

    auto fail = [&](DWORD error) {
        ::close(fd);
        SetLastError(error);
        return FALSE;
    };
    auto claim = MappingClaim::Take(fd, true);
    if (!claim)
        return fail(GetLastError());
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return fail(ERROR_INVALID_HANDLE);
    const size_t size = std::max(initialBytes, size_t(st.st_size));
    const size_t reserved = RoundUpToPage(reserveBytes);
    // The limit is the rounded reservation: with 4096-byte pages, 5000 bytes reserve 8192, and a
    // file of 8000 bytes still fits.
    if (size > reserved)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    // posix_fallocate returns its error instead of setting errno. Real blocks are needed because a
    // store to a page the disk has no room for would raise a signal.
    if (size > size_t(st.st_size)) {
        if (int err = ::posix_fallocate(fd, 0, off_t(size)); err != 0)
            return fail(ErrorFromErrno(err, realPath));
    }
    // This claims addresses only: PROT_NONE pages cannot be touched, and MAP_NORESERVE sets no
    // swap aside for them.
    void* base =
        ::mmap(nullptr, reserved, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED)
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    const size_t mapped = RoundUpToPage(size);
    // An empty file is left unmapped, as mmap rejects a zero length. MAP_FIXED replaces the start
    // of the reservation in place.
    if (mapped > 0 &&
        ::mmap(base, mapped, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, fd, 0) == MAP_FAILED) {
        ::munmap(base, reserved);
        return fail(ERROR_NOT_ENOUGH_MEMORY);
    }
    m_fd = fd;
    m_claim = std::move(claim);
    m_realPath = realPath;
    m_reserved = reserved;
    m_mapped = mapped;
    // The size goes in before the base, so a thread that sees a base also sees its size.
    m_size.store(size);
    m_base.store(base);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GrowableMapping::Grow(size_t newBytes) {
    std::lock_guard<std::mutex> g(m_lock);
    char* base = static_cast<char*>(m_base.load());
    if (!base) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (newBytes <= m_size.load())
        return TRUE;
    if (newBytes > m_reserved) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    const size_t oldSize = m_size.load();
    if (int err = ::posix_fallocate(m_fd, 0, off_t(newBytes)); err != 0) {
        // Leave the file as long as the mapping says: a partial allocation may have grown it.
        ::ftruncate(m_fd, off_t(oldSize));
        SetLastError(ErrorFromErrno(err, m_realPath));
        return FALSE;
    }
    const size_t mapped = RoundUpToPage(newBytes);
    // Growth inside the last mapped page needs no new mapping. With 4096-byte pages and a size of
    // 5000, growing to 8000 only lengthens the file, while 9000 maps one more page at offset 8192.
    if (mapped > m_mapped) {
        // The new pages replace part of this mapping's own reservation; nothing else lives there.
        if (::mmap(base + m_mapped, mapped - m_mapped, PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_FIXED, m_fd, off_t(m_mapped)) == MAP_FAILED) {
            ::ftruncate(m_fd, off_t(oldSize));
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
        m_mapped = mapped;
    }
    // Stored after the pages are in place, so a reader of Size() does not see bytes that are still
    // inaccessible.
    m_size.store(newBytes);
    return TRUE;
}

BOOL GrowableMapping::Flush() {
    std::lock_guard<std::mutex> g(m_lock);
    void* base = m_base.load();
    if (!base) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The lock is held through msync, so Close cannot unmap the pages meanwhile.
    if (m_mapped > 0 && ::msync(base, m_mapped, MS_SYNC) != 0) {
        SetLastErrorFromErrno(errno, m_realPath);
        return FALSE;
    }
    return TRUE;
}

void GrowableMapping::Close() {
    std::lock_guard<std::mutex> g(m_lock);
    // Taking the base out makes a second Close, or the destructor after Close, do nothing. The
    // unmapping then covers the whole reservation, used or not.
    void* base = m_base.exchange(nullptr);
    if (!base)
        return;
    ::munmap(base, m_reserved);
    m_claim.reset();
    ::close(m_fd);
    m_fd = -1;
    m_size.store(0);
    m_mapped = 0;
    m_reserved = 0;
    m_realPath.clear();
}

}  // namespace win
