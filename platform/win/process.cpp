/*
 * Starts child programs with posix_spawn and presents them as waitable process handles.
 * CreateProcess resolves the program, prepares its streams, environment and folder, spawns it, and
 * gives a detached Reap thread shared ownership of the ProcessObject. Reap collects the exit
 * status, publishes the exit code and wakes waiters. Two locks split the state: WaitLock() covers
 * the result that waiters read, and killLock settles the race between TerminateProcess and
 * reaping.
 */
#include "platform/win/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/command_line.h"
#include "platform/win/pipe.h"

extern char** environ;

namespace win {
namespace {

class ProcessObject : public KernelObject {
  public:
    explicit ProcessObject(pid_t p) : pid(p) {}
    bool IsSignaled() const override { return finished; }

    const pid_t pid;
    // Set together with exitCode under one lock, so whoever sees the process finished also sees
    // its final code.
    bool finished = false;          // guarded by WaitLock()
    DWORD exitCode = STILL_ACTIVE;  // guarded by WaitLock()

    // Guards the pid against reuse: a signal is sent only while the child is not yet reaped.
    std::mutex killLock;
    bool reaping = false;  // guarded by killLock
    // These two are also guarded by killLock; they record that a kill was requested and the exit
    // code to report for it.
    bool terminated = false;
    DWORD terminateCode = 0;
};

// Waits for the child to end, reaps it, then signals its handle.
void Reap(std::shared_ptr<ProcessObject> process) {
    siginfo_t info{};
    // WNOWAIT leaves the ended child unreaped, so its pid stays reserved. Only after `reaping` is
    // set below may waitpid free the pid; otherwise TerminateProcess could signal an unrelated
    // process that had received the same number.
    while (::waitid(P_PID, id_t(process->pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    bool terminated;
    DWORD terminateCode;
    {
        std::lock_guard<std::mutex> g(process->killLock);
        process->reaping = true;
        // The copies are final, since TerminateProcess changes nothing once `reaping` is true.
        terminated = process->terminated;
        terminateCode = process->terminateCode;
    }
    int status = 0;
    while (::waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
    }
    DWORD code;
    // A normal exit keeps its own code even if a kill was requested too late. Otherwise the code
    // given to TerminateProcess wins, and a death by any other signal gives 128 plus its number,
    // so SIGSEGV (11) gives 139.
    if (WIFEXITED(status))
        code = DWORD(WEXITSTATUS(status));
    else if (terminated)
        code = terminateCode;
    else
        code = WIFSIGNALED(status) ? DWORD(128 + WTERMSIG(status)) : 1;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        process->exitCode = code;
        process->finished = true;
    }
    // Comes after `finished` is set, so a woken waiter finds the handle signaled.
    NotifyWaiters();
}

std::string ExecutableFolder() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    std::string path(buf, size_t(n));
    // Drops the slash too: "/opt/app/run" gives "/opt/app", and "/run" gives an empty string, to
    // which FindProgram adds "/" again.
    return path.substr(0, path.rfind('/'));
}

std::string CurrentFolder() {
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "X.exe" -> "X".
std::string ProgramName(std::string name) {
    // A name that is just ".exe" is kept, so stripping cannot leave an empty name.
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".exe")
            name.resize(name.size() - 4);
    }
    return name;
}

// The program's path, or empty with the error set.
std::string FindProgram(const std::string& word, const std::string& folder) {
    std::string name = ProgramName(word);
    std::vector<std::string> candidates;
    // No candidates are added here, so the search ends in ERROR_FILE_NOT_FOUND.
    if (name.empty() || name == "." || name == "..") {
    } else if (name.find('/') != std::string::npos) {
        // A relative path with a slash is taken from the child's folder. A bare name is tried
        // there first, then beside this executable; PATH is not searched.
        candidates.push_back(name[0] == '/' ? name : folder + "/" + name);
    } else {
        candidates.push_back(folder + "/" + name);
        candidates.push_back(ExecutableFolder() + "/" + name);
    }
    bool present = false;
    for (const auto& c : candidates) {
        if (!IsFile(c))
            continue;
        // A file that is not executable does not end the search, since a later candidate may still
        // run. It only turns the final error into ERROR_ACCESS_DENIED.
        present = true;
        if (::access(c.c_str(), X_OK) == 0)
            return c;
    }
    SetLastError(present ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return {};
}

std::vector<std::string> EnvironmentBlock(const char* block) {
    std::vector<std::string> env;
    // The block is a run of zero-terminated strings closed by an empty one: "A=1", zero, "B=2",
    // zero, zero gives two entries. The extra 1 steps over each terminator.
    while (*block) {
        env.emplace_back(block);
        block += env.back().size() + 1;
    }
    return env;
}

// Descriptors that only exist for one spawn: closed in this process when it is done.
struct SpawnFds {
    std::vector<int> fds;
    ~SpawnFds() {
        for (int fd : fds)
            ::close(fd);
    }
    // A private copy above the standard streams, so that the child's dup2 never clobbers a
    // source it still needs.
    int Copy(int fd) {
        // Asks for the lowest free descriptor from 3 up. A source at 3 or above also differs from
        // its target, so the dup2 below is really made, and that clears close-on-exec on the
        // child's stream.
        int c = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
        if (c >= 0)
            fds.push_back(c);
        return c;
    }
};

// The descriptor a standard handle stands for, or -1 with the error set.
int StdFd(HANDLE handle, SpawnFds& fds) {
    if (!handle || handle == INVALID_HANDLE_VALUE) {
        // Opened for both directions because it may stand in for any of the three streams: reads
        // see end of file and writes are discarded.
        int fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        if (fd >= 0)
            fds.fds.push_back(fd);
        else
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return fd;
    }
    auto end = ObjectAs<PipeEnd>(handle);
    if (!end) {
        SetLastError(ERROR_INVALID_HANDLE);
        return -1;
    }
    int fd = fds.Copy(end->Fd());
    if (fd < 0)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return fd;
}

}  // namespace
}  // namespace win

using namespace win;

// The unnamed parameters (security attributes, handle inheritance and creation flags) have no
// effect. Whatever the caller passes for inheritance, the child receives only its three standard
// streams.
BOOL CreateProcess(LPCSTR applicationName, LPSTR commandLine, void*, void*, BOOL, DWORD,
                   LPVOID environment, LPCSTR currentDirectory, STARTUPINFO* startupInfo,
                   PROCESS_INFORMATION* processInformation) {
    if (!processInformation || (!commandLine && !applicationName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<std::string> args = SplitCommandLine(commandLine ? commandLine : "");
    if (args.empty() && !applicationName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Without a command line the application name also serves as argv[0]. When both are given, the
    // application name picks the file and the command line supplies the arguments.
    if (args.empty())
        args.push_back(applicationName);
    std::string folder = currentDirectory ? std::string(currentDirectory) : CurrentFolder();
    if (!IsFolder(folder)) {
        SetLastError(ERROR_DIRECTORY);
        return FALSE;
    }
    std::string path = FindProgram(applicationName ? applicationName : args[0], folder);
    if (path.empty())
        return FALSE;

    SpawnFds fds;
    // Without STARTF_USESTDHANDLES the child shares this process's own standard streams.
    int stdFds[3] = {0, 1, 2};
    if (startupInfo && (startupInfo->dwFlags & STARTF_USESTDHANDLES)) {
        HANDLE handles[3] = {startupInfo->hStdInput, startupInfo->hStdOutput,
                             startupInfo->hStdError};
        for (int i = 0; i < 3; ++i) {
            stdFds[i] = StdFd(handles[i], fds);
            if (stdFds[i] < 0)
                return FALSE;
        }
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (int i = 0; i < 3; ++i) {
        if (stdFds[i] != i)
            posix_spawn_file_actions_adddup2(&actions, stdFds[i], i);
    }
    // Actions run in the order they were added, so the copies from 3 up must be closed only after
    // the dup2 calls have used them.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    // Changes folder in the child only; this process's current folder is shared by its threads and
    // stays as it is.
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    // The child would otherwise inherit the calling thread's blocked signals.
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);  // ignored here, default in the child
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // The mask and default set take effect only when these flags are given.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // Holds pointers into `args`, so `args` must stay unchanged until the spawn returns.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    if (environment) {
        // All strings are stored before pointers are taken, because a growing vector could move
        // them.
        envStrings = EnvironmentBlock(static_cast<const char*>(environment));
        for (auto& e : envStrings)
            envp.push_back(e.data());
        envp.push_back(nullptr);
    }

    pid_t pid = 0;
    // posix_spawn returns the error number itself, so the code below tests rc rather than errno.
    int rc = posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(),
                         environment ? envp.data() : environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        SetLastError(rc == ENOENT   ? ERROR_FILE_NOT_FOUND
                     : rc == EACCES ? ERROR_ACCESS_DENIED
                                    : ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }

    auto process = std::make_shared<ProcessObject>(pid);
    // The thread's shared pointer keeps the object alive after the caller closes both handles, so
    // the child is still reaped.
    std::thread(Reap, process).detach();
    // Both handles refer to the same object, so a wait on either ends when the process does, and
    // the caller has two handles to close.
    processInformation->hProcess = NewHandle(process);
    processInformation->hThread = NewHandle(process);
    processInformation->dwProcessId = DWORD(pid);
    processInformation->dwThreadId = DWORD(pid);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE handle, DWORD* exitCode) {
    auto process = ObjectAs<ProcessObject>(handle);
    if (!process || !exitCode) {
        // A bad handle is reported ahead of a null out-pointer.
        SetLastError(process ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(WaitLock());
    *exitCode = process->exitCode;
    return TRUE;
}

BOOL TerminateProcess(HANDLE handle, UINT exitCode) {
    auto process = ObjectAs<ProcessObject>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // Held across the kill, so Reap cannot free the pid between the check and the signal.
    std::lock_guard<std::mutex> g(process->killLock);
    if (process->reaping) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The first request fixes the code: calls with 5 and then 7 report 5. Success means only that
    // the signal was sent; the handle becomes signaled later, once Reap has finished.
    if (!process->terminated) {
        process->terminated = true;
        process->terminateCode = exitCode;
    }
    ::kill(process->pid, SIGKILL);
    return TRUE;
}

DWORD GetProcessId(HANDLE handle) {
    auto process = ObjectAs<ProcessObject>(handle);
    if (!process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // The pid is constant, so no lock is needed, and it can still be read after the child has
    // ended.
    return DWORD(process->pid);
}
