/*
 * Runs a two-player TCP link on a worker thread while the callers poll it. Start resets the state,
 * opens the host's listening socket and launches Run, which connects, exchanges hellos and then
 * moves frames through PumpSocket until the link fails or is closed. Send puts frames in m_out,
 * and Recv takes records from m_reader. m_lock guards this shared state, and Run releases it only
 * around poll; the m_wake pipe breaks that poll when a caller has changed something. Close must
 * have joined the worker before the state is reset or the pipe closed.
 */
#include "netcomp/net_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace netcomp {

namespace {

using Clock = std::chrono::steady_clock;
// How long Run goes on sending queued frames after a close is asked for.
constexpr int kFlushMs = 2000;

// Never negative, because poll takes a negative timeout as "wait for ever". Fractions are cut off,
// so less than 1 ms left already counts as expired.
int MsLeft(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : int(left);
}

bool ParseAddress(const std::string& text, in_addr* out) {
    return ::inet_pton(AF_INET, text.c_str(), out) == 1;
}

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// A silent dead peer is found by the keepalive probes: 10 s idle, every 5 s, 3 probes.
void SetKeepAlive(int fd) {
    // An idle peer that vanishes is given up after about 10 + 3 x 5 = 25 s, and recv then fails.
    // TCP_NODELAY sends small frames without waiting to gather more.
    int on = 1, idle = 10, interval = 5, count = 3;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in SocketAddress(const in_addr& addr, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(std::uint16_t(port));
    sa.sin_addr = addr;
    return sa;
}

// Resets the caller's variable to -1, so closing the same one twice does nothing.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

}  // namespace

NetLink::NetLink() {
    // Both ends are non-blocking: the drain loops stop when the pipe is empty, and Wake cannot
    // hang on a full one. Without a pipe Start refuses to run.
    if (::pipe2(m_wake, O_NONBLOCK | O_CLOEXEC) != 0)
        m_wake[0] = m_wake[1] = -1;
}

NetLink::~NetLink() {
    // The worker polls the pipe, so it has to be joined before the ends are closed.
    Close();
    CloseFd(m_wake[0]);
    CloseFd(m_wake[1]);
}

void NetLink::Wake() {
    if (m_wake[1] >= 0) {
        const char b = 1;
        // A failed write on a full pipe does not matter: the bytes already in it wake the worker.
        [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &b, 1);
    }
}

// The first failure sticks: after Cancel, the kClosed that Run reports on its way out leaves
// kCancelled in place. Call with m_lock held.
void NetLink::Fail(int status) {
    if (m_status >= 0)
        m_status = status;
}

bool NetLink::Start(const LinkConfig& config) {
    // Ends and joins an earlier worker first, so nothing else touches the members reset below.
    Close();
    in_addr addr{};
    // Port 0 is allowed for a host, where the system picks a free port, but a guest needs a real
    // one to connect to.
    if (!ParseAddress(config.address, &addr) || config.role < 0 || config.role > 1 ||
        config.port < 0 || config.port > 65535 || (config.port == 0 && config.role == 1) ||
        !IsValidName(config.name) || m_wake[0] < 0)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    m_config = config;
    m_status = kConnecting;
    m_closing = false;
    m_sentHello = false;
    m_names[0].clear();
    m_names[1].clear();
    m_out.clear();
    m_outPos = 0;
    // The reader is given the peer's role: 1 for a host, 0 for a guest.
    m_reader = std::make_unique<WireReader>(1 - config.role);
    m_port = config.port;
    char drain[64];
    // Wake bytes left from the previous link would end the new worker's first poll early.
    while (::read(m_wake[0], drain, sizeof drain) > 0) {
    }
    if (config.role == 0) {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        int on = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in sa = SocketAddress(addr, config.port);
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 ||
            ::listen(m_listen, 4) != 0) {
            CloseFd(m_listen);
            return false;
        }
        // Reads back the port in use, which differs from the configured one when that was 0.
        socklen_t len = sizeof sa;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
        m_port = ntohs(sa.sin_port);
    }
    // Set before the thread exists, so a GameClose right after Start waits for it. Run itself
    // blocks on m_lock until Start returns.
    m_running = true;
    m_thread = std::thread([this] { Run(); });
    return true;
}

int NetLink::LocalPort() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_port;
}

int NetLink::Status() const {
    std::lock_guard<std::mutex> hold(m_lock);
    // An ended link still counts as connected while records are unread, so the caller can take the
    // last ones before it sees the failure.
    if (m_status < 0 && m_reader && !m_reader->records().empty())
        return kConnected;
    return m_status;
}

int NetLink::MyNumber() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_config.role;
}

