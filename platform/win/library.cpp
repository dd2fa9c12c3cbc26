/*
 * Loads shared objects under Windows library names. LoadLibrary turns the name into a path, checks
 * that it is readable and opens it; the HINSTANCE it returns is the dlopen handle itself, which
 * GetProcAddress and FreeLibrary pass on to dlsym and dlclose.
 */
#include "platform/win/library.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <string>

#include "platform/win/debug.h"
#include "platform/win/kernel.h"

namespace {

// Only `s` is folded, so `suffix` must be given in lower case.
bool EndsWithNoCase(const std::string& s, const char* suffix) {
    std::string x(suffix);
    if (s.size() < x.size())
        return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - x.size() + i])) != x[i])
            return false;
    return true;
}

bool Exists(const std::string& path) {
    return ::access(path.c_str(), R_OK) == 0;
}

}  // namespace

namespace win {

const char* ProgramFolder() {
    static std::string folder = [] {
        char buffer[4096];
        // readlink adds no terminating zero, so the path is built from the returned length.
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0)
            return std::string(".");
        std::string path(buffer, size_t(n));
        auto slash = path.rfind('/');
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    }();
    return folder.c_str();
}

}  // namespace win

HINSTANCE LoadLibrary(LPCSTR name) {
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::string file(name);
    for (auto& c : file)
        if (c == '\\')
            c = '/';
    // "Sub\X.DLL" has become "Sub/X.DLL" and now turns into "Sub/X.so". Names with another ending
    // stay as they are.
    if (EndsWithNoCase(file, ".dll"))
        file = file.substr(0, file.size() - 4) + ".so";
    std::string path;
    // A name with a folder is used as it stands, with no search.
    if (file.find('/') != std::string::npos) {
        path = file;
    } else {
        std::string lower = file;
        for (auto& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        const char* sys = std::getenv("KESTRIX_SYSTEM_DIR");
        for (const std::string& dir :
             {std::string(win::ProgramFolder()), std::string(sys ? sys : "")}) {
            if (dir.empty())
                continue;
            // The given spelling goes before lower case: "Abc.dll" tries Abc.so, then abc.so, in
            // one folder before the next.
            for (const std::string& candidate : {dir + "/" + file, dir + "/" + lower}) {
                if (Exists(candidate)) {
                    path = candidate;
                    break;
                }
            }
            if (!path.empty())
                break;
        }
    }
    if (path.empty() || !Exists(path)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    // RTLD_NOW makes unresolved functions fail here and not at their first call; RTLD_LOCAL keeps
    // the library's symbols from resolving references in libraries loaded later.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        win::DebugPrintf("LoadLibrary %s: %s", path.c_str(), ::dlerror());
        SetLastError(ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return static_cast<HINSTANCE>(handle);
}

BOOL FreeLibrary(HINSTANCE module) {
    if (!module)
        return FALSE;
    return ::dlclose(module) == 0 ? TRUE : FALSE;
}

FARPROC GetProcAddress(HINSTANCE module, LPCSTR name) {
    if (!module || !name)
        return nullptr;
    return reinterpret_cast<FARPROC>(::dlsym(module, name));
}
