#include "frames/view_broadcast.h"

#include <initializer_list>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "platform/win/window.h"

HWND g_hMoveListWnd = nullptr;
HWND g_hVarListWnd = nullptr;
HWND g_hClockWnd = nullptr;
HWND g_hCapturesWnd = nullptr;

namespace {
void Broadcast(UINT message, std::initializer_list<HWND*> views) {
    for (HWND* h : views)
        if (*h)
            SendMessage(*h, message, 0, 0);
}
}  // namespace

void HideListViews() {
    Broadcast(UM_HIDE_VIEW, {&g_hMoveListWnd, &g_hVarListWnd});
}

void ShowListViews() {
    Broadcast(UM_SHOW_VIEW, {&g_hMoveListWnd, &g_hVarListWnd});
}

void HideGameViews() {
    Broadcast(UM_HIDE_VIEW, {&g_hMoveListWnd, &g_hVarListWnd, &g_hClockWnd, &g_hCapturesWnd});
}

void ShowGameViews() {
    Broadcast(UM_SHOW_VIEW, {&g_hMoveListWnd, &g_hClockWnd, &g_hCapturesWnd});
    if (!TheApp().HasAdaptiveOpponent())
        Broadcast(UM_SHOW_VIEW, {&g_hVarListWnd});
}

void HideBoardAndPause() {
    Broadcast(UM_HIDE_VIEW, {&g_hBoardWnd});
    TheApp().PauseGame();
}

void ShowBoardAndResume() {
    Broadcast(UM_SHOW_VIEW, {&g_hBoardWnd});
    TheApp().ResumeGame();
}
