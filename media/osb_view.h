// Off-screen views: a view that never paints with drawing calls but composes its picture in an
// 8-bit back buffer (a WinG bitmap in a WinG context, with an identity palette) and copies
// changed rectangles to the window. Derived views compose a rectangle in RenderRect; changes
// collect as dirty rectangles (from sprite lists, or from the view itself) and FlushDirtyRects
// renders them all, then blits them all, straight to the screen: the board animates inside a
// message handler, so each flush must show at once. GUI thread only.
#pragma once

#include "media/osb_surface.h"
#include "media/sprite.h"
#include "platform/afx/view.h"
#include "platform/gdi/gdi_types.h"

class CDIB;
class DibPalette;

class COSBView : public CView {
    DECLARE_DYNCREATE(COSBView)

  public:
    COSBView();
    ~COSBView() override;

    // Makes the palette and the back buffer in the size and colours of `background`. 1, or 0
    // with the view left with neither (and "Failed to create WinG bitmap. ..." shown when the
    // bitmap itself could not be made). Callers then map their pictures to GetPalette() and
    // render everything.
    int CreateBackBuffer(CDIB* background);

    // Merges into the newest rectangle when they intersect, else adds a copy at the head.
    void AddDirtyRect(const RECT& rect);
    // Renders every dirty rectangle (head to tail), then blits and frees them.
    void FlushDirtyRects();
    void ClearDirtyRects();
    // Copies the back buffer's rectangle (null: the client area) to the window at once, clipped
    // to the window and to the back buffer. Nothing without a back buffer.
    void BlitRect(const RECT* rect);
    // Composes the rectangle (null: all) into the back buffer; nothing here.
    virtual void RenderRect(const RECT* rect);

    // For the view's sprite lists (CSpriteListNotifier::SetDirtyList).
    CRectList* GetDirtyList() { return m_surface.DirtyList(); }
    // For the pictures shown in the view (CSprite::MapColorsToPalette); null until made.
    DibPalette* GetPalette() const { return m_surface.Palette(); }
    // The 8-bit back buffer; null until made.
    CDIB* GetBackBuffer() const { return m_surface.BackBuffer(); }
    // Added to the source position of every blit.
    void SetSourceOffset(int x, int y) {
        m_nSourceX = x;
        m_nSourceY = y;
    }
    // The drawing offsets: client coordinates plus these are back-buffer coordinates.
    int GetSourceX() const { return m_nSourceX; }
    int GetSourceY() const { return m_nSourceY; }

    void OnInitialUpdate() override {}
    // Renders and blits everything, whatever the hint.
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    // Blits everything; the given context is not used.
    void OnDraw(CDC* dc) override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  protected:
    BOOL OnEraseBkgnd() override { return TRUE; }
    BOOL OnQueryNewPalette();
    void OnPaletteChanged(HWND changedBy);

  private:
    OffscreenSurface::Offsets BlitOffsets() const;

    int m_nSourceY = 0;
    int m_nSourceX = 0;
    OffscreenSurface m_surface;
};

// The same view under its own run-time class; the board view derives from it.
class CSpriteView : public COSBView {
    DECLARE_DYNCREATE(CSpriteView)

  public:
    CSpriteView();
    ~CSpriteView() override;
    void OnDraw(CDC* dc) override;
};
