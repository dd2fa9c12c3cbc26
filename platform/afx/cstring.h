// CString: the framework's 8-bit string. Text in the system is Windows-1252 bytes (files, the
// engine pipe, resource strings); it becomes a QString only at the widget boundary, through
// ToQString/FromQString, which also map the figurine bytes 0x81-0x8A to the figurine font's
// private-use glyphs.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/types.h"

class QString;

class CString {
  public:
    CString() = default;
    CString(const char* s) : m_s(s ? s : "") {}
    CString(const char* s, int length) : m_s(s ? std::string(s, size_t(length)) : std::string()) {}
    CString(std::string s) : m_s(std::move(s)) {}
    CString(char c, int repeat = 1) : m_s(size_t(repeat > 0 ? repeat : 0), c) {}

    operator LPCSTR() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }
    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return i >= 0 && i < GetLength() ? m_s[size_t(i)] : '\0'; }
    void SetAt(int i, char c) {
        if (i >= 0 && i < GetLength())
            m_s[size_t(i)] = c;
    }
    char operator[](int i) const { return GetAt(i); }

    CString& operator=(const char* s) {
        m_s = s ? s : "";
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char* s) {
        if (s)
            m_s += s;
        return *this;
    }
    CString& operator+=(char c) {
        m_s += c;
        return *this;
    }
    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) { return a + CString(b); }
    friend CString operator+(const char* a, const CString& b) { return CString(a) + b; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend auto operator<=>(const CString& a, const CString& b) { return a.m_s <=> b.m_s; }

    int Compare(const char* s) const { return m_s.compare(s ? s : ""); }
    int CompareNoCase(const char* s) const;
    CString Left(int n) const;
    CString Right(int n) const;
    CString Mid(int first, int count = -1) const;
    // Index of the first occurrence at or after `start`, or -1.
    int Find(const char* sub, int start = 0) const;
    int Find(char c, int start = 0) const;
    int ReverseFind(char c) const;
    void MakeUpper();
    void MakeLower();
    void TrimLeft();
    void TrimRight();
    int Replace(const char* from, const char* to);
    // printf-style formatting into this string.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Loads resource string `id` from the resource library; FALSE (and empty) when missing.
    BOOL LoadString(UINT id);

  private:
    std::string m_s;
};

namespace win {
// Windows-1252 bytes (with the figurine bytes) to a QString and back.
QString ToQString(std::string_view bytes);
std::string FromQString(const QString& text);
}  // namespace win
