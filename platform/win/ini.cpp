/*
 * Answers the private-profile calls by reading the INI file afresh each time and working on it as
 * a list of text lines. ReadIni splits the file, ParseSection and ParseKey interpret one line at a
 * time, and a lookup takes the first match. A change edits the line list and hands it to WriteIni,
 * which builds a complete new file and renames it over the old one. IniLock is held while a file
 * is read and across the whole of a read-change-write, so threads of this process never work from
 * each other's half-done state.
 */
#include "platform/win/ini.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/win/file_errors.h"
#include "platform/win/kernel.h"
#include "platform/win/paths.h"

namespace win {
namespace {

// The mutex is never deleted, so a call made while static objects are being destroyed at exit
// still finds it alive.
std::mutex& IniLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // The line end (kept in each line) and CRs before it are no part of a key or value.
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    // The casts matter: std::tolower is undefined for a negative char, which bytes above 127 are
    // where char is signed.
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The closing bracket is optional and text after it is ignored: "[ a ] x" and "[a" both give "a".
// `name` is set only on success and points into `line`.
bool ParseSection(std::string_view line, std::string_view* name) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() != '[')
        return false;
    t.remove_prefix(1);
    auto close = t.find(']');
    *name = Trim(close == std::string_view::npos ? t : t.substr(0, close));
    return true;
}

// Splits at the first '=', so "a=b=c" gives the key "a" and the value "b=c". A ';' starts a
// comment only at the front of the line; later in a value it is kept. Both results are views into
// `line`, with any quotes still on the value.
bool ParseKey(std::string_view line, std::string_view* key, std::string_view* value) {
    std::string_view t = Trim(line);
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return false;
    auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return false;
    *key = Trim(t.substr(0, eq));
    *value = Trim(t.substr(eq + 1));
    return true;
}

// The file as lines, each with its own line end as it stood ("\n", "\r\n" or, on the last
// line, none), so a write keeps every byte of the lines it does not change. New lines and a
// last line without one get `eol`: the file's first line end.
struct IniText {
    bool exists = false;
    mode_t mode = 0644;
    std::string eol = "\r\n";
    std::vector<std::string> lines;

    // The first section of that name: its header line and the line after its last.
    bool FindSection(std::string_view name, size_t* header, size_t* end) const {
        for (size_t i = 0; i < lines.size(); ++i) {
            std::string_view s;
            if (ParseSection(lines[i], &s) && EqualsNoCase(s, name)) {
                *header = i;
                size_t j = i + 1;
                while (j < lines.size() && !ParseSection(lines[j], &s))
                    ++j;
                *end = j;
                return true;
            }
        }
        return false;
    }

    // Searches between the header and `end`, which is exclusive. When a key is repeated in the
    // section, the first one wins. The index holds only until `lines` is changed.
    std::optional<size_t> FindKey(size_t header, size_t end, std::string_view name) const {
        for (size_t i = header + 1; i < end; ++i) {
            std::string_view k, v;
            if (ParseKey(lines[i], &k, &v) && EqualsNoCase(k, name))
                return i;
        }
        return std::nullopt;
    }
};

// A file that can't be opened gives the defaults: no lines, `exists` false, mode 0644 and CRLF
// line ends. A first write therefore creates the file from these.
IniText ReadIni(const std::string& path) {
    IniText ini;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ini;
    struct stat st;
    if (::fstat(fd, &st) == 0)
        ini.mode = st.st_mode & 07777;
    std::string text;
    char buffer[8192];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    ini.exists = true;
    const size_t first = text.find('\n');
    // CRLF is chosen when there is no line end at all or the first '\n' follows a '\r'. "a\nb"
    // gives "\n"; an empty file gives "\r\n".
    ini.eol = first == std::string::npos || (first > 0 && text[first - 1] == '\r') ? "\r\n" : "\n";
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        // `next` lies past the '\n', so the line keeps its end and is never empty; the write code
        // relies on that when it looks at a line's last byte.
        const size_t next = nl == std::string::npos ? text.size() : nl + 1;
        ini.lines.push_back(text.substr(pos, next - pos));
        pos = next;
    }
    return ini;
}

// The old file stays untouched until the rename, so a failed write leaves it as it was. On failure
// the last error is set and the temporary file removed.
bool WriteIni(const std::string& path, const IniText& ini) {
    std::string text;
    for (const auto& line : ini.lines)
        text += line.empty() || line.back() != '\n' ? line + ini.eol : line;
    std::vector<char> temp(path.begin(), path.end());
    const char suffix[] = ".kxtmp-XXXXXX";
    // The array's size includes its closing zero, which mkostemp needs. The temporary file sits
    // beside the target because rename works only within one file system.
    temp.insert(temp.end(), suffix, suffix + sizeof suffix);
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        SetLastErrorFromErrno(errno, path);
        return false;
    }
    // Holds the first failure, since the close and unlink that follow may change errno. The mode
    // is set by hand because mkostemp creates the file for its owner alone.
    int err = 0;
    ::fchmod(fd, ini.mode);
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0 && err == 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno != EINTR)
                err = errno;
            continue;
        }
        p += n;
        left -= size_t(n);
    }
    // Flushed before the rename, so that the final name doesn't come to stand for contents that
    // have not reached the disk.
    if (err == 0 && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && ::rename(temp.data(), path.c_str()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temp.data());
        SetLastErrorFromErrno(err, path);
        return false;
    }
    return true;
}

