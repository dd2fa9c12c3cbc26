// The millisecond clocks. Both read one steady clock counted from the start of the process, so
// a change of the system time never moves them and a session stays far (24.8 days) from the
// point where the value leaves the signed 32-bit range that callers' arithmetic assumes. Like
// the platform's own counters they wrap at 2^32; differences taken as DWORD stay correct.
#pragma once

#include "platform/win/types.h"

DWORD GetTickCount();
// The multimedia timer's clock: the same steady milliseconds as GetTickCount.
DWORD timeGetTime();
