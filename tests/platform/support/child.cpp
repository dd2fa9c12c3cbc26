/*
 * Starts child programs with pipes on their standard input and output and cleans up after them.
 * Start fills a Child, whose methods then read the output and wait for the exit code; its
 * destructor ends a child that is still running and closes the handles.
 */
#include "support/child.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/win/pipe.h"

namespace testing_support {

TempFolder::TempFolder() {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/kxtest-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so the string then holds the real name. On failure the
    // path stays empty and the destructor removes nothing.
    path_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
}

TempFolder::~TempFolder() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty())
        std::filesystem::remove_all(path_, ec);
}

std::string TestProgramFolder() {
    char buf[PATH_MAX];
    // readlink adds no terminator, so its returned length is used; a failure gives an empty
    // string.
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    std::string path(buf, size_t(n > 0 ? n : 0));
    return path.substr(0, path.rfind('/'));
}

Child::~Child() {
    if (started) {
        if (Wait(0) == STILL_ACTIVE) {
            TerminateProcess(pi.hProcess, 1);
            Wait();
        }
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    if (input)
        CloseHandle(input);
    if (output)
        CloseHandle(output);
}

std::string Child::ReadAll() {
    std::string all;
    char buf[512];
    DWORD got = 0;
    // End of file comes only when every write end is closed, which is why Start closes its own
    // copy.
    while (ReadFile(output, buf, sizeof buf, &got, nullptr) && got > 0)
        all.append(buf, got);
    return all;
}

DWORD Child::Wait(DWORD timeoutMs) {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0)
        GetExitCodeProcess(pi.hProcess, &code);
    return code;
}

bool Start(Child* child, const std::string& commandLine, const char* folder) {
    HANDLE inRead, outWrite;
    if (!CreatePipe(&inRead, &child->input, nullptr, 16384) ||
        !CreatePipe(&child->output, &outWrite, nullptr, 16384))
        return false;
    STARTUPINFO si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = inRead;
    si.hStdOutput = outWrite;
    // CreateProcess takes a writable command line, hence the copy.
    std::string line = commandLine;
    child->started = CreateProcess(nullptr, line.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                                   nullptr, folder, &si, &child->pi) != FALSE;
    // Closing handles may change the last error, so it is kept for a caller that asks why the
    // start failed.
    DWORD error = GetLastError();
    CloseHandle(inRead);
    CloseHandle(outWrite);
    SetLastError(error);
    return child->started;
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // The condition is tested before the deadline, so it runs at least once even with a zero
    // time-out.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

bool Reaped(DWORD pid) {
    // waitpid returns 0 for a running child and the pid for a zombie, which it collects; only
    // ECHILD means none is left.
    return ::waitpid(pid_t(pid), nullptr, WNOHANG) < 0 && errno == ECHILD;
}

}  // namespace testing_support
