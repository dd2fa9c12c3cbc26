// Cursors from the resource library. A cursor resource is either cursors/<id>.cursor, one line
// naming a standard pointer shape (arrow, cross, wait, ibeam, size-all, pointing-hand,
// forbidden, open-hand, closed-hand, drag-move), or cursors/<id>.png, a picture whose hot spot
// is its centre.
//
// SetCursor shows a cursor over the whole program. It stays until it is set again or the mouse
// capture is released (CWnd::ReleaseCapture): the platform's windows put their own pointer back
// at the first mouse move after a capture ends, and a dragged piece's cursor goes the same way.
// The arrow is every window's own pointer here, so showing the arrow shows the windows' own
// pointers again (an edit field keeps its text cursor).
#pragma once

#include <string>

#include "platform/win/types.h"

class QWidget;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;

// The standard cursors, in the resource library under these ids.
constexpr UINT IDC_ARROW = 32512;
constexpr UINT IDC_WAIT = 32514;
constexpr UINT IDC_CROSS = 32515;

// The cursor of resource `id`, or null when the resource library has none. A handle stays
// valid for the life of the program.
HCURSOR LoadCursorResource(UINT id);
// Shows `cursor`; null puts the normal pointer back. Returns the cursor shown before (null:
// the normal pointer). GUI thread only.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

namespace win {

// The shape a standard cursor's name stands for (Qt::CursorShape), or -1 for an unknown name.
int CursorShapeByName(const std::string& name);
// The name of a standard shape ("arrow", ...), "picture" for a cursor made from a picture.
std::string CursorShapeName(int shape);
// The resource id `cursor` was loaded from; 0 for null.
UINT CursorResourceId(HCURSOR cursor);
// The shape (Qt::CursorShape) the pointer shows over `widget`: a cursor shown over the whole
// program, else the widget's own. GUI thread only.
int CursorShapeOver(const QWidget* widget);

}  // namespace win
