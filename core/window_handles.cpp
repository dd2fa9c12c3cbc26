/*
 * Defines the clock view's shared handle, null until one is stored.
 */
#include "core/window_handles.h"

std::atomic<HWND> g_hClockView{nullptr};
