// Device contexts: drawing with the platform's calls onto a colour device (a widget while it
// paints, a QImage, a QPixmap, a printer) or onto an 8-bit surface selected into a memory
// context (the WinG stand-in, wing.h).
//
// Each drawing call paints through a short-lived QPainter with the context's state applied
// (pen, brush, font, colours, clip), so several contexts may share a device and nothing stays
// begun between calls. On an 8-bit surface a call paints into a colour scratch block and every
// pixel it covers is written back as the nearest colour-table index; blits between 8-bit
// surfaces copy bytes. Coordinates are device pixels (no mapping modes). Drawing, palettes and
// the system palette belong to the GUI thread.
//
// Text is 8-bit: byte b draws character U+00bb (Latin-1), so a font may place symbols at any
// byte value (the figurine glyphs at 0x81-0x8A).
#pragma once

#include <QRegion>
#include <QString>
#include <optional>

#include "platform/gdi/gdi_object.h"

class CBitmap;
class CBrush;
class CFont;
class CPalette;
class CPen;
class CRgn;
class QImage;
class QPaintDevice;
class QPainter;

namespace gdi {
class DibSurface;
QString TextFromAnsi(LPCSTR text, int length);
}  // namespace gdi

class CDC : public gdi::HandleTarget {
  public:
    CDC();
    ~CDC() override;

    // ---- Targets ----
    // A context drawing on `device` (not owned; it must outlive the context's drawing calls).
    // A widget may be drawn on only while it handles its paint event.
    BOOL Attach(QPaintDevice* device);
    // A memory context with a 1 x 1 bitmap selected; select a CBitmap to draw into it. `dc` is
    // accepted for the platform's signature and may be null.
    BOOL CreateCompatibleDC(CDC* dc);
    // Releases the target and the selections; the object may be used again.
    BOOL DeleteDC();

    HDC GetSafeHdc() const { return static_cast<HDC>(RawHandle()); }
    operator HDC() const { return GetSafeHdc(); }
    static CDC* FromHandle(HDC hdc);

    bool IsMemoryDC() const { return m_memory; }
    // The colour device drawn on (a memory context's selected picture), or null.
    QPaintDevice* GetDevice() const;
    // The 8-bit surface selected into a memory context, or null.
    gdi::DibSurface* GetSurface() const;
    // The whole drawable area: (0, 0, width, height).
    RECT GetDeviceRect() const;

    // ---- Selected objects: each call returns the previous object ----
    CPen* SelectObject(CPen* pen);
    CBrush* SelectObject(CBrush* brush);
    CFont* SelectObject(CFont* font);
    // Memory contexts only; null (and no change) elsewhere.
    CBitmap* SelectObject(CBitmap* bitmap);
    // Selects a copy of the region as the clip; returns the clip's region type.
    int SelectObject(CRgn* region);
    CGdiObject* SelectObject(CGdiObject* object);
    CGdiObject* SelectStockObject(int index);
    CPalette* SelectPalette(CPalette* palette, BOOL forceBackground);
    // Realises the selected palette (foreground unless selected as background); returns how
    // many system-palette entries changed.
    UINT RealizePalette();

    CPen* GetCurrentPen() const;
    CBrush* GetCurrentBrush() const;
    CFont* GetCurrentFont() const;
    CBitmap* GetCurrentBitmap() const;
    CPalette* GetCurrentPalette() const;

    // ---- Attributes ----
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const { return m_bkColor; }
    int SetBkMode(int mode);
    int GetBkMode() const { return m_bkMode; }
    // The colour the device shows for `color`: on the screen (a palette device) the nearest
    // colour of the system palette, on a printer the colour itself.
    COLORREF GetNearestColor(COLORREF color) const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const { return m_polyFillMode; }

    // ---- Clipping ----
    // Null removes the clip region. Returns the resulting clip's region type.
    int SelectClipRgn(CRgn* region);
    int IntersectClipRect(int left, int top, int right, int bottom);
    int IntersectClipRect(LPCRECT rect);
    // The smallest rectangle around the drawable, clipped area; returns its region type.
    int GetClipBox(LPRECT rect) const;
    // The area drawing is limited to, in device pixels.
    QRegion ClipArea() const;

