/*
 * Sends show and hide messages to groups of game views and holds the behaviour these views share.
 * A broadcast goes out through the stored window handles; a view hands the message to
 * AnswerGameViewMessage, which shows or hides its frame and updates the app's set of open views.
 * The remaining functions place frames, load string resources and pass file commands on to the
 * app.
 */
#include "frames/view_broadcast.h"

#include <initializer_list>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/user_settings.h"
#include "core/view_handles.h"
#include "core/window_handles.h"
#include "frames/child_frames.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/view.h"
#include "platform/win/window.h"

namespace {
// Each handle is loaded once, so the test and the send use the same value even if it changes in
// between. A null handle is skipped, and SendMessage returns only after the view has answered.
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

// The variation list is hidden with the others without a condition but shown again only under this
// one.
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
    // A frame of another class, or a null one, fails the cast and keeps its bounds.
    hooks.setTrackSizes = [](CFrameWnd* frame, SIZE minimum, SIZE maximum) {
        if (auto* child = dynamic_cast<CChildFrame*>(frame)) {
            child->SetMinTrackSize(minimum.cx, minimum.cy);
            child->SetMaxTrackSize(maximum.cx, maximum.cy);
        }
    };
}

// The open bit changes even if the view has no parent frame. Closing leaves it alone, and WM_CLOSE
// is posted so that the frame is not closed while its view is still handling this message.
bool AnswerGameViewMessage(CView& view, UINT message, unsigned openBit, LRESULT* result) {
    switch (message) {
        case UM_SHOW_VIEW:
        case UM_HIDE_VIEW:
            if (CFrameWnd* frame = view.GetParentFrame())
                frame->ShowWindow(message == UM_SHOW_VIEW ? SW_SHOW : SW_HIDE);
            if (message == UM_SHOW_VIEW)
                TheApp().SetViewOpen(WORD(openBit));
            else
                TheApp().ClearViewOpen(WORD(openBit));
            break;
        case UM_CLOSE_VIEW:
            if (CFrameWnd* frame = view.GetParentFrame())
                frame->PostMessage(WM_CLOSE, 0, 0);
            break;
        default:
            return false;
    }
    *result = 0;
    return true;
}

void PlaceFrameFromRecord(CFrameWnd* frame, const core::WindowRecord& r) {
    // An all-zero record fails the test. With left 100 and right 500 the frame becomes 400 wide.
    if (frame && r.right > r.left && r.bottom > r.top)
        frame->MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
}

std::string LoadResourceText(UINT id) {
    CString text;
    text.LoadString(id);
    return std::string(LPCSTR(text));
}

void RunGameFileCommand(UINT id) {
    switch (id) {
        case ID_FILE_NEW:
            TheApp().NewGame();
            break;
        case ID_FILE_OPEN:
            TheApp().OpenGame();
            break;
        case ID_FILE_SAVE:
            TheApp().SaveGame();
            break;
        case ID_FILE_SAVE_AS:
            TheApp().SaveGameAs();
            break;
        default:
            break;
    }
}
