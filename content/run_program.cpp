/*
 * Starts child programs and waits for them, with stderr caught in a temporary file that RunProgram
 * reads back and deletes. ToolVersion is built on it: it sends stdout to a second temporary file,
 * takes the first line, and remembers the answer per argument list. The name counter and the
 * version cache are shared between threads, each under its own mutex.
 */
#include "content/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

#include "content/generator.h"

extern char** environ;

namespace content {

namespace {

// The process id keeps two running generators apart, the counter two calls in one process.
std::string TempName(const char* what) {
    static std::mutex lock;
    static unsigned counter = 0;
    std::lock_guard<std::mutex> hold(lock);
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/kestrix-data-" + std::to_string(getpid()) +
           "-" + std::to_string(counter++) + "." + what;
}

}  // namespace

bool RunProgram(const std::vector<std::string>& argv, const std::string& stdoutFile,
                std::string* errors, const ProgramEnv& env) {
    if (argv.empty())
        return false;
    const std::string errFile = TempName("err");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1,
                                     stdoutFile.empty() ? "/dev/null" : stdoutFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> envText;
    // The inherited environment goes in first, minus the names that env.set gives anew. Comparing
    // eq + 1 characters takes in the '=': for "LANG=C" that is 5 characters, so "LANGUAGE=en"
    // stays.
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const auto& s : env.set) {
            const auto eq = s.find('=');
            if (std::strncmp(*e, s.c_str(), eq + 1) == 0)
                replaced = true;
        }
        if (!replaced)
            envText.push_back(*e);
    }
    for (const auto& s : env.set)
        envText.push_back(s);
    std::vector<char*> envp;
    // Pointers are taken once envText is complete, because growing the vector can move the
    // strings.
    for (auto& s : envText)
        envp.push_back(s.data());
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    bool ok = false;
    if (rc == 0) {
        int status = 0;
        // A signal can interrupt the wait; giving up then would leave the child's status unknown.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    } else if (errors) {
        *errors = argv[0] + ": cannot run: " + std::strerror(rc);
    }
    if (errors && rc == 0) {
        ReadFile(errFile, errors);
        if (!ok && errors->empty())
            *errors = argv[0] + " failed";
    }
    unlink(errFile.c_str());
    return ok;
}

std::string ToolVersion(const std::vector<std::string>& argv) {
    static std::mutex lock;
    static std::map<std::vector<std::string>, std::string> cache;
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = cache.find(argv);
        if (it != cache.end())
            return it->second;
    }
    const std::string out = TempName("ver");
    std::string errors, text;
    std::string version;
    if (RunProgram(argv, out, &errors)) {
        ReadFile(out, &text);
        if (text.empty())
            text = errors;  // some tools print their version on stderr
        version = text.substr(0, text.find('\n'));
    }
    unlink(out.c_str());
    // The lock is not held while the tool runs, so two threads may both run it and the later store
    // wins. A failed run is stored too, as an empty version, and is not tried again in this
    // process.
    std::lock_guard<std::mutex> hold(lock);
    cache[argv] = version;
    return version;
}

}  // namespace content