int NetLink::PlayerName(int player, char* buffer) const {
    std::lock_guard<std::mutex> hold(m_lock);
    // Both names are filled in when the link connects, so until then the answer is -1. The buffer
    // needs kMaxNameChars + 1 bytes.
    if (player < 0 || player > 1 || !buffer || m_names[player].empty())
        return -1;
    const std::string& name = m_names[player];
    const std::size_t n = std::min(name.size(), kMaxNameChars);
    std::memcpy(buffer, name.data(), n);
    buffer[n] = 0;
    return int(n);
}

// Success means queued, not delivered; the worker sends the frame later.
int NetLink::Send(const void* record, int size) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!record || size != kRecordSize || m_status != kConnected || m_closing)
        return -1;
    // A peer that stops reading lets the queue grow. At the limit the link is failed, since
    // silently dropping one record would leave a gap in the stream.
    if (m_out.size() >= kMaxUnsentRecords) {
        Fail(kLocalFail);
        Wake();
        return -1;
    }
    const auto frame = MakeFrame(record);
    m_out.emplace_back(frame.begin(), frame.end());
    Wake();
    return kRecordSize;
}

int NetLink::Peek(int size) const {
    std::lock_guard<std::mutex> hold(m_lock);
    if (size != kRecordSize || !m_reader)
        return -1;
    // Waiting records come before the status, so they are still offered after the link ends.
    // Otherwise -2 means nothing yet and -1 means nothing more will come.
    if (!m_reader->records().empty())
        return kRecordSize;
    return m_status < 0 ? -1 : -2;
}

int NetLink::Recv(void* record) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!record || !m_reader || m_reader->records().empty())
        return -1;
    std::memcpy(record, m_reader->records().front().data(), kRecordSize);
    m_reader->records().pop_front();
    return kRecordSize;
}

// Does not wait: the worker sees the status after its poll is broken and winds down by itself.
void NetLink::Cancel() {
    std::lock_guard<std::mutex> hold(m_lock);
    Fail(kCancelled);
    Wake();
}

void NetLink::GameClose() {
    std::unique_lock<std::mutex> hold(m_lock);
    if (!m_running)
        return;
    m_closing = true;
    Wake();
    // The wait releases m_lock, which Run needs to send and finish. The limit is 2000 + 1000 =
    // 3000 ms, so Run's own flush limit normally expires first.
    m_flushed.wait_for(hold, std::chrono::milliseconds(kFlushMs + 1000),
                       [this] { return !m_running; });
}

