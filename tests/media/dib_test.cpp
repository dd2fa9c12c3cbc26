/*
 * Builds small 8-bit bitmaps in memory and checks how CDIB reads, loads, copies, draws on and
 * recolours them. Images come from EncodeBitmap or MakeBmp and go through ReadBitmapImage, either
 * directly or by way of Load, which looks in the named archive and then in gfx.bag. Results are
 * compared pixel by pixel through GetPixelAddress, which counts rows from the top although they
 * are stored bottom-up. The palette tests carry a colour table into a DibPalette and map pixels to
 * palette entries; they depend on the palette display setting, which lives outside the bitmap.
 */
#include "media/dib.h"

#include <gtest/gtest.h>

#include <cstring>

#include "media/bag_archive.h"
#include "media/bmp_writer.h"
#include "media/dib_palette.h"
#include "media/media_host.h"
#include "support/media_fixtures.h"

namespace {

using media_test::MakeBmp;
using media_test::TempFolder;

// Values grow by 7 per column and 13 per row, (1, 1) giving 20, so shifted, flipped or swapped
// pixels show up. The mask wraps the sum to fit a byte.
int Diagonal(int x, int y) {
    return (x * 7 + y * 13) & 0xFF;
}
int Zero(int, int) {
    return 0;
}

// Loops over the bitmap's own size, so callers have to check the size themselves; an empty bitmap
// would pass. A failed assertion ends this helper but not the test that called it.
void ExpectPixels(const CDIB& dib, int (*pixel)(int, int)) {
    for (int y = 0; y < dib.Height(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            ASSERT_EQ(*dib.GetPixelAddress(x, y), pixel(x, y)) << x << "," << y;
}

TEST(Dib, WrittenBmpsReadBackPixelExact) {
    // Odd widths exercise the row padding.
    for (int width : {1, 5, 8, 13}) {
        // Rows are padded to a multiple of four bytes: these widths give strides of 4, 8, 8 and
        // 16, and only width 8 needs no padding.
        SCOPED_TRACE(width);
        CDIB original(width, 7);
        media_test::Fill(original, Diagonal);
        // A new bitmap starts with a grey ramp, so one changed entry proves that the copy took its
        // table from the file and not from that default.
        original.GetColorTable()[3] = RGBQUAD{1, 2, 3, 0};
        const std::vector<BYTE> bmp = EncodeBitmap(original);
        CDIB copy;
        ASSERT_EQ(copy.ReadBitmapImage(bmp.data(), bmp.size()), 1);
        EXPECT_EQ(copy.Width(), width);
        EXPECT_EQ(copy.Height(), 7);
        EXPECT_EQ(copy.GetColorCount(), 256);
        EXPECT_EQ(std::memcmp(copy.GetColorTable(), original.GetColorTable(), 1024), 0);
        ExpectPixels(copy, Diagonal);
    }
}

TEST(Dib, CoreHeadersAndShortColourTables) {
    const std::vector<BYTE> core = MakeBmp(3, 2, Diagonal, true);
    CDIB a;
    ASSERT_EQ(a.ReadBitmapImage(core.data(), core.size()), 1);
    // The core header is turned into the 40-byte info header, so the bitmap holds the same header
    // form whichever one was read.
    EXPECT_EQ(a.GetBitmapInfo()->bmiHeader.biSize, 40u);
    EXPECT_EQ(a.GetColorCount(), 256);
    const RGBQUAD c = a.GetColorTable()[200];  // triple (blue, green, red) became a quad
    // The three channels have different values, so exchanging two of them would be noticed.
    EXPECT_EQ(c.rgbRed, 200);
    EXPECT_EQ(c.rgbGreen, 55);
    EXPECT_EQ(c.rgbBlue, 100);
    ExpectPixels(a, Diagonal);

    const std::vector<BYTE> sixteen = MakeBmp(4, 4, Diagonal, false, 16);
    CDIB b;
    ASSERT_EQ(b.ReadBitmapImage(sixteen.data(), sixteen.size()), 1);
    EXPECT_EQ(b.GetColorCount(), 16);
    EXPECT_EQ(b.GetColorTable()[15].rgbRed, 15);
    // Pixel values go beyond the 16 colours, up to 3 * 7 + 3 * 13 = 60 at (3, 3), and the reader
    // keeps them unchanged.
    ExpectPixels(b, Diagonal);
}

// Damaged members: each read fails and leaves the bitmap as it was.
TEST(Dib, DamagedBmpsAreRefusedAndLeaveTheBitmapAlone) {
    const std::vector<BYTE> good = MakeBmp(6, 4, Diagonal);  // bits at 1078, 24 per row
    // Patches a copy in place, so the bytes must fit inside it. The file header takes 14 bytes,
    // with the size at 2 and the bits offset at 10; the info header after it has width, height,
    // depth and colour count at 4, 8, 14 and 32.
    auto set = [&](std::size_t at, std::vector<BYTE> bytes) {
        std::vector<BYTE> b = good;
        std::memcpy(b.data() + at, bytes.data(), bytes.size());
        return b;
    };
    auto u32 = [](DWORD v) {
        return std::vector<BYTE>{BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)};
    };
    struct Case {
        const char* name;
        std::vector<BYTE> bmp;
    };
    // Six pixels are padded to 8 bytes, so the good file has 1078 + 4 * 8 = 1110. A size of 1109
    // leaves the bits one byte short, 5000 claims more than was passed in, and a bits offset of
    // 2000 lies past the end. Width 0x7FFFFFFF cannot be rounded up to a multiple of four in a
    // signed 32-bit integer. The cut at 300 falls within the colour table, which runs from 54 to
    // 1078.
    const Case cases[] = {
        {"empty", {}},
        {"not BM", set(0, {'B', 'N'})},
        {"file header only", std::vector<BYTE>(good.begin(), good.begin() + 14)},
        {"unknown header size", set(14, u32(64))},
        {"more than 256 colours", set(14 + 32, u32(257))},
        {"4 bits per pixel", set(14 + 14, {4, 0})},
        {"zero width", set(14 + 4, u32(0))},
        {"negative height", set(14 + 8, u32(DWORD(-4)))},
        {"huge picture", set(14 + 4, u32(0x7FFFFFFF))},
        {"bits shorter than the picture", set(2, u32(1078 + 8 * 4 - 1))},
        {"size past the member", set(2, u32(5000))},
        {"bits offset past the size", set(10, u32(2000))},
        {"cut in the bits", std::vector<BYTE>(good.begin(), good.end() - 1)},
        {"cut in the colour table", std::vector<BYTE>(good.begin(), good.begin() + 300)},
    };
    // One bitmap with known contents goes through all cases, so a read that changed something
    // before failing would show in its size or pixels.
    CDIB dib(2, 2);
    media_test::Fill(dib, Diagonal);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dib.ReadBitmapImage(c.bmp.data(), c.bmp.size()), 0);
        EXPECT_EQ(dib.Width(), 2);
        ExpectPixels(dib, Diagonal);
    }
}

