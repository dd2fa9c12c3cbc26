// Blits between device contexts and of caller-held DIBs.
#include "platform/gdi/dc_paint.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/raster_ops.h"

namespace {

// The palette whose realisation decides how 8-bit bytes show on `dc`: none for the default one.
const CPalette* ShowingPalette(const CDC& dc) {
    // The palette is used without a null test, so GetCurrentPalette has to yield the stock palette
    // when none was selected.
    const CPalette* palette = dc.GetCurrentPalette();
    return palette->IsStock() ? nullptr : palette;
}

}  // namespace

namespace gdi {

// Draws an 8-bit surface block onto `dc`, scaled to (x, y, w, h).
bool BlitSurface(CDC& dc, int x, int y, int w, int h, const DibSurface& src, int sx, int sy, int sw,
                 int sh, DWORD rop);

}  // namespace gdi

// Picks one of three routes: operations that read no source go to PatBlt, an 8-bit source goes to
// BlitSurface, and a picture source is painted through Draw, which also serves an 8-bit
// destination.
BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw,
                     int sh, DWORD rop) {
    if (!HasTarget())
        return FALSE;
    // A pattern operation has no source to scale, so it goes ahead when both sizes agree, as they
    // do for calls from BitBlt; source, sx and sy are then ignored.
    if (!gdi::IsSourceRop(rop))
        return (width == sw && height == sh) ? PatBlt(x, y, width, height, rop) : FALSE;
    if (!source || !source->HasTarget() || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return FALSE;
    if (gdi::DibSurface* src = source->GetSurface())
        return gdi::BlitSurface(*this, x, y, width, height, *src, sx, sy, sw, sh, rop) ? TRUE
                                                                                       : FALSE;
    QImage scratch;
    const QImage* image = source->SourceImage(&scratch);
    if (!image)
        return FALSE;
    // Copy first when both sides are one picture, so the copy reads what was there before.
    QImage own;
    // SourceImage hands back a QImage device itself but a separate picture for a pixmap, so the
    // pointers match just when a QImage is drawn onto itself.
    if (image == GetDevice()) {
        own = image->copy();
        image = &own;
    }
    const QRect target(x, y, width, height);
    const QRect from(sx, sy, sw, sh);
    return Draw(target,
                [&](QPainter& p, bool) {
                    p.setCompositionMode(gdi::CompositionFor(rop));
                    p.drawImage(target, *image, from);
                })
               ? TRUE
               : FALSE;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
    return StretchBlt(x, y, width, height, source, sx, sy, width, height, rop);
}

namespace gdi {

bool BlitSurface(CDC& dc, int x, int y, int w, int h, const DibSurface& src, int sx, int sy, int sw,
                 int sh, DWORD rop) {
    // This route does not go through CDC::Draw, so it has to fetch the clip and hand it to each
    // way of drawing below.
    const QRegion clip = dc.ClipArea();
    if (DibSurface* dst = dc.GetSurface())
        return StretchBytes(*dst, x, y, w, h, src, sx, sy, sw, sh, &clip, rop);
    QPaintDevice* device = dc.GetDevice();
    if (!device)
        return false;
    // The common case of a back buffer shown on a window's picture: straight through the
    // colours, without a painter.
    if (rop == SRCCOPY && w == sw && h == sh && device->devType() == QInternal::Image &&
        CopyToImage(*static_cast<QImage*>(device), x, y, w, h, src, sx, sy, clip,
                    ShowingPalette(dc)))
        return true;
    // Reached for scaling, for other operations, for devices that are not a QImage and for blits
    // CopyToImage turned down.
    QPainter painter;
    if (!painter.begin(device))
        return false;
    painter.setClipRegion(clip);
    return DrawToPainter(painter, x, y, w, h, src, sx, sy, sw, sh, ShowingPalette(dc), rop);
}

}  // namespace gdi

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy,
            DWORD rop) {
    CDC* dst = CDC::FromHandle(destination);
    if (!dst)
        return FALSE;
    // The source is handed on unchecked: StretchBlt rejects a null one for operations that read it
    // and ignores it for the others.
    return dst->BitBlt(x, y, width, height, CDC::FromHandle(source), sx, sy, rop);
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sw, int sh, DWORD rop) {
    CDC* dst = CDC::FromHandle(destination);
    if (!dst)
        return FALSE;
    return dst->StretchBlt(x, y, width, height, CDC::FromHandle(source), sx, sy, sw, sh, rop);
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
    CDC* dc = CDC::FromHandle(hdc);
    if (!dc || usage != DIB_RGB_COLORS || !gdi::IsSourceRop(rop))
        return 0;
    auto view = gdi::DibSurface::View(info, bits);
    if (!view || width <= 0 || height <= 0 || sw <= 0 || sh <= 0)
        return 0;
    // Surface rows count from the top, so the start row of a bottom-up DIB is turned round: with
    // height 100, sy 10 and sh 20, top is 70, and rows 70 to 89 from the top are rows 29 to 10
    // from the bottom.
    const int top = view->IsTopDown() ? sy : view->Height() - sy - sh;
    if (!gdi::BlitSurface(*dc, x, y, width, height, *view, sx, top, sw, sh, rop))
        return 0;
    // Counts source lines: 20 lines stretched to a height of 40 return 20.
    return sh;
}
