/*
 * Builds a logical palette from a bitmap's colours, aligns it with the system palette and paints
 * its entries as a grid. CreateFromDIB comes first, as MakeIdentity realises the existing entries
 * and then replaces them with what the system palette holds.
 */
#include "media/dib_palette.h"

#include "media/dib.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/system_palette.h"

BOOL DibPalette::CreateFromDIB(const CDIB* bitmap) {
    if (!bitmap || !bitmap->GetBitmapInfo())
        return FALSE;
    const int count = bitmap->GetColorCount();
    if (count <= 0 || count > 256)
        return FALSE;
    gdi::LogPaletteBlock block(count);
    const RGBQUAD* table = bitmap->GetColorTable();
    for (int i = 0; i < count; ++i)
        block.Entries()[i] =
            PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, PC_RESERVED};
    return CreatePalette(block.get());
}

int DibPalette::MakeIdentity() {
    CDC dc;  // the display's context: its capabilities are the screen's
    dc.CreateCompatibleDC(nullptr);
    const int colors = dc.GetDeviceCaps(NUMCOLORS);
    if (!(dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) || colors > 256 || colors < 0)
        return 0;
    // Switching the static use there and back empties the system palette of other colours.
    SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
    SetSystemPaletteUse(dc, SYSPAL_STATIC);
    CPalette* old = dc.SelectPalette(this, FALSE);
    dc.RealizePalette();
    // The palette is deselected before its entries are rewritten below.
    dc.SelectPalette(old, FALSE);

    const int size = dc.GetDeviceCaps(SIZEPALETTE);
    if (size <= 0 || size > 256)
        return 0;
    PALETTEENTRY entries[256];
    GetSystemPaletteEntries(dc, 0, UINT(size), entries);
    // With 20 static colours and a size of 256, half is 10, so entries 0 to 9 and 246 to 255 get
    // no flag.
    const int half = colors / 2;
    for (int i = 0; i < size; ++i)
        entries[i].peFlags = (i < half || i >= size - half) ? 0 : PC_RESERVED;
    // Resized first, because SetPaletteEntries changes only entries that already exist.
    ResizePalette(UINT(size));
    SetPaletteEntries(0, UINT(size), entries);
    return 1;
}

void DibPalette::DrawSwatches(CDC* dc, const RECT& rect, BOOL forceBackground) {
    if (!dc)
        return;
    CPalette* old = dc->SelectPalette(this, forceBackground);
    dc->RealizePalette();
    const int count = GetEntryCount();
    int top = 0;
    for (int row = 0; row < 16 && row * 16 < count; ++row) {
        const int bottom = (row + 1) * rect.bottom / 16 + 1;
        int left = 0;
        for (int column = 0; column < 16 && row * 16 + column < count; ++column) {
            const int right = (column + 1) * rect.right / 16 + 1;
            CBrush brush(PALETTEINDEX(WORD(row * 16 + column)));
            CBrush* oldBrush = dc->SelectObject(&brush);
            // Starting one pixel early makes neighbouring outlines share an edge: for rect.right
            // 160, the first cell ends at pixel 10 and the second begins there.
            dc->Rectangle(left - 1, top - 1, right, bottom);
            // The brush is destroyed at the end of each pass, so it must be deselected first.
            dc->SelectObject(oldBrush);
            left = right;
        }
        top = bottom;
    }
    dc->SelectPalette(old, FALSE);
}
