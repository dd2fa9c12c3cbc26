// Font resources added and removed at run time, and the dialog base units.
//
// AddFontResource hands the file to Qt's font database (QFontDatabase::addApplicationFont), so
// the new faces are usable at once by every CFont; the WM_FONTCHANGE broadcast that follows on
// the platform has nothing to tell here. Both calls need a QGuiApplication and fail without
// one.
#pragma once

#include "platform/win/types.h"

// Adds the fonts of a font file (any format the font engine reads, whatever its extension).
// Returns how many faces were added, 0 on failure. Each call adds one more reference.
int AddFontResource(LPCSTR fileName);
// Removes the last reference added under `fileName`: the same path, or, for a bare file name,
// the added file of that name (without regard to case). FALSE when none was added.
BOOL RemoveFontResource(LPCSTR fileName);

// The dialog base units: the system font's average character width in the low word and its
// height in the high word. Small system fonts give 8 x 16 (at 96 dots per inch), large fonts
// more, in proportion to the screen's logical resolution.
LONG GetDialogBaseUnits();
