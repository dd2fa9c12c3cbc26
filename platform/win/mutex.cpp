/*
 * Provides mutexes that threads of this process wait on, and makes a name exclusive between
 * processes through a locked file. Ownership lives in MutexObject under WaitLock(), where the
 * kernel waits test and take it; names and claims are under NamesLock(). The two locks are taken
 * one after the other, never nested. CreateMutex first looks for the name in this process, then
 * tries the file, and ReleaseMutex gives up both the ownership and the claim.
 */
#include "platform/win/mutex.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <map>
#include <mutex>
#include <string>

#include "platform/win/kernel.h"

namespace win {
namespace {

// The cross-process claim on a name: an flock'ed lock file.
class NameClaim {
  public:
    explicit NameClaim(int fd) : m_fd(fd), m_pid(::getpid()) {}
    ~NameClaim() { Drop(); }
    void Drop() {
        if (m_fd < 0)
            return;
        if (m_pid == ::getpid())
            ::flock(m_fd, LOCK_UN);  // a forked child must not free its parent's claim
        ::close(m_fd);
        m_fd = -1;
    }
    // False in a forked child, which has copied the object but not the claim; CreateMutex there
    // drops the entry and tries the file itself.
    bool Held() const { return m_fd >= 0 && m_pid == ::getpid(); }

  private:
    int m_fd;
    pid_t m_pid;
};

// The owner sees its own mutex as signaled, so it can acquire it again without blocking. Each
// acquire needs a release: a count of 2 goes to 1, then 0, and only then is the mutex free.
class MutexObject : public KernelObject {
  public:
    // Both called with WaitLock() held, on the waiting thread.
    bool IsSignaled() const override { return owner == 0 || owner == GetCurrentThreadId(); }
    void Acquire() override {
        owner = GetCurrentThreadId();
        ++count;
    }
    DWORD owner = 0;  // guarded by WaitLock()
    int count = 0;    // guarded by WaitLock()
    std::string name;
    std::unique_ptr<NameClaim> claim;  // guarded by NamesLock()
};

std::mutex& NamesLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

// Names this process claims, for CreateMutex of a name it already holds.
std::map<std::string, std::weak_ptr<MutexObject>>& ClaimedNames() {
    // Weak pointers let the object, and its claim with it, go when the last reference is dropped.
    // The expired entry stays until the name is next created.
    static auto* names = new std::map<std::string, std::weak_ptr<MutexObject>>;
    return *names;
}

std::string LockFileOf(const std::string& name) {
    std::string safe = name;
    // Keeps the name a single path component: "Global\App 1" becomes "Global_App_1".
    for (char& c : safe) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.' && c != '_')
            c = '_';
    }
    return RuntimeFolder() + "/mutex-" + safe + ".lock";
}

// Takes the cross-process claim on `name`, or null when another process holds it.
std::unique_ptr<NameClaim> ClaimName(const std::string& name) {
    int fd = ::open(LockFileOf(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    // LOCK_NB makes a held lock fail at once; a blocking call would stall here with NamesLock()
    // held.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<NameClaim>(fd);
}

}  // namespace
}  // namespace win

using namespace win;

HANDLE CreateMutex(void*, BOOL initialOwner, LPCSTR name) {
    std::shared_ptr<MutexObject> m;
    bool existed = false;
    if (name && *name) {
        std::lock_guard<std::mutex> g(NamesLock());
        auto& names = ClaimedNames();
        auto it = names.find(name);
        if (it != names.end()) {
            m = it->second.lock();
            if (!m || !m->claim || !m->claim->Held()) {
                names.erase(it);
                m.reset();
            }
        }
        if (m) {
            existed = true;
        } else {
            m = std::make_shared<MutexObject>();
            m->name = name;
            m->claim = ClaimName(name);
            if (m->claim) {
                names[name] = m;
            } else {
                // The object is still returned but without a claim and outside the map, and the
                // caller learns of the other holder from ERROR_ALREADY_EXISTS.
                existed = true;
            }
        }
    } else {
        m = std::make_shared<MutexObject>();
    }
    // As on the platform, initialOwner counts only for a new mutex.
    if (initialOwner && !existed) {
        std::lock_guard<std::mutex> g(WaitLock());
        m->Acquire();
    }
    HANDLE h = NewHandle(m);
    SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return h;
}

BOOL ReleaseMutex(HANDLE mutex) {
    auto m = ObjectAs<MutexObject>(mutex);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool released = false;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        if (m->owner == GetCurrentThreadId() && m->count > 0) {
            if (--m->count == 0)
                m->owner = 0;
            released = true;
        }
    }
    if (released)
        NotifyWaiters();
    {
        std::lock_guard<std::mutex> g(NamesLock());
        if (m->claim && m->claim->Held()) {
            m->claim->Drop();
            // While the claim is held, the entry under this name is this object's own, so erasing
            // by name can't remove another's.
            ClaimedNames().erase(m->name);
            released = true;
        }
    }
    if (!released) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}
