#include "frames/view_broadcast.h"

#include <initializer_list>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/view_handles.h"
#include "core/window_handles.h"
#include "frames/child_frames.h"
#include "platform/win/window.h"

namespace {
void Broadcast(UINT message, std::initializer_list<const std::atomic<HWND>*> views) {
    for (const std::atomic<HWND>* h : views)
        if (HWND window = h->load())
            SendMessage(window, message, 0, 0);
}
}  // namespace

void HideListViews() {
    Broadcast(UM_HIDE_VIEW, {&g_hMoveListView, &g_hVarListView});
}

void ShowListViews() {
    Broadcast(UM_SHOW_VIEW, {&g_hMoveListView, &g_hVarListView});
}

void HideGameViews() {
    Broadcast(UM_HIDE_VIEW, {&g_hMoveListView, &g_hVarListView, &g_hClockView, &g_hCapturesView});
}

void ShowGameViews() {
    Broadcast(UM_SHOW_VIEW, {&g_hMoveListView, &g_hClockView, &g_hCapturesView});
    if (!TheApp().HasAdaptiveOpponent())
        Broadcast(UM_SHOW_VIEW, {&g_hVarListView});
}

void HideBoardAndPause() {
    Broadcast(UM_HIDE_VIEW, {&g_hBoardView});
    TheApp().PauseGame();
}

void ShowBoardAndResume() {
    Broadcast(UM_SHOW_VIEW, {&g_hBoardView});
    TheApp().ResumeGame();
}

void InstallBoardFrameHooks() {
    BoardFrameHooks& hooks = BoardHooks();
    hooks.hideGameViews = HideGameViews;
    hooks.showGameViews = ShowGameViews;
    hooks.setTrackSizes = [](CFrameWnd* frame, SIZE minimum, SIZE maximum) {
        if (auto* child = dynamic_cast<CChildFrame*>(frame)) {
            child->SetMinTrackSize(minimum.cx, minimum.cy);
            child->SetMaxTrackSize(maximum.cx, maximum.cy);
        }
    };
}
