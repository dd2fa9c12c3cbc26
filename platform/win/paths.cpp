/*
 * Turns Windows-style paths into real ones and works out the folders the system starts from, then
 * offers both through Win32-shaped calls. SetCurrentDirectory and CreateDirectory run their
 * argument through MapPath before they touch the disk. The folder getters go the other way:
 * environment variables, the account's home or /proc/self/exe give a string, and CopyFolderResult
 * hands it to the caller's buffer. Folder names are worked out afresh on each call, so a changed
 * environment variable takes effect at once.
 */
#include "platform/win/paths.h"

#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/file_errors.h"
#include "platform/win/kernel.h"

namespace win {
namespace {

// stat follows symbolic links, so a link whose target is gone counts as absent here.
bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool EqualsNoCase(std::string_view a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        // The casts keep bytes above 127 from reaching tolower as negative values, which is
        // undefined.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The entry of `folder` that equals `name` ignoring case; the first in byte order.
bool FindNoCase(const std::string& folder, std::string_view name, std::string* found) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return false;
    bool any = false;
    while (dirent* e = ::readdir(dir)) {
        // readdir returns entries in no fixed order, so keeping the smallest makes the choice
        // repeatable: "BOOK.DAT" beats "Book.dat" because 'O' sorts before 'o'. `found` is written
        // only on a match.
        if (EqualsNoCase(name, e->d_name) && (!any || std::strcmp(e->d_name, found->c_str()) < 0)) {
            *found = e->d_name;
            any = true;
        }
    }
    ::closedir(dir);
    return any;
}

std::string Join(const std::string& prefix, std::string_view name) {
    if (prefix.empty())
        return std::string(name);
    if (prefix.back() == '/')
        return prefix + std::string(name);
    return prefix + "/" + std::string(name);
}

// Creates each prefix in turn, parents first: "/a/b" gives an empty prefix, which is skipped, then
// "/a", then "/a/b". EEXIST is not a failure, so repeated calls succeed.
bool MakeFolders(const std::string& path, mode_t mode) {
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos)
            next = path.size();
        partial = path.substr(0, next);
        if (!partial.empty() && ::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            return false;
        pos = next + 1;
    }
    return true;
}

std::string HomeFolder() {
    if (const char* h = std::getenv("HOME"); h && *h)
        return h;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/tmp";
}

// "/opt/x" gives "/opt", "/x" gives "/" rather than an empty string, and a bare "x" gives ".".
std::string FolderOf(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string MapPath(std::string_view windowsPath) {
    std::string s(windowsPath);
    for (char& c : s) {
        if (c == '\\')
            c = '/';
    }
    // Runs after the slash conversion. "c:\chess" becomes "/chess", "c:chess" the relative
    // "chess", and "c:" alone an empty string, which callers must treat as no path.
    if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':')
        s.erase(0, 2);
    if (s.empty())
        return s;
    const bool absolute = s.front() == '/';
    const bool trailing = s.size() > 1 && s.back() == '/';

    std::string real = absolute ? "/" : "";
    bool lookup = true;  // false once a component exists in no case
    size_t pos = 0;
    while (pos < s.size()) {
        size_t next = s.find('/', pos);
        if (next == std::string::npos)
            next = s.size();
        // A view into `s`, so `s` must not change while the loop runs.
        std::string_view part(s.data() + pos, next - pos);
        pos = next + 1;
        if (part.empty())
            continue;
        std::string candidate = Join(real, part);
        // The exact spelling wins, and the folder is scanned only when that is missing. "." and
        // ".." are passed through without a scan. After the first component with no match, the
        // rest cannot exist either, so scanning stops.
        if (lookup && part != "." && part != ".." && !Exists(candidate)) {
            std::string match;
            if (FindNoCase(real, part, &match)) {
                candidate = Join(real, match);
            } else {
                lookup = false;
            }
        }
        real = std::move(candidate);
    }
    // The loop drops empty components, so the final separator has to be put back; the root already
    // ends in one.
    if (trailing && real != "/")
        real += '/';
    return real;
}

// A result below `size` means the text was copied. For "/tmp", size 5 copies and returns 4, while
// size 4 copies nothing and returns 5.
DWORD CopyFolderResult(const std::string& text, LPSTR buffer, DWORD size) {
    if (!buffer || text.size() + 1 > size)
        return DWORD(text.size() + 1);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return DWORD(text.size());
}

std::string WindowsFolder() {
    std::string dir;
    if (const char* e = std::getenv("KESTRIX_WINDOWS_DIR"); e && *e) {
        dir = e;
    } else if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) {
        dir = std::string(x) + "/kestrix";
    } else {
        dir = HomeFolder() + "/.config/kestrix";
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    // Mode 0700 keeps the settings folder private to its user; folders that already exist keep
    // their mode.
    MakeFolders(dir, 0700);
    return dir;
}

std::string ExecutablePath() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        // readlink cuts a long path silently and adds no terminator, so a completely filled buffer
        // may hold a truncated path. It is doubled, 4096 to 8192 and so on, until some room is
        // left over.
        if (size_t(n) < buffer.size())
            return std::string(buffer.data(), size_t(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::string SystemFolder() {
    if (const char* e = std::getenv("KESTRIX_SYSTEM_DIR"); e && *e) {
        std::string dir = e;
        while (dir.size() > 1 && dir.back() == '/')
            dir.pop_back();
        return dir;
    }
    return FolderOf(ExecutablePath());
}

}  // namespace win

using namespace win;

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size) {
    if (module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::string path = ExecutablePath();
    if (path.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    // With a 10-character path and size 8, 7 characters and a zero are written and 8 is returned.
    // A full copy returns at most size - 1, so a result equal to `size` marks truncation.
    if (path.size() + 1 > size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = 0;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    SetLastError(ERROR_SUCCESS);
    return DWORD(path.size());
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    return CopyFolderResult(WindowsFolder(), buffer, size);
}

UINT GetSystemDirectory(LPSTR buffer, UINT size) {
    return CopyFolderResult(SystemFolder(), buffer, size);
}

DWORD GetCurrentDirectory(DWORD size, LPSTR buffer) {
    // With a null buffer the C library allocates one of the right length, which must be released
    // with free.
    char* cwd = ::getcwd(nullptr, 0);
    if (!cwd) {
        SetLastErrorFromErrno(errno, ".");
        return 0;
    }
    std::string text = cwd;
    std::free(cwd);
    return CopyFolderResult(text, buffer, size);
}

BOOL SetCurrentDirectory(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string real = MapPath(path);
    if (real.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::chdir(real.c_str()) != 0) {
        SetLastErrorFromErrno(errno, real);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectory(LPCSTR path, void*) {
    if (!path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string real = MapPath(path);
    if (real.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::mkdir(real.c_str(), 0777) != 0) {
        // These two cases are mapped by hand to give the codes the header promises; other errors
        // go through the shared errno mapping.
        if (errno == EEXIST) {
            SetLastError(ERROR_ALREADY_EXISTS);
        } else if (errno == ENOENT) {
            SetLastError(ERROR_PATH_NOT_FOUND);
        } else {
            SetLastErrorFromErrno(errno, real);
        }
        return FALSE;
    }
    return TRUE;
}
