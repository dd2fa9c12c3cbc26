// Off-screen sprite dialogs: dialogs whose whole face is a background picture with sprites over
// it, composed in the off-screen back buffer that off-screen views use (osb_surface.h) and
// blitted through an identity palette.
//
// COSBDlg owns its background, its sprites (all deleted when the window goes) and its dirty
// rectangles. CPictureDlg loads its background when its window is made, sizes itself to it and
// closes on any key or click. CScrollPictureDlg scrolls its picture with scroll bar 1020.
//
// The window manager draws frames here, so a dialog's client area is its background's size;
// the frame size that the decoration metrics give is still worked out (GetFrameSize). Palette
// messages realise the dialog's palette and repaint at most. GUI thread only.
#pragma once

#include "media/osb_surface.h"
#include "media/sprite.h"
#include "platform/afx/dialog.h"

class CDIB;
class DibPalette;

class COSBDlg : public CDialog {
  public:
    static constexpr int kFolderSize = 260;
    static constexpr int kNameSize = 14;

    explicit COSBDlg(UINT templateId);
    COSBDlg(UINT templateId, CWnd* parent);
    ~COSBDlg() override;

    // ---- Where the background comes from --------------------------------------------------
    // Sets the folder (with its separator), archive and background member together. FALSE,
    // with nothing changed, for a null name or one that does not fit its field (259 and 13
    // characters at most).
    BOOL SetImageSource(LPCSTR folder, LPCSTR archive, LPCSTR background);
    BOOL SetBackgroundName(LPCSTR background);
    LPCSTR GetImageFolder() const { return m_imageFolder; }
    LPCSTR GetArchiveName() const { return m_archiveName; }
    LPCSTR GetBackgroundName() const { return m_backgroundName; }

    // ---- Background -------------------------------------------------------------------------
    // Loads the named background and takes it (SetBackground): 1, or 0 after showing
    // "Failed to load dialog's background." when it cannot be read.
    int LoadBackground();
    // Deletes every sprite and the old background, takes `bitmap` (owned from here) and
    // applies it. 1 or 0.
    int SetBackground(CDIB* bitmap);
    // Makes the back buffer of the bitmap's size and colours, maps the bitmap to its palette,
    // renders and blits everything. 0 when the back buffer cannot be made.
    int ApplyBackground(CDIB* bitmap);
    CDIB* GetBackground() const { return m_pBackground; }

    // ---- Back buffer and dirty rectangles ---------------------------------------------------
    int CreateBackBuffer(CDIB* bitmap);
    void AddDirtyRect(const RECT& rect);
    // Renders every dirty rectangle, then blits and frees them from the head.
    void FlushDirtyRects();
    void ClearDirtyRects();
    // Shows the back buffer's rectangle (null: the client area) at once: drawn at r plus the
    // destination offsets from r plus the source offsets, clipped to the window and the back
    // buffer. Nothing without a back buffer.
    void BlitRect(const RECT* rect);
    // Composes the rectangle (null: all) of the background into the back buffer, opaque, then
    // the sprites from the head clipped to it: with transparency when the transparent-render
    // flag is set, else opaque. Nothing without a background.
    void RenderRect(const RECT* rect);

    // ---- Sprites ------------------------------------------------------------------------------
    CSpriteList& GetSpriteList() { return m_sprites; }
    // For a sprite just inserted: maps it to the palette (when there is one), renders and
    // blits everything.
    void MatchSpriteAndRedraw(CSprite* sprite);
    // Takes the sprite off the list, marks its rectangle dirty and deletes it; the caller
    // flushes.
    void RemoveSprite(CSprite* sprite);
    void InvalidateSprite(CSprite* sprite);
    // Loads "sprite.bmp" from the dialog's archive in the data folder and places it at random
    // in the top-left 320 x 200; "couldn't load sprite." when it cannot be read.
    void AddTestSprite();

    CRectList* GetDirtyList() { return m_surface.DirtyList(); }
    DibPalette* GetPalette() const { return m_surface.Palette(); }
    CDIB* GetBackBuffer() const { return m_surface.BackBuffer(); }

