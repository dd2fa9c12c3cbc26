// Showing and hiding the game views together: each function sends UM_HIDE_VIEW or
// UM_SHOW_VIEW to every named view whose window exists, in a fixed order, so each view has
// shown or hidden its frame when the function returns. GUI thread.
#pragma once

#include "platform/win/types.h"

constexpr UINT UM_SHOW_VIEW = 0x42e;
constexpr UINT UM_HIDE_VIEW = 0x42f;
constexpr UINT UM_CLOSE_VIEW = 0x430;

// The views' handles are those of core/view_handles.h and core/window_handles.h.

void HideListViews();
void ShowListViews();
void HideGameViews();
// The variation list is shown only when no adaptive opponent takes part.
void ShowGameViews();
// Hides the board, then suspends the clock and the game.
void HideBoardAndPause();
void ShowBoardAndResume();

// Gives the board view the frames' show/hide broadcasts and its frame's size bounds.
void InstallBoardFrameHooks();
