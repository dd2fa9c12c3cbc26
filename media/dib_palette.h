// DibPalette: a logical palette made from a bitmap's colour table, which can be turned into an
// identity palette (its entries equal to the system palette, statics at both ends), so that
// blits of bitmaps mapped to it copy bytes without translation.
#pragma once

#include "platform/gdi/palette.h"

class CDC;
class CDIB;

class DibPalette : public CPalette {
  public:
    // One PC_RESERVED entry per colour of the bitmap's table; FALSE for no colours.
    BOOL CreateFromDIB(const CDIB* bitmap);
    // Realises the palette into an emptied system palette and takes the system palette's
    // entries back (statics unflagged, the rest PC_RESERVED). 1 when done, 0 on a display
    // without a palette.
    int MakeIdentity();
    // Draws up to 16 x 16 cells of the palette's colours over `rect`.
    void DrawSwatches(CDC* dc, const RECT& rect, BOOL forceBackground);
};
