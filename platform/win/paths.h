// Windows paths and the system's folders.
//
// The system builds Windows paths ("c:\chess\Sets2D\X.bag", "%s\orvane.ini") from folders it
// got from the ini file or from the calls below. MapPath turns one into a real path:
// - backslashes become slashes; runs of separators collapse to one;
// - a drive letter ("c:", any letter, either case) stands for the root "/": the folders the
//   system starts from are real absolute paths, so a drive prefix only appears on defaults
//   such as "c:\chess", which then name "/chess". "c:" without a separator after it is
//   relative to the current folder, as on the platform;
// - each component that does not exist with its case is looked up case-insensitively (ASCII)
//   in its folder; of several matches the first in byte order wins. A component that exists
//   in no case is kept as written, and so is everything after it, so new files and folders are
//   created with the spelling the system gave.
// A trailing separator is kept. Backslashes are never part of a real name here.
//
// The folder calls return real paths (slashes, no trailing separator); the system appends
// "\name" to them, which MapPath resolves.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/kernel.h"  // GetLastError
#include "platform/win/types.h"

namespace win {

std::string MapPath(std::string_view windowsPath);

// The Windows folder: KESTRIX_WINDOWS_DIR, else $XDG_CONFIG_HOME/kestrix, else
// ~/.config/kestrix. Created (with its parents) on first use.
std::string WindowsFolder();
// The system folder: KESTRIX_SYSTEM_DIR, else the folder of the executable.
std::string SystemFolder();
// The running executable's real path.
std::string ExecutablePath();

// Copies `text` into a caller's buffer the way the folder calls do: when it fits (with its
// zero), copies it and returns its length; otherwise leaves the buffer alone and returns the
// size needed, zero included.
DWORD CopyFolderResult(const std::string& text, LPSTR buffer, DWORD size);

}  // namespace win

// The executable's path for a null module (the only module this layer knows); truncated to
// `size` - 1 characters with ERROR_INSUFFICIENT_BUFFER when it does not fit. Returns the
// characters copied, 0 on failure.
DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size);
// Both return the length copied, or the size needed when `size` is too small, 0 on failure.
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);
DWORD GetCurrentDirectory(DWORD size, LPSTR buffer);
// The current folder is the process's, shared by all threads, as on the platform.
BOOL SetCurrentDirectory(LPCSTR path);
// Fails with ERROR_ALREADY_EXISTS when the folder (or a file of that name) exists, and with
// ERROR_PATH_NOT_FOUND when its parent does not.
BOOL CreateDirectory(LPCSTR path, void* security);
