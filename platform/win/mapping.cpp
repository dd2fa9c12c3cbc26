/*
 * Maps open files into memory with mmap. CreateFileMapping checks access, duplicates the file's
 * descriptor, claims the file and grows it if asked; MapViewOfFile then maps a range and records
 * it by base address in a locked table, where FlushViewOfFile and UnmapViewOfFile find it. Each
 * view shares ownership of its mapping object, so the handle may be closed while views are in use.
 */
#include "platform/win/mapping.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "platform/win/file_errors.h"
#include "platform/win/files.h"
#include "platform/win/kernel.h"
#include "platform/win/mapped_files.h"

namespace win {
namespace {

constexpr std::uint64_t kAllocationGranularity = 65536;

class MappingObject : public KernelObject {
  public:
    MappingObject(int descriptor, std::uint64_t bytes, bool canWrite,
                  std::unique_ptr<MappingClaim> c)
        : fd(descriptor), size(bytes), writable(canWrite), claim(std::move(c)) {}
    // The claim, being a member, is released after this close. A writable claim locks through its
    // own duplicate descriptor, so closing this one does not drop the lock early.
    ~MappingObject() override { ::close(fd); }
    const int fd;
    const std::uint64_t size;
    const bool writable;
    const std::unique_ptr<MappingClaim> claim;
};

struct View {
    size_t length;
    std::shared_ptr<MappingObject> mapping;
};

struct ViewTable {
    std::mutex lock;
    std::map<std::uintptr_t, View> views;  // by base address
};

ViewTable& Views() {
    static ViewTable* t = new ViewTable;
    return *t;
}

size_t PageSize() {
    static const size_t page = size_t(::sysconf(_SC_PAGESIZE));
    return page;
}

}  // namespace
}  // namespace win

using namespace win;

HANDLE CreateFileMapping(HANDLE file, void*, DWORD protect, DWORD maximumSizeHigh,
                         DWORD maximumSizeLow, LPCSTR) {
    auto f = ObjectAs<FileObject>(file);
    if (!f) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (protect != PAGE_READONLY && protect != PAGE_READWRITE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool writable = protect == PAGE_READWRITE;
    // Read access is needed even for a writable mapping, because every view is mapped readable.
    if (!f->CanRead() || (writable && !f->CanWrite())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    struct stat st;
    if (::fstat(f->Descriptor(), &st) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const std::uint64_t fileSize = std::uint64_t(st.st_size);
    // High 1 and low 0 mean 4 GiB. Both zero mean the file's present size, which fails for an
    // empty file.
    std::uint64_t size = (std::uint64_t(maximumSizeHigh) << 32) | maximumSizeLow;
    if (size == 0)
        size = fileSize;
    if (size == 0) {
        SetLastError(ERROR_FILE_INVALID);
        return nullptr;
    }
    if (size > fileSize && !writable) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The mapping gets its own descriptor, so it does not depend on the file handle staying open.
    int fd = ::fcntl(f->Descriptor(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Taken before the file is grown, so a file locked by another process is not changed. Take has
    // already set the error when it fails.
    auto claim = MappingClaim::Take(fd, writable);
    if (!claim) {
        ::close(fd);
        return nullptr;
    }
    if (size > fileSize) {
        // Allocate the blocks now: a full disk fails here, not as a fault on a later store.
        if (int err = ::posix_fallocate(fd, 0, off_t(size)); err != 0) {
            ::close(fd);
            SetLastErrorFromErrno(err, f->RealPath());
            return nullptr;
        }
    }
    SetLastError(ERROR_SUCCESS);
    return NewHandle(std::make_shared<MappingObject>(fd, size, writable, std::move(claim)));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow,
                     size_t bytes) {
    auto m = ObjectAs<MappingObject>(mapping);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const bool write = (access & FILE_MAP_WRITE) != 0;
    if (write && !m->writable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::uint64_t offset = (std::uint64_t(offsetHigh) << 32) | offsetLow;
    // Stricter than mmap, which needs only page alignment: 65536 passes, 4096 is refused.
    if (offset % kAllocationGranularity != 0) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // The offset is tested first, so the subtraction cannot wrap, while offset + bytes could. With
    // size 100000 and offset 65536, up to 34464 bytes may be asked for, and 0 maps all of them.
    if (offset >= m->size || (bytes != 0 && bytes > m->size - offset)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const size_t length = bytes ? bytes : size_t(m->size - offset);
    const int prot = write ? PROT_READ | PROT_WRITE : PROT_READ;
    void* base = ::mmap(nullptr, length, prot, MAP_SHARED, m->fd, off_t(offset));
    if (base == MAP_FAILED) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto& t = Views();
    std::lock_guard<std::mutex> g(t.lock);
    t.views[reinterpret_cast<std::uintptr_t>(base)] = View{length, m};
    SetLastError(ERROR_SUCCESS);
    return base;
}

BOOL FlushViewOfFile(LPCVOID address, size_t bytes) {
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    std::uintptr_t start = 0;
    size_t length = 0;
    {
        auto& t = Views();
        std::lock_guard<std::mutex> g(t.lock);
        // Finds the first view that starts above the address, so the one before it is the only
        // view that can contain it. If that is begin(), no view starts low enough.
        auto it = t.views.upper_bound(a);
        if (!address || it == t.views.begin()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        --it;
        const std::uintptr_t end = it->first + it->second.length;
        if (a >= end) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        const size_t available = size_t(end - a);
        length = bytes == 0 || bytes > available ? available : bytes;
        // msync needs a page-aligned start. With 4096-byte pages, an address 5000 bytes into the
        // view moves back 904 to offset 4096, and the length grows by the same 904.
        start = a - (a - it->first) % PageSize();
        length += size_t(a - start);
        // msync under the table lock: the view cannot be unmapped meanwhile.
        if (::msync(reinterpret_cast<void*>(start), length, MS_SYNC) != 0) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
    }
    return TRUE;
}

BOOL UnmapViewOfFile(LPCVOID base) {
    View view;
    {
        auto& t = Views();
        std::lock_guard<std::mutex> g(t.lock);
        // Only the exact base address is accepted, unlike in FlushViewOfFile.
        auto it = t.views.find(reinterpret_cast<std::uintptr_t>(base));
        if (it == t.views.end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        view = std::move(it->second);
        // Erased before the memory is unmapped: from then on a new view may get the same address,
        // and its entry must not be the one removed.
        t.views.erase(it);
        ::munmap(const_cast<void*>(base), view.length);
    }
    return TRUE;  // the mapping object goes with `view` once no handle holds it
}
