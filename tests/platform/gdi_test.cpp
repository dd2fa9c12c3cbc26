/*
 * Draws through the GDI and WinG layer into small in-memory surfaces and compares pixels, indexes
 * and return values with expectations spelled out in the tests or computed by Qt. Surface holds
 * 8-bit pixels that are colour table indexes, and Picture holds 32-bit colour; MakeInfo and
 * ColorOfIndex use the same colour formula, so a blit from one to the other can be checked
 * exactly. A global test environment creates the Qt application before the first test, which fonts
 * depend on. The palette tests share one process-wide system palette and reset it before and after
 * each test.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPolygon>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/bitmap.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "platform/gdi/paint_dc.h"
#include "platform/gdi/palette.h"
#include "platform/gdi/pen.h"
#include "platform/gdi/region.h"
#include "platform/gdi/system_palette.h"
#include "platform/gdi/wing.h"

namespace {

// Creates the application object unless one exists already. The arguments are static because
// QGuiApplication keeps a reference to `argc`, and the object is left alive until the process
// ends.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "gdi_test";
        static char* argv[] = {name, nullptr};
        if (!QGuiApplication::instance())
            new QGuiApplication(argc, argv);
    }
};
// Runs during static initialisation, so the environment is registered before RUN_ALL_TESTS starts.
// GoogleTest takes ownership of it; the variable exists only to force the call.
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// BITMAPINFO declares room for one colour. This has the same layout with all 256 behind the
// header, so a pointer to it can be cast to BITMAPINFO*.
struct Info256 {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// A negative `height` asks for top-down rows, as usual for a DIB. RGBQUAD stores blue first: entry
// 100 is {50, 155, 100, 0}, which is red 100, green 155, blue 50.
Info256 MakeInfo(int width, int height) {
    Info256 info{};
    // The 40 is the header's own size. A colour count of 0 means the full 256 entries at 8 bits
    // per pixel.
    info.header = {40, width, height, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
    // Entry i is (i, 255 - i, i / 2): distinct colours that identify the index.
    for (int i = 0; i < 256; ++i)
        info.colors[i] = {BYTE(i / 2), BYTE(255 - i), BYTE(i), 0};
    return info;
}

// Has to stay in step with the table in MakeInfo. Index 5 gives (5, 250, 2), with alpha 0xFF as
// qRgb sets it.
QRgb ColorOfIndex(int i) {
    return qRgb(i, 255 - i, i / 2);
}

// A WinG context with its own 8-bit bitmap selected.
struct Surface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    // Points into the memory of `bitmap`, so it is of no use once the bitmap is deleted.
    BYTE* bits = nullptr;
    int width = 0, height = 0;

    // The bitmap has to be selected before anything is drawn: the WinG calls and At() reach the
    // pixels through the context, not through `bits`.
    Surface(int w, int h, bool topDown = true) : width(w), height(h) {
        dc = WinGCreateDC();
        Info256 info = MakeInfo(w, topDown ? -h : h);
        void* p = nullptr;
        bitmap = WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&info), &p);
        bits = static_cast<BYTE*>(p);
        SelectObject(dc, bitmap);
    }
    // The context goes first, so the bitmap is no longer selected when it is deleted.
    ~Surface() {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // DIB rows are padded to a multiple of four bytes: width 4 takes 4 bytes, width 5 takes 8.
    int Stride() const { return (width + 3) & ~3; }
    // Row() takes the picture row counted from the top, so the same (x, y) works for top-down and
    // bottom-up bitmaps. The column is not range-checked; callers stay within `width`.
    BYTE& At(int x, int y) { return CDC::FromHandle(dc)->GetSurface()->Row(y)[x]; }
    void Fill(BYTE v) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                At(x, y) = v;
    }
    // Rows as digits 0-9, a-j for 10-19 ('?' above), top row first.
    std::string Rows() {
        std::string out;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                out += At(x, y) < 20 ? "0123456789abcdefghij"[At(x, y)] : '?';
            // The separator goes between rows and not after the last, so a 4 x 2 surface of zeros
            // reads "0000/0000".
            out += y + 1 < height ? "/" : "";
        }
        return out;
    }
};

// A colour picture with a context drawing on it.
struct Picture {
    // Declared before `dc`, which draws into it; members are destroyed in reverse order, so the
    // context goes before its image.
    QImage image;
    CDC dc;
    explicit Picture(int w, int h, QRgb fill = qRgb(1, 2, 3)) : image(w, h, QImage::Format_RGB32) {
        image.fill(fill);
        dc.Attach(&image);
    }
    // Forces the alpha byte to 0xFF, because Format_RGB32 does not use it for colour while qRgb
    // always sets it. Without this, equal colours could compare unequal.
    QRgb At(int x, int y) const { return image.pixel(x, y) | 0xFF000000u; }
};

// A 4 x 4 source whose pixel (x, y) is 1 + x + 4y (digits 1..g).
void FillNumbered(Surface& s) {
    // Values start at 1, so a destination cleared to 0 shows which pixels a copy left alone. They
    // stay distinct as long as rows have at most four pixels.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            s.At(x, y) = BYTE(1 + x + 4 * y);
}

}  // namespace

// ---- 8-bit surfaces -------------------------------------------------------------------------

TEST(WinGSurface, ByteCopiesAreClippedToBothSurfaces) {
    // Clipping one side has to shift the other by the same amount. With destination origin (-1,
    // -2), pixel (0, 0) takes source (1, 2), which is 1 + 1 + 8 = 10, shown as 'a'. With source
    // origin (-1, -1), source (0, 0) lands on (1, 1), and row 0 and column 0 stay untouched.
    struct Case {
        const char* name;
        int x, y, w, h, sx, sy;
        const char* expected;  // destination rows after the copy onto a field of 0s
    } cases[] = {
        {"inside", 1, 1, 2, 2, 0, 0, "0000/0120/0560/0000"},
        {"past the right and bottom edges", 2, 2, 4, 4, 0, 0, "0000/0000/0012/0056"},
        {"negative destination origin", -1, -2, 4, 4, 0, 0, "abc0/efg0/0000/0000"},
        {"negative source origin", 0, 0, 3, 3, -1, -1, "0000/0120/0560/0000"},
        {"source block past its edge", 0, 0, 4, 4, 2, 2, "bc00/fg00/0000/0000"},
        {"entirely outside", 5, 0, 2, 2, 0, 0, "0000/0000/0000/0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface src(4, 4), dst(4, 4);
        FillNumbered(src);
        dst.Fill(0);
        // TRUE is expected even for the block that lies entirely outside: clipping everything away
        // is not a failure.
        EXPECT_TRUE(WinGBitBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy));
        EXPECT_EQ(dst.Rows(), c.expected);
    }
}

TEST(WinGSurface, OverlappingCopyWithinOneSurfaceReadsBeforeWriting) {
    Surface s(4, 4);
    FillNumbered(s);
    // Row 2 is filled from row 1, which this same copy changes. A plain top-down copy would read
    // the new row 1 (5123) and leave 9512 in row 2; the right answer, from the old 5678, is 9567.
    EXPECT_TRUE(WinGBitBlt(s.dc, 1, 1, 3, 3, s.dc, 0, 0));
    EXPECT_EQ(s.Rows(), "1234/5123/9567/d9ab");
}

TEST(WinGSurface, BottomUpBitsHoldTheLastRowFirst) {
    Surface s(4, 2, /*topDown=*/false);
    // Writes one stride through the raw pointer. Because the bitmap is bottom-up, this is picture
    // row 1, the lower one; row 0 keeps the zeros a new bitmap starts with.
    std::memset(s.bits, 7, s.Stride());  // first row in memory
    EXPECT_EQ(s.At(0, 1), 7);
    EXPECT_EQ(s.At(0, 0), 0);
    Picture screen(4, 2);
    EXPECT_TRUE(WinGBitBlt(screen.dc, 0, 0, 4, 2, s.dc, 0, 0));
    EXPECT_EQ(screen.At(3, 1), ColorOfIndex(7));
    EXPECT_EQ(screen.At(3, 0), ColorOfIndex(0));
}