void NetLink::Close() {
    GameClose();
    // A thread cannot join itself. m_reader is kept, so unread records stay available until the
    // next Start.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

// Reads and writes what the socket allows; false when the link has ended. Under m_lock.
bool NetLink::PumpSocket(int fd) {
    std::uint8_t buffer[16384];
    for (;;) {
        // Reads until the socket has nothing more. A result of 0 is the peer's orderly end;
        // records read before it remain in m_reader.
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            if (!m_reader->Feed(buffer, std::size_t(n))) {
                Fail(kProtocol);
                return false;
            }
            continue;
        }
        if (n == 0) {
            Fail(kClosed);
            return false;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            break;
        if (errno == EINTR)
            continue;
        Fail(kClosed);
        return false;
    }
    while (!m_out.empty()) {
        const std::vector<std::uint8_t>& front = m_out.front();
        // A send may take part of a frame: if 60 of 100 bytes go, m_outPos becomes 60 and the next
        // send offers the other 40. MSG_NOSIGNAL turns a broken connection into EPIPE instead of a
        // signal that would kill the program.
        const ssize_t n =
            ::send(fd, front.data() + m_outPos, front.size() - m_outPos, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                break;
            if (errno == EINTR)
                continue;
            Fail(errno == EPIPE || errno == ECONNRESET ? kClosed : kLocalFail);
            return false;
        }
        m_outPos += std::size_t(n);
        if (m_outPos == front.size()) {
            m_out.pop_front();
            m_outPos = 0;
            m_sentHello = true;  // the hello goes first
        }
    }
    // Connected needs both directions: our hello fully sent and the peer's received. Names are
    // stored by player number, which is the role.
    if (m_status == kConnecting && m_sentHello && m_reader->helloSeen()) {
        const int me = m_config.role;
        m_names[me] = m_config.name.substr(0, kMaxNameChars);
        m_names[1 - me] = m_reader->peerName();
        m_status = kConnected;
    }
    return true;
}

void NetLink::Run() {
    int fd = -1;
    in_addr addr{};
    std::unique_lock<std::mutex> hold(m_lock);
    ParseAddress(m_config.address, &addr);
    const bool host = m_config.role == 0;
    // One deadline covers the whole connecting phase, however many attempts it takes.
    const auto deadline = Clock::now() + std::chrono::milliseconds(host ? m_config.hostWaitMs
                                                                        : m_config.connectWaitMs);
    char drain[64];

    // Connecting: the host accepts one peer, the guest retries until the host answers.
    while (fd < 0 && m_status >= 0 && !m_closing) {
        if (MsLeft(deadline) == 0) {
            Fail(kTimedOut);
            break;
        }
        if (host) {
            // The pipe is polled beside the socket so that Cancel or GameClose ends the wait at
            // once. The lock is dropped meanwhile, or every status call would block as long as the
            // poll.
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            hold.unlock();
            ::poll(fds, 2, MsLeft(deadline));
            hold.lock();
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
            // A failed accept leaves fd negative, and the loop simply waits again.
            if (fds[0].revents & POLLIN)
                fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            continue;
        }
        // Counted from the start of the attempt: with a retryMs of 1000, an attempt that fails
        // after 200 ms is followed by an 800 ms pause.
        const auto retryAt = Clock::now() + std::chrono::milliseconds(m_config.retryMs);
        int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (s < 0) {
            Fail(kLocalFail);
            break;
        }
        sockaddr_in sa = SocketAddress(addr, m_config.port);
        const int rc = ::connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
        bool ok = rc == 0;
        if (!ok && errno == EINPROGRESS) {
            pollfd fds[2] = {{s, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
            hold.unlock();
            ::poll(fds, 2, std::min(MsLeft(deadline), m_config.retryMs));
            hold.lock();
            // Starts as an error, so a poll that timed out or was woken counts as a failed
            // attempt. Only SO_ERROR returning 0 shows that the connection was made.
            int err = 1;
            socklen_t len = sizeof err;
            if (fds[0].revents & (POLLOUT | POLLERR | POLLHUP))
                ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
            ok = err == 0;
        }
        if (ok) {
            fd = s;
            break;
        }
        ::close(s);
        pollfd wake = {m_wake[0], POLLIN, 0};
        hold.unlock();
        ::poll(&wake, 1, std::min(MsLeft(deadline), MsLeft(retryAt)));
        hold.lock();
        while (::read(m_wake[0], drain, sizeof drain) > 0) {
        }
    }

    if (fd >= 0 && m_status >= 0 && !m_closing) {
        SetNonBlocking(fd);
        SetKeepAlive(fd);
        const auto hello = MakeHello(m_config.role, m_config.name);
        // The hello must be the first frame out, since PumpSocket takes the first completed frame
        // as the hello. Send refuses records until the link is connected.
        m_out.emplace_front(hello.begin(), hello.end());
        m_outPos = 0;
        const auto helloDeadline = Clock::now() + std::chrono::milliseconds(m_config.helloWaitMs);
        // The maximum stands for "not closing yet"; the first pass that sees m_closing replaces it
        // once, so later passes do not extend the flush.
        auto flushDeadline = Clock::time_point::max();
        for (;;) {
            // Pumping comes before the poll, so the hello leaves without a wait and frames queued
            // during the last poll go out now.
            if (!PumpSocket(fd) || m_status < 0)
                break;
            if (m_status == kConnecting && MsLeft(helloDeadline) == 0) {
                Fail(kProtocol);
                break;
            }
            if (m_closing) {
                if (flushDeadline == Clock::time_point::max())
                    flushDeadline = Clock::now() + std::chrono::milliseconds(kFlushMs);
                if (m_out.empty() || MsLeft(flushDeadline) == 0)
                    break;
            }
            // POLLOUT is asked for only with frames waiting; an idle socket is nearly always
            // writable and would make the loop spin. A guest has no listening socket, so the count
            // passed to poll leaves out the third entry.
            pollfd fds[3] = {{fd, short(POLLIN | (m_out.empty() ? 0 : POLLOUT)), 0},
                             {m_wake[0], POLLIN, 0},
                             {m_listen, POLLIN, 0}};
            int timeout = m_status == kConnecting ? MsLeft(helloDeadline) : 1000;
            if (m_closing)
                timeout = std::min(timeout, MsLeft(flushDeadline));
            hold.unlock();
            ::poll(fds, m_listen >= 0 ? 3 : 2, timeout);
            hold.lock();
            while (::read(m_wake[0], drain, sizeof drain) > 0) {
            }
            if (m_listen >= 0 && (fds[2].revents & POLLIN)) {
                // One peer only: a later connection is closed at once.
                int extra = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                if (extra >= 0)
                    ::close(extra);
            }
        }
        ::shutdown(fd, SHUT_RDWR);
    }
    CloseFd(fd);
    CloseFd(m_listen);
    // Changes the status only if no failure was recorded, as after a normal close.
    Fail(kClosed);
    m_out.clear();
    // Cleared under m_lock and then announced, which releases a GameClose waiting for the flush.
    m_running = false;
    m_flushed.notify_all();
}

}  // namespace netcomp