// Needs `size` of at least 1. A value that is too long is cut and still ends in zero: "hello" with
// size 4 gives "hel" and returns 3, the same count as a value that just fits.
DWORD CopyValue(std::string_view value, LPSTR buffer, DWORD size) {
    if (value.size() + 1 > size) {
        std::memcpy(buffer, value.data(), size - 1);
        buffer[size - 1] = 0;
        return size - 1;
    }
    std::memcpy(buffer, value.data(), value.size());
    buffer[value.size()] = 0;
    return DWORD(value.size());
}

// Writes the names one after another, each ended by a zero, with one more zero closing the list.
// The result doesn't count that last zero.
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
    if (size < 2) {
        buffer[0] = 0;
        return 0;
    }
    DWORD pos = 0;
    for (const auto& name : names) {
        // The 2 is room for the name's own zero and the closing one. With size 8, "abc" fills
        // bytes 0 to 3; "def" would need 4 + 3 + 2 = 9, so only "de" is copied and 6 is returned.
        if (pos + name.size() + 2 > size) {
            // Cut the list at size - 2 and end it with two zeros; when the previous name took
            // the last byte but one, that name loses its last character.
            const DWORD start = std::min<DWORD>(pos, size - 2);
            std::memcpy(buffer + start, name.data(), size - 2 - start);
            buffer[size - 2] = 0;
            buffer[size - 1] = 0;
            return size - 2;
        }
        std::memcpy(buffer + pos, name.c_str(), name.size() + 1);
        pos += DWORD(name.size() + 1);
    }
    buffer[pos] = 0;
    // An empty list still ends in two zeros, so a caller that walks it stops at once.
    if (pos == 0)
        buffer[1] = 0;
    return pos;
}

// Removes one pair of matching quotes. A lone quote or a mixed pair stays, and "" becomes an empty
// value.
std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The key's value, or nothing when the file, the section or the key is missing.
std::optional<std::string> LookUp(const IniText& ini, LPCSTR section, LPCSTR key) {
    size_t header, end;
    if (!ini.FindSection(section, &header, &end))
        return std::nullopt;
    auto line = ini.FindKey(header, end, key);
    if (!line)
        return std::nullopt;
    std::string_view k, v;
    ParseKey(ini.lines[*line], &k, &v);
    // Copied into a string because the view points into `ini`, which may be a temporary of the
    // caller.
    return std::string(Unquote(v));
}

bool HasAny(std::string_view s, const char* chars) {
    return s.find_first_of(chars) != std::string_view::npos;
}

// Refuses text that would read back as something else: a line break would start a new line, ']'
// would cut the section name, '=' would split the key early, and a leading '[' or ';' would turn
// the key into a header or comment. A null key or value passes, as it asks for a removal.
bool ValidForWrite(LPCSTR section, LPCSTR key, LPCSTR value) {
    if (HasAny(section, "\r\n]"))
        return false;
    if (key && (HasAny(key, "\r\n=") || Trim(key).empty() || Trim(key).front() == '[' ||
                Trim(key).front() == ';'))
        return false;
    return !(value && HasAny(value, "\r\n"));
}

}  // namespace

// A name with neither a drive nor a leading slash is taken from the Windows folder, not the
// current one. Null or empty means win.ini there.
std::string IniFilePath(LPCSTR fileName) {
    std::string name = fileName && *fileName ? fileName : "win.ini";
    const bool drive = name.size() >= 2 && name[1] == ':';
    const bool rooted = name.front() == '\\' || name.front() == '/';
    if (!drive && !rooted)
        return MapPath(WindowsFolder() + "/" + name);
    return MapPath(name);
}

}  // namespace win

using namespace win;

