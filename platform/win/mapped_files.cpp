#include "platform/win/mapped_files.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <map>
#include <mutex>

#include "platform/win/kernel.h"

namespace win {
namespace {

struct Entry {
    int mappings = 0;
    int writers = 0;
    int lockFd = -1;  // shares the locked open file description while writers > 0
};

struct Registry {
    std::mutex lock;
    pid_t pid = 0;
    std::map<FileId, Entry> files;

    // A forked child inherits the parent's table but none of its claims: start afresh. The
    // inherited lock descriptors are closed without unlocking, which would free the parent's.
    void ForgetInherited() {
        if (pid == ::getpid())
            return;
        for (auto& [id, e] : files) {
            if (e.lockFd >= 0)
                ::close(e.lockFd);
        }
        files.clear();
        pid = ::getpid();
    }
};

Registry& Files() {
    static Registry* r = new Registry;  // outlives static destructors of other units
    return *r;
}

}  // namespace

bool FileIdOf(int fd, FileId* id) {
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    id->dev = st.st_dev;
    id->ino = st.st_ino;
    return true;
}

std::unique_ptr<MappingClaim> MappingClaim::Take(int fd, bool writable) {
    FileId id;
    if (!FileIdOf(fd, &id)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    auto& r = Files();
    std::lock_guard<std::mutex> g(r.lock);
    r.ForgetInherited();
    Entry& e = r.files[id];
    if (writable && e.writers == 0) {
        int lockFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (lockFd < 0 || ::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (lockFd >= 0)
                ::close(lockFd);
            if (e.mappings == 0)
                r.files.erase(id);
            SetLastError(err == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED);
            return nullptr;
        }
        e.lockFd = lockFd;
    }
    ++e.mappings;
    if (writable)
        ++e.writers;
    return std::unique_ptr<MappingClaim>(new MappingClaim(id, writable));
}

MappingClaim::~MappingClaim() {
    auto& r = Files();
    std::lock_guard<std::mutex> g(r.lock);
    if (r.pid != ::getpid())
        return;  // a claim copied into a forked child owns nothing there
    auto it = r.files.find(m_id);
    if (it == r.files.end())
        return;
    Entry& e = it->second;
    if (m_writable && --e.writers == 0 && e.lockFd >= 0) {
        ::flock(e.lockFd, LOCK_UN);
        ::close(e.lockFd);
        e.lockFd = -1;
    }
    if (--e.mappings == 0)
        r.files.erase(it);
}

bool IsMappedHere(const FileId& id) {
    auto& r = Files();
    std::lock_guard<std::mutex> g(r.lock);
    r.ForgetInherited();
    return r.files.count(id) != 0;
}

bool IsLockedElsewhere(int fd, const FileId& id) {
    {
        auto& r = Files();
        std::lock_guard<std::mutex> g(r.lock);
        r.ForgetInherited();
        auto it = r.files.find(id);
        if (it != r.files.end() && it->second.writers > 0)
            return false;  // the lock is ours
    }
    // A shared lock is refused only while someone holds the exclusive one.
    int probe = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (probe < 0)
        return false;
    bool locked = false;
    if (::flock(probe, LOCK_SH | LOCK_NB) != 0) {
        locked = errno == EWOULDBLOCK;
    } else {
        ::flock(probe, LOCK_UN);
    }
    ::close(probe);
    return locked;
}

}  // namespace win
