/*
 * Runs a wildcard search over one folder and hands the matches out one at a time. FindFirstFile
 * splits the pattern at its last slash, filters the folder's names through MatchesWildcard and
 * stores each match with its stat result in a SearchObject behind the returned handle.
 * FindNextFile reads only that stored list, moving its index under the object's lock, so threads
 * sharing a handle get different entries.
 */
#include "platform/win/file_find.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/file_errors.h"
#include "platform/win/files.h"
#include "platform/win/kernel.h"
#include "platform/win/paths.h"

namespace win {
namespace {

// Both strings are walked together; a mismatch goes back to the latest '*' if there was one.
// Earlier stars need no second try, because the shortest run they could take leaves the most name
// for the rest.
bool Match(const char* p, const char* n) {
    // Iterative matching with one backtrack point for the last '*': linear in practice.
    const char* star = nullptr;
    const char* resume = nullptr;
    while (*n) {
        if (*p == '?' || (*p && *p != '*' &&
                          std::tolower(static_cast<unsigned char>(*p)) ==
                              std::tolower(static_cast<unsigned char>(*n)))) {
            ++p;
            ++n;
        } else if (*p == '*') {
            // The star first stands for an empty run; `resume` is where the name continues after
            // it.
            star = p++;
            resume = n;
        } else if (star) {
            // The star takes one more byte and the rest is tried again. For "*ab" on "aab", 'b'
            // fails against the second 'a', so matching restarts at 'a' with the name at index 1
            // and succeeds.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, as empty runs, may remain: "a*" matches "a".
    while (*p == '*')
        ++p;
    return *p == 0;
}

FILETIME FileTimeOf(const struct timespec& t) {
    // 100-nanosecond intervals since 1601-01-01.
    constexpr std::uint64_t kEpochDelta = 11644473600ull;
    // The Unix epoch itself gives 116444736000000000. A negative tv_sec wraps, and adding the
    // delta wraps it back to the right value.
    std::uint64_t v =
        (std::uint64_t(t.tv_sec) + kEpochDelta) * 10000000ull + std::uint64_t(t.tv_nsec) / 100;
    return FILETIME{DWORD(v & 0xFFFFFFFFu), DWORD(v >> 32)};
}

struct Found {
    std::string name;
    struct stat st;
};

class SearchObject : public KernelObject {
  public:
    std::mutex lock;
    // Filled before the handle exists and unchanged afterwards; only `next` moves.
    std::vector<Found> entries;
    size_t next = 0;
};

void Fill(const Found& f, WIN32_FIND_DATA* data) {
    *data = WIN32_FIND_DATA{};
    if (S_ISDIR(f.st.st_mode)) {
        data->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    } else {
        data->dwFileAttributes =
            (f.st.st_mode & S_IWUSR) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
        const std::uint64_t size = std::uint64_t(f.st.st_size);
        data->nFileSizeHigh = DWORD(size >> 32);
        data->nFileSizeLow = DWORD(size & 0xFFFFFFFFu);
    }
    // The inode change time fills the creation field, as struct stat carries no birth time.
    data->ftCreationTime = FileTimeOf(f.st.st_ctim);
    data->ftLastAccessTime = FileTimeOf(f.st.st_atim);
    data->ftLastWriteTime = FileTimeOf(f.st.st_mtim);
    // The copy includes the terminator and fits because FindFirstFile skips names of MAX_PATH
    // bytes or more.
    std::memcpy(data->cFileName, f.name.c_str(), f.name.size() + 1);
}

}  // namespace

bool MatchesWildcard(const char* pattern, const char* name) {
    if (!pattern || !name)
        return false;
    if (Match(pattern, name))
        return true;
    const size_t n = std::strlen(pattern);
    // "foo.*" is retried as "foo", which matches the name "foo"; "*.*" is retried as "*".
    if (n >= 2 && pattern[n - 2] == '.' && pattern[n - 1] == '*' && !std::strchr(name, '.')) {
        std::string stem(pattern, n - 2);
        return Match(stem.c_str(), name);
    }
    return false;
}

}  // namespace win

using namespace win;

HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::string s = pattern;
    for (char& c : s) {
        if (c == '\\')
            c = '/';
    }
    if (s.size() >= 2 && s[1] == ':' && std::isalpha(static_cast<unsigned char>(s[0])))
        s.erase(0, 2);
    const auto slash = s.rfind('/');
    const std::string wildcard = slash == std::string::npos ? s : s.substr(slash + 1);
    std::string folder = slash == std::string::npos ? "." : MapPath(s.substr(0, slash + 1));
    if (folder.empty())
        folder = "/";
    if (wildcard.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        // A failure here concerns the folder itself, so ENOENT must not become
        // ERROR_FILE_NOT_FOUND, which ErrorFromErrno gives when the parent exists.
        SetLastError(errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND
                                                         : ErrorFromErrno(errno, folder));
        return INVALID_HANDLE_VALUE;
    }
    auto search = std::make_shared<SearchObject>();
    while (dirent* e = ::readdir(dir)) {
        const char* name = e->d_name;
        if (!std::strcmp(name, ".") || !std::strcmp(name, "..") || std::strlen(name) >= MAX_PATH)
            continue;
        if (!MatchesWildcard(wildcard.c_str(), name))
            continue;
        Found f;
        f.name = name;
        std::string full = folder.back() == '/' ? folder + name : folder + "/" + name;
        // stat follows links, so a link is listed with its target's size, times and attributes.
        if (::stat(full.c_str(), &f.st) != 0)
            continue;  // a dangling link or a name gone since the listing
        search->entries.push_back(std::move(f));
    }
    ::closedir(dir);
    if (search->entries.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    std::sort(search->entries.begin(), search->entries.end(),
              [](const Found& a, const Found& b) { return a.name < b.name; });
    Fill(search->entries[0], data);
    // Entry 0 has just been delivered.
    search->next = 1;
    SetLastError(ERROR_SUCCESS);
    return NewHandle(search);
}

BOOL FindNextFile(HANDLE handle, WIN32_FIND_DATA* data) {
    auto search = ObjectAs<SearchObject>(handle);
    if (!search || !data) {
        SetLastError(search ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(search->lock);
    if (search->next >= search->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    Fill(search->entries[search->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    // The type check keeps handles of other kinds from being closed here.
    if (!ObjectAs<SearchObject>(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return CloseHandle(handle);
}
