// CDIB: an 8-bit, 256-colour device-independent bitmap, rows bottom-up and padded to 4 bytes,
// with y counted from the top in every operation. Pictures are loaded from BMP members of
// ".bag" archives, composed into one another by byte copies (optionally skipping a transparent
// index) and remapped to the palette of the window that shows them.
//
// The header block is always 1064 bytes: a 40-byte BITMAPINFOHEADER and room for 256 RGBQUADs.
// BMP members are outside input: ReadBitmap refuses a member whose header, colour count or bits
// do not describe an 8-bit image it holds in full, and leaves the bitmap as it was.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/afx/object.h"
#include "platform/gdi/gdi_types.h"

class BagArchive;
class CDC;
class CPalette;
struct BagStream;

namespace dib {
constexpr std::size_t kHeaderBlockSize = sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD);
static_assert(kHeaderBlockSize == 1064);
constexpr int Stride(int width) {
    return (width + 3) & ~3;
}
}  // namespace dib

class CDIB : public CObject {
    DECLARE_SERIAL(CDIB)

  public:
    // A 200 x 200 grey-ramp bitmap.
    CDIB();
    CDIB(int width, int height);
    ~CDIB() override;
    CDIB(const CDIB&) = delete;
    CDIB& operator=(const CDIB&) = delete;

    // A zero-filled bitmap with a grey-ramp colour table (entry i = (i, i, i)). 1, or 0 with no
    // header at all when the bits cannot be had (a size <= 0 or too large counts as that).
    int Create(int width, int height);
    // Takes a copy of the source's header and colour table and uses `bits` (not owned: the
    // bitmap must not outlive them). 0 for a header that is not a 40-byte 8-bit one.
    int Attach(const BITMAPINFO* source, BYTE* bits);

    // Loads `member` from the archive `name` in `folder` (the install folder when null), or
    // from "gfx.bag" in the same folder when the archive lacks it. 1 or 0.
    virtual int Load(LPCSTR folder, LPCSTR name, LPCSTR member);
    // Reads a BMP member from an open stream of the picture archive. 1, or 0 with the bitmap
    // unchanged.
    virtual int ReadBitmap(BagStream* stream);
    // The same for a BMP image in memory.
    int ReadBitmapImage(const BYTE* image, std::size_t size);
    // Draws the whole bitmap unscaled at (x, y).
    virtual void Draw(CDC* dc, int x, int y);
    virtual int GetWidth() const { return Width(); }
    virtual int GetHeight() const { return Height(); }
    // Remaps every pixel to the nearest entry of `palette` and takes its colours; does nothing
    // (and succeeds) when the display is not a palette device. 0 for a null palette.
    virtual int MapColorsToPalette(CPalette* palette);
    virtual void GetRect(RECT* rect) const;
    // Copies the block (sx, sy, w, h) of this bitmap to (dx, dy) of `destination`, skipping
    // source bytes equal to the low byte of `transparent` (-1: copy every byte). The block is
    // clipped to both bitmaps.
    virtual void CopyBits(CDIB* destination, int dx, int dy, int w, int h, int sx, int sy,
                          int transparent);

    // Header reads.
    int Width() const { return m_pInfo ? int(m_pInfo->bmiHeader.biWidth) : 0; }
    int Height() const { return m_pInfo ? int(m_pInfo->bmiHeader.biHeight) : 0; }
    BITMAPINFO* GetBitmapInfo() const { return m_pInfo; }
    RGBQUAD* GetColorTable() const;
    BYTE* GetBits() const { return m_pBits; }
    int GetStride() const { return dib::Stride(Width()); }
    // biClrUsed when non-zero, else 256.
    int GetColorCount() const;
    // Pixel (x, y) counted from the top, or null outside the bitmap.
    BYTE* GetPixelAddress(int x, int y) const;

    // Pixel drawing with the pen index; pixels outside the bitmap are ignored.
    void SetPenIndex(int index) { m_nPenIndex = index; }
    void SetPixel(int x, int y);
    void DrawHLine(int x1, int x2, int y);          // both ends included
    void DrawLine(int x1, int y1, int x2, int y2);  // stops one pixel short of the end
    void FrameRect(int left, int top, int right, int bottom);
    void FillRect(int left, int top, int right, int bottom);  // right and bottom excluded
    void FrameQuad(const POINT points[4]);
    void FillQuad(const POINT points[4]);

  protected:
    // Replaces header and bits, freeing what was owned.
    void Replace(BYTE* header, BYTE* bits, bool ownsBits);

    BITMAPINFO* m_pInfo = nullptr;
    BYTE* m_pBits = nullptr;
    int m_bOwnsBits = 0;
    int m_nPenIndex = 255;

  public:
    // Where a BMP is read from (internal to the readers).
    class Source;

  private:
    int ReadFrom(Source& source);
};

// The colour count of a header block by the rule above (biClrUsed, 0 meaning 256).
int DibColorCount(const BITMAPINFOHEADER& header);
