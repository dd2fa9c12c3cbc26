/*
 * Keeps settings as group/key pairs in one QSettings INI file, and looks up the user's name in the
 * account database. Lookups go through KeyOf, which uses SectionOf to turn the caller's names into
 * the spelling already stored; the public methods then read, set or remove that key. One mutex
 * covers lookup and access together, in const methods too, because KeyOf moves the current group
 * of the shared QSettings object. Writes that pass their argument checks end with a sync, whose
 * status decides the result.
 */
#include "platform/win/profile.h"

#include <pwd.h>
#include <unistd.h>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <cstring>

#include "platform/win/kernel.h"
#include "platform/win/paths.h"

namespace win {
namespace {

// Latin-1 maps each byte to one character and back: 8-bit texts survive whatever they hold.
QString ToQt(const std::string& s) {
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}
std::string FromQt(const QString& s) {
    QByteArray b = s.toLatin1();
    return std::string(b.constData(), size_t(b.size()));
}

// QSettings reads both slashes as group separators; keep names to one level.
std::string Flatten(LPCSTR name) {
    // A null name becomes "". "a/b" and "a\b" both turn into "a_b", so all three spellings reach
    // the same entry.
    std::string s = name ? name : "";
    for (char& c : s) {
        if (c == '/' || c == '\\')
            c = '_';
    }
    return s;
}

// The result points into `names`, so the list must outlive it; KeyOf declares its key list outside
// the if block for this reason.
const QString* FindNoCase(const QStringList& names, const QString& name) {
    for (const QString& n : names) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return &n;
    }
    return nullptr;
}

UINT ParseInt(const std::string& text) {
    // The ini reader's parse of a decimal value.
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    // Parsing stops at the first non-digit and wraps at 2^32: "12px" gives 12, "px" gives 0, and
    // "-5" gives 4294967291, which is -5 again once cast to int.
    UINT result = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        result = result * 10u + UINT(*p - '0');
    return negative ? 0u - result : result;
}

}  // namespace

Profile::Profile(const std::string& registryKey, const std::string& appName) {
    const std::string folder = WindowsFolder() + "/" + registryKey;
    CreateDirectory(folder.c_str(), nullptr);
    const std::string file = folder + "/" + appName + ".ini";
    m_settings = std::make_unique<QSettings>(ToQt(MapPath(file)), QSettings::IniFormat);
}

// Defined here because unique_ptr needs the complete QSettings type to delete it, and the header
// only forward-declares that class.
Profile::~Profile() = default;

std::string Profile::FilePath() const {
    std::lock_guard<std::mutex> g(m_lock);
    return FromQt(m_settings->fileName());
}

std::string Profile::SectionOf(LPCSTR section, bool* exists) const {
    const QString wanted = ToQt(Flatten(section));
    const QStringList groups = m_settings->childGroups();
    const QString* found = FindNoCase(groups, wanted);
    *exists = found != nullptr;
    return FromQt(found ? *found : wanted);
}

// With "Window/Width" stored, ("WINDOW", "width") gives "Window/Width" and true, while ("window",
// "Height") gives "Window/Height" and false. A new entry thus joins the existing section instead
// of opening a second one that differs only in case.
std::string Profile::KeyOf(LPCSTR section, LPCSTR entry, bool* exists) const {
    bool sectionExists = false;
    const std::string group = SectionOf(section, &sectionExists);
    const QString wanted = ToQt(Flatten(entry));
    const QString* found = nullptr;
    QStringList keys;
    if (sectionExists) {
        // childKeys lists the current group only. The group must be closed again before returning,
        // since the full "section/entry" keys used elsewhere are relative to the root.
        m_settings->beginGroup(ToQt(group));
        keys = m_settings->childKeys();
        m_settings->endGroup();
        found = FindNoCase(keys, wanted);
    }
    *exists = found != nullptr;
    return group + "/" + FromQt(found ? *found : wanted);
}

