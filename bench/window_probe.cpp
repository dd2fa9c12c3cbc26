// Start-up probe for bench/startup.sh: starts a program on the X display in $DISPLAY and
// prints the milliseconds from its start until its first top-level window is mapped (a window
// of at least 200 x 150 pixels that is not a menu or tooltip, whose name or class holds the
// given text, any case). Then it waits `settle` seconds, prints the resident memory of the
// program and of each process it started (from /proc), ends them all and exits.
//
// usage: kestrix_window_probe MATCH SETTLE_SECONDS PROGRAM [ARGUMENTS...]
// Output lines: "mapped_ms N", then "rss_kb NAME PID KB" and "pss_kb NAME PID KB" for every
// process of the program's tree, then "rss_total_kb KB" and "pss_total_kb KB".
// Exit code 2 when the window did not appear within 60 seconds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

std::string WindowText(Display* d, Window w) {
    std::string text;
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        text += name;
        XFree(name);
    }
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, netName, 0, 256, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        text += " " + std::string(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    XClassHint hint;
    if (XGetClassHint(d, w, &hint)) {
        text += std::string(" ") + (hint.res_name ? hint.res_name : "") + " " +
                (hint.res_class ? hint.res_class : "");
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    return Lower(text);
}

bool IsMainWindow(Display* d, Window w, const std::string& match) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a) || a.override_redirect || a.width < 200 || a.height < 150)
        return false;
    return WindowText(d, w).find(match) != std::string::npos;
}

std::map<pid_t, pid_t> Parents() {
    std::map<pid_t, pid_t> parents;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        pid_t pid = std::atoi(e.path().filename().c_str());
        if (pid <= 0)
            continue;
        std::ifstream stat(e.path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 2));
        char state;
        pid_t ppid;
        rest >> state >> ppid;
        parents[pid] = ppid;
    }
    return parents;
}

// The program and every process below it.
std::vector<pid_t> Tree(pid_t root) {
    std::map<pid_t, pid_t> parents = Parents();
    std::vector<pid_t> tree{root};
    for (size_t i = 0; i < tree.size(); ++i)
        for (const auto& [pid, ppid] : parents)
            if (ppid == tree[i])
                tree.push_back(pid);
    return tree;
}

long Field(const std::string& file, const char* key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return 0;
}

std::string Name(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s MATCH SETTLE_SECONDS PROGRAM [ARGUMENTS...]\n", argv[0]);
        return 1;
    }
    std::string match = Lower(argv[1]);
    double settle = std::atof(argv[2]);
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "window_probe: no X display\n");
        return 1;
    }
    XSelectInput(d, DefaultRootWindow(d), SubstructureNotifyMask);
    XSync(d, False);

    auto start = Clock::now();
    pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[3], argv + 3);
        _exit(127);
    }
    setpgid(child, child);

    int fd = ConnectionNumber(d);
    bool found = false;
    long mappedMs = -1;
    while (!found && Clock::now() - start < std::chrono::seconds(60)) {
        while (XPending(d) && !found) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == MapNotify && IsMainWindow(d, e.xmap.window, match)) {
                mappedMs =
                    long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start)
                             .count());
                found = true;
            }
        }
        if (found)
            break;
        if (waitpid(child, nullptr, WNOHANG) == child) {
            std::fprintf(stderr, "window_probe: %s ended before its window\n", argv[3]);
            return 2;
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 20000};
        select(fd + 1, &set, nullptr, nullptr, &tv);
    }
    int status = 0;
    if (found) {
        std::printf("mapped_ms %ld\n", mappedMs);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::duration<double>(settle));
        long rss = 0, pss = 0;
        for (pid_t p : Tree(child)) {
            std::string dir = "/proc/" + std::to_string(p);
            long r = Field(dir + "/status", "VmRSS:");
            long s = Field(dir + "/smaps_rollup", "Pss:");
            std::printf("rss_kb %s %d %ld\npss_kb %s %d %ld\n", Name(p).c_str(), int(p), r,
                        Name(p).c_str(), int(p), s);
            rss += r;
            pss += s;
        }
        std::printf("rss_total_kb %ld\npss_total_kb %ld\n", rss, pss);
    } else {
        std::fprintf(stderr, "window_probe: no window matching \"%s\" within 60 s\n", argv[1]);
        status = 2;
    }
    std::vector<pid_t> tree = Tree(child);
    for (pid_t p : tree)
        kill(p, SIGTERM);
    for (int i = 0; i < 40 && waitpid(child, nullptr, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (pid_t p : Tree(child))
        kill(p, SIGKILL);
    for (pid_t p : tree)
        kill(p, SIGKILL);
    waitpid(child, nullptr, 0);
    XCloseDisplay(d);
    return status;
}
