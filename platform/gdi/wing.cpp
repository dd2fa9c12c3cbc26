/*
 * Turns WinG calls on handles into operations on CDC, CBitmap and the surface selected in a
 * context. A caller makes a context and a bitmap, selects the one into the other, then sets
 * colours or copies blocks. Colour table calls return 0, and blits FALSE, when a handle or the
 * needed surface is missing.
 */
#include "platform/gdi/wing.h"

#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"

HDC WinGCreateDC() {
    return CreateCompatibleDC(nullptr);
}

HBITMAP WinGCreateBitmap(HDC hdc, const BITMAPINFO* info, void** bits) {
    // Cleared first so that both failure returns leave the caller a null pointer.
    if (bits)
        *bits = nullptr;
    if (!CDC::FromHandle(hdc))
        return nullptr;
    auto* bitmap = new CBitmap;
    if (!bitmap->CreateDibSurface(info)) {
        delete bitmap;
        return nullptr;
    }
    gdi::AdoptObject(bitmap);
    // The address points into the bitmap's own surface, so writes through it change the bitmap
    // directly.
    if (bits)
        *bits = bitmap->Surface()->Bits();
    return bitmap->GetHandle();
}

namespace {
gdi::DibSurface* SurfaceOf(HDC hdc) {
    CDC* dc = CDC::FromHandle(hdc);
    return dc ? dc->GetSurface() : nullptr;
}
}  // namespace

UINT WinGSetDIBColorTable(HDC hdc, UINT start, UINT count, const RGBQUAD* colors) {
    gdi::DibSurface* surface = SurfaceOf(hdc);
    return surface ? surface->SetColorTable(start, count, colors) : 0;
}

UINT WinGGetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors) {
    gdi::DibSurface* surface = SurfaceOf(hdc);
    return surface ? surface->GetColorTable(start, count, colors) : 0;
}

BOOL WinGBitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy) {
    // Equal source and destination sizes make the stretch one to one.
    return WinGStretchBlt(destination, x, y, width, height, source, sx, sy, width, height);
}

BOOL WinGStretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx,
                    int sy, int sw, int sh) {
    CDC* dst = CDC::FromHandle(destination);
    CDC* src = CDC::FromHandle(source);
    if (!dst || !src || !src->GetSurface())
        return FALSE;
    return dst->StretchBlt(x, y, width, height, src, sx, sy, sw, sh, SRCCOPY);
}
