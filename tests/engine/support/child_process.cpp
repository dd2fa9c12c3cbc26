/*
 * Spawns a program with its three standard streams on pipes and reads its output against
 * deadlines. Start keeps the parent's pipe ends; Fill moves arriving output into the buffer that
 * ReadUntil and ReadFor hand out, so what one read leaves unread is searched by the next. Once a
 * read yields nothing, the output counts as closed and Fill reads no more. WaitExit and Kill both
 * reap the child and set pid to -1, after which either returns at once.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>

extern char** environ;

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

ChildProcess::~ChildProcess() {
    Kill();
    for (int fd : {in, out, err})
        if (fd >= 0)
            close(fd);
}

bool ChildProcess::Start(const std::string& path, const std::vector<std::string>& args,
                         const std::string& cwd, bool ownGroup) {
    // With SIGPIPE ignored, writing to a child that has exited makes write fail and Write return
    // false, instead of ending this process. The setting holds for the whole process.
    std::signal(SIGPIPE, SIG_IGN);
    int pin[2], pout[2], perr[2];
    // Close-on-exec keeps these descriptors out of the child; only the copies dup2 makes on 0, 1
    // and 2 survive the exec. A stray write end of its own input would keep the child from seeing
    // end of file.
    if (pipe2(pin, O_CLOEXEC) || pipe2(pout, O_CLOEXEC) || pipe2(perr, O_CLOEXEC))
        return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, pin[0], 0);
    posix_spawn_file_actions_adddup2(&fa, pout[1], 1);
    posix_spawn_file_actions_adddup2(&fa, perr[1], 2);
    if (!cwd.empty())
        posix_spawn_file_actions_addchdir_np(&fa, cwd.c_str());
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (ownGroup) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group numbered like the child's pid, which is why Kill can signal
        // -pid.
        posix_spawnattr_setpgroup(&attr, 0);
    }
    int rc = posix_spawn(&pid, path.c_str(), &fa, &attr, argv.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&fa);
    group = ownGroup && rc == 0;
    // The parent drops the child's ends: while it held pout[1] itself, reading out would never
    // report end of output.
    close(pin[0]);
    close(pout[1]);
    close(perr[1]);
    in = pin[1];
    out = pout[0];
    err = perr[0];
    if (rc != 0)
        pid = -1;
    return rc == 0;
}

bool ChildProcess::Write(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(in, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

bool ChildProcess::Fill(int timeoutMs) {
    if (closed)
        return false;
    pollfd p{out, POLLIN, 0};
    // Nothing arriving in time still returns true, since the output is open; the callers' own
    // deadlines end their loops.
    if (poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs) <= 0)
        return true;
    char buf[4096];
    ssize_t n = read(out, buf, sizeof buf);
    if (n <= 0) {
        closed = true;
        return false;
    }
    buffer.append(buf, size_t(n));
    // Keep the error pipe from filling up (nobody else reads it).
    pollfd e{err, POLLIN, 0};
    while (poll(&e, 1, 0) > 0 && read(err, buf, sizeof buf) > 0) {
    }
    return true;
}

ChildProcess::ReadResult ChildProcess::ReadUntil(const std::string& text, int timeoutMs,
                                                 std::string* got) {
    long long deadline = NowMs() + timeoutMs;
    while (true) {
        // The whole buffer is searched each time, so a text split over two reads is found.
        size_t at = buffer.find(text);
        if (at != std::string::npos) {
            if (got)
                *got = buffer.substr(0, at + text.size());
            buffer.erase(0, at + text.size());
            return ReadResult::FOUND;
        }
        long long left = deadline - NowMs();
        if (left <= 0) {
            if (got)
                *got = buffer;
            return ReadResult::TIMEOUT;
        }
        if (!Fill(int(left))) {
            if (got)
                *got = buffer;
            return ReadResult::CLOSED;
        }
    }
}

std::string ChildProcess::ReadFor(int ms) {
    long long deadline = NowMs() + ms;
    while (NowMs() < deadline && Fill(int(deadline - NowMs()))) {
    }
    std::string s;
    s.swap(buffer);
    return s;
}

void ChildProcess::CloseInput() {
    if (in >= 0)
        close(in);
    in = -1;
}

bool ChildProcess::WaitExit(int timeoutMs) {
    if (pid < 0)
        return true;
    long long deadline = NowMs() + timeoutMs;
    while (true) {
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = -1;
            return true;
        }
        if (NowMs() >= deadline)
            return false;
        usleep(2000);
    }
}

void ChildProcess::Kill() {
    if (pid < 0)
        return;
    // A negative pid signals every process in the group.
    kill(group ? -pid : pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
}
