// A read-write mapping of a whole file that grows in place beneath a fixed base address.
//
// Open reserves a range of address space once (inaccessible until used), maps the file at its
// start and makes the file at least `initialBytes` long. Grow lengthens the file and maps the
// new part right behind the old, so the base never moves and every pointer into the mapping
// stays valid for its whole life; only the reservation bounds the growth. The file's blocks are
// allocated as it grows, so a full disk is an ERROR_DISK_FULL from Open or Grow and never a
// fault on a later store.
//
// The file is locked as every read-write mapping is (mapped_files.h): while it is open, another
// process's Open or read-write CreateFileMapping of the file fails with
// ERROR_SHARING_VIOLATION, and nothing in this process can truncate it.
//
// Threads: Base() and Size() may be read from any thread; Grow, Flush and Close are serialised.
// Bytes beyond Size() are not part of the file and must not be touched.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "platform/win/kernel.h"  // GetLastError
#include "platform/win/types.h"

namespace win {

class MappingClaim;

class GrowableMapping {
  public:
    GrowableMapping();
    ~GrowableMapping();  // Close()
    GrowableMapping(const GrowableMapping&) = delete;
    GrowableMapping& operator=(const GrowableMapping&) = delete;

    // Opens the Windows path `path` for reading and writing with a CreateFile disposition
    // (CREATE_ALWAYS, OPEN_EXISTING or OPEN_ALWAYS), reserves `reserveBytes` of address space
    // and maps the file, grown to `initialBytes` when shorter. A longer file is mapped whole.
    // Fails (FALSE, the last error set) with CreateFile's errors, ERROR_SHARING_VIOLATION,
    // ERROR_DISK_FULL, ERROR_NOT_ENOUGH_MEMORY when the address space cannot be reserved or the
    // file is longer than the reservation, and ERROR_INVALID_PARAMETER for a zero reservation,
    // an initial size above it, or a mapping that is already open.
    BOOL Open(LPCSTR path, DWORD disposition, size_t initialBytes, size_t reserveBytes);
    // Makes the file and the mapping `newBytes` long; a size not above Size() changes nothing.
    // ERROR_NOT_ENOUGH_MEMORY beyond the reservation, ERROR_DISK_FULL when the disk is full;
    // on failure the mapping stays as it was.
    BOOL Grow(size_t newBytes);
    // Writes every changed page out to the file (msync).
    BOOL Flush();
    // Unmaps, releases the lock and closes the file. Pointers into the mapping die here.
    void Close();

    bool IsOpen() const { return m_base.load() != nullptr; }
    void* Base() const { return m_base.load(); }
    size_t Size() const { return m_size.load(); }
    size_t ReservedBytes() const { return m_reserved; }
    const std::string& RealPath() const { return m_realPath; }

  private:
    std::mutex m_lock;
    std::atomic<void*> m_base{nullptr};
    std::atomic<size_t> m_size{0};
    size_t m_mapped = 0;  // bytes mapped from the base: Size() rounded up to whole pages
    size_t m_reserved = 0;
    int m_fd = -1;
    std::unique_ptr<MappingClaim> m_claim;
    std::string m_realPath;
};

}  // namespace win