TEST(Dib, LoadFallsBackToGfxBag) {
    TempFolder dir;
    // null.bmp and bad.bmp exist in gfx.bag alone, and the two good pictures differ in width, so
    // Width tells which one was loaded.
    BagPacker set, gfx;
    set.Add("pawn.bmp", MakeBmp(4, 3, Diagonal));
    gfx.Add("null.bmp", MakeBmp(2, 2, Zero));
    gfx.Add("bad.bmp", {'B', 'M'});
    ASSERT_TRUE(set.Write(dir.Path("set.bag").c_str()));
    ASSERT_TRUE(gfx.Write(dir.Path("gfx.bag").c_str()));

    CDIB dib;
    EXPECT_EQ(dib.Load(dir.Folder().c_str(), "set.bag", "PAWN.BMP"), 1);
    EXPECT_EQ(dib.Width(), 4);
    ExpectPixels(dib, Diagonal);
    EXPECT_EQ(dib.Load(dir.Folder().c_str(), "set.bag", "null.bmp"), 1);
    EXPECT_EQ(dib.Width(), 2);
    // The fallback also applies when the named archive itself cannot be opened.
    EXPECT_EQ(dib.Load(dir.Folder().c_str(), "missing.bag", "null.bmp"), 1);
    EXPECT_EQ(dib.Load(dir.Folder().c_str(), "set.bag", "gone.bmp"), 0);
    // The member is found but holds just two bytes, so the read fails and the earlier picture of
    // width 2 stays.
    EXPECT_EQ(dib.Load(dir.Folder().c_str(), "set.bag", "bad.bmp"), 0);
    EXPECT_EQ(dib.Width(), 2);
    // An empty name fails before any archive is opened.
    EXPECT_EQ(dib.Load(dir.Folder().c_str(), "set.bag", ""), 0);
    EXPECT_EQ(dib.Load(dir.Folder().c_str(), "set.bag", nullptr), 0);
    // The shared archive must not be left open by the loads above, neither the successful ones nor
    // the failed ones.
    EXPECT_FALSE(media::PictureArchive().IsOpen());
}