    // ---- Lines and shapes (right and bottom edges excluded, as the platform draws) ----
    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT point) { return MoveTo(point.x, point.y); }
    // Draws from the current position up to, not including, the end point.
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT point) { return LineTo(point.x, point.y); }
    POINT GetCurrentPosition() const { return m_position; }
    BOOL Polyline(const POINT* points, int count);
    BOOL Rectangle(int left, int top, int right, int bottom);
    BOOL Rectangle(LPCRECT rect);
    BOOL Ellipse(int left, int top, int right, int bottom);
    BOOL Ellipse(LPCRECT rect);
    BOOL Polygon(const POINT* points, int count);
    void FillRect(LPCRECT rect, CBrush* brush);
    void FrameRect(LPCRECT rect, CBrush* brush);
    // Returns the colour set, or CLR_INVALID outside the clipped device.
    COLORREF SetPixel(int x, int y, COLORREF color);
    // CLR_INVALID outside the clipped device or on a device that cannot be read (a widget).
    COLORREF GetPixel(int x, int y) const;
    // PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS with the selected brush.
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);

    // ---- Text ----
    // Draws with the top-left corner of the text cell at (x, y); a length of -1 means up to
    // the terminating zero.
    BOOL TextOut(int x, int y, LPCSTR text, int length = -1);
    // DT_LEFT/CENTER/RIGHT, DT_TOP/VCENTER/BOTTOM (vertical placement with DT_SINGLELINE),
    // DT_SINGLELINE, DT_WORDBREAK, DT_NOCLIP, DT_NOPREFIX, DT_CALCRECT (measures: sets the
    // rectangle's right and bottom, draws nothing). Returns the text height (with DT_VCENTER or
    // DT_BOTTOM, the offset from the top to the bottom of the text); 0 on failure.
    int DrawText(LPCSTR text, int length, LPRECT rect, UINT format);
    SIZE GetTextExtent(LPCSTR text, int length = -1) const;
    BOOL GetTextMetrics(TEXTMETRIC* metrics) const;

    // ---- Blits ----
    // SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, NOTSRCCOPY from `source`; the pattern and
    // destination operations of PatBlt with a null source. 8-bit to 8-bit copies bytes, 8-bit to
    // colour converts through the colour table (or the destination's realised palette).
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop);
    // Nearest-neighbour scaling (see dib_surface.h for the sampling rule).
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw,
                    int sh, DWORD rop);

    // HORZRES, VERTRES, BITSPIXEL, PLANES, NUMCOLORS, RASTERCAPS, LOGPIXELSX/Y, SIZEPALETTE,
    // NUMRESERVED, COLORRES. The display is a 256-colour palette device at 96 pixels per inch.
    int GetDeviceCaps(int index) const;

  protected:
    // The clip the system imposes (a paint context's update rectangle); null: none.
    void SetSystemClip(const std::optional<QRegion>& clip) { m_systemClip = clip; }
    // A painter that stays begun on the device for as long as the context draws (a printer's,
    // whose document ends with its painter); null: each call paints with its own.
    void SetActivePainter(QPainter* painter) { m_pActivePainter = painter; }

  private:
    bool HasTarget() const;
    // Runs `paint(QPainter&, bool onSurface)` on the target with the clip applied; on an 8-bit
    // surface within `bounds` only (see dc_paint.h).
    template <class Paint>
    bool Draw(const QRect& bounds, Paint&& paint);
    void ApplyPenBrush(QPainter& painter, bool withBrush) const;
    QColor ToColor(COLORREF color) const;
    const QImage* SourceImage(QImage* scratch) const;
    BYTE NearestIndex(COLORREF color) const;

    QPaintDevice* m_device = nullptr;
    bool m_memory = false;
    HGDIOBJ m_pen = nullptr;
    HGDIOBJ m_brush = nullptr;
    HGDIOBJ m_font = nullptr;
    HGDIOBJ m_bitmap = nullptr;
    HGDIOBJ m_palette = nullptr;
    bool m_paletteBackground = false;
    COLORREF m_textColor = 0x000000;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_bkMode = OPAQUE;
    int m_polyFillMode = ALTERNATE;
    POINT m_position;
    std::optional<QRegion> m_systemClip;
    QPainter* m_pActivePainter = nullptr;
    std::optional<QRegion> m_clip;
};

// Handle forms used by code written against the plain API.
HDC CreateCompatibleDC(HDC hdc);
BOOL DeleteDC(HDC hdc);
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
HPALETTE SelectPalette(HDC hdc, HPALETTE palette, BOOL forceBackground);
UINT RealizePalette(HDC hdc);
int GetDeviceCaps(HDC hdc, int index);
BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy,
            DWORD rop);
BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy,
                int sw, int sh, DWORD rop);
BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Draws an 8-bit DIB held by the caller (DIB_RGB_COLORS only). For a bottom-up DIB the source
// y counts from the bottom row, as the platform defines it. Returns the number of scan lines
// drawn, 0 on failure.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int sx, int sy, int sw, int sh,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
