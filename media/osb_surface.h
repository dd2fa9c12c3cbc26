// The back buffer that off-screen views and off-screen dialogs share: an 8-bit WinG bitmap in
// a WinG context whose colour table is an identity palette made from a background, a list of
// dirty rectangles, and blits of the back buffer's rectangles to a window's screen image.
//
// A back buffer that cannot be made leaves neither buffer nor palette behind, so the owner is
// never half made: it then shows nothing until a later Create succeeds. GUI thread only.
#pragma once

#include <functional>

#include "media/sprite.h"
#include "platform/gdi/gdi_types.h"

class CDIB;
class CWnd;
class DibPalette;

class OffscreenSurface {
  public:
    OffscreenSurface() = default;
    // Releases the back buffer, the palette, the context and the dirty rectangles.
    ~OffscreenSurface();
    OffscreenSurface(const OffscreenSurface&) = delete;
    OffscreenSurface& operator=(const OffscreenSurface&) = delete;

    // Makes the WinG context when there is none.
    void OpenContext();
    // Back buffer, palette and context go; the dirty list is emptied.
    void Release();

    // Makes the palette and the back buffer in the size and colours of `background`. 1, or 0
    // with neither (and "Failed to create WinG bitmap. %dx%d %d,%d" shown when the bitmap itself
    // could not be made).
    int Create(CDIB* background);

    CDIB* BackBuffer() const { return m_pBackBuffer; }
    DibPalette* Palette() const { return m_pPalette; }
    CRectList* DirtyList() { return &m_dirtyRects; }

    // Merges into the newest rectangle when they intersect, else adds a copy at the head.
    void AddDirtyRect(const RECT& rect);
    void ClearDirtyRects();

    // Where blits go: a client rectangle r is drawn at r + destination from r + source.
    struct Offsets {
        POINT destination{0, 0};
        POINT source{0, 0};
    };
    // Copies the back buffer's rectangle (null: the client area), clipped to the window and to
    // the back buffer's extent, to `window` at once. Nothing without a back buffer.
    void Blit(CWnd& window, const RECT* rect, const Offsets& offsets);
    // Renders every dirty rectangle (head to tail) with `render`, then frees them from the
    // head, copying each, cut as Blit cuts it, to the window's screen image (one copy clipped
    // to their union) and showing them all in one present.
    void Flush(CWnd& window, const std::function<void(const RECT*)>& render,
               const Offsets& offsets);
    // Stretches the back buffer's `source` rectangle into the window's `destination`
    // rectangle (nearest neighbour) at once. Nothing without a back buffer.
    void StretchBlit(CWnd& window, const RECT& source, const RECT& destination);
    // Selects the palette into the window's context (foreground) and realises it: how many
    // entries changed, or -1 without a palette.
    int Realize(CWnd& window);

  private:
    void DestroyBackBuffer();
    bool BlitTo(CWnd& window, CDC& screen, const RECT* rect, const Offsets& offsets, RECT* blitted);

    CDIB* m_pBackBuffer = nullptr;
    DibPalette* m_pPalette = nullptr;
    HDC m_hWinGDC = nullptr;
    HGDIOBJ m_hOldBitmap = nullptr;
    HBITMAP m_hWinGBitmap = nullptr;
    CRectList m_dirtyRects{10};
};