DWORD GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                              DWORD size, LPCSTR fileName) {
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size == 0)
        return 0;
    IniText ini;
    {
        std::lock_guard<std::mutex> g(IniLock());
        ini = ReadIni(IniFilePath(fileName));
    }
    // A null section lists the section names, whatever `key` is; a null key lists the keys of that
    // section.
    if (!section || !key) {
        std::vector<std::string> names;
        // Names that differ only in case are listed once, in their first spelling.
        auto add = [&names](std::string_view name) {
            for (const auto& n : names) {
                if (EqualsNoCase(n, name))
                    return;
            }
            names.emplace_back(name);
        };
        size_t header = 0, end = 0;
        if (!section) {
            for (const auto& line : ini.lines) {
                std::string_view s;
                if (ParseSection(line, &s))
                    add(s);
            }
        } else if (ini.FindSection(section, &header, &end)) {
            for (size_t i = header + 1; i < end; ++i) {
                std::string_view k, v;
                if (ParseKey(ini.lines[i], &k, &v))
                    add(k);
            }
        }
        // A section that is missing from an existing file gives an empty list and still counts as
        // success.
        SetLastError(ini.exists ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        return CopyList(names, buffer, size);
    }
    if (auto value = LookUp(ini, section, key)) {
        SetLastError(ERROR_SUCCESS);
        return CopyValue(*value, buffer, size);
    }
    // Only trailing blanks are dropped from the default; leading ones stay.
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t'))
        fallback.remove_suffix(1);
    DWORD n = CopyValue(fallback, buffer, size);
    // Set whenever the default is used, even if the file exists and only the key is missing.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return n;
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
    if (!section || !key)
        return UINT(defaultValue);
    std::optional<std::string> value;
    {
        std::lock_guard<std::mutex> g(IniLock());
        value = LookUp(ReadIni(IniFilePath(fileName)), section, key);
    }
    // The default stands in only for a missing or empty value. Text that doesn't start with a
    // number, such as "abc", gives 0.
    if (!value || value->empty())
        return UINT(defaultValue);
    const char* p = value->c_str();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    UINT result = 0;  // unsigned: overflow wraps as the platform's parser does
    // Reading stops at the first character that is no digit. "0x1F" gives 1 * 16 + 15 = 31,
    // "12abc" gives 12, and "010" is decimal 10.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        for (p += 2; std::isxdigit(static_cast<unsigned char>(*p)); ++p) {
            const int digit = std::isdigit(static_cast<unsigned char>(*p))
                                  ? *p - '0'
                                  : std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10;
            result = result * 16u + UINT(digit);
        }
    } else {
        for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
            result = result * 10u + UINT(*p - '0');
    }
    // Negation is done in unsigned arithmetic: "-12" returns 4294967284, which is -12 once the
    // caller converts it to int.
    return negative ? 0u - result : result;
}

// A null key removes the whole section and a null value removes the key. Removing what isn't there
// succeeds without touching the file.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    if (!section) {
        if (!key && !value)
            return TRUE;  // "flush the cache": nothing is cached
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidForWrite(section, key, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::string path = IniFilePath(fileName);
    // Held from the read to the rename; otherwise two threads could start from the same text and
    // the later rename would lose the earlier change.
    std::lock_guard<std::mutex> g(IniLock());
    struct stat st;
    // Checked by hand because rename needs write permission on the folder, not on the file, and
    // would replace a read-only file.
    if (::stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || !(st.st_mode & S_IWUSR))) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    IniText ini = ReadIni(path);
    size_t header = 0, end = 0;
    const bool hasSection = ini.FindSection(section, &header, &end);
    if (!key) {
        if (!hasSection)
            return TRUE;
        ini.lines.erase(ini.lines.begin() + long(header), ini.lines.begin() + long(end));
    } else if (!value) {
        auto line = hasSection ? ini.FindKey(header, end, key) : std::nullopt;
        if (!line)
            return TRUE;
        ini.lines.erase(ini.lines.begin() + long(*line));
    } else if (!hasSection) {
        // Pushed without line ends; WriteIni adds them, and also ends a last line that had none,
        // so the header starts on a line of its own.
        ini.lines.push_back("[" + std::string(section) + "]");
        ini.lines.push_back(std::string(Trim(key)) + "=" + value);
    } else if (auto line = ini.FindKey(header, end, key)) {
        std::string_view k, v;
        ParseKey(ini.lines[*line], &k, &v);
        // The new value keeps the line's own line end.
        const std::string& old = ini.lines[*line];
        // For "a = 1\r\n" the size is 7 and `endAt` becomes 5, so setting 2 gives "a=2\r\n". The
        // key keeps the file's spelling, but blanks around '=' and quotes are not kept.
        size_t endAt = old.size();
        if (old.back() == '\n')
            endAt -= old.size() >= 2 && old[old.size() - 2] == '\r' ? 2 : 1;
        ini.lines[*line] = std::string(k) + "=" + value + old.substr(endAt);
    } else {
        // Keeps the blank lines that separate sections below the new key. With "[a]", "x=1", "",
        // "[b]", `end` is 3 and the key goes in at 2. The search stops just below the header.
        size_t at = end;  // after the section's last non-blank line
        while (at > header + 1 && Trim(ini.lines[at - 1]).empty())
            --at;
        ini.lines.insert(ini.lines.begin() + long(at), std::string(Trim(key)) + "=" + value);
    }
    return WriteIni(path, ini) ? TRUE : FALSE;
}
