// Which files this process maps, and the cross-process lock on files it maps read-write.
//
// A file mapped read-write is locked with an exclusive flock, taken once per process however
// many mappings share it and held until the last of them goes. Another process then cannot map
// it read-write (ERROR_SHARING_VIOLATION) nor truncate it under the mapping. Inside the process,
// truncating a mapped file fails with ERROR_USER_MAPPED_FILE, as on the platform, instead of
// leaving live views that fault on their next access.
#pragma once

#include <sys/types.h>

#include <compare>
#include <memory>

namespace win {

struct FileId {
    dev_t dev = 0;
    ino_t ino = 0;
    friend auto operator<=>(const FileId&, const FileId&) = default;
};
bool FileIdOf(int fd, FileId* id);

// One mapping's hold on its file, released by its destructor.
class MappingClaim {
  public:
    // Registers a mapping of the file open on `fd`. A `writable` claim takes the file's lock
    // (or shares the one this process holds); it fails with ERROR_SHARING_VIOLATION when
    // another process holds it.
    static std::unique_ptr<MappingClaim> Take(int fd, bool writable);
    ~MappingClaim();
    MappingClaim(const MappingClaim&) = delete;
    MappingClaim& operator=(const MappingClaim&) = delete;

  private:
    MappingClaim(FileId id, bool writable) : m_id(id), m_writable(writable) {}
    FileId m_id;
    bool m_writable;
};

// Whether this process maps the file now.
bool IsMappedHere(const FileId& id);
// Whether another process holds the read-write mapping lock of the file open on `fd`.
bool IsLockedElsewhere(int fd, const FileId& id);

}  // namespace win
