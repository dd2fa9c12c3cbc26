// A child program for the process, pipe and window tests. The first argument picks what it does:
//   echo              copies standard input to standard output until end of file
//   say TEXT...       writes the words to standard output, then exits 0
//   exit N            exits with code N
//   hang              sleeps until killed
//   where             writes its own executable's path and its current folder, one a line
//   fds               writes the numbers of its open descriptors above 2
//   window CLASS TITLE  registers a shared window, writes "ready", exits 3 on a close request
#include <dirent.h>
#include <limits.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/win/shared_window.h"

namespace {

void Put(const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t n = ::write(1, s.data() + done, s.size() - done);
        if (n <= 0)
            std::exit(9);
        done += size_t(n);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "echo") {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(0, buf, sizeof buf)) > 0)
            Put(std::string(buf, size_t(n)));
        return 0;
    }
    if (mode == "say") {
        std::string text;
        for (int i = 2; i < argc; ++i)
            text += std::string(i > 2 ? "|" : "") + argv[i];
        Put(text);
        return 0;
    }
    if (mode == "exit")
        return argc > 2 ? std::atoi(argv[2]) : 0;
    if (mode == "hang") {
        for (;;)
            ::pause();
    }
    if (mode == "where") {
        char exe[PATH_MAX] = {}, cwd[PATH_MAX] = {};
        if (::readlink("/proc/self/exe", exe, sizeof exe - 1) < 0 || !::getcwd(cwd, sizeof cwd))
            return 8;
        Put(std::string(exe) + "\n" + cwd + "\n");
        return 0;
    }
    if (mode == "fds") {
        DIR* d = ::opendir("/proc/self/fd");
        if (!d)
            return 8;
        std::string out;
        while (dirent* e = ::readdir(d)) {
            int fd = std::atoi(e->d_name);
            if (e->d_name[0] != '.' && fd > 2 && fd != ::dirfd(d))
                out += std::to_string(fd) + " ";
        }
        ::closedir(d);
        Put(out);
        return 0;
    }
    if (mode == "window" && argc > 3) {
        std::mutex m;
        std::condition_variable cv;
        bool closed = false;
        auto reg = win::SharedWindowRegistration::Create(argv[2], argv[3], [&] {
            std::lock_guard<std::mutex> g(m);
            closed = true;
            cv.notify_all();
        });
        if (!reg)
            return 8;
        Put("ready\n");
        std::unique_lock<std::mutex> l(m);
        cv.wait(l, [&] { return closed; });
        return 3;
    }
    return 100;
}