TEST(WinGSurface, ConvertsToColourThroughTheColourTableWithinTheClip) {
    Surface src(4, 4);
    FillNumbered(src);
    QImage image(6, 6, QImage::Format_RGB32);
    image.fill(qRgb(1, 2, 3));
    {
        // A paint context limited to (0, 0)-(4, 3): nothing lands outside it.
        CPaintDC dc(&image, RECT{0, 0, 4, 3});
        // With the block placed at (1, -1), target (x, y) shows source (x - 1, y + 1). Target (3,
        // 2) is therefore source (2, 3), whose value is 1 + 2 + 12 = 15.
        EXPECT_TRUE(WinGBitBlt(dc.GetSafeHdc(), 1, -1, 4, 4, src.dc, 0, 0));
        RECT box;
        EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
        EXPECT_EQ(box, (RECT{0, 0, 4, 3}));
    }
    EXPECT_EQ(image.pixel(1, 0) | 0xFF000000u, ColorOfIndex(5));   // source (0, 1)
    EXPECT_EQ(image.pixel(3, 2) | 0xFF000000u, ColorOfIndex(15));  // source (2, 3)
    EXPECT_EQ(image.pixel(0, 0) | 0xFF000000u, qRgb(1, 2, 3));     // left of the block
    EXPECT_EQ(image.pixel(4, 0) | 0xFF000000u, qRgb(1, 2, 3));     // outside the update rect
    EXPECT_EQ(image.pixel(1, 3) | 0xFF000000u, qRgb(1, 2, 3));     // below the update rect

    // A changed colour table shows in the next blit.
    const RGBQUAD white{255, 255, 255, 0};
    // Both table calls return the number of entries handled. Entry 5 is chosen because source
    // pixel (0, 1) holds 5, so the blit below must show white without any change to the pixels.
    EXPECT_EQ(WinGSetDIBColorTable(src.dc, 5, 1, &white), 1u);
    RGBQUAD back{};
    EXPECT_EQ(WinGGetDIBColorTable(src.dc, 5, 1, &back), 1u);
    EXPECT_EQ(back.rgbRed, 255);
    Picture screen(2, 2);
    EXPECT_TRUE(WinGBitBlt(screen.dc, 0, 0, 1, 1, src.dc, 0, 1));
    EXPECT_EQ(screen.At(0, 0), qRgb(255, 255, 255));
}

TEST(WinGSurface, StretchSamplesThePixelUnderEachCentre) {
    Surface src(4, 4);
    FillNumbered(src);
    Surface up(4, 4);
    up.Fill(0);
    // Doubling maps target column x to source column (x + 0.5) / 2 of the block: the centres 0.25,
    // 0.75, 1.25 and 1.75 give columns 0, 0, 1, 1. The block starts at (1, 1), so the first pixel
    // is 6.
    EXPECT_TRUE(WinGStretchBlt(up.dc, 0, 0, 4, 4, src.dc, 1, 1, 2, 2));
    EXPECT_EQ(up.Rows(), "6677/6677/aabb/aabb");
    Surface down(2, 2);
    // Halving puts the centres at 1.0 and 3.0, so columns and rows 1 and 3 are taken. Rounding
    // down to the left corner instead would give 1 and 3 in the top row, not 6 and 8.
    EXPECT_TRUE(WinGStretchBlt(down.dc, 0, 0, 2, 2, src.dc, 0, 0, 4, 4));
    EXPECT_EQ(down.Rows(), "68/eg");  // (1, 1), (3, 1), (1, 3), (3, 3)

    // The colour path samples the same pixels.
    Picture screen(4, 4);
    EXPECT_TRUE(WinGStretchBlt(screen.dc, 0, 0, 4, 4, src.dc, 1, 1, 2, 2));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(screen.At(x, y), ColorOfIndex(up.At(x, y))) << x << "," << y;
}