// Rows as strings, top first; '.' is 0.
std::vector<std::string> Picture(const CDIB& d) {
    // One character per pixel is readable for the values 0 to 9, so the pictures drawn in these
    // tests keep to that range.
    std::vector<std::string> rows;
    for (int y = 0; y < d.Height(); ++y) {
        std::string row;
        for (int x = 0; x < d.Width(); ++x) {
            const int v = *d.GetPixelAddress(x, y);
            row += v == 0 ? '.' : char('0' + v);
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(Dib, CopyBitsSkipsTheTransparentIndexAndClips) {
    CDIB src(3, 2), dst(5, 4);
    const BYTE pattern[2][3] = {{1, 0, 2}, {0, 3, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            *src.GetPixelAddress(x, y) = pattern[y][x];
    // The source has no 9, so a 9 that remains marks a pixel the copy did not touch.
    auto fresh = [&] {
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                *dst.GetPixelAddress(x, y) = 9;
    };
    fresh();
    // The last argument is the index to skip: with 0 the background shows through at the zeros,
    // while -1 below skips nothing and copies them too.
    src.CopyBits(&dst, 1, 1, 3, 2, 0, 0, 0);
    EXPECT_EQ(Picture(dst), (std::vector<std::string>{"99999", "91929", "99399", "99999"}));
    fresh();
    src.CopyBits(&dst, 1, 1, 3, 2, 0, 0, -1);
    EXPECT_EQ(Picture(dst), (std::vector<std::string>{"99999", "91.29", "9.3.9", "99999"}));
    fresh();
    src.CopyBits(&dst, 3, 3, 3, 2, 0, 0, -1);  // reaches past the destination
    EXPECT_EQ(Picture(dst), (std::vector<std::string>{"99999", "99999", "99999", "9991."}));
    fresh();
    // Clipping at the left and top also moves the start in the source: its pixels from (1, 1) on,
    // 3 and 0, land at (0, 0) and (1, 0).
    src.CopyBits(&dst, -1, -1, 3, 2, 0, 0, -1);  // starts before it
    EXPECT_EQ(Picture(dst), (std::vector<std::string>{"3.999", "99999", "99999", "99999"}));
    fresh();
    src.CopyBits(&dst, 0, 0, 0, 2, 0, 0, -1);
    src.CopyBits(&dst, 0, 0, 3, 2, 5, 0, -1);  // source block outside the source
    EXPECT_EQ(Picture(dst)[0], "99999");
}

// Rows long enough for the copy's wide steps, at every width and offset that leaves a different
// tail, against the rule byte by byte: every byte but the transparent index lands.
TEST(Dib, TransparentCopiesOfWideRowsMatchTheByteRule) {
    CDIB src(61, 3), dst(70, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 61; ++x)
            *src.GetPixelAddress(x, y) = BYTE((x * 37 + y * 11) % 3 == 0 ? 5 : x * 7 + y);
    for (int w = 1; w <= 61; w += 3) {
        // At offset 9 the full width of 61 ends exactly at 70, the destination's right edge.
        for (int dx : {0, 3, 9}) {
            SCOPED_TRACE(testing::Message() << "width " << w << " at " << dx);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 70; ++x)
                    *dst.GetPixelAddress(x, y) = BYTE(200 + x % 50);
            src.CopyBits(&dst, dx, 0, w, 3, 0, 0, 5);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 70; ++x) {
                    const bool inside = x >= dx && x < dx + w && x - dx < 61;
                    // Outside the block the model uses the transparent index, so the same
                    // comparison also proves that the copy writes nothing beside its block.
                    const BYTE s = inside ? *src.GetPixelAddress(x - dx, y) : BYTE(5);
                    ASSERT_EQ(*dst.GetPixelAddress(x, y), s != 5 ? s : BYTE(200 + x % 50))
                        << x << "," << y;
                }
        }
    }
}

TEST(Dib, PixelAddressesStopAtTheEdges) {
    // Row y starts (height - 1 - y) * stride bytes into the bits: with 3 rows of 8 bytes, row 0
    // lies at 16 and row 2 at 0.
    CDIB d(6, 3);
    EXPECT_EQ(d.GetPixelAddress(0, 0), d.GetBits() + 2 * d.GetStride());  // bottom-up rows
    EXPECT_EQ(d.GetPixelAddress(5, 2), d.GetBits() + 5);
    EXPECT_EQ(d.GetPixelAddress(6, 0), nullptr);
    EXPECT_EQ(d.GetPixelAddress(0, 3), nullptr);
    EXPECT_EQ(d.GetPixelAddress(-1, 0), nullptr);
    EXPECT_EQ(d.GetStride(), 8);
}

TEST(Dib, MapsPixelsToTheNearestPaletteColour) {
    CDIB d(2, 1);  // grey ramp
    *d.GetPixelAddress(0, 0) = 10;
    *d.GetPixelAddress(1, 0) = 250;
    gdi::LogPaletteBlock block(3);
    // White comes before black, so both pixels must change: grey 10 is nearest to black at entry
    // 1, grey 250 to white at entry 0.
    block.Entries()[0] = {255, 255, 255, 0};
    block.Entries()[1] = {0, 0, 0, 0};
    block.Entries()[2] = {128, 0, 0, 0};
    CPalette palette;
    ASSERT_TRUE(palette.CreatePalette(block.get()));

    // With palette display off the call reports success and leaves the pixels alone. This is
    // checked first because the real mapping overwrites them.
    media::SetPaletteDisplay(false);
    EXPECT_EQ(d.MapColorsToPalette(&palette), 1);
    EXPECT_EQ(*d.GetPixelAddress(0, 0), 10);
    media::SetPaletteDisplay(true);
    EXPECT_EQ(d.MapColorsToPalette(nullptr), 0);
    ASSERT_EQ(d.MapColorsToPalette(&palette), 1);
    EXPECT_EQ(*d.GetPixelAddress(0, 0), 1);
    EXPECT_EQ(*d.GetPixelAddress(1, 0), 0);
    // The colour table is replaced along with the pixels, because the new indices refer to the
    // palette's entries.
    EXPECT_EQ(d.GetColorTable()[2].rgbRed, 128);
    EXPECT_EQ(d.GetBitmapInfo()->bmiHeader.biClrUsed, 256u);

    // A picture with the same colour table, after the palette has changed, follows the new
    // palette (a translation found for the old one must not serve it).
    CDIB e(2, 1);
    *e.GetPixelAddress(0, 0) = 10;
    *e.GetPixelAddress(1, 0) = 250;
    PALETTEENTRY swapped[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
    // Entries 0 and 1 trade places in the same palette object, so recognising the palette by its
    // address alone would give the old indices.
    ASSERT_EQ(palette.SetPaletteEntries(0, 2, swapped), 2u);
    ASSERT_EQ(e.MapColorsToPalette(&palette), 1);
    EXPECT_EQ(*e.GetPixelAddress(0, 0), 0);
    EXPECT_EQ(*e.GetPixelAddress(1, 0), 1);
    CDIB f(2, 1);  // and with the palette as it was at first, the first translation again
    *f.GetPixelAddress(0, 0) = 10;
    ASSERT_EQ(palette.SetPaletteEntries(0, 2, block.Entries()), 2u);
    ASSERT_EQ(f.MapColorsToPalette(&palette), 1);
    EXPECT_EQ(*f.GetPixelAddress(0, 0), 1);
}

TEST(DibPalette, TakesTheColourTableAndBecomesAnIdentityPalette) {
    const std::vector<BYTE> bmp = MakeBmp(2, 2, Diagonal, false, 40);
    CDIB d;
    ASSERT_EQ(d.ReadBitmapImage(bmp.data(), bmp.size()), 1);
    DibPalette palette;
    ASSERT_TRUE(palette.CreateFromDIB(&d));
    ASSERT_EQ(palette.GetEntryCount(), 40);
    PALETTEENTRY e;
    palette.GetPaletteEntries(39, 1, &e);
    EXPECT_EQ(e.peRed, 39);
    EXPECT_EQ(e.peFlags, PC_RESERVED);

    // The palette grows from 40 to 256 entries. The ten at each end, 0 to 9 and 246 to 255, are
    // where Windows keeps its static colours, so they do not carry PC_RESERVED.
    ASSERT_EQ(palette.MakeIdentity(), 1);
    ASSERT_EQ(palette.GetEntryCount(), 256);
    PALETTEENTRY all[256];
    palette.GetPaletteEntries(0, 256, all);
    EXPECT_EQ(all[0].peFlags, 0);
    EXPECT_EQ(all[9].peFlags, 0);
    EXPECT_EQ(all[10].peFlags, PC_RESERVED);
    EXPECT_EQ(all[245].peFlags, PC_RESERVED);
    EXPECT_EQ(all[246].peFlags, 0);
    // The bitmap's colours are all in it, so mapping the bitmap keeps every colour.
    const RGBQUAD before = d.GetColorTable()[Diagonal(1, 1)];
    // Mapping rewrites the table and may give the pixel another index, so the colour is saved by
    // value before and looked up through the pixel afterwards.
    ASSERT_EQ(d.MapColorsToPalette(&palette), 1);
    const RGBQUAD after = d.GetColorTable()[*d.GetPixelAddress(1, 1)];
    EXPECT_EQ(after.rgbRed, before.rgbRed);
    EXPECT_EQ(after.rgbGreen, before.rgbGreen);
    EXPECT_EQ(after.rgbBlue, before.rgbBlue);

    CDIB empty(1, 1);
    // An 8-bit picture has at most 256 colours, so a header claiming 300 is refused before a
    // palette is made from it.
    empty.GetBitmapInfo()->bmiHeader.biClrUsed = 300;
    EXPECT_FALSE(DibPalette().CreateFromDIB(&empty));
}

TEST(Dib, PixelDrawing) {
    CDIB d(6, 5);
    d.SetPenIndex(1);
    // The pixels set are (0, 0), (1, 1), (2, 1) and (3, 2).
    d.DrawLine(0, 0, 4, 2);  // stops short of (4, 2)
    d.SetPenIndex(2);
    // Right and bottom are excluded: columns 3 and 4 of rows 3 and 4 are filled.
    d.FillRect(3, 3, 5, 5);
    d.SetPenIndex(3);
    // Runs from x = -5 to x = 1 in row 4. The part left of the edge is clipped, and the right end
    // is included, unlike in DrawLine and FillRect.
    d.DrawHLine(-5, 1, 4);
    d.SetPixel(10, 10);  // outside: ignored
    EXPECT_EQ(Picture(d),
              (std::vector<std::string>{"1.....", ".11...", "...1..", "...22.", "33.22."}));
    CDIB q(6, 6);
    q.SetPenIndex(4);
    const POINT quad[4] = {{1, 1}, {5, 1}, {5, 5}, {1, 5}};
    // The right and bottom edges at 5 stay unfilled, as with FillRect, which leaves columns and
    // rows 1 to 4.
    q.FillQuad(quad);
    EXPECT_EQ(Picture(q), (std::vector<std::string>{"......", ".4444.", ".4444.", ".4444.",
                                                    ".4444.", "......"}));
}

TEST(Dib, CreateFailsWithoutAHeader) {
    CDIB d(4, 4);
    // Unlike a failed read, a failed Create gives up the old bitmap: header, size and pixels are
    // gone until a later Create succeeds.
    EXPECT_EQ(d.Create(0, 4), 0);
    EXPECT_EQ(d.GetBitmapInfo(), nullptr);
    EXPECT_EQ(d.Width(), 0);
    EXPECT_EQ(d.GetPixelAddress(0, 0), nullptr);
    EXPECT_EQ(d.Create(3, 2), 1);
    EXPECT_EQ(d.GetColorTable()[77].rgbGreen, 77);
}

}  // namespace
