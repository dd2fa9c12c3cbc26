/*
 * Keeps a WinG bitmap selected in a memory context, a CDIB over the same bits to draw with, and
 * the palette for showing them. OpenContext must come before Create, which fails without a context
 * and replaces the buffer and palette on each call. Blit shows one rectangle at once; Flush first
 * has its caller render the dirty rectangles and then copies them together. The drawing calls
 * borrow the window's screen image, select the palette for the copy and restore the previous one.
 */
#include "media/osb_surface.h"

#include <QImage>
#include <cstdio>
#include <memory>
#include <vector>

#include "media/dib.h"
#include "media/dib_palette.h"
#include "media/media_host.h"
#include "platform/afx/wnd.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"
#include "platform/gdi/wing.h"

OffscreenSurface::~OffscreenSurface() {
    Release();
}

void OffscreenSurface::OpenContext() {
    // A context already open is kept, along with the bitmap selected in it.
    if (!m_hWinGDC)
        m_hWinGDC = WinGCreateDC();
}

void OffscreenSurface::Release() {
    // Must come before DeleteDC, since it needs the context to select the old bitmap back.
    DestroyBackBuffer();
    delete m_pPalette;
    m_pPalette = nullptr;
    if (m_hWinGDC)
        DeleteDC(m_hWinGDC);
    m_hWinGDC = nullptr;
    ClearDirtyRects();
}

void OffscreenSurface::DestroyBackBuffer() {
    delete m_pBackBuffer;  // it does not own the WinG bits
    m_pBackBuffer = nullptr;
    // GDI does not delete a bitmap while it is selected in a context, so the old one goes back in
    // before DeleteObject.
    if (m_hOldBitmap && m_hWinGDC)
        SelectObject(m_hWinGDC, m_hOldBitmap);
    m_hOldBitmap = nullptr;
    if (m_hWinGBitmap)
        DeleteObject(m_hWinGBitmap);
    m_hWinGBitmap = nullptr;
}

// The old buffer and palette go first, so a return of 0 leaves the surface with neither. The new
// pieces stay in locals until the last step that can fail, and each early return frees those made
// so far.
int OffscreenSurface::Create(CDIB* background) {
    DestroyBackBuffer();
    delete m_pPalette;
    m_pPalette = nullptr;
    if (!background || !background->GetBitmapInfo() || !m_hWinGDC)
        return 0;

    auto* palette = new DibPalette;
    if (!palette->CreateFromDIB(background)) {
        delete palette;
        return 0;
    }
    palette->MakeIdentity();  // a display without a palette keeps the bitmap's colours

    // The back buffer takes the background's own header: its size and its colours.
    const BITMAPINFOHEADER& header = background->GetBitmapInfo()->bmiHeader;
    void* bits = nullptr;
    HBITMAP bitmap = WinGCreateBitmap(m_hWinGDC, background->GetBitmapInfo(), &bits);
    if (!bitmap) {
        delete palette;
        char text[128];
        std::snprintf(text, sizeof text, "Failed to create WinG bitmap. %dx%d %d,%d",
                      int(header.biWidth), int(header.biHeight), int(header.biPlanes),
                      int(header.biBitCount));
        media::ShowMessage(text);
        return 0;
    }
    auto* buffer = new CDIB(1, 1);
    // Points the CDIB at the WinG bitmap's memory, so what is rendered into it is what the blits
    // read.
    if (!buffer->Attach(background->GetBitmapInfo(), static_cast<BYTE*>(bits))) {
        delete buffer;
        delete palette;
        DeleteObject(bitmap);
        return 0;
    }
    m_pPalette = palette;
    m_pBackBuffer = buffer;
    m_hWinGBitmap = bitmap;
    // The bitmap that was selected before is remembered for DestroyBackBuffer.
    m_hOldBitmap = SelectObject(m_hWinGDC, bitmap);
    m_pBackBuffer->MapColorsToPalette(m_pPalette);
    // Comes after the mapping, so the context receives the colour table of the mapped buffer.
    WinGSetDIBColorTable(m_hWinGDC, 0, 256, m_pBackBuffer->GetColorTable());
    return 1;
}

void OffscreenSurface::AddDirtyRect(const RECT& rect) {
    ::AddDirtyRect(m_dirtyRects, rect);
}

void OffscreenSurface::ClearDirtyRects() {
    while (!m_dirtyRects.IsEmpty())
        delete m_dirtyRects.RemoveHead();
}

bool OffscreenSurface::BlitTo(CWnd& window, CDC& screen, const RECT* rect, const Offsets& offsets,
                              RECT* blitted) {
    CRect r;
    if (rect)
        r = *rect;
    else
        window.GetClientRect(&r);
    CRect clip;
    screen.GetClipBox(&clip);
    if (!r.IntersectRect(r, clip) ||
        !r.IntersectRect(r, CRect(0, 0, m_pBackBuffer->Width(), m_pBackBuffer->Height())))
        return false;
    const int x = r.left + offsets.destination.x, y = r.top + offsets.destination.y;
    WinGBitBlt(screen, x, y, r.Width(), r.Height(), m_hWinGDC, r.left + offsets.source.x,
               r.top + offsets.source.y);
    *blitted = RECT{x, y, x + r.Width(), y + r.Height()};
    return true;
}

