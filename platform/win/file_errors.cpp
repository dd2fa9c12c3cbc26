/*
 * Translates errno values into Windows error codes and can store the result as the last error.
 * Several errno values share one code, and those without a case become a general failure. ENOENT
 * is the one case that looks at the disk, to tell a missing file from a missing folder.
 */
#include "platform/win/file_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/win/kernel.h"

namespace win {
namespace {

constexpr DWORD ERROR_GEN_FAILURE = 31;

bool ParentIsFolder(std::string path) {
    // Trailing slashes go first, or "/a/b/" would give "/a/b" as its own parent. A lone "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    auto slash = path.rfind('/');
    // "b" gives ".", "/b" gives "/" and "/a/b" gives "/a".
    std::string parent = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : path.substr(0, slash);
    struct stat st;
    return ::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

DWORD ErrorFromErrno(int err, const std::string& realPath) {
    switch (err) {
        case 0:
            return ERROR_SUCCESS;
        case ENOENT:
            // The folder check may itself change errno, but err is a copy and keeps its value.
            return ParentIsFolder(realPath) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
        case ENOTEMPTY:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_FILE_EXISTS;
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return ERROR_DISK_FULL;
        case EBADF:
            return ERROR_INVALID_HANDLE;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBUSY:
        case ETXTBSY:
        case EWOULDBLOCK:
            return ERROR_SHARING_VIOLATION;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_GEN_FAILURE;
    }
}

void SetLastErrorFromErrno(int err, const std::string& realPath) {
    SetLastError(ErrorFromErrno(err, realPath));
}

}  // namespace win
