/*
 * Implements a byte string's searching, slicing, trimming and formatting, plus conversion between
 * its single-byte text and Qt's UTF-16. The string methods all work on m_s and count in bytes;
 * slices return new strings, while case changes, trims, Replace and Format rewrite m_s in place.
 * The two converters share one table and one private-use base, so a change to either affects both
 * directions.
 */
#include "platform/afx/cstring.h"

#include <strings.h>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <vector>

// A null argument compares as an empty string.
int CString::CompareNoCase(const char* s) const {
    return strcasecmp(m_s.c_str(), s ? s : "");
}

CString CString::Left(int n) const {
    return CString(m_s.substr(0, size_t(std::clamp(n, 0, GetLength()))));
}

CString CString::Right(int n) const {
    n = std::clamp(n, 0, GetLength());
    return CString(m_s.substr(m_s.size() - size_t(n)));
}

// A negative count means the rest of the string, and substr cuts an overlong one: on "abcdef",
// Mid(4, 10) gives "ef".
CString CString::Mid(int first, int count) const {
    first = std::clamp(first, 0, GetLength());
    size_t n = count < 0 ? std::string::npos : size_t(count);
    return CString(m_s.substr(size_t(first), n));
}

// A start equal to the length is accepted, as std::string::find allows it; beyond that the result
// is -1.
int CString::Find(const char* sub, int start) const {
    if (!sub || start < 0 || start > GetLength())
        return -1;
    auto p = m_s.find(sub, size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

int CString::Find(char c, int start) const {
    if (start < 0 || start > GetLength())
        return -1;
    auto p = m_s.find(c, size_t(start));
    return p == std::string::npos ? -1 : int(p);
}

int CString::ReverseFind(char c) const {
    auto p = m_s.rfind(c);
    return p == std::string::npos ? -1 : int(p);
}

void CString::MakeUpper() {
    // The cast matters because toupper is undefined for negative values, which bytes above 0x7F
    // become where char is signed.
    for (auto& c : m_s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
}

void CString::MakeLower() {
    for (auto& c : m_s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
}

void CString::TrimLeft() {
    size_t i = 0;
    while (i < m_s.size() && std::isspace(static_cast<unsigned char>(m_s[i])))
        ++i;
    m_s.erase(0, i);
}

void CString::TrimRight() {
    while (!m_s.empty() && std::isspace(static_cast<unsigned char>(m_s.back())))
        m_s.pop_back();
}

int CString::Replace(const char* from, const char* to) {
    if (!from || !*from)
        return 0;
    std::string f(from), t(to ? to : "");
    int count = 0;
    // The search resumes after the inserted text, so replacing "a" with "aa" ends: "aba" becomes
    // "aabaa" and the count is 2.
    for (size_t p = m_s.find(f); p != std::string::npos; p = m_s.find(f, p + t.size())) {
        m_s.replace(p, f.size(), t);
        ++count;
    }
    return count;
}

void CString::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The measuring pass consumes its argument list, so it runs on a copy and leaves args for the
    // real pass.
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        m_s.clear();
    } else {
        // One extra byte holds the terminator. Since m_s changes only after formatting, an
        // argument may point into this string's own text.
        std::vector<char> buffer(size_t(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        m_s.assign(buffer.data(), size_t(n));
    }
    va_end(args);
}

namespace win {
namespace {

// Windows-1252's 0x80-0x9F block; the figurine bytes 0x81-0x8A are handled before this table.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The figurine font's glyphs: White bishop, king, knight, queen, rook at 0x81-0x85, Black at
// 0x86-0x8A, placed at private-use code points.
constexpr char16_t kFigurineBase = 0xE081;

}  // namespace

QString ToQString(std::string_view bytes) {
    QString out;
    out.reserve(qsizetype(bytes.size()));
    for (unsigned char c : bytes) {
        // This test must precede the table's, whose range overlaps it: 0x83 becomes 0xE083, while
        // 0x80 becomes 0x20AC.
        if (c >= 0x81 && c <= 0x8A) {
            out += QChar(char16_t(kFigurineBase + (c - 0x81)));
        } else if (c >= 0x80 && c <= 0x9F) {
            out += QChar(kHigh[c - 0x80]);
        } else {
            out += QChar(char16_t(c));
        }
    }
    return out;
}

std::string FromQString(const QString& text) {
    std::string out;
    out.reserve(size_t(text.size()));
    for (QChar qc : text) {
        char16_t u = qc.unicode();
        if (u >= kFigurineBase && u < kFigurineBase + 10) {
            out += char(0x81 + (u - kFigurineBase));
        } else if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
        } else {
            // The table index gives the byte back, so 0x20AC at index 0 returns 0x80. A code unit
            // found nowhere becomes '?', hence a surrogate pair yields two.
            auto* p = std::find(std::begin(kHigh), std::end(kHigh), u);
            out += p != std::end(kHigh) ? char(0x80 + (p - std::begin(kHigh))) : '?';
        }
    }
    return out;
}

}  // namespace win