TEST(WinGSurface, BadInputFailsCleanly) {
    HDC dc = WinGCreateDC();
    // Each row starts from a valid 8-bit header and spoils it in one respect. The last one would
    // need 100000 x 100000 bytes, more than a 32-bit size can hold, so the size check must not be
    // done in wrapped arithmetic.
    struct Case {
        const char* name;
        LONG width, height;
        WORD bits;
        DWORD compression;
        DWORD colors;
    } cases[] = {
        {"24 bits per pixel", 8, 8, 24, BI_RGB, 0}, {"4 bits per pixel", 8, 8, 4, BI_RGB, 0},
        {"zero width", 0, 8, 8, BI_RGB, 0},         {"zero height", 8, 0, 8, BI_RGB, 0},
        {"negative width", -8, 8, 8, BI_RGB, 0},    {"compressed", 8, 8, 8, 1, 0},
        {"too many colours", 8, 8, 8, BI_RGB, 257}, {"too large", 100000, -100000, 8, BI_RGB, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Info256 info = MakeInfo(c.width, c.height);
        info.header.biBitCount = c.bits;
        info.header.biCompression = c.compression;
        info.header.biClrUsed = c.colors;
        // Starts as a non-null value, so the null check below proves that a failing call clears
        // the output pointer rather than leaving it as it was.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(WinGCreateBitmap(dc, reinterpret_cast<BITMAPINFO*>(&info), &bits), nullptr);
        EXPECT_EQ(bits, nullptr);
    }
    Info256 good = MakeInfo(4, 4);
    void* bits = nullptr;
    EXPECT_EQ(WinGCreateBitmap(nullptr, reinterpret_cast<BITMAPINFO*>(&good), &bits), nullptr);
    EXPECT_EQ(WinGCreateBitmap(dc, nullptr, &bits), nullptr);

    Surface s(4, 4);
    Picture screen(4, 4);
    EXPECT_FALSE(WinGBitBlt(nullptr, 0, 0, 4, 4, s.dc, 0, 0));
    EXPECT_FALSE(WinGBitBlt(screen.dc, 0, 0, 4, 4, nullptr, 0, 0));
    EXPECT_FALSE(WinGBitBlt(screen.dc, 0, 0, 4, 4, dc, 0, 0));  // no WinG bitmap selected
    // An empty block is an error here, unlike a non-empty block that is clipped away completely.
    EXPECT_FALSE(WinGBitBlt(screen.dc, 0, 0, 0, 4, s.dc, 0, 0));
    EXPECT_FALSE(WinGStretchBlt(screen.dc, 0, 0, 4, 4, s.dc, 0, 0, 0, 4));
    // No WinG bitmap is selected in `dc`, so there is no colour table to change and the count is
    // 0.
    EXPECT_EQ(WinGSetDIBColorTable(dc, 0, 1, good.colors), 0u);

    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));  // a deleted context's handle is unknown
    // The deleted handle must be refused both as target and as source.
    EXPECT_FALSE(WinGBitBlt(dc, 0, 0, 4, 4, s.dc, 0, 0));
    EXPECT_FALSE(WinGBitBlt(screen.dc, 0, 0, 4, 4, dc, 0, 0));

    // Deleting the selected bitmap leaves the context without a surface, not dangling.
    Surface gone(4, 4);
    // Deletes the bitmap while it is still selected; the context then has to behave like one
    // without a bitmap.
    EXPECT_TRUE(DeleteObject(gone.bitmap));
    EXPECT_FALSE(WinGBitBlt(screen.dc, 0, 0, 4, 4, gone.dc, 0, 0));
    EXPECT_FALSE(DeleteObject(gone.bitmap));
    // Cleared so that ~Surface does not hand the already deleted handle to DeleteObject once more.
    gone.bitmap = nullptr;
}

TEST(WinGSurface, StretchDIBitsCountsBottomUpSourceRowsFromTheBottom) {
    Info256 info = MakeInfo(4, 2);            // bottom-up
    BYTE bits[8] = {1, 1, 1, 1, 2, 2, 2, 2};  // bottom row 1, top row 2
    Picture screen(4, 1);
    // Source row 0 of a bottom-up DIB is the bottom one, which comes first in memory, so index 1
    // is expected and not 2. The return value is the number of scan lines; the second call asks
    // for DIB_PAL_COLORS and gets 0, which means it was refused.
    EXPECT_EQ(StretchDIBits(screen.dc, 0, 0, 4, 1, 0, 0, 4, 1, bits,
                            reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS, SRCCOPY),
              1);
    EXPECT_EQ(screen.At(0, 0), ColorOfIndex(1));
    EXPECT_EQ(StretchDIBits(screen.dc, 0, 0, 4, 1, 0, 0, 4, 1, bits,
                            reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS, SRCCOPY),
              0);
}

// ---- Palettes -------------------------------------------------------------------------------

namespace {

// The system palette is a single object for the whole process. Without a reset on both sides,
// colours realised in one test would change the indexes found in the next.
class PaletteTest : public ::testing::Test {
  protected:
    void SetUp() override { gdi::SystemPalette::Instance().Reset(); }
    void TearDown() override { gdi::SystemPalette::Instance().Reset(); }

    // A palette of the test colour table, every entry PC_RESERVED (as a bitmap's palette is
    // made), then turned into an identity palette the way the media layer does it.
    void MakeIdentity(CPalette& palette, CDC& dc) {
        gdi::LogPaletteBlock lp(256);
        for (int i = 0; i < 256; ++i) {
            const QRgb c = ColorOfIndex(i);
            lp.Entries()[i] = {BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c)), PC_RESERVED};
        }
        ASSERT_TRUE(palette.CreatePalette(lp.get()));
        // Switching to SYSPAL_NOSTATIC and back is the customary way to clear the free system
        // entries before realising. Ending on SYSPAL_STATIC puts the 20 static colours back in
        // force: ten at each end.
        SetSystemPaletteUse(dc, SYSPAL_NOSTATIC);
        SetSystemPaletteUse(dc, SYSPAL_STATIC);
        // Realising while selected copies the colours into the system palette, where they stay
        // after the old palette is selected again.
        CPalette* old = dc.SelectPalette(&palette, FALSE);
        dc.RealizePalette();
        dc.SelectPalette(old, FALSE);
        PALETTEENTRY system[256];
        ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, system), 256u);
        // The static entries 0..9 and 246..255 get no flag; the 236 between them are PC_RESERVED,
        // which AnimatePalette needs before it may change them.
        for (int i = 0; i < 256; ++i)
            system[i].peFlags = (i < 10 || i >= 246) ? 0 : PC_RESERVED;
        palette.ResizePalette(256);
        // Overwrites the palette with what the system palette holds, so entry i equals system
        // entry i. Entry 100 started as ColorOfIndex(100) and is now ColorOfIndex(90), because
        // realising moved the colours up by ten.
        palette.SetPaletteEntries(0, 256, system);
    }
};

}  // namespace

