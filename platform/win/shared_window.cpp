/*
 * Publishes windows as files in a shared folder and lets other processes find them and ask them to
 * close. Create makes a listening socket, then the index file, then starts a thread that runs
 * Listen and hands each connection to Serve. FindSharedWindow reads the indexes, filters by class
 * and title, and asks each candidate's owner over its socket; RequestSharedWindowClose uses the
 * same one-byte exchange. The files appear in a fixed order, socket before index, so an index
 * whose socket is missing or refuses connections can be treated as dead.
 */
#include "platform/win/shared_window.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/win/kernel.h"

namespace win {
namespace {

// One byte each way on a window's socket.
constexpr char kAskAlive = '?';
constexpr char kClose = 'C';
constexpr char kAlive = '1';
constexpr char kGone = '0';
constexpr char kClosing = 'k';

std::string Lower(const char* s) {
    std::string out(s ? s : "");
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return out;
}

// The separator byte keeps ("ab", "c") and ("a", "bc") from hashing the same text. The pid and
// counter tell apart windows with equal class and title, between processes and within one.
std::string EntryName(const std::string& className, const std::string& title) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (char c : Lower(className.c_str()) + '\x01' + Lower(title.c_str())) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    static std::atomic<unsigned> counter{0};
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%d-%u", static_cast<unsigned long long>(h),
                  int(::getpid()), counter++);
    return name;
}

