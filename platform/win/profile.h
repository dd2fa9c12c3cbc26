// The application's profile: the per-user settings store kept under the application's
// registry key (recent files, bar state, window size), and the user's full name.
//
// The profile lives in an INI file (QSettings) at <Windows folder>/<registry key>/<app>.ini,
// so tests isolate it with KESTRIX_WINDOWS_DIR. Sections and entries match without regard to
// case, as registry keys and values do; a new one keeps the spelling of its first write. Texts
// are 8-bit and come back byte for byte. Every write reaches the file at once.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/kernel.h"  // GetLastError
#include "platform/win/types.h"

class QSettings;

namespace win {

class Profile {
  public:
    // The profile of application `appName` under `registryKey` ("Kestrix").
    Profile(const std::string& registryKey, const std::string& appName);
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // The entry's text, or `defaultValue` (null: "") when it is missing.
    std::string GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue = "") const;
    // The entry read as an integer (leading digits, as the ini reader does); `defaultValue` when
    // it is missing or empty.
    UINT GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) const;
    // A null `value` deletes the entry; a null `entry` deletes the whole section.
    BOOL WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value);
    BOOL WriteProfileInt(LPCSTR section, LPCSTR entry, int value);
    // Binary values (saved bar and window state). FALSE when the entry is missing.
    BOOL GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>* data) const;
    BOOL WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes);

    // The backing file's real path.
    std::string FilePath() const;

  private:
    // The stored key for section/entry: existing spellings where they exist. Lock held.
    std::string KeyOf(LPCSTR section, LPCSTR entry, bool* exists) const;
    std::string SectionOf(LPCSTR section, bool* exists) const;

    mutable std::mutex m_lock;
    std::unique_ptr<QSettings> m_settings;
};

// The user's full name from the account database (the first comma field of the comment),
// else the login name; "" when neither is known.
std::string UserFullName();

}  // namespace win