TEST_F(PaletteTest, RealisingFillsTheFreeEntriesAndAnIdentityPaletteMapsOneToOne) {
    Picture screen(4, 4);
    PALETTEENTRY e{};
    // Read before any palette is realised: index 249 belongs to the static colours at the upper
    // end, and it is pure red.
    GetSystemPaletteEntries(screen.dc, 249, 1, &e);
    EXPECT_EQ((std::vector<int>{e.peRed, e.peGreen, e.peBlue}), (std::vector<int>{255, 0, 0}));

    CPalette palette;
    MakeIdentity(palette, screen.dc);
    // The first realisation put bitmap colours 0..235 into system entries 10..245.
    PALETTEENTRY system[256];
    GetSystemPaletteEntries(screen.dc, 0, 256, system);
    // Of 256 bitmap colours only 236 fit between the static ones, so colour 0 lands in entry 10
    // and colour 235 in entry 245.
    EXPECT_EQ(qRgb(system[10].peRed, system[10].peGreen, system[10].peBlue), ColorOfIndex(0));
    EXPECT_EQ(qRgb(system[245].peRed, system[245].peGreen, system[245].peBlue), ColorOfIndex(235));
    EXPECT_EQ(system[0].peRed, 0);
    EXPECT_EQ(system[255].peRed, 255);

    screen.dc.SelectPalette(&palette, FALSE);
    screen.dc.RealizePalette();
    // This one-to-one mapping is what lets bytes of a back buffer serve directly as screen
    // indexes.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(palette.SystemIndex(i), i) << i;
    // RealizePalette returns how many entries changed, so 0 means the screen needs no repaint.
    EXPECT_EQ(screen.dc.RealizePalette(), 0u);  // nothing changes a second time
    // The context reports an 8-bit palette display with 20 reserved colours even though Picture
    // stores 32-bit pixels.
    EXPECT_EQ(GetDeviceCaps(screen.dc, RASTERCAPS) & RC_PALETTE, RC_PALETTE);
    EXPECT_EQ(GetDeviceCaps(screen.dc, SIZEPALETTE), 256);
    EXPECT_EQ(GetDeviceCaps(screen.dc, NUMCOLORS), 20);
    EXPECT_EQ(GetDeviceCaps(screen.dc, BITSPIXEL), 8);
    EXPECT_EQ(GetDeviceCaps(screen.dc, LOGPIXELSY), 96);
}

TEST_F(PaletteTest, AnimationChangesWhatTheNextBlitShows) {
    Picture screen(2, 1);
    CPalette palette;
    MakeIdentity(palette, screen.dc);
    // A back buffer whose colour table equals the identity palette.
    Surface back(2, 1);
    RGBQUAD table[256];
    PALETTEENTRY entries[256];
    palette.GetPaletteEntries(0, 256, entries);
    // The byte order differs: PALETTEENTRY starts with red, RGBQUAD with blue.
    for (int i = 0; i < 256; ++i)
        table[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    WinGSetDIBColorTable(back.dc, 0, 256, table);
    back.At(0, 0) = 100;
    back.At(1, 0) = 5;  // a static entry: not animated

    screen.dc.SelectPalette(&palette, FALSE);
    screen.dc.RealizePalette();
    ASSERT_TRUE(WinGBitBlt(screen.dc, 0, 0, 2, 1, back.dc, 0, 0));
    const QRgb before = qRgb(entries[100].peRed, entries[100].peGreen, entries[100].peBlue);
    EXPECT_EQ(screen.At(0, 0), before);

    const PALETTEENTRY glow{250, 10, 20, PC_RESERVED};
    // The back buffer's own colour table is not touched. The new colour can appear only if the
    // blit sends byte 100 through the realised palette.
    palette.AnimatePalette(100, 1, &glow);
    PALETTEENTRY flat{1, 2, 3, 0};
    // Entry 5 has no PC_RESERVED flag, so this request must leave it alone; the pixel with index 5
    // keeps its old colour below.
    palette.AnimatePalette(5, 1, &flat);
    ASSERT_TRUE(WinGBitBlt(screen.dc, 0, 0, 2, 1, back.dc, 0, 0));
    EXPECT_EQ(screen.At(0, 0), qRgb(250, 10, 20));
    EXPECT_EQ(screen.At(1, 0), qRgb(entries[5].peRed, entries[5].peGreen, entries[5].peBlue));

    // Realising again after the animation keeps the animated colour on screen.
    screen.dc.RealizePalette();
    ASSERT_TRUE(WinGBitBlt(screen.dc, 0, 0, 2, 1, back.dc, 0, 0));
    EXPECT_EQ(screen.At(0, 0), qRgb(250, 10, 20));

    // Without the palette the bytes show the colour table itself.
    screen.dc.SelectPalette(CPalette::Stock(DEFAULT_PALETTE), FALSE);
    ASSERT_TRUE(WinGBitBlt(screen.dc, 0, 0, 2, 1, back.dc, 0, 0));
    EXPECT_EQ(screen.At(0, 0), before);
}

TEST_F(PaletteTest, NearestIndexAndBadPalettes) {
    gdi::LogPaletteBlock lp(3);
    lp.Entries()[0] = {0, 0, 0, 0};
    lp.Entries()[1] = {200, 0, 0, 0};
    lp.Entries()[2] = {0, 0, 200, 0};
    HPALETTE palette = CreatePalette(lp.get());
    ASSERT_NE(palette, nullptr);
    // Nearest means the smallest colour distance: (180, 30, 0) is 400 + 900 = 1300 from entry 1 by
    // squares, but 33300 from black. Pure blue is 3025 from entry 2.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(180, 30, 0)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0, 0, 255)), 2u);
    EXPECT_TRUE(DeleteObject(palette));
    EXPECT_EQ(GetNearestPaletteIndex(palette, 0), CLR_INVALID);

    lp.get()->palVersion = 0x200;
    EXPECT_EQ(CreatePalette(lp.get()), nullptr);
    // Restores the valid version so that the empty entry count is the one thing wrong in the next
    // call.
    lp.get()->palVersion = 0x300;
    lp.get()->palNumEntries = 0;
    EXPECT_EQ(CreatePalette(lp.get()), nullptr);
    EXPECT_EQ(CreatePalette(nullptr), nullptr);
    EXPECT_EQ(SetSystemPaletteUse(nullptr, 7), SYSPAL_ERROR);
}

// ---- Regions --------------------------------------------------------------------------------

TEST(Region, PolygonHitTestsMatchThePolygonFill) {
    // Slanted edges are the point here: on them it matters whether a pixel exactly on an edge
    // counts as inside. The star crosses itself, so its two fill modes give different areas.
    const std::vector<std::vector<POINT>> shapes = {
        {{20, 0}, {40, 15}, {20, 30}, {0, 15}},   // diamond
        {{12, 40}, {50, 40}, {60, 70}, {0, 70}},  // trapezoid, as a square seen in perspective
        {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}},  // star: the fill rules differ inside
    };
    for (const auto& shape : shapes) {
        for (int mode : {ALTERNATE, WINDING}) {
            SCOPED_TRACE(testing::Message()
                         << "shape " << &shape - shapes.data() << " mode " << mode);
            HRGN region = CreatePolygonRgn(shape.data(), int(shape.size()), mode);
            ASSERT_NE(region, nullptr);
            QPolygon polygon;
            for (const POINT& p : shape)
                polygon << QPoint(p.x, p.y);
            const Qt::FillRule rule = mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
            const CRgn* rgn = CRgn::FromHandle(region);
            // Scans a margin around the shapes, which span 0..60 by 0..70, so points just outside
            // are tested too.
            for (int y = -2; y < 75; ++y) {
                for (int x = -2; x < 65; ++x) {
                    // Qt's own point test is the reference. Both the hit test and the pixel area
                    // used for clipping must agree with it, or a click and the drawn shape would
                    // differ at the border.
                    const bool fill = polygon.containsPoint(QPoint(x, y), rule);
                    ASSERT_EQ(PtInRegion(region, x, y) != FALSE, fill) << x << "," << y;
                    ASSERT_EQ(rgn->Area().contains(QPoint(x, y)), fill) << x << "," << y;
                }
            }
            DeleteObject(region);
        }
    }
    const POINT star[] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
    HRGN alternate = CreatePolygonRgn(star, 5, ALTERNATE);
    HRGN winding = CreatePolygonRgn(star, 5, WINDING);
    // From (10, 10) a ray to the right crosses two edges that both run downwards. Two crossings
    // are even, hence outside for ALTERNATE; their winding number is 2, not zero, hence inside for
    // WINDING.
    EXPECT_FALSE(PtInRegion(alternate, 10, 10));
    EXPECT_TRUE(PtInRegion(winding, 10, 10));
    DeleteObject(alternate);
    DeleteObject(winding);
}

