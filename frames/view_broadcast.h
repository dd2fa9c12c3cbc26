// Showing and hiding the game views together: each function sends UM_HIDE_VIEW or
// UM_SHOW_VIEW to every named view whose window exists, in a fixed order, so each view has
// shown or hidden its frame when the function returns. GUI thread.
#pragma once

#include <string>

#include "platform/win/types.h"

class CView;
class CFrameWnd;
namespace core {
struct WindowRecord;
}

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

// A game view's answer to UM_SHOW_VIEW / UM_HIDE_VIEW (show or hide its parent frame, then set
// or clear openBit among the app's open views) and UM_CLOSE_VIEW (post WM_CLOSE to the frame).
// Returns false, leaving *result alone, for any other message.
bool AnswerGameViewMessage(CView& view, UINT message, unsigned openBit, LRESULT* result);

// Moves frame to the rectangle of record. A record never written (or degenerate) holds no
// rectangle: the frame then keeps the place it was made at. A null frame is ignored.
void PlaceFrameFromRecord(CFrameWnd* frame, const core::WindowRecord& record);

// The string resource id, empty when there is none.
std::string LoadResourceText(UINT id);

// The file commands every game view passes on to the app: New, Open, Save and Save As
// (ID_FILE_NEW, ID_FILE_OPEN,
// ID_FILE_SAVE, ID_FILE_SAVE_AS). Other ids are ignored.
void RunGameFileCommand(UINT id);