std::string Profile::GetProfileString(LPCSTR section, LPCSTR entry, LPCSTR defaultValue) const {
    const std::string fallback = defaultValue ? defaultValue : "";
    if (!section || !entry)
        return fallback;
    std::lock_guard<std::mutex> g(m_lock);
    bool exists = false;
    const std::string key = KeyOf(section, entry, &exists);
    if (!exists)
        return fallback;
    return FromQt(m_settings->value(ToQt(key)).toString());
}

UINT Profile::GetProfileInt(LPCSTR section, LPCSTR entry, int defaultValue) const {
    if (!section || !entry)
        return UINT(defaultValue);
    std::string text;
    {
        std::lock_guard<std::mutex> g(m_lock);
        bool exists = false;
        const std::string key = KeyOf(section, entry, &exists);
        if (!exists)
            return UINT(defaultValue);
        text = FromQt(m_settings->value(ToQt(key)).toString());
    }
    // An entry that exists but is empty counts as missing, whereas text without leading digits
    // gives 0, not the default.
    return text.empty() ? UINT(defaultValue) : ParseInt(text);
}

BOOL Profile::WriteProfileString(LPCSTR section, LPCSTR entry, LPCSTR value) {
    if (!section) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(m_lock);
    if (!entry) {
        bool exists = false;
        const std::string group = SectionOf(section, &exists);
        // Removing a group drops every key in it. A section that does not exist is no error: the
        // call still syncs and can return TRUE.
        if (exists)
            m_settings->remove(ToQt(group));
    } else {
        bool exists = false;
        const std::string key = KeyOf(section, entry, &exists);
        if (value) {
            m_settings->setValue(ToQt(key), ToQt(value));
        } else if (exists) {
            m_settings->remove(ToQt(key));
        }
    }
    // setValue and remove may leave the change in memory; syncing now lets a failed file write be
    // reported to the caller that made it.
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

BOOL Profile::WriteProfileInt(LPCSTR section, LPCSTR entry, int value) {
    // Checked here because WriteProfileString would take a null entry as an order to delete the
    // whole section.
    if (!entry) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return WriteProfileString(section, entry, std::to_string(value).c_str());
}

BOOL Profile::GetProfileBinary(LPCSTR section, LPCSTR entry, std::vector<BYTE>* data) const {
    if (!section || !entry || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(m_lock);
    bool exists = false;
    const std::string key = KeyOf(section, entry, &exists);
    if (!exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const QByteArray bytes = m_settings->value(ToQt(key)).toByteArray();
    // Reached only when the entry exists, so the caller's vector is left untouched on failure.
    data->assign(bytes.begin(), bytes.end());
    return TRUE;
}

BOOL Profile::WriteProfileBinary(LPCSTR section, LPCSTR entry, const BYTE* data, UINT bytes) {
    // Null data is accepted with a zero length, which stores an empty value; it does not delete
    // the entry.
    if (!section || !entry || (!data && bytes)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> g(m_lock);
    bool exists = false;
    const std::string key = KeyOf(section, entry, &exists);
    m_settings->setValue(ToQt(key),
                         QByteArray(reinterpret_cast<const char*>(data), qsizetype(bytes)));
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

std::string UserFullName() {
    std::vector<char> buffer(16384);
    passwd pw;
    passwd* result = nullptr;
    // getpwuid_r also returns 0 when the user has no record, leaving `result` null, so both are
    // tested. The strings in `pw` point into `buffer` and are copied out before it goes away.
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &result) == 0 && result) {
        std::string gecos = pw.pw_gecos ? pw.pw_gecos : "";
        // "Full Name,Room 5" gives "Full Name"; without a comma, find returns npos and the whole
        // text is kept.
        gecos = gecos.substr(0, gecos.find(','));
        if (!gecos.empty())
            return gecos;
        if (pw.pw_name && *pw.pw_name)
            return pw.pw_name;
    }
    if (const char* user = std::getenv("USER"); user && *user)
        return user;
    return {};
}

}  // namespace win