TEST(Region, ARectangleListIsTheUnionOfItsRectangles) {
    std::vector<std::vector<RECT>> lists = {
        {},
        {{0, 0, 0, 5}, {3, 3, 2, 9}},                       // empty ones add nothing
        {{0, 0, 10, 10}},                                   // one
        {{0, 0, 10, 10}, {10, 0, 20, 10}},                  // side by side: one band
        {{0, 0, 10, 10}, {0, 10, 10, 20}},                  // stacked
        {{0, 0, 10, 10}, {5, 5, 15, 15}, {30, 0, 40, 40}},  // overlapping and apart
        {{5, 5, 15, 15}, {0, 0, 30, 30}, {-5, 2, 3, 4}},    // nested, negative coordinates
    };
    // A fixed seed with unsigned wrap-around gives the same lists on each run, so a failing list
    // number can be reproduced. The result uses bits from 16 up, because the low bits of such a
    // generator repeat quickly, and lies in 0..n-1.
    std::uint32_t seed = 12345;
    auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % unsigned(n));
    };
    for (int k = 0; k < 200; ++k) {
        std::vector<RECT> list;
        for (int i = 0, n = 1 + next(40); i < n; ++i) {
            // Position and size are drawn in a fixed order, as braces evaluate from left to right.
            // Sizes run from 0 to 79, so some lists contain empty rectangles as well.
            const int x = next(600), y = next(440);
            list.push_back(RECT{x, y, x + next(80), y + next(80)});
        }
        lists.push_back(list);
    }
    for (const auto& list : lists) {
        SCOPED_TRACE(testing::Message() << "list " << &list - lists.data());
        // Builds the reference by adding one rectangle at a time, leaving out the empty or
        // inverted ones.
        QRegion expected;
        for (const RECT& r : list)
            if (r.left < r.right && r.top < r.bottom)
                expected |= QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
        CRgn rgn;
        ASSERT_TRUE(rgn.CreateRectListRgn(list.data(), int(list.size())));
        // The symmetric difference is empty exactly when both regions cover the same pixels.
        EXPECT_TRUE((rgn.Area() ^ expected).isEmpty());
        // Qt's own form: no rectangles overlap and their areas add up.
        qint64 area = 0;
        // Same coverage does not rule out overlapping pieces, but the sum does. {0, 0, 10, 10} and
        // {5, 5, 15, 15} cover 175 pixels; kept as two overlapping squares they would add up to
        // 200.
        for (const QRect& r : rgn.Area())
            area += qint64(r.width()) * r.height();
        qint64 expectedArea = 0;
        for (const QRect& r : expected)
            expectedArea += qint64(r.width()) * r.height();
        EXPECT_EQ(area, expectedArea);
    }
    CRgn none;
    // A null list with a count above 0 is refused, while the empty list above succeeds with count
    // 0.
    EXPECT_FALSE(none.CreateRectListRgn(nullptr, 2));
}