    // ---- Offsets and rendering ------------------------------------------------------------
    void SetDestinationOffset(int x, int y) {
        m_nDestX = x;
        m_nDestY = y;
    }
    void SetSourceOffset(int x, int y) {
        m_nSourceX = x;
        m_nSourceY = y;
    }
    int GetDestinationX() const { return m_nDestX; }
    int GetDestinationY() const { return m_nDestY; }
    int GetSourceX() const { return m_nSourceX; }
    int GetSourceY() const { return m_nSourceY; }
    // Scrolls a tall picture as a scroll bar's `code` asks: the source offset moves (a line is
    // `lineStep`, a page goes to an end, the thumb to `pos`) within 0..range, so the picture
    // slides while sprites and hits stay in picture coordinates; the bar shows the new place
    // and `dirty` is drawn again.
    void ScrollSource(UINT code, UINT pos, CScrollBar* bar, int lineStep, int range,
                      const CRect& dirty);
    void SetTransparentRender(BOOL on) { m_bTransparentRender = on; }
    BOOL GetTransparentRender() const { return m_bTransparentRender; }

    // ---- Showing --------------------------------------------------------------------------
    // Hides the dialog and brings the main window to the top (best effort).
    void HideAndRaiseMain();
    // Brings the dialog to the top (best effort) and shows it.
    void ShowAndRaise();

    BOOL OnInitDialog() override;

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnPaint() override;
    BOOL OnEraseBkgnd() override { return TRUE; }
    void OnLButtonDown(UINT, POINT) override {}
    // 0 without a palette, else realises it and 1.
    BOOL OnQueryNewPalette();
    void OnPaletteChanged(HWND changedBy);

    int m_nDestX = 0;
    int m_nDestY = 0;
    int m_nSourceX = 0;
    int m_nSourceY = 0;

  private:
    OffscreenSurface::Offsets BlitOffsets() const;
    void ReleaseAll();

    OffscreenSurface m_surface;
    CSpriteList m_sprites;
    char m_imageFolder[kFolderSize] = {};
    char m_archiveName[kNameSize] = {};
    char m_backgroundName[kNameSize] = {};
    BOOL m_bTransparentRender = TRUE;
    CDIB* m_pBackground = nullptr;
};

// A picture dialog: its background is loaded when the window is made (a failure closes it at
// once, as cancelled) and the window is put at the screen's top-left corner in its size. Any
// key or click closes it.
class CPictureDlg : public COSBDlg {
  public:
    explicit CPictureDlg(UINT templateId);
    ~CPictureDlg() override;

    void SetCaptioned(BOOL captioned) { m_bCaptioned = captioned; }
    BOOL IsCaptioned() const { return m_bCaptioned; }
    // The frame size: back buffer width + 2 x SM_CXDLGFRAME by back buffer height +
    // 2 x SM_CYDLGFRAME (+ SM_CYCAPTION when captioned). The window goes to (0, 0) with a
    // client area of the back buffer's size inside the frame the window manager draws.
    void SizeToBackground();
    // What the last SizeToBackground worked out.
    SIZE GetFrameSize() const { return m_frameSize; }

    // Sizes again once the template is loaded (a template may carry a size of its own).
    BOOL OnInitDialog() override;

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnKeyDown(UINT key, UINT repeat, UINT flags) override;
    void OnLButtonDown(UINT flags, POINT point) override;

  private:
    BOOL m_bCaptioned = TRUE;
    SIZE m_frameSize{0, 0};
};

// A picture scrolled vertically by scroll bar 1020 (0..480, lines of 4).
class CScrollPictureDlg : public COSBDlg {
  public:
    static constexpr UINT kScrollBarId = 1020;
    static constexpr int kScrollRange = 480;
    static constexpr int kLineStep = 4;

    explicit CScrollPictureDlg(UINT templateId);
    ~CScrollPictureDlg() override;

  protected:
    void OnVScroll(UINT code, UINT pos, CScrollBar* bar) override;
};
