/*
 * Routes a window's painting to an off-screen surface that it owns. OnUpdate composes the whole
 * picture and copies it out, while OnDraw only copies what is already composed. WindowProc picks
 * out the two palette messages and leaves the rest to CView.
 */
#include "media/osb_view.h"

IMPLEMENT_DYNCREATE(COSBView, CView)
IMPLEMENT_DYNCREATE(CSpriteView, COSBView)

COSBView::COSBView() {
    m_surface.OpenContext();
}

COSBView::~COSBView() = default;

int COSBView::CreateBackBuffer(CDIB* background) {
    return m_surface.Create(background);
}

void COSBView::AddDirtyRect(const RECT& rect) {
    m_surface.AddDirtyRect(rect);
}

OffscreenSurface::Offsets COSBView::BlitOffsets() const {
    // Only the source moves: with offsets (5, 0), client point (10, 10) shows back-buffer point
    // (15, 10).
    return {{0, 0}, {m_nSourceX, m_nSourceY}};
}

void COSBView::FlushDirtyRects() {
    m_surface.Flush(
        *this, [this](const RECT* r) { RenderRect(r); }, BlitOffsets());
}

void COSBView::ClearDirtyRects() {
    m_surface.ClearDirtyRects();
}

void COSBView::BlitRect(const RECT* rect) {
    m_surface.Blit(*this, rect, BlitOffsets());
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
    // Zero means no entry changed and -1 means no palette, so neither needs a repaint.
    if (m_surface.Realize(*this) <= 0)
        return FALSE;
    Invalidate(TRUE);
    return TRUE;
}

void COSBView::OnPaletteChanged(HWND changedBy) {
    // Realising in answer to the window's own change would send this message round again without
    // end.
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
