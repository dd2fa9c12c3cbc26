// A child process on three pipes, for driving engine programs in tests and benchmarks.
// Every read has a deadline; end of output and a time-out are reported apart.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
  public:
    enum class ReadResult { FOUND, TIMEOUT, CLOSED };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts `path` with `args` (argv[1..]) in the folder `cwd` (empty: the current one).
    // `ownGroup`: in a process group of its own, which Kill ends whole (a wrapper script's
    // engine would otherwise outlive the wrapper).
    bool Start(const std::string& path, const std::vector<std::string>& args,
               const std::string& cwd = "", bool ownGroup = false);
    // Writes the bytes as they are (zero bytes included).
    bool Write(const std::string& bytes);
    // Reads until `text` occurs in the unread output, or `timeoutMs` passes, or the output
    // ends. On FOUND, `*got` receives the output up to and including the text, which is
    // consumed; otherwise everything unread (kept for the next call).
    ReadResult ReadUntil(const std::string& text, int timeoutMs, std::string* got = nullptr);
    // Reads whatever arrives within `ms` and consumes it.
    std::string ReadFor(int ms);
    // Closes the child's input (it sees end of file).
    void CloseInput();
    // Waits for the exit up to `timeoutMs`; true when it has exited.
    bool WaitExit(int timeoutMs);
    void Kill();
    pid_t Pid() const { return pid; }

  private:
    bool Fill(int timeoutMs);  // reads what arrives within the time; false on end of output

    pid_t pid = -1;
    bool group = false;
    int in = -1, out = -1, err = -1;
    std::string buffer;
    bool closed = false;
};

// Milliseconds on a steady clock.
long long NowMs();