// The index keeps every byte of class and title; controls and backslashes are written \xHH.
std::string Escape(const std::string& s) {
    std::string out;
    // Read as unsigned: with a signed char, bytes from 0x80 up would be negative and pass the "<
    // 0x20" test.
    for (unsigned char c : s) {
        if (c < 0x20 || c == '\\' || c == 0x7F) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

// Reverses Escape. The backslash is itself escaped, so a title holding the four characters \x41 is
// stored as \x5cx41 and comes back unchanged, not as "A". Digits that stoi cannot read, such as
// "zz", make it throw; ReadIndex catches that.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x') {
            out += char(std::stoi(s.substr(i + 2, 2), nullptr, 16));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// All three lines must be present, in whatever order; unknown lines are skipped. On false the
// entry may be partly filled. The caller sets entry->name, which comes from the file name and not
// from the text.
bool ReadIndex(const std::string& path, SharedWindowEntry* entry) {
    std::ifstream in(path);
    std::string line;
    bool haveClass = false, haveTitle = false, havePid = false;
    try {
        while (std::getline(in, line)) {
            if (line.rfind("class ", 0) == 0) {
                entry->className = Unescape(line.substr(6));
                haveClass = true;
            } else if (line.rfind("title ", 0) == 0) {
                entry->title = Unescape(line.substr(6));
                haveTitle = true;
            } else if (line.rfind("pid ", 0) == 0) {
                entry->pid = std::stoi(line.substr(4));
                havePid = true;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return haveClass && haveTitle && havePid;
}

// Runs `fn` with the socket address of `file` in `folder`. A path too long for sun_path goes
// through the folder's descriptor under /proc/self/fd.
template <class Fn>
int WithAddress(const std::string& folder, const std::string& file, Fn fn) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = folder + "/" + file;
    int dirFd = -1;
    // ">=" leaves room for the closing zero byte: the path must be at least one character shorter
    // than sun_path.
    if (path.size() >= sizeof addr.sun_path) {
        dirFd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dirFd < 0)
            return -1;
        path = "/proc/self/fd/" + std::to_string(dirFd) + "/" + file;
        if (path.size() >= sizeof addr.sun_path) {
            ::close(dirFd);
            errno = ENAMETOOLONG;
            return -1;
        }
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int rc = fn(reinterpret_cast<sockaddr*>(&addr), socklen_t(sizeof addr));
    // close may overwrite errno, and callers still need the value left by `fn`: Connect to tell
    // Stale from Busy, Create to spot EADDRINUSE. The descriptor has to stay open until `fn` is
    // done, as the address leads through it.
    int saved = errno;
    if (dirFd >= 0)
        ::close(dirFd);
    errno = saved;
    return rc;
}

// Splits milliseconds into seconds and microseconds: 1500 becomes {1, 500000}. The limits keep a
// silent peer from blocking the caller forever.
void SetTimeouts(int fd, int ms) {
    timeval tv{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Only Stale permits deleting an entry's files. Busy covers failures that do not prove the owner
// dead, such as running out of descriptors or a timeout.
enum class Reach { Connected, Stale, Busy };

// Connects to an entry's socket; on Connected, *fd is the open connection.
Reach Connect(const std::string& folder, const std::string& name, int* fd) {
    *fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (*fd < 0)
        return Reach::Busy;
    SetTimeouts(*fd, 2000);
    int rc = WithAddress(folder, name + ".sock", [&](sockaddr* a, socklen_t len) {
        int r;
        do {
            r = ::connect(*fd, a, len);
        } while (r < 0 && errno == EINTR);
        return r;
    });
    if (rc == 0)
        return Reach::Connected;
    int error = errno;
    ::close(*fd);
    *fd = -1;
    return error == ECONNREFUSED || error == ENOENT ? Reach::Stale : Reach::Busy;
}

void RemoveEntry(const std::string& folder, const std::string& name) {
    ::unlink((folder + "/" + name + ".info").c_str());
    ::unlink((folder + "/" + name + ".sock").c_str());
}

// One byte out, one byte back; 0 when the owner did not answer.
char Exchange(int fd, char request) {
    if (::send(fd, &request, 1, MSG_NOSIGNAL) != 1)
        return 0;
    char reply = 0;
    ssize_t n;
    do {
        n = ::recv(fd, &reply, 1, 0);
    } while (n < 0 && errno == EINTR);
    // A closed connection (0 bytes) and a timeout or error (-1) both count as no answer.
    return n == 1 ? reply : 0;
}

bool EndsWith(const std::string& s, const char* tail) {
    size_t n = std::strlen(tail);
    // The strict ">" rejects a file named just ".info", so the entry name left after cutting the
    // tail is not empty.
    return s.size() > n && s.compare(s.size() - n, n, tail) == 0;
}

}  // namespace

struct SharedWindowRegistration::State {
    SharedWindowEntry entry;
    std::string folder;
    std::function<void()> onClose;
    std::function<bool()> isAlive;
    int listenFd = -1;
    int wake[2] = {-1, -1};
    std::thread listener;
    bool removed = false;  // touched by the listener only until it is joined

    void Serve(int conn) {
        // One thread serves connections in turn, so a client that connects and sends nothing may
        // hold up the others for about a second at most.
        SetTimeouts(conn, 1000);
        char request = 0;
        if (::recv(conn, &request, 1, 0) != 1)
            return;
        if (request == kAskAlive) {
            // Without an isAlive callback the window counts as alive for as long as it is
            // registered. Once dropped, it is never asked about again.
            bool alive = !removed && (!isAlive || isAlive());
            if (!alive && !removed) {
                RemoveEntry(folder, entry.name);  // before the answer: the finder sees it gone
                removed = true;
            }
            char reply = alive ? kAlive : kGone;
            ::send(conn, &reply, 1, MSG_NOSIGNAL);
        } else if (request == kClose) {
            ::send(conn, &kClosing, 1, MSG_NOSIGNAL);
            // The answer has gone out before the callback runs, so a slow onClose does not use up
            // the requester's two-second wait. The requester learns that the request arrived, not
            // that the window has closed.
            if (onClose && !removed)
                onClose();
        }
    }

    void Listen() {
        for (;;) {
            pollfd p[2] = {{listenFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0) {
                if (errno == EINTR)
                    continue;
                return;
            }
            // The wake pipe is looked at first, so shutdown wins over connections still waiting.
            if (p[1].revents)
                return;
            if (p[0].revents & POLLIN) {
                int conn = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
                if (conn >= 0) {
                    Serve(conn);
                    ::close(conn);
                }
            }
        }
    }
};

std::string SharedWindowFolder() {
    std::string folder = RuntimeFolder() + "/windows";
    ::mkdir(folder.c_str(), 0700);
    // The mkdir result is not checked, as the folder usually exists already; if it could not be
    // made, Create fails at bind and FindSharedWindow finds nothing to list.
    return folder;
}

SharedWindowRegistration::SharedWindowRegistration(std::shared_ptr<State> state)
    : state_(std::move(state)) {}

std::unique_ptr<SharedWindowRegistration> SharedWindowRegistration::Create(
    const std::string& className, const std::string& title, std::function<void()> onClose,
    std::function<bool()> isAlive) {
    auto s = std::make_shared<State>();
    s->folder = SharedWindowFolder();
    s->entry.className = className;
    s->entry.title = title;
    s->entry.pid = int(::getpid());
    s->entry.name = EntryName(className, title);
    s->onClose = std::move(onClose);
    s->isAlive = std::move(isAlive);

    s->listenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s->listenFd < 0)
        return nullptr;
    // Bound under a name finders ignore and renamed once it listens: a finder never mistakes
    // a socket being set up for one left by a dead owner.
    const std::string sock = s->folder + "/" + s->entry.name + ".sock";
    // bind may go through /proc/self/fd when the path is long; the later rename and unlink calls
    // take the full path, since sun_path's limit does not apply to them.
    auto bindIt = [&] {
        return WithAddress(s->folder, s->entry.name + ".sock.new",
                           [&](sockaddr* a, socklen_t len) { return ::bind(s->listenFd, a, len); });
    };
    int rc = bindIt();
    if (rc < 0 && errno == EADDRINUSE) {
        // Left behind by a dead process that had our pid: it is nobody's now.
        ::unlink((sock + ".new").c_str());
        rc = bindIt();
    }
    if (rc < 0 || ::listen(s->listenFd, 16) < 0 ||
        ::rename((sock + ".new").c_str(), sock.c_str()) < 0 || ::pipe2(s->wake, O_CLOEXEC) < 0) {
        ::close(s->listenFd);
        // rc tells how far setup got. If bind succeeded, the socket file has either its temporary
        // or its final name, depending on whether the rename was reached, so both are removed. If
        // bind failed, this call made no file.
        if (rc == 0) {
            ::unlink((sock + ".new").c_str());
            ::unlink(sock.c_str());
        }
        return nullptr;
    }

    // The index appears only once the socket listens, so finders never see a half-made entry.
    std::string info = s->folder + "/" + s->entry.name + ".info";
    {
        // Written under ".info.tmp", which finders skip, and renamed when complete, so a reader
        // does not meet half an index. The flush brings write errors out before the rename.
        std::ofstream out(info + ".tmp", std::ios::trunc);
        out << "class " << Escape(className) << "\ntitle " << Escape(title) << "\npid "
            << s->entry.pid << "\n";
        if (!out.flush()) {
            out.close();
            ::unlink((info + ".tmp").c_str());
            RemoveEntry(s->folder, s->entry.name);
            ::close(s->listenFd);
            ::close(s->wake[0]);
            ::close(s->wake[1]);
            return nullptr;
        }
    }
    ::rename((info + ".tmp").c_str(), info.c_str());
    // Started last; connections that arrive earlier wait in the listen backlog. The raw pointer
    // stays valid because the destructor joins the thread before state_ is released.
    s->listener = std::thread([raw = s.get()] { raw->Listen(); });
    return std::unique_ptr<SharedWindowRegistration>(new SharedWindowRegistration(s));
}

// The byte wakes poll, Listen returns, and only after the join are `removed` read and the
// descriptors closed, since the thread uses them until then. A registration must not be destroyed
// from inside onClose or isAlive: they run on the very thread being joined.
SharedWindowRegistration::~SharedWindowRegistration() {
    char b = 0;
    while (::write(state_->wake[1], &b, 1) < 0 && errno == EINTR) {
    }
    if (state_->listener.joinable())
        state_->listener.join();
    if (!state_->removed)
        RemoveEntry(state_->folder, state_->entry.name);
    ::close(state_->listenFd);
    ::close(state_->wake[0]);
    ::close(state_->wake[1]);
}

const SharedWindowEntry& SharedWindowRegistration::Entry() const {
    return state_->entry;
}

std::optional<SharedWindowEntry> FindSharedWindow(const char* className, const char* title) {
    const std::string folder = SharedWindowFolder();
    const std::string wantClass = Lower(className), wantTitle = Lower(title);
    // Names are gathered before any probing, because probing can delete files from the folder
    // being read.
    std::vector<std::string> indexes, sockets;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string file = e->d_name;
            if (EndsWith(file, ".info"))
                indexes.push_back(file.substr(0, file.size() - 5));
            else if (EndsWith(file, ".sock"))
                sockets.push_back(file.substr(0, file.size() - 5));
        }
        ::closedir(d);
    }

    std::optional<SharedWindowEntry> found;
    for (const auto& name : indexes) {
        SharedWindowEntry entry;
        if (!ReadIndex(folder + "/" + name + ".info", &entry))
            continue;
        entry.name = name;
        // A null pattern skips its test, while "" matches only an empty class or title.
        if ((className && Lower(entry.className.c_str()) != wantClass) ||
            (title && Lower(entry.title.c_str()) != wantTitle))
            continue;
        int fd = -1;
        Reach reach = Connect(folder, name, &fd);
        if (reach == Reach::Stale) {
            RemoveEntry(folder, name);
            continue;
        }
        // A Busy owner is taken as alive, without being asked. An owner that accepts the
        // connection but gives no answer is passed over, and its files stay.
        char reply = reach == Reach::Connected ? Exchange(fd, kAskAlive) : kAlive;
        if (fd >= 0)
            ::close(fd);
        if (reply == kAlive) {
            found = entry;
            break;
        }
    }
    // Sockets without an index are either being registered right now (they listen) or were
    // left by an owner killed halfway (they do not).
    for (const auto& name : sockets) {
        if (std::find(indexes.begin(), indexes.end(), name) != indexes.end())
            continue;
        int fd = -1;
        // This probe sends nothing: a live owner's Serve reads end of stream and returns. Only the
        // socket file is unlinked, as no index was seen for it.
        if (Connect(folder, name, &fd) == Reach::Stale)
            ::unlink((folder + "/" + name + ".sock").c_str());
        if (fd >= 0)
            ::close(fd);
    }
    return found;
}

bool RequestSharedWindowClose(const SharedWindowEntry& entry) {
    int fd = -1;
    const std::string folder = SharedWindowFolder();
    Reach reach = Connect(folder, entry.name, &fd);
    if (reach == Reach::Stale)
        RemoveEntry(folder, entry.name);
    // Busy returns false as well, but leaves the entry in place for a later try.
    if (reach != Reach::Connected)
        return false;
    char reply = Exchange(fd, kClose);
    ::close(fd);
    return reply == kClosing;
}

}  // namespace win
