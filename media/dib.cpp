/*
 * Reads 8-bit BMP pictures into a header block and a pixel buffer, then draws them, copies blocks
 * between them and remaps their indices. Load finds an archive member and passes its stream to
 * ReadBitmap; that method and ReadBitmapImage each wrap their input in a Source and share
 * ReadFrom. Create, Attach and ReadFrom build the new header aside and hand it to Replace, which
 * alone frees the old buffers and records who owns the bits. Rows are stored bottom-up, so
 * GetPixelAddress turns a y counted from the top into a storage row.
 */
#include "media/dib.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "media/bag_archive.h"
#include "media/media_host.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/dib_surface.h"
#include "platform/gdi/palette.h"

IMPLEMENT_SERIAL(CDIB, CObject, 0)

namespace {

constexpr int kSlots = 2;
constexpr int kPictureTag = 1;
constexpr LPCSTR kFallbackArchive = "gfx.bag";

// The caller owns the block and must free it with delete[] or give it to Replace. Zeroing makes
// colour entries that a short table leaves unfilled black.
BYTE* NewHeaderBlock() {
    BYTE* block = new (std::nothrow) BYTE[dib::kHeaderBlockSize];
    if (block)
        std::memset(block, 0, dib::kHeaderBlockSize);
    return block;
}

BITMAPINFOHEADER& HeaderOf(BYTE* block) {
    return *reinterpret_cast<BITMAPINFOHEADER*>(block);
}

// Bytes the pixel rows of an 8-bit picture take, or 0 for a size no picture here may have.
std::size_t BitsSize(LONG width, LONG height) {
    // Widening before the multiplication keeps the product exact: 65536 x 65536 would wrap to 0 in
    // 32 bits and pass the limit.
    if (width <= 0 || height <= 0 ||
        std::int64_t(width) * std::int64_t(height) > gdi::DibSurface::kMaxPixels)
        return 0;
    // Padding counts towards the size: a 5 x 3 picture has a stride of 8 and takes 24 bytes.
    return std::size_t(dib::Stride(int(width))) * std::size_t(height);
}

}  // namespace

int DibColorCount(const BITMAPINFOHEADER& header) {
    // The clamp keeps a huge count from turning negative as an int, so the callers' test for more
    // than 256 still refuses it.
    return header.biClrUsed ? int(std::min<DWORD>(header.biClrUsed, 0x7FFFFFFF)) : 256;
}

// ---- Reading sources: a member of the picture archive, or an image in memory -----------------

class CDIB::Source {
  public:
    virtual ~Source() = default;
    virtual bool Read(void* buffer, std::size_t n) = 0;
    virtual bool SeekTo(std::size_t offset) = 0;  // from the member's start
    virtual std::size_t Size() const = 0;
};

namespace {

// Borrows the archive and the stream and closes neither; Load does that after the read.
class StreamSource : public CDIB::Source {
  public:
    StreamSource(BagArchive& archive, BagStream* stream) : m_archive(archive), m_stream(stream) {}
    bool Read(void* buffer, std::size_t n) override {
        // The count is passed on as an int, so larger ones are refused before the cast could
        // change them.
        return n <= 0x7FFFFFFF && m_archive.Read(m_stream, buffer, int(n));
    }
    bool SeekTo(std::size_t offset) override {
        return offset <= 0x7FFFFFFF && m_archive.Seek(m_stream, LONG(offset), 0);
    }
    std::size_t Size() const override { return m_stream ? m_stream->size : 0; }