TEST(Region, CombineOffsetAndBox) {
    CRgn a, b, c;
    ASSERT_TRUE(a.CreateRectRgn(0, 0, 10, 10));
    ASSERT_TRUE(b.CreateRectRgn(5, 5, 20, 20));
    // CombineRgn writes into an existing region, so `c` is created empty first.
    ASSERT_TRUE(c.CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(c.Type(), NULLREGION);
    EXPECT_TRUE(a.PtInRegion(9, 9));
    EXPECT_FALSE(a.PtInRegion(10, 9));  // right and bottom edges are outside

    RECT box;
    // The union is not a rectangle, hence COMPLEXREGION. Its box reaches (20, 20), yet (15, 2)
    // lies inside the box and outside both squares.
    EXPECT_EQ(c.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
    EXPECT_EQ(c.GetRgnBox(&box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 20, 20}));
    EXPECT_FALSE(c.PtInRegion(15, 2));
    // The intersection is the single rectangle (5, 5)-(10, 10), so the type changes to
    // SIMPLEREGION although the same `c` is reused.
    EXPECT_EQ(c.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
    c.GetRgnBox(&box);
    EXPECT_EQ(box, (RECT{5, 5, 10, 10}));
    // The difference is `a` without the corner it shares with `b`, an L shape that keeps the box
    // (0, 0)-(10, 10); the offset below moves it to (100, 50)-(110, 60).
    EXPECT_EQ(c.CombineRgn(&a, &b, RGN_DIFF), COMPLEXREGION);
    EXPECT_FALSE(c.PtInRegion(7, 7));
    EXPECT_TRUE(c.PtInRegion(2, 7));
    EXPECT_EQ(c.OffsetRgn(100, 50), COMPLEXREGION);
    c.GetRgnBox(&box);
    EXPECT_EQ(box, (RECT{100, 50, 110, 60}));
    EXPECT_EQ(c.CombineRgn(&a, &b, 99), RGN_ERROR);
    EXPECT_EQ(c.CombineRgn(&a, nullptr, RGN_OR), RGN_ERROR);

    // An offset polygon keeps hitting exactly.
    const POINT diamond[] = {{20, 0}, {40, 15}, {20, 30}, {0, 15}};
    CRgn d;
    ASSERT_TRUE(d.CreatePolygonRgn(diamond, 4, WINDING));
    // The top corner moves from (20, 0) to (25, 0), so (25, 1) is now inside and (20, 1), just
    // below the old corner, is outside.
    d.OffsetRgn(5, 0);
    EXPECT_TRUE(d.PtInRegion(25, 1));
    EXPECT_FALSE(d.PtInRegion(20, 1));

    const POINT two[] = {{0, 0}, {5, 5}};
    // Two points enclose no area; a polygon needs at least three.
    EXPECT_EQ(CreatePolygonRgn(two, 2, WINDING), nullptr);
    EXPECT_EQ(CreatePolygonRgn(diamond, 4, 7), nullptr);
    EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
}

TEST(Region, ClipsDrawingToThePolygon) {
    Picture screen(40, 30, qRgb(0, 0, 0));
    const POINT diamond[] = {{20, 0}, {40, 15}, {20, 30}, {0, 15}};
    CRgn region;
    region.CreatePolygonRgn(diamond, 4, ALTERNATE);
    EXPECT_EQ(screen.dc.SelectClipRgn(&region), COMPLEXREGION);
    CBrush white(RGB(255, 255, 255));
    RECT all{0, 0, 40, 30};
    // The rectangle covers the whole picture, so any pixel left black was held back by the clip
    // region. PtInRegion says which ones those must be.
    screen.dc.FillRect(&all, &white);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(screen.At(x, y) == qRgb(255, 255, 255), region.PtInRegion(x, y) != FALSE)
                << x << "," << y;
}

// ---- Drawing --------------------------------------------------------------------------------

TEST(DeviceContext, LinesLeaveOutTheirEndPointAndAClosedOutlineIsWhole) {
    Picture screen(12, 12, qRgb(0, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    // A new context starts with the stock black pen, and SelectObject returns the pen it replaces
    // so that it can be restored.
    CPen* old = screen.dc.SelectObject(&pen);
    EXPECT_EQ(old, CPen::Stock(BLACK_PEN));
    screen.dc.MoveTo(1, 1);
    EXPECT_TRUE(screen.dc.LineTo(5, 1));
    EXPECT_EQ(screen.At(4, 1), qRgb(255, 0, 0));
    EXPECT_EQ(screen.At(5, 1), qRgb(0, 0, 0));
    // The current position moves to the end point even though that pixel is not drawn, so the next
    // LineTo begins by drawing it.
    EXPECT_EQ(screen.dc.GetCurrentPosition(), (POINT{5, 1}));

    // The board border: (2, 4)-(10, 4)-(10, 10)-(2, 10)-(2, 4).
    screen.image.fill(qRgb(0, 0, 0));
    screen.dc.MoveTo(2, 4);
    screen.dc.LineTo(10, 4);
    screen.dc.LineTo(10, 10);
    screen.dc.LineTo(2, 10);
    // Each line leaves out its last pixel and the next one starts there. This final line returns
    // to (2, 4), which the first one has already drawn, so no corner is missing.
    screen.dc.LineTo(2, 4);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool border = (x >= 2 && x <= 10 && (y == 4 || y == 10)) ||
                                (y >= 4 && y <= 10 && (x == 2 || x == 10));
            ASSERT_EQ(screen.At(x, y) == qRgb(255, 0, 0), border) << x << "," << y;
        }
    // Puts the old pen back before `pen` goes out of scope, and shows that `pen` was still the
    // selected one.
    EXPECT_EQ(screen.dc.SelectObject(old), &pen);
}

TEST(DeviceContext, ShapesFillWithTheBrushAndOutlineWithThePen) {
    Picture screen(10, 10, qRgb(0, 0, 0));
    CPen pen(PS_SOLID, 1, RGB(255, 0, 0));
    CBrush brush(RGB(0, 0, 255));
    screen.dc.SelectObject(&pen);
    CBrush* oldBrush = screen.dc.SelectObject(&brush);
    EXPECT_EQ(oldBrush, CBrush::Stock(WHITE_BRUSH));
    // The right and bottom edges are exclusive: (1, 1, 6, 5) covers x 1..5 and y 1..4, so (5, 4)
    // is the last outline pixel and (6, 4) is untouched.
    EXPECT_TRUE(screen.dc.Rectangle(1, 1, 6, 5));
    EXPECT_EQ(screen.At(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(screen.At(5, 4), qRgb(255, 0, 0));
    EXPECT_EQ(screen.At(3, 2), qRgb(0, 0, 255));
    EXPECT_EQ(screen.At(6, 4), qRgb(0, 0, 0));
    EXPECT_EQ(screen.At(5, 5), qRgb(0, 0, 0));

    screen.image.fill(qRgb(0, 0, 0));
    CBrush green(RGB(0, 255, 0));
    const RECT r{2, 2, 8, 8};
    // FrameRect draws a one-pixel border with the brush, not with the selected pen, and does not
    // fill the inside.
    screen.dc.FrameRect(&r, &green);
    EXPECT_EQ(screen.At(2, 5), qRgb(0, 255, 0));
    EXPECT_EQ(screen.At(7, 7), qRgb(0, 255, 0));
    EXPECT_EQ(screen.At(4, 4), qRgb(0, 0, 0));
    EXPECT_EQ(screen.At(8, 8), qRgb(0, 0, 0));

    EXPECT_TRUE(screen.dc.PatBlt(0, 0, 3, 3, WHITENESS));
    EXPECT_EQ(screen.At(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(screen.dc.SetPixel(9, 9, RGB(9, 8, 7)), RGB(9, 8, 7));
    EXPECT_EQ(screen.dc.GetPixel(9, 9), RGB(9, 8, 7));
    // x = 10 is one past the last column, and CLR_INVALID is no colour a pixel can have.
    EXPECT_EQ(screen.dc.GetPixel(10, 9), CLR_INVALID);

    // A pen deleted while selected leaves the context drawing with the stock pen.
    {
        // The pen's destructor runs at the closing brace while it is still selected; the context
        // must not keep a pointer to it.
        CPen temporary(PS_SOLID, 1, RGB(1, 1, 1));
        screen.dc.SelectObject(&temporary);
    }
    EXPECT_EQ(screen.dc.GetCurrentPen(), CPen::Stock(BLACK_PEN));
    screen.dc.MoveTo(0, 9);
    EXPECT_TRUE(screen.dc.LineTo(3, 9));
}

TEST(DeviceContext, DrawsOnAnEightBitSurfaceInColourTableIndexes) {
    Surface s(8, 8);
    s.Fill(0);
    CDC* dc = CDC::FromHandle(s.dc);
    // QRgb keeps red in bits 16..23 while RGB() takes it as its first argument and packs it
    // lowest, so the parts are taken out one by one. Using exact table colours makes the expected
    // indexes 9 and 3 certain.
    CBrush brush(
        RGB(ColorOfIndex(9) >> 16 & 0xFF, ColorOfIndex(9) >> 8 & 0xFF, ColorOfIndex(9) & 0xFF));
    CPen pen(PS_SOLID, 1,
             RGB(qRed(ColorOfIndex(3)), qGreen(ColorOfIndex(3)), qBlue(ColorOfIndex(3))));
    dc->SelectObject(&brush);
    dc->SelectObject(&pen);
    EXPECT_TRUE(dc->Rectangle(1, 1, 5, 5));
    EXPECT_EQ(s.Rows(), "00000000/03333000/03993000/03993000/03333000/00000000/00000000/00000000");
    // Starts at (6, 6) and asks for 9 x 9 pixels on an 8 x 8 surface, so it must be clipped; the
    // pattern is the brush, index 9.
    EXPECT_TRUE(dc->PatBlt(6, 6, 9, 9, PATCOPY));
    EXPECT_EQ(s.At(7, 7), 9);
    // WHITENESS sets the index to 0xFF instead of looking for white in the table. By squared
    // distance the nearest match would be index 170.
    EXPECT_TRUE(dc->PatBlt(0, 6, 1, 1, WHITENESS));
    EXPECT_EQ(s.At(0, 6), 0xFF);
    EXPECT_EQ(dc->GetPixel(2, 2),
              RGB(qRed(ColorOfIndex(9)), qGreen(ColorOfIndex(9)), qBlue(ColorOfIndex(9))));
}

TEST(DeviceContext, BlitsBetweenColourPicturesAndIntoEightBits) {
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateCompatibleBitmap(nullptr, 4, 4));
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    // A new memory context already has the stock bitmap selected, and that is what comes back
    // here.
    EXPECT_EQ(memory.SelectObject(&bitmap), CBitmap::Stock());
    CBrush red(RGB(255, 0, 0));
    const RECT r{0, 0, 2, 2};
    // Only the upper left quarter becomes red; the rest keeps the black the bitmap starts with,
    // which the later copies rely on.
    memory.FillRect(&r, &red);

    Picture screen(4, 4, qRgb(0, 0, 0));
    // Source (x, y) lands on (x + 1, y + 1): (2, 2) shows red source (1, 1), and (3, 3) shows
    // black source (2, 2).
    EXPECT_TRUE(screen.dc.BitBlt(1, 1, 3, 3, &memory, 0, 0, SRCCOPY));
    EXPECT_EQ(screen.At(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(screen.At(3, 3), qRgb(0, 0, 0));
    EXPECT_EQ(screen.At(0, 0), qRgb(0, 0, 0));
    // DSTINVERT needs no source, so a null context is accepted; SRCCOPY reads one and fails with
    // the same arguments.
    EXPECT_TRUE(screen.dc.BitBlt(0, 0, 4, 4, nullptr, 0, 0, DSTINVERT));
    EXPECT_EQ(screen.At(0, 0), qRgb(255, 255, 255));
    EXPECT_FALSE(screen.dc.BitBlt(0, 0, 4, 4, nullptr, 0, 0, SRCCOPY));

    // Into an 8-bit surface a colour becomes its nearest colour-table index.
    Surface s(4, 4);
    s.Fill(0);
    EXPECT_TRUE(CDC::FromHandle(s.dc)->BitBlt(0, 0, 4, 4, &memory, 0, 0, SRCCOPY));
    const int nearest = s.At(0, 0);
    // Index 0 would be bright green, (0, 255, 0), and is also the fill value, so a pixel that was
    // not written would be noticed.
    EXPECT_NE(nearest, 0);
    EXPECT_EQ(s.At(3, 3), 113);  // black: (113, 142, 56) is the table's nearest
    // After this the object still exists but has no handle, and a blit from it must fail like one
    // from a null context.
    memory.DeleteDC();
    EXPECT_EQ(memory.GetSafeHdc(), nullptr);
    EXPECT_FALSE(screen.dc.BitBlt(0, 0, 4, 4, &memory, 0, 0, SRCCOPY));
}

// ---- Text -----------------------------------------------------------------------------------

TEST(Text, MissingFacesFallBackToMetricTwins) {
    struct Case {
        const char* face;
        const char* expected;
    } cases[] = {
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"Courier New", "Liberation Mono"},
        {"No Such Face", "DejaVu Sans"},
        {"", "DejaVu Sans"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        // A twin is used only for a face that is missing, so the row has nothing to test where the
        // face is installed.
        if (QFontDatabase::hasFamily(c.face))
            continue;  // installed here: drawn as itself
        EXPECT_EQ(gdi::ResolveFontFamily(c.face).toStdString(), c.expected);
    }
    EXPECT_EQ(gdi::ResolveFontFamily("Liberation Serif").toStdString(), "Liberation Serif");
}

TEST(Text, ExtentsAndMetricsFollowTheFontHeight) {
    Picture screen(200, 60);
    CFont small, large, cell;
    // A negative height gives the character height, a positive one the height of the whole cell.
    // That is why `cell` is compared with tmHeight directly below, and the others are not.
    small.CreateFont(-10, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    large.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    cell.CreateFont(30, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Courier New");
    const char* sample = "White  00:00:00";
    screen.dc.SelectObject(&small);
    const SIZE a = screen.dc.GetTextExtent(sample);
    CFont* previous = screen.dc.SelectObject(&large);
    EXPECT_EQ(previous, &small);
    const SIZE b = screen.dc.GetTextExtent(sample);
    EXPECT_GT(a.cx, 0);
    // The size doubles and the weight grows, so about twice the width is expected; one and a half
    // times leaves room for rounding and for differences between fonts.
    EXPECT_GT(b.cx, a.cx * 3 / 2);
    EXPECT_GT(b.cy, a.cy);
    EXPECT_LT(screen.dc.GetTextExtent(sample, 5).cx, b.cx);

    TEXTMETRIC tm;
    ASSERT_TRUE(screen.dc.GetTextMetrics(&tm));
    // Layout code may use either call for the line height, so both must give the same number.
    EXPECT_EQ(tm.tmHeight, b.cy);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmWeight, FW_BOLD);
    screen.dc.SelectObject(&cell);
    ASSERT_TRUE(screen.dc.GetTextMetrics(&tm));
    EXPECT_NEAR(tm.tmHeight, 30, 1);

    // Measuring with DT_CALCRECT agrees with the extent.
    screen.dc.SelectObject(&large);
    // Begins as a 1 x 1 rectangle, so the final size must come from DT_CALCRECT. Only width and
    // height are compared, not where the rectangle ends up.
    RECT r{10, 5, 11, 6};
    EXPECT_EQ(screen.dc.DrawText(sample, -1, &r, DT_CALCRECT | DT_SINGLELINE | DT_CENTER), b.cy);
    EXPECT_EQ(r.right - r.left, b.cx);
    EXPECT_EQ(r.bottom - r.top, b.cy);
}

namespace {
// The smallest rectangle around the pixels that differ from `background`.
QRect Ink(const QImage& image, QRgb background) {
    // A null rectangle united with a pixel gives that pixel, so the result stays empty when
    // nothing differs from the background.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) | 0xFF000000u) != (background | 0xFF000000u))
                ink |= QRect(x, y, 1, 1);
    return ink;
}
}  // namespace

TEST(Text, DrawsWithAFallbackFace) {
    Picture screen(240, 80, qRgb(255, 255, 255));
    CFont font;
    font.CreateFont(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    screen.dc.SelectObject(&font);
    screen.dc.SetBkMode(TRANSPARENT);
    screen.dc.SetTextColor(RGB(0, 0, 0));
    ASSERT_TRUE(screen.dc.TextOut(10, 10, "Check"));
    const QRect ink = Ink(screen.image, qRgb(255, 255, 255));
    ASSERT_FALSE(ink.isEmpty());
    // The ink has to stay within the measured extent, starting at (10, 10). If it did not, text
    // would be cut off in rectangles sized by GetTextExtent.
    const SIZE extent = screen.dc.GetTextExtent("Check");
    EXPECT_GE(ink.left(), 10);
    EXPECT_GE(ink.top(), 10);
    EXPECT_LE(ink.right(), 10 + extent.cx);
    EXPECT_LE(ink.bottom(), 10 + extent.cy);

    // Centred in a rectangle, the text's ink is centred too; outside the rectangle nothing.
    screen.image.fill(qRgb(255, 255, 255));
    RECT box{0, 0, 240, 80};
    EXPECT_GT(screen.dc.DrawText("Check", -1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 0);
    const QRect centred = Ink(screen.image, qRgb(255, 255, 255));
    // The text cell is centred, not its ink: side bearings and the unused space for descenders
    // shift the ink a little, hence the tolerances.
    EXPECT_NEAR(centred.center().x(), 120, 6);
    EXPECT_NEAR(centred.center().y(), 40, 8);

    // An opaque background fills the whole text cell.
    screen.image.fill(qRgb(255, 255, 255));
    screen.dc.SetBkMode(OPAQUE);
    screen.dc.SetBkColor(RGB(0, 255, 0));
    screen.dc.TextOut(0, 0, "Check");
    EXPECT_EQ(screen.At(0, 0), qRgb(0, 255, 0));
    // The last pixel of the cell may be background or part of a letter, so the check is merely
    // that it is no longer white. Just beyond the extent, the picture must still be white.
    EXPECT_EQ(screen.At(extent.cx - 1, extent.cy - 1) == qRgb(255, 255, 255), false);
    EXPECT_EQ(screen.At(extent.cx + 1, 0), qRgb(255, 255, 255));
}

TEST(Text, DrawsOnAnEightBitSurfaceInWholeIndexes) {
    Surface s(120, 40);
    s.Fill(0);
    CDC* dc = CDC::FromHandle(s.dc);
    CFont font;
    font.CreateFont(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Times New Roman");
    dc->SelectObject(&font);
    dc->SetBkMode(TRANSPARENT);
    // Uses a colour that is exactly table entry 200, so no nearest match is involved in the text's
    // index.
    dc->SetTextColor(
        RGB(qRed(ColorOfIndex(200)), qGreen(ColorOfIndex(200)), qBlue(ColorOfIndex(200))));
    ASSERT_TRUE(dc->TextOut(4, 4, "Mate"));
    int inked = 0;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            // Smoothed edges would mix text and background colours and turn into unrelated
            // indexes; whole pixels leave just 0 and 200.
            ASSERT_TRUE(s.At(x, y) == 0 || s.At(x, y) == 200) << x << "," << y;
            inked += s.At(x, y) == 200;
        }
    // The loop above would also pass on a blank surface, so this makes sure that letters were
    // really drawn.
    EXPECT_GT(inked, 20);
}