void OffscreenSurface::Blit(CWnd& window, const RECT* rect, const Offsets& offsets) {
    QImage* screen = m_pBackBuffer ? window.ScreenImage() : nullptr;
    if (!screen)
        return;
    CDC dc;
    dc.Attach(screen);
    CPalette* old = dc.SelectPalette(m_pPalette, FALSE);
    dc.RealizePalette();
    RECT blitted;
    const bool shown = BlitTo(window, dc, rect, offsets, &blitted);
    dc.SelectPalette(old, FALSE);
    dc.DeleteDC();
    if (shown)
        window.FlushScreen(&blitted);
}

void OffscreenSurface::Flush(CWnd& window, const std::function<void(const RECT*)>& render,
                             const Offsets& offsets) {
    // The whole back buffer is brought up to date before anything is shown.
    for (POSITION pos = m_dirtyRects.GetHeadPosition(); pos;)
        render(m_dirtyRects.GetNext(pos));
    QImage* screen = m_pBackBuffer ? window.ScreenImage() : nullptr;
    // The rendering above is done even when there is no screen image, so the buffer is current and
    // the list can be emptied.
    if (!screen) {
        ClearDirtyRects();
        return;
    }
    // The rectangles, from the head, each cut to the window and the back buffer as a blit of
    // it would be. They are copied to the screen image together, in one blit clipped to their
    // union (a pixel that several cover is copied once), and shown in one present.
    CDC dc;
    dc.Attach(screen);
    CRect clip;
    dc.GetClipBox(&clip);
    const CRect extent(0, 0, m_pBackBuffer->Width(), m_pBackBuffer->Height());
    std::vector<RECT> shown;
    shown.reserve(m_dirtyRects.GetCount());
    CRect box;
    while (!m_dirtyRects.IsEmpty()) {
        // Takes over the rectangle from the list, so it is freed on the `continue` path as well.
        std::unique_ptr<CRect> r(m_dirtyRects.RemoveHead());
        if (!r->IntersectRect(*r, clip) || !r->IntersectRect(*r, extent))
            continue;
        // The box stays without offsets, because the blit adds the destination and source offsets
        // separately; the rectangles for the clip region are moved to their destination. For (0,
        // 0)-(10, 10) and (30, 20)-(40, 30) with destination offset (5, 5), the blit is 40 x 30 at
        // (5, 5), and the clip lets through (5, 5)-(15, 15) and (35, 25)-(45, 35).
        box.UnionRect(box, *r);
        r->OffsetRect(offsets.destination.x, offsets.destination.y);
        shown.push_back(*r);
    }
    if (shown.empty()) {
        dc.DeleteDC();
        return;
    }
    CRgn area;
    area.CreateRectListRgn(shown.data(), int(shown.size()));
    CPalette* old = dc.SelectPalette(m_pPalette, FALSE);
    dc.RealizePalette();
    // Without this clip the blit would also show the parts of the box between the rectangles,
    // which were not asked for.
    dc.SelectClipRgn(&area);
    WinGBitBlt(dc, box.left + offsets.destination.x, box.top + offsets.destination.y, box.Width(),
               box.Height(), m_hWinGDC, box.left + offsets.source.x, box.top + offsets.source.y);
    dc.SelectClipRgn(nullptr);
    dc.SelectPalette(old, FALSE);
    dc.DeleteDC();
    window.FlushScreen(area);
}

// Uses the two rectangles as given, with no offsets: a source of 100 x 50 shown in 200 x 100 is
// doubled. An empty or reversed source shows nothing.
void OffscreenSurface::StretchBlit(CWnd& window, const RECT& source, const RECT& destination) {
    QImage* screen = m_pBackBuffer ? window.ScreenImage() : nullptr;
    if (!screen || source.right <= source.left || source.bottom <= source.top)
        return;
    CDC dc;
    dc.Attach(screen);
    CPalette* old = dc.SelectPalette(m_pPalette, FALSE);
    dc.RealizePalette();
    WinGStretchBlt(dc, destination.left, destination.top, destination.right - destination.left,
                   destination.bottom - destination.top, m_hWinGDC, source.left, source.top,
                   source.right - source.left, source.bottom - source.top);
    dc.SelectPalette(old, FALSE);
    dc.DeleteDC();
    window.FlushScreen(&destination);
}

// Draws nothing; it returns how many palette entries the realisation changed. That may be 0, so -1
// stands for a missing palette or screen image.
int OffscreenSurface::Realize(CWnd& window) {
    QImage* screen = m_pPalette ? window.ScreenImage() : nullptr;
    if (!screen)
        return -1;
    CDC dc;
    dc.Attach(screen);
    CPalette* old = dc.SelectPalette(m_pPalette, FALSE);
    const UINT changed = dc.RealizePalette();
    dc.SelectPalette(old, FALSE);
    dc.DeleteDC();
    return int(changed);
}
