// Window handles of views that the core's threads post to. Each view publishes its handle while
// it exists and clears it when it goes; senders test for 0 first.
#pragma once

#include <atomic>

#include "platform/win/types.h"

// The clock view.
extern std::atomic<HWND> g_hClockView;
