// GetSystemMetrics: the sizes of window decoration that layout code adds to client sizes. The
// frame and caption sizes are those of the MDI child frames the style draws.
#pragma once

#include "platform/win/types.h"

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;

// 0 for an index it does not know, or before the Qt application exists.
int GetSystemMetrics(int index);

namespace win {
// Makes GetSystemMetrics(index) answer `value` until ClearSystemMetrics (tests of layout code).
void SetSystemMetric(int index, int value);
void ClearSystemMetrics();
}  // namespace win