  private:
    BagArchive& m_archive;
    BagStream* m_stream;
};

class MemorySource : public CDIB::Source {
  public:
    // Null data is given size 0, so a read of one or more bytes fails before the pointer is used.
    MemorySource(const BYTE* data, std::size_t size) : m_data(data), m_size(data ? size : 0) {}
    bool Read(void* buffer, std::size_t n) override {
        // m_pos never passes m_size, so this subtraction cannot wrap, whereas m_pos + n could.
        // With 100 bytes and m_pos at 54, 46 can be read; asking for 47 fails and leaves the
        // position alone.
        if (n > m_size - m_pos)
            return false;
        std::memcpy(buffer, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    bool SeekTo(std::size_t offset) override {
        if (offset >= m_size)
            return false;
        m_pos = offset;
        return true;
    }
    std::size_t Size() const override { return m_size; }

  private:
    const BYTE* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace

// ---- Construction and the header -------------------------------------------------------------

CDIB::CDIB() : CDIB(200, 200) {}

CDIB::CDIB(int width, int height) {
    m_nPenIndex = 255;
    // A failed Create leaves a valid but empty object: null header and bits, and a width and
    // height of 0.
    Create(width, height);
}

CDIB::~CDIB() {
    Replace(nullptr, nullptr, false);
}

// Takes over `header` in every case, but `bits` only when ownsBits is set. The old buffers go
// first, so the current header or owned bits must not be passed back in.
void CDIB::Replace(BYTE* header, BYTE* bits, bool ownsBits) {
    delete[] reinterpret_cast<BYTE*>(m_pInfo);
    if (m_bOwnsBits)
        delete[] m_pBits;
    m_pInfo = reinterpret_cast<BITMAPINFO*>(header);
    m_pBits = bits;
    m_bOwnsBits = ownsBits ? 1 : 0;
}

int CDIB::Create(int width, int height) {
    // The old picture is dropped before anything can fail, so a failed Create leaves the bitmap
    // empty, while Attach and ReadFrom keep the old one on failure.
    Replace(nullptr, nullptr, false);
    BYTE* header = NewHeaderBlock();
    const std::size_t size = BitsSize(width, height);
    // A failed header, a refused size and a failed allocation all end as null bits, so one test
    // below covers the three.
    BYTE* bits = (header && size) ? new (std::nothrow) BYTE[size] : nullptr;
    if (!bits) {
        delete[] header;
        return 0;
    }
    std::memset(bits, 0, size);
    // biClrUsed stays 0 from the zeroed block, which DibColorCount reads as 256.
    BITMAPINFOHEADER& h = HeaderOf(header);
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 8;
    auto* colors = reinterpret_cast<RGBQUAD*>(header + sizeof(BITMAPINFOHEADER));
    for (int i = 0; i < 256; ++i)
        colors[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    Replace(header, bits, true);
    return 1;
}

int CDIB::Attach(const BITMAPINFO* source, BYTE* bits) {
    if (!source || !bits || source->bmiHeader.biSize != sizeof(BITMAPINFOHEADER) ||
        source->bmiHeader.biBitCount != 8 ||
        !BitsSize(source->bmiHeader.biWidth, source->bmiHeader.biHeight))
        return 0;
    const int colors = DibColorCount(source->bmiHeader);
    if (colors > 256)
        return 0;
    BYTE* header = NewHeaderBlock();
    if (!header)
        return 0;
    // The limit of 256 colours keeps this copy inside the block. A source with biClrUsed 16 gives
    // 40 + 64 = 104 bytes.
    std::memcpy(header, source, sizeof(BITMAPINFOHEADER) + std::size_t(colors) * sizeof(RGBQUAD));
    Replace(header, bits, false);
    return 1;
}

void CDIB::GetRect(RECT* rect) const {
    if (rect)
        *rect = RECT{0, 0, Width(), Height()};
}

RGBQUAD* CDIB::GetColorTable() const {
    return m_pInfo ? m_pInfo->bmiColors : nullptr;
}

int CDIB::GetColorCount() const {
    return m_pInfo ? DibColorCount(m_pInfo->bmiHeader) : 0;
}

BYTE* CDIB::GetPixelAddress(int x, int y) const {
    if (!m_pBits || x < 0 || y < 0 || x >= Width() || y >= Height())
        return nullptr;
    // In a 200 x 200 bitmap, (5, 0) lies in the last stored row, at 199 * 200 + 5 = 39805.
    return m_pBits + std::ptrdiff_t(Height() - y - 1) * GetStride() + x;
}

// ---- Loading ---------------------------------------------------------------------------------

int CDIB::Load(LPCSTR folder, LPCSTR name, LPCSTR member) {
    if (!member || !*member)
        return 0;
    BagArchive& archive = media::PictureArchive();
    BagStream* stream = nullptr;
    if (archive.OpenInFolder(folder, name, kSlots, kPictureTag))
        stream = archive.OpenMember(member);
    // This also covers a named archive that did not open. The same archive object is reused, so it
    // is closed before the fallback is opened in it.
    if (!stream) {
        archive.Close();
        if (archive.OpenInFolder(folder, kFallbackArchive, kSlots, kPictureTag))
            stream = archive.OpenMember(member);
        if (!stream) {
            archive.Close();
            return 0;
        }
    }
    // ReadBitmap reaches the archive through media::PictureArchive() again, so it has to stay open
    // until the call returns. The result is kept so that both closes run on failure too.
    const int result = ReadBitmap(stream);
    archive.CloseMember(stream);
    archive.Close();
    return result;
}

int CDIB::ReadBitmap(BagStream* stream) {
    StreamSource source(media::PictureArchive(), stream);
    return ReadFrom(source);
}

int CDIB::ReadBitmapImage(const BYTE* image, std::size_t size) {
    MemorySource source(image, size);
    return ReadFrom(source);
}

// The BMP member: the 14-byte file header, a 40- or 12-byte info header, the colour table
// (quads or triples), and the bits at bfOffBits. Only 8-bit pictures whose bits the member
// holds in full are taken.
int CDIB::ReadFrom(Source& in) {
    BITMAPFILEHEADER file;
    if (!in.Read(&file, sizeof file) || file.bfType != 0x4D42)
        return 0;
    BITMAPINFOHEADER info{};
    bool core = false;
    if (!in.Read(&info, sizeof info)) {
        // A core-header picture may be shorter than a full info header.
        if (!in.SeekTo(sizeof file) || !in.Read(&info.biSize, sizeof info.biSize) ||
            info.biSize != sizeof(BITMAPCOREHEADER))
            return 0;
    }
    // The 40-byte read ran past the 12-byte core header into the colour table. Reading again from
    // offset 14 leaves the position at 26, where the triples begin.
    if (info.biSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER ch;
        if (!in.SeekTo(sizeof file) || !in.Read(&ch, sizeof ch))
            return 0;
        info = BITMAPINFOHEADER{};
        info.biSize = sizeof(BITMAPINFOHEADER);
        info.biWidth = ch.bcWidth;
        info.biHeight = ch.bcHeight;
        info.biPlanes = ch.bcPlanes;
        info.biBitCount = ch.bcBitCount;
        core = true;
    } else if (info.biSize != sizeof(BITMAPINFOHEADER)) {
        return 0;
    }
    const int colors = core ? 256 : DibColorCount(info);
    const std::size_t rows = BitsSize(info.biWidth, info.biHeight);
    // A negative height, which marks a top-down BMP, gives 0 rows and is refused here.
    if (colors > 256 || info.biBitCount != 8 || rows == 0)
        return 0;
    // The offset is tested first so that the unsigned subtraction cannot wrap. For a 4 x 4 picture
    // with bits at 1078, a bfSize of 1094 leaves exactly the 16 bytes needed, and 1093 is refused.
    if (file.bfOffBits >= file.bfSize || file.bfSize > in.Size() ||
        file.bfSize - file.bfOffBits < rows)
        return 0;

    BYTE* header = NewHeaderBlock();
    if (!header)
        return 0;
    HeaderOf(header) = info;
    auto* table = reinterpret_cast<RGBQUAD*>(header + sizeof(BITMAPINFOHEADER));
    bool ok = true;
    if (core) {
        // Triples are 3 bytes and table entries 4, so they are widened one by one.
        for (int i = 0; i < colors && ok; ++i) {
            RGBTRIPLE t;
            ok = in.Read(&t, sizeof t);
            table[i] = RGBQUAD{t.rgbtBlue, t.rgbtGreen, t.rgbtRed, 0};
        }
    } else {
        ok = in.Read(table, std::size_t(colors) * sizeof(RGBQUAD));
    }
    const std::size_t count = file.bfSize - file.bfOffBits;
    BYTE* bits = ok ? new (std::nothrow) BYTE[count] : nullptr;
    // The seek is needed because bfOffBits may leave a gap after the colour table. Until Replace
    // below, the current picture is untouched and both new buffers are still freed here.
    if (!bits || !in.SeekTo(file.bfOffBits) || !in.Read(bits, count)) {
        delete[] header;
        delete[] bits;
        return 0;
    }
    Replace(header, bits, true);
    return 1;
}

// ---- Showing and composing -------------------------------------------------------------------

void CDIB::Draw(CDC* dc, int x, int y) {
    if (!dc || !m_pInfo || !m_pBits)
        return;
    StretchDIBits(dc->GetSafeHdc(), x, y, Width(), Height(), 0, 0, Width(), Height(), m_pBits,
                  m_pInfo, DIB_RGB_COLORS, SRCCOPY);
}

void CDIB::CopyBits(CDIB* destination, int dx, int dy, int w, int h, int sx, int sy,
                    int transparent) {
    if (!destination || !m_pBits || !destination->m_pBits || w <= 0 || h <= 0)
        return;
    // Clip the block to both bitmaps, moving both origins together.
    auto clip = [](int& d, int& s, int& n, int dLimit, int sLimit) {
        // With d = -3, s = 0 and n = 10 the shift is 3, giving d = 0, s = 3 and n = 7, so the same
        // pixels still line up.
        const int shift = std::max({0, -d, -s});
        d += shift;
        s += shift;
        n -= shift;
        n = std::min({n, dLimit - d, sLimit - s});
    };
    clip(dx, sx, w, destination->Width(), Width());
    clip(dy, sy, h, destination->Height(), Height());
    // A block wholly outside either bitmap ends here, so both address lookups below are inside
    // their bitmaps and return non-null.
    if (w <= 0 || h <= 0)
        return;

    // Bottom rows first: forward in memory, upward in the picture.
    const BYTE* src = GetPixelAddress(sx, sy + h - 1);
    BYTE* dst = destination->GetPixelAddress(dx, dy + h - 1);
    const int srcStride = GetStride(), dstStride = destination->GetStride();
    // The whole int is compared, so -1 copies everything while 255 makes index 255 the key, though
    // both have the same low byte.
    if (transparent == -1) {
        for (int row = 0; row < h; ++row, src += srcStride, dst += dstStride)
            std::memmove(dst, src, std::size_t(w));
        return;
    }
    // Many bytes at a time between two pictures (within one, byte order matters where the
    // blocks overlap): a byte of the mask is all ones where the source byte is not the key.
    const int wide = destination == this ? 0 : w;
    const BYTE key = BYTE(transparent & 0xFF);
    for (int row = 0; row < h; ++row, src += srcStride, dst += dstStride) {
        int i = 0;
#if defined(__SSE2__)
        const __m128i keys16 = _mm_set1_epi8(char(key));
        auto blend16 = [&](int at) {
            const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + at));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + at));
            // All ones where the source equals the key: those bytes keep the destination, the
            // others take the source.
            const __m128i clear = _mm_cmpeq_epi8(s, keys16);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + at),
                             _mm_or_si128(_mm_and_si128(clear, d), _mm_andnot_si128(clear, s)));
        };
        for (; i + 16 <= wide; i += 16)
            blend16(i);
        // The rest as one more block that ends with the row: the bytes it shares with the block
        // before come out the same again, as the source is another picture.
        if (i < wide && wide >= 16) {
            // With wide = 37 the loop has done bytes 0 to 31, and this block does 21 to 36.
            blend16(wide - 16);
            i = wide;
        }
#endif
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL, kHigh = 0x8080808080808080ULL;
        const std::uint64_t keys = 0x0101010101010101ULL * key;
        for (; i + 8 <= wide; i += 8) {
            std::uint64_t s, d;
            std::memcpy(&s, src + i, 8);
            std::memcpy(&d, dst + i, 8);
            const std::uint64_t x = s ^ keys;
            // Adding 0x7F to the low seven bits sets a byte's top bit unless they are all 0, and
            // cannot carry into the next byte; OR with x catches 0x80 itself. For key 5 and source
            // 7, x is 2 and the sum 0x81, so the mask byte becomes 0xFF.
            const std::uint64_t nonzero = (((x & kLow7) + kLow7) | x) & kHigh;
            const std::uint64_t mask = (nonzero >> 7) * 0xFF;
            d = (s & mask) | (d & ~mask);
            std::memcpy(dst + i, &d, 8);
        }
        // Finishes the last bytes of a row, or does the whole row when copying within one bitmap,
        // where wide is 0.
        for (; i < w; ++i)
            if (src[i] != key)
                dst[i] = src[i];
    }
}

