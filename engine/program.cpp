#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "engine/bench.h"
#include "engine/protocol.h"

namespace chess {

namespace {

void WriteLocked(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;  // the reader is gone; nothing left to tell
        done += size_t(n);
    }
}

// One whole reply in one write call (retried only for the part a signal cut short).
void WriteAll(int fd, const std::string& text) {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    WriteLocked(fd, text);
}

// A progress line on standard error, or nothing when the pipe is full: the system reads those
// lines slowly (one every half second at most) or not at all, and a blocked write would stall
// the search and every reply after it. A line of up to PIPE_BUF bytes fits whole in a pipe
// that polls writable, so no line is cut.
void WriteProgress(const std::string& text) {
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    pollfd p{2, POLLOUT, 0};
    if (::poll(&p, 1, 0) == 1 && (p.revents & POLLOUT))
        WriteLocked(2, text);
}

size_t HashBytesFromArgs(int argc, char** argv) {
    constexpr size_t MB = 1 << 20;
    size_t bytes = 128 * MB;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "-h", 2) != 0)
            continue;
        long long kb = std::atoll(argv[i] + 2);
        bytes = kb <= 0 ? 16 * MB : std::clamp(size_t(kb) * 1024, 16 * MB, 256 * MB);
    }
    return bytes;
}

}  // namespace

int RunEngine(EngineKind kind, int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 1 && std::strcmp(argv[1], "bench") == 0)
        return RunBench(argc > 2 ? std::atoi(argv[2]) : 0);
    if (argc > 1 && std::strcmp(argv[1], "perft") == 0) {
        std::string fen;
        for (int i = 3; i < argc; ++i)
            fen += std::string(i > 3 ? " " : "") + argv[i];
        return RunPerft(argc > 2 ? std::atoi(argv[2]) : 5, fen);
    }
    EngineProtocol protocol(
        kind, HashBytesFromArgs(argc, argv), [](const std::string& t) { WriteAll(1, t); },
        [](const std::string& t) { WriteProgress(t); });
    protocol.Start();
    InputSplitter splitter;
    std::vector<std::string> tokens;
    char buffer[4096];
    while (true) {
        ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // end of input: the system is gone
        tokens.clear();
        splitter.Feed(buffer, size_t(n), tokens);
        for (const std::string& t : tokens)
            if (!protocol.Handle(t))
                std::_Exit(0);  // "q": at once, whatever is searching
    }
    std::_Exit(0);
}

}  // namespace chess
