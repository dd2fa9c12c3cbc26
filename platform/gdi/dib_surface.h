// The 8-bit surface: a buffer of one byte per pixel with a 256-entry colour table, rows
// top-down or bottom-up as its header says, each row padded to a multiple of 4 bytes. It is the
// pixel store behind WinG bitmaps and the source of DIB blits to the screen.
//
// Composition between surfaces is byte copying; colours matter only when a surface is shown on
// a colour device, where each byte is looked up in the colour table (or, through a realised
// palette, in the system palette).
#pragma once

#include <QRegion>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gdi/gdi_types.h"

class CPalette;
class QImage;
class QPainter;
class QPoint;
class QRect;

namespace gdi {

class DibSurface {
  public:
    // Largest surface accepted, in pixels: far above any picture of the system, well below what
    // would exhaust memory.
    static constexpr std::int64_t kMaxPixels = std::int64_t(1) << 26;

    // A surface of its own, described by an 8-bit BI_RGB header (biClrUsed colours, 0 = 256,
    // taken from the table that follows it). Null for any other header.
    static std::unique_ptr<DibSurface> Create(const BITMAPINFO* info);
    // A view over bits owned by the caller (as a DIB passed to StretchDIBits). Null on a bad
    // header or null bits.
    static std::unique_ptr<DibSurface> View(const BITMAPINFO* info, const void* bits);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsTopDown() const { return m_topDown; }
    int Stride() const { return m_stride; }
    BYTE* Bits() { return m_bits; }
    const BYTE* Bits() const { return m_bits; }
    // Row `y` counted from the top of the picture, whatever the memory order.
    BYTE* Row(int y) { return m_bits + std::ptrdiff_t(MemoryRow(y)) * m_stride; }
    const BYTE* Row(int y) const { return m_bits + std::ptrdiff_t(MemoryRow(y)) * m_stride; }
    RECT Bounds() const { return {0, 0, m_width, m_height}; }

    // Colour table.
    UINT SetColorTable(UINT start, UINT count, const RGBQUAD* colors);
    UINT GetColorTable(UINT start, UINT count, RGBQUAD* colors) const;
    const std::array<RGBQUAD, 256>& ColorTable() const { return m_colors; }
    unsigned ColorTableSerial() const { return m_colorSerial; }

    // The 256 colours the bytes show on a colour device: through `palette` when it is realised
    // (a byte shows the system-palette entry its colour maps to), else the colour table itself.
    std::array<std::uint32_t, 256> DisplayColors(const CPalette* palette) const;

  private:
    DibSurface() = default;
    static bool Describe(const BITMAPINFO* info, DibSurface& s);
    int MemoryRow(int y) const { return m_topDown ? y : m_height - 1 - y; }

    int m_width = 0;
    int m_height = 0;
    bool m_topDown = true;
    int m_stride = 0;
    std::vector<BYTE> m_own;
    BYTE* m_bits = nullptr;
    std::array<RGBQUAD, 256> m_colors{};
    unsigned m_colorSerial = 0;

    // Translation of bytes to system-palette entries, kept for one palette mapping.
    mutable std::array<BYTE, 256> m_xlate{};
    mutable std::uintptr_t m_xlatePalette = 0;
    mutable unsigned m_xlatePaletteSerial = 0;
    mutable unsigned m_xlateColorSerial = ~0u;
};

// Byte copy of a w x h block from `src` at (sx, sy) to `dst` at (dx, dy), clipped to both
// surfaces and to `clip` (destination coordinates; null: no clip). `rop` is SRCCOPY or another
// source raster operation applied to the bytes. False for a raster operation it cannot do.
bool CopyBytes(DibSurface& dst, int dx, int dy, int w, int h, const DibSurface& src, int sx, int sy,
               const QRegion* clip, DWORD rop);
// Nearest-neighbour scaling of the source block (sx, sy, sw, sh) onto the destination block
// (dx, dy, dw, dh): destination pixel i samples source sx + (2i + 1) * sw / (2 dw), the pixel
// under its centre. Clipped as CopyBytes.
bool StretchBytes(DibSurface& dst, int dx, int dy, int dw, int dh, const DibSurface& src, int sx,
                  int sy, int sw, int sh, const QRegion* clip, DWORD rop);
// Fills a rectangle of the surface with one byte (clipped to the surface and `clip`).
void FillBytes(DibSurface& dst, const RECT& rect, BYTE value, const QRegion* clip);
// Writes back a colour scratch block painted for the surface at `at`: every pixel at least half
// covered becomes the colour-table index nearest to its colour.
void PaintBack(DibSurface& dst, const QImage& scratch, const QPoint& at);
// Draws the source block through its display colours onto a colour device, scaled to the
// destination block by the same nearest-neighbour rule. The painter's clip applies.
bool DrawToPainter(QPainter& painter, int dx, int dy, int dw, int dh, const DibSurface& src, int sx,
                   int sy, int sw, int sh, const CPalette* palette, DWORD rop);
// The unscaled SRCCOPY of a source block onto a 32-bit colour picture (RGB32), written byte by
// byte through the display colours within `clip` (destination coordinates) and the picture:
// what DrawToPainter draws there, without a painter or a converted copy of the source. False,
// drawing nothing, for a picture of another format or one that shares its pixels.
bool CopyToImage(QImage& image, int dx, int dy, int w, int h, const DibSurface& src, int sx, int sy,
                 const QRegion& clip, const CPalette* palette);

}  // namespace gdi
