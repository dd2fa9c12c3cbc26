// The WinG stand-in: 8-bit off-screen bitmaps composed by byte copies and shown on windows
// through their colour table.
//
// A WinG context is a memory device context; a WinG bitmap is an 8-bit surface (top-down when
// the header's height is negative, bottom-up otherwise) whose bits the caller writes directly.
// Blits from it to a window convert each byte through the colour table, or through the
// destination's realised palette, so with an identity palette the bytes are palette indexes.
#pragma once

#include "platform/gdi/gdi_types.h"

// A memory context for WinG bitmaps; delete it with DeleteDC.
HDC WinGCreateDC();
// An 8-bit bitmap described by `info` (8 bits per pixel, BI_RGB, width > 0, height != 0, its
// colour table of biClrUsed entries, 0 meaning 256). Stores the address of the zeroed pixel
// bits in `*bits` (when given). Null for a bad header or context. Delete with DeleteObject.
HBITMAP WinGCreateBitmap(HDC hdc, const BITMAPINFO* info, void** bits);
// The colour table of the bitmap selected in `hdc`; return how many entries were set or read.
UINT WinGSetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors);
UINT WinGGetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors);
// Copies a block of the WinG bitmap selected in `source` to `destination` (a window's context
// or another WinG context), clipped to both.
BOOL WinGBitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy);
// The same with nearest-neighbour scaling.
BOOL WinGStretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx,
                    int sy, int sw, int sh);
