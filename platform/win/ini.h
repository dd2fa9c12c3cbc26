// Ini files: GetPrivateProfileString / GetPrivateProfileInt / WritePrivateProfileString.
//
// A file name without a folder (or a relative one) is in the Windows folder (paths.h); null
// names "win.ini" there. Sections and keys match without regard to case (ASCII); the first
// section of a name is the one read and written. Lines starting with ';' are comments. Values
// are trimmed, and one pair of quotes around a value is removed when it is read.
//
// Writes keep every other line as it was and replace the file atomically (a temporary file in
// the same folder, renamed over it), so a reader or a crash never sees half a file. Writes are
// serialised within the process; two processes writing the same file at once may lose one
// update, never the file. Names or values that would break the line format (line breaks, a key
// with '=' or starting with '[' or ';', a section with ']') are refused with
// ERROR_INVALID_PARAMETER.
#pragma once

#include <string>

#include "platform/win/kernel.h"  // GetLastError
#include "platform/win/types.h"

// With a section and a key: copies the key's value, else `defaultValue` with its trailing
// blanks removed (null: ""); GetLastError() is ERROR_FILE_NOT_FOUND when the default was used.
// A null key lists the section's keys, a null section lists the section names: each name
// zero-terminated, the list ended by one more zero. Returns the characters copied without the
// terminating zero; a value cut to fit returns size - 1, a list cut to fit returns size - 2
// (its last name cut and followed by two zeros).
DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                              DWORD size, LPCSTR fileName);
// The key's value read as an integer: optional sign, decimal digits or "0x" and hex digits,
// up to the first other character (none: 0). A missing or empty key gives `defaultValue`.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
// Sets the key (section and file created as needed). A null value deletes the key, a null key
// the whole section. A read-only file fails with ERROR_ACCESS_DENIED.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

namespace win {
// The real path of an ini file name as the calls above resolve it.
std::string IniFilePath(LPCSTR fileName);
}  // namespace win
