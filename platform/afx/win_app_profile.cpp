// CWinApp's profile calls, on win::Profile (the application's registry key). Before
// SetRegistryKey there is no profile: reads give their defaults and writes fail.
#include "platform/afx/win_app.h"
#include "platform/win/profile.h"

// The header need not know win::Profile in full: the delete stands here, where profile.h makes the
// type complete and its destructor can run.
void win::ProfileDeleter::operator()(Profile* profile) const {
    delete profile;
}

void CWinApp::SetRegistryKey(LPCSTR key) {
    if (!key || !*key)
        return;
    // An empty application name falls back to the key, so key "Tools" gives Profile("Tools",
    // "Tools").
    std::string app = m_pszAppName.IsEmpty() ? std::string(key) : m_pszAppName.str();
    // A second call with a usable key replaces the profile and deletes the earlier one.
    m_profile.reset(new win::Profile(key, app));
}

CString CWinApp::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) {
    if (!m_profile)
        return CString(defaultValue);
    // A null default becomes "" before it goes on to the profile.
    return CString(m_profile->GetProfileString(section, entry, defaultValue ? defaultValue : ""));
}

UINT CWinApp::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) {
    // A negative default comes back wrapped: -1 is returned as 4294967295.
    return m_profile ? m_profile->GetProfileInt(section, entry, defaultValue) : UINT(defaultValue);
}

BOOL CWinApp::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    return m_profile ? m_profile->WriteProfileString(section, entry, value) : FALSE;
}

BOOL CWinApp::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    return m_profile ? m_profile->WriteProfileInt(section, entry, value) : FALSE;
}

BOOL CWinApp::GetProfileBinary(LPCSTR section, LPCSTR entry, std::string* data) {
    // Cleared before anything can fail, so after FALSE the caller holds an empty string and not
    // old data.
    if (data)
        data->clear();
    std::vector<BYTE> bytes;
    if (!m_profile || !data || !m_profile->GetProfileBinary(section, entry, &bytes))
        return FALSE;
    data->assign(bytes.begin(), bytes.end());
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR section, LPCSTR entry, const std::string& data) {
    if (!m_profile)
        return FALSE;
    return m_profile->WriteProfileBinary(section, entry, reinterpret_cast<const BYTE*>(data.data()),
                                         UINT(data.size()));
}
