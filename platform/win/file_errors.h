// The Windows error codes for failed POSIX file calls.
#pragma once

#include <string>

#include "platform/win/types.h"

namespace win {

// The error code for `err` (an errno value) from a call on `realPath`. ENOENT is
// ERROR_FILE_NOT_FOUND when the path's folder exists and ERROR_PATH_NOT_FOUND when it does not,
// as the platform tells a missing file from a missing folder.
DWORD ErrorFromErrno(int err, const std::string& realPath);
// Sets the last error from `err` and `realPath`.
void SetLastErrorFromErrno(int err, const std::string& realPath);

}  // namespace win
