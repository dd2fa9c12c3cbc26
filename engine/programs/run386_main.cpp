// The loader named in the system's engine command lines: "run386 king.exe -h0" runs the
// program "king" from this loader's own folder with the remaining arguments. It replaces
// itself with that program (exec), so standard input, output and error pass straight through
// and the process the system started is the engine itself. No shell and no $PATH are used:
// only a plain name (no folder part) in the loader's folder can be started.
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: run386 program.exe [arguments]\n");
        return 2;
    }
    std::string name = argv[1];
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0)
        name.resize(name.size() - 4);
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
        std::fprintf(stderr, "run386: not a program name: %s\n", argv[1]);
        return 2;
    }
    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        std::perror("run386: cannot find its own folder");
        return 127;
    }
    self[n] = '\0';
    std::string folder(self);
    folder.resize(folder.rfind('/') + 1);
    std::string path = folder + name;
    std::vector<char*> args;
    args.push_back(const_cast<char*>(path.c_str()));
    for (int i = 2; i < argc; ++i)
        args.push_back(argv[i]);
    args.push_back(nullptr);
    execv(path.c_str(), args.data());
    std::fprintf(stderr, "run386: cannot start %s: %s\n", path.c_str(), std::strerror(errno));
    return 127;
}
