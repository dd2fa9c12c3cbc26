/*
 * Sends debug text to stderr when an environment variable allows it, reading the variable again on
 * each call.
 */
#include "platform/win/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace win {

bool DebugOutputEnabled() {
    const char* v = std::getenv("KESTRIX_DEBUG");
    return v && *v && std::strcmp(v, "0") != 0;
}

void DebugPrintf(const char* format, ...) {
    // Tested here too, which skips the formatting when output is off.
    if (!DebugOutputEnabled())
        return;
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2047 characters plus the closing zero.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    OutputDebugString(buffer);
}

}  // namespace win

void OutputDebugString(LPCSTR text) {
    if (!text || !win::DebugOutputEnabled())
        return;
    static std::mutex lock;  // keeps lines from different threads whole
    std::lock_guard<std::mutex> g(lock);
    size_t n = std::strlen(text);
    std::fwrite(text, 1, n, stderr);
    // The empty text is tested first, as text[n - 1] would lie before its start.
    if (n == 0 || text[n - 1] != '\n')
        std::fputc('\n', stderr);
    std::fflush(stderr);
}
