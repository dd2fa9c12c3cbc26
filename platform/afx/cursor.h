// Cursors from the resource library. A cursor resource is either cursors/<id>.cursor, one line
// naming a standard pointer shape (arrow, cross, wait, ibeam, size-all, pointing-hand,
// forbidden, open-hand, closed-hand, drag-move), or cursors/<id>.png, a picture whose hot spot
// is its centre.
//
// SetCursor shows a cursor over the whole program. It stays until it is set again or the mouse
// capture is released (CWnd::ReleaseCapture): the platform's windows put their own pointer back
// at the first mouse move after a capture ends, and a dragged piece's cursor goes the same way.
#pragma once

#include <string>

#include "platform/win/types.h"

struct HCURSOR__;
using HCURSOR = HCURSOR__*;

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

}  // namespace win
