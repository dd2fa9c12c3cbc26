// CTimeSpan: a signed span of whole seconds, as the framework's clock and time displays use it.
#pragma once

#include <cstdint>

class CTimeSpan {
  public:
    constexpr CTimeSpan() = default;
    constexpr explicit CTimeSpan(int64_t seconds) : m_seconds(seconds) {}
    constexpr CTimeSpan(long days, int hours, int minutes, int seconds)
        : m_seconds(((int64_t(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}

    constexpr int64_t GetTotalSeconds() const { return m_seconds; }
    constexpr int64_t GetTotalMinutes() const { return m_seconds / 60; }
    constexpr int64_t GetTotalHours() const { return m_seconds / 3600; }
    constexpr int64_t GetDays() const { return m_seconds / 86400; }
    // The parts within the day, hour and minute (negative for a negative span).
    constexpr int GetHours() const { return int(m_seconds / 3600 % 24); }
    constexpr int GetMinutes() const { return int(m_seconds / 60 % 60); }
    constexpr int GetSeconds() const { return int(m_seconds % 60); }

    constexpr CTimeSpan operator+(CTimeSpan other) const {
        return CTimeSpan(m_seconds + other.m_seconds);
    }
    constexpr CTimeSpan operator-(CTimeSpan other) const {
        return CTimeSpan(m_seconds - other.m_seconds);
    }
    constexpr CTimeSpan& operator+=(CTimeSpan other) {
        m_seconds += other.m_seconds;
        return *this;
    }
    constexpr CTimeSpan& operator-=(CTimeSpan other) {
        m_seconds -= other.m_seconds;
        return *this;
    }
    friend constexpr auto operator<=>(CTimeSpan, CTimeSpan) = default;

  private:
    int64_t m_seconds = 0;
};