int CDIB::MapColorsToPalette(CPalette* palette) {
    // Tested before the arguments, so even a null palette succeeds on such a display.
    if (!media::PaletteDisplay())
        return 1;
    if (!palette || !m_pInfo || !m_pBits || palette->GetEntryCount() == 0)
        return 0;
    RGBQUAD* table = GetColorTable();
    PALETTEENTRY entries[256];
    const UINT n = palette->GetPaletteEntries(0, 256, entries);
    // The pictures of one set share their colour table (and a picture mapped once has the
    // palette's own table): the translations found for the last few tables serve again while
    // the table and the palette are the same.
    struct Translation {
        bool valid = false;
        UINT count = 0, n = 0;
        PALETTEENTRY entries[256];
        RGBQUAD table[256];
        BYTE xlate[256];
    };
    // Each thread has its own four translations, so no lock is needed; the slots are overwritten
    // in turn.
    thread_local Translation recent[4];
    thread_local int nextSlot = 0;
    const UINT count = UINT(palette->GetEntryCount());
    const Translation* found = nullptr;
    // A palette of more than 256 entries never matches, since `entries` holds only the first 256
    // and a change beyond them would go unnoticed.
    for (const Translation& t : recent)
        if (t.valid && count <= 256 && t.count == count && t.n == n &&
            std::memcmp(t.entries, entries, n * sizeof(PALETTEENTRY)) == 0 &&
            std::memcmp(t.table, table, sizeof t.table) == 0)
            found = &t;
    if (!found) {
        Translation& t = recent[nextSlot];
        nextSlot = (nextSlot + 1) % 4;
        for (int i = 0; i < 256; ++i) {
            const UINT nearest = palette->GetNearestPaletteIndex(
                RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
            // A colour for which no nearest entry is found keeps its index.
            t.xlate[i] = nearest == CLR_INVALID ? BYTE(i) : BYTE(nearest);
        }
        t.valid = true;
        t.count = count;
        t.n = n;
        std::memcpy(t.entries, entries, n * sizeof(PALETTEENTRY));
        // Saved before the loop below overwrites the table, because a later picture is matched by
        // its colours before mapping.
        std::memcpy(t.table, table, sizeof t.table);
        found = &t;
    }
    const BYTE* xlate = found->xlate;
    const std::size_t size = std::size_t(GetStride()) * std::size_t(Height());
    for (std::size_t i = 0; i < size; ++i)
        m_pBits[i] = xlate[m_pBits[i]];
    // The pixels now hold palette indices, so the table must take the palette's colours or the
    // picture would show wrong ones.
    for (UINT i = 0; i < n; ++i) {
        table[i].rgbRed = entries[i].peRed;
        table[i].rgbGreen = entries[i].peGreen;
        table[i].rgbBlue = entries[i].peBlue;
    }
    // A mapped pixel may use an index above the old count, so a smaller biClrUsed would no longer
    // cover the table.
    m_pInfo->bmiHeader.biClrUsed = 256;
    return 1;
}
