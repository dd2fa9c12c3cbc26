// Debugger output: the one channel for internal warnings. Silent unless KESTRIX_DEBUG is set
// (to anything but "0"); then each text goes to stderr as it is, with a newline added when it
// has none.
#pragma once

#include "platform/win/types.h"

void OutputDebugString(LPCSTR text);

namespace win {
// printf-style convenience over OutputDebugString.
void DebugPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool DebugOutputEnabled();
}  // namespace win
