#include "media/osb_view.h"

#include <QImage>
#include <cstdio>

#include "media/dib.h"
#include "media/dib_palette.h"
#include "media/media_host.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/wing.h"

IMPLEMENT_DYNCREATE(COSBView, CView)
IMPLEMENT_DYNCREATE(CSpriteView, COSBView)

COSBView::COSBView() {
    m_hWinGDC = WinGCreateDC();
}

COSBView::~COSBView() {
    DestroyBackBuffer();
    delete m_pPalette;
    m_pPalette = nullptr;
    if (m_hWinGDC)
        DeleteDC(m_hWinGDC);
    ClearDirtyRects();
}

void COSBView::DestroyBackBuffer() {
    delete m_pBackBuffer;  // it does not own the WinG bits
    m_pBackBuffer = nullptr;
    if (m_hOldBitmap && m_hWinGDC)
        SelectObject(m_hWinGDC, m_hOldBitmap);
    m_hOldBitmap = nullptr;
    if (m_hWinGBitmap)
        DeleteObject(m_hWinGBitmap);
    m_hWinGBitmap = nullptr;
}

int COSBView::CreateBackBuffer(CDIB* background) {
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
    if (!buffer->Attach(background->GetBitmapInfo(), static_cast<BYTE*>(bits))) {
        delete buffer;
        delete palette;
        DeleteObject(bitmap);
        return 0;
    }
    m_pPalette = palette;
    m_pBackBuffer = buffer;
    m_hWinGBitmap = bitmap;
    m_hOldBitmap = SelectObject(m_hWinGDC, bitmap);
    m_pBackBuffer->MapColorsToPalette(m_pPalette);
    WinGSetDIBColorTable(m_hWinGDC, 0, 256, m_pBackBuffer->GetColorTable());
    return 1;
}

void COSBView::AddDirtyRect(const RECT& rect) {
    ::AddDirtyRect(m_dirtyRects, rect);
}

void COSBView::FlushDirtyRects() {
    // The whole back buffer is brought up to date before anything is shown.
    for (POSITION pos = m_dirtyRects.GetHeadPosition(); pos;)
        RenderRect(m_dirtyRects.GetNext(pos));
    QImage* screen = m_pBackBuffer ? ScreenImage() : nullptr;
    CDC dc;
    if (screen)
        dc.Attach(screen);
    CRect shown;
    while (!m_dirtyRects.IsEmpty()) {
        CRect* r = m_dirtyRects.RemoveHead();
        RECT blitted;
        if (screen && BlitTo(dc, r, &blitted))
            shown.UnionRect(shown, blitted);
        delete r;
    }
    dc.DeleteDC();
    if (!shown.IsRectEmpty())
        FlushScreen(&shown);
}

void COSBView::ClearDirtyRects() {
    while (!m_dirtyRects.IsEmpty())
        delete m_dirtyRects.RemoveHead();
}

bool COSBView::BlitTo(CDC& screen, const RECT* rect, RECT* blitted) {
    CRect r;
    if (rect)
        r = *rect;
    else
        GetClientRect(&r);
    CRect clip;
    screen.GetClipBox(&clip);
    if (!r.IntersectRect(r, clip) ||
        !r.IntersectRect(r, CRect(0, 0, m_pBackBuffer->Width(), m_pBackBuffer->Height())))
        return false;
    CPalette* old = screen.SelectPalette(m_pPalette, FALSE);
    screen.RealizePalette();
    WinGBitBlt(screen, r.left, r.top, r.Width(), r.Height(), m_hWinGDC, r.left + m_nSourceX,
               r.top + m_nSourceY);
    screen.SelectPalette(old, FALSE);
    *blitted = r;
    return true;
}

void COSBView::BlitRect(const RECT* rect) {
    QImage* screen = m_pBackBuffer ? ScreenImage() : nullptr;
    if (!screen)
        return;
    CDC dc;
    dc.Attach(screen);
    RECT blitted;
    const bool shown = BlitTo(dc, rect, &blitted);
    dc.DeleteDC();
    if (shown)
        FlushScreen(&blitted);
}

void COSBView::RenderRect(const RECT*) {}

void COSBView::OnUpdate(CView*, LPARAM, CObject*) {
    RenderRect(nullptr);
    BlitRect(nullptr);
}

void COSBView::OnDraw(CDC*) {
    BlitRect(nullptr);
}

BOOL COSBView::OnQueryNewPalette() {
    QImage* screen = m_pPalette ? ScreenImage() : nullptr;
    if (!screen)
        return FALSE;
    CDC dc;
    dc.Attach(screen);
    CPalette* old = dc.SelectPalette(m_pPalette, FALSE);
    const UINT changed = dc.RealizePalette();
    dc.SelectPalette(old, FALSE);
    dc.DeleteDC();
    if (changed == 0)
        return FALSE;
    Invalidate(TRUE);
    return TRUE;
}

void COSBView::OnPaletteChanged(HWND changedBy) {
    if (changedBy != m_hWnd)
        OnQueryNewPalette();
}

LRESULT COSBView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_QUERYNEWPALETTE:
            return OnQueryNewPalette();
        case WM_PALETTECHANGED:
            OnPaletteChanged(reinterpret_cast<HWND>(wParam));
            return 0;
        default:
            return CView::WindowProc(message, wParam, lParam);
    }
}

CSpriteView::CSpriteView() = default;
CSpriteView::~CSpriteView() = default;

void CSpriteView::OnDraw(CDC* dc) {
    COSBView::OnDraw(dc);
}
