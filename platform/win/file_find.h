// File searches: FindFirstFile / FindNextFile / FindClose.
//
// The pattern's folder is resolved like any path (paths.h); its last component may hold '*'
// (any run of characters) and '?' (exactly one character), matched without regard to case as
// the platform does. A pattern ending in ".*" also matches names without a dot ("*.*" matches
// every name). The entries "." and ".." are never returned, nor names too long for cFileName.
// A search takes a snapshot of the matching names, in byte order, when it starts.
#pragma once

#include "platform/win/kernel.h"  // GetLastError
#include "platform/win/types.h"

struct FILETIME {
    DWORD dwLowDateTime = 0;
    DWORD dwHighDateTime = 0;
};

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD dwReserved0 = 0;
    DWORD dwReserved1 = 0;
    char cFileName[MAX_PATH] = {};
    char cAlternateFileName[14] = {};
};

// Starts a search and fills `data` with the first match. Returns INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the folder is missing.
HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data);
// The next match; FALSE with ERROR_NO_MORE_FILES after the last.
BOOL FindNextFile(HANDLE search, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE search);

namespace win {
// Whether `name` matches the wildcard `pattern` as the search matches it.
bool MatchesWildcard(const char* pattern, const char* name);
}  // namespace win
