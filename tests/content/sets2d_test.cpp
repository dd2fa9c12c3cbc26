// The 2-D sets as the board view will read them: archives opened by the program's archive
// reader, bitmaps by its CDIB loader, the names taken from the configuration record, every
// sprite on its board's palette with a transparent top-left pixel and inside its square.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

#include "content/sets2d.h"
#include "media/bag_archive.h"
#include "media/dib.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

class Sets2DTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kestrix-sets2d-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Writes an archive image into the test folder and returns the folder (with '/').
    std::string Write(const std::string& name, const std::vector<BYTE>& image) {
        std::ofstream(dir_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
        return dir_.string() + "/";
    }

    std::unique_ptr<CDIB> Load(const std::string& archive, const std::string& member) {
        auto dib = std::make_unique<CDIB>();
        if (!dib->Load((dir_.string() + "/").c_str(), archive.c_str(), member.c_str()))
            return nullptr;
        return dib;
    }

    fs::path dir_;
};

std::string Text(const std::array<BYTE, kBoardConfigSize>& r, std::size_t at) {
    return reinterpret_cast<const char*>(&r[at]);
}
DWORD U32(const std::array<BYTE, kBoardConfigSize>& r, std::size_t at) {
    return DWORD(r[at]) | DWORD(r[at + 1]) << 8 | DWORD(r[at + 2]) << 16 | DWORD(r[at + 3]) << 24;
}

bool SamePalette(const CDIB& a, const CDIB& b) {
    return a.GetColorCount() == 256 && b.GetColorCount() == 256 &&
           std::memcmp(a.GetColorTable(), b.GetColorTable(), 256 * sizeof(RGBQUAD)) == 0;
}

}  // namespace

// One set of each size, loaded by the names its configuration record gives.
TEST_F(Sets2DTest, EachSizeLoadsByTheRecordsNamesOnOnePaletteInsideItsSquares) {
    struct Case {
        int size, style, board;
    } cases[] = {{0, 0, 0}, {1, 1, 4}, {2, 3, 6}, {3, 4, 13}};
    for (const Case& c : cases) {
        SCOPED_TRACE(SetName2D(c.size, c.style, c.board));
        const Size2D& s = kSizes2D[c.size];
        const auto record = BoardConfig2D(c.size, c.style, c.board, true);
        const std::string archive = Text(record, 288);
        Write(archive, BuildSetArchive2D(c.size, c.style, c.board));

        BagArchive bag;
        ASSERT_TRUE(bag.Open((dir_ / archive).c_str(), 2, 1));
        EXPECT_EQ(bag.GetEntryCount(), 3 + 24 + 1);  // boards, pieces, end marker
        bag.Close();

        const std::string boardName = Text(record, 316);
        auto board = Load(archive, boardName);
        ASSERT_TRUE(board) << boardName;
        const int edge = 2 * s.origin + 8 * s.square;
        EXPECT_EQ(board->Width(), edge);
        EXPECT_EQ(board->Height(), edge);
        // The board view switches the variant's 8th character on a flip.
        std::string flipped = boardName;
        flipped[7] = '2';
        auto other = Load(archive, flipped);
        ASSERT_TRUE(other);
        EXPECT_TRUE(SamePalette(*board, *other));

        std::set<std::string> seen;
        for (int table = 0; table < 4; ++table)
            for (int piece = 0; piece < 6; ++piece) {
                const std::string name = Text(record, 358 + table * 84 + piece * 14);
                EXPECT_TRUE(seen.insert(name).second) << name;
                auto sprite = Load(archive, name);
                ASSERT_TRUE(sprite) << name;
                EXPECT_TRUE(SamePalette(*board, *sprite)) << name;
                const BYTE key = *sprite->GetPixelAddress(0, 0);
                EXPECT_EQ(key, kIndexKey) << name;
                // Placed as the board view places it, the sprite stays on the board, and its
                // opaque pixels do not leave the square's neighbourhood.
                const int x = s.origin + s.xOffset, y = s.origin + s.yOffset;
                EXPECT_GE(x, 0);
                EXPECT_LE(x + sprite->Width(), edge);
                EXPECT_LE(y + sprite->Height(), edge);
                int opaque = 0;
                for (int py = 0; py < sprite->Height(); ++py)
                    for (int px = 0; px < sprite->Width(); ++px)
                        opaque += *sprite->GetPixelAddress(px, py) != key;
                EXPECT_GT(opaque, sprite->Width() * sprite->Height() / 8) << name;
            }
    }
}

// Only the frame tells the variants apart: plain, labelled from White, labelled from Black.
TEST_F(Sets2DTest, BoardVariantsDifferOnlyInTheFrame) {
    const int size = 2;
    const Size2D& s = kSizes2D[size];
    const Picture plain = DrawBoard2D(size, 11, 2, 0);
    const Picture white = DrawBoard2D(size, 11, 2, 1);
    const Picture black = DrawBoard2D(size, 11, 2, 2);
    int frameDiffers = 0, squaresDiffer = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            const bool inside = x >= s.origin && y >= s.origin && x < s.origin + 8 * s.square &&
                                y < s.origin + 8 * s.square;
            const bool differs =
                plain.At(x, y) != white.At(x, y) || white.At(x, y) != black.At(x, y);
            (inside ? squaresDiffer : frameDiffers) += differs;
        }
    EXPECT_EQ(squaresDiffer, 0);
    EXPECT_GT(frameDiffers, 100);
    // Light squares where the board has them: a8 (top left) light, a1 dark.
    const BYTE a8 = plain.At(s.origin + s.square / 2, s.origin + s.square / 2);
    const BYTE a1 = plain.At(s.origin + s.square / 2, s.origin + 7 * s.square + s.square / 2);
    EXPECT_GE(a8, kRampLight);
    EXPECT_LT(a8, kRampLight + kRampLength);
    EXPECT_GE(a1, kRampDark);
    EXPECT_LT(a1, kRampDark + kRampLength);
}

// The raised picture is the normal one with a rim around it, in the same box.
TEST_F(Sets2DTest, RaisedPieceAddsOnlyARim) {
    const Picture normal = DrawPiece2D(3, 2, 0, 2, false, false);
    const Picture raised = DrawPiece2D(3, 2, 0, 2, false, true);
    ASSERT_EQ(normal.width, raised.width);
    int rim = 0;
    for (std::size_t i = 0; i < normal.pixels.size(); ++i) {
        if (normal.pixels[i] != kIndexKey)
            EXPECT_EQ(raised.pixels[i], normal.pixels[i]);
        else if (raised.pixels[i] != kIndexKey)
            rim += raised.pixels[i] == kIndexHalo;
    }
    EXPECT_GT(rim, 20);
    EXPECT_EQ(raised.At(0, 0), kIndexKey);
}

// Markers and the missing-piece picture are drawn onto every board, so their colours must be
// the fixed entries that every board palette shares.
TEST_F(Sets2DTest, TilesAndGfxLoadAndUseTheSharedEntries) {
    Write("tiles.bag", BuildTilesArchive());
    Write("gfx.bag", BuildGfxArchive());
    std::vector<std::unique_ptr<CDIB>> sprites;
    for (const auto& s : kSizes2D) {
        auto tile = Load("tiles.bag", std::string("tile") + s.code + ".bmp");
        ASSERT_TRUE(tile) << s.code;
        // Placed at (square x - x offset + shift + 1, square y - 1), it sits on the square's
        // centre, give or take a pixel.
        const int left = s.markerShift + 1, top = s.yOffset - 1;
        EXPECT_LE(std::abs(left + tile->Width() / 2 - s.square / 2), 1) << s.code;
        EXPECT_LE(std::abs(top + tile->Height() / 2 - s.square / 2), 1) << s.code;
        sprites.push_back(std::move(tile));
    }
    auto null = Load("gfx.bag", "null.bmp");
    ASSERT_TRUE(null);
    sprites.push_back(std::move(null));
    for (const auto& sprite : sprites) {
        EXPECT_EQ(*sprite->GetPixelAddress(0, 0), kIndexKey);
        for (int y = 0; y < sprite->Height(); ++y)
            for (int x = 0; x < sprite->Width(); ++x)
                ASSERT_LT(*sprite->GetPixelAddress(x, y), kRampWhitePieces);
        for (int board = 0; board < int(kBoards2D.size()); ++board) {
            const auto pal = Palette2D(2, board);
            for (int i = 0; i < kRampWhitePieces; ++i) {
                const RGBQUAD& q = sprite->GetColorTable()[i];
                EXPECT_EQ(DWORD(q.rgbRed) << 16 | DWORD(q.rgbGreen) << 8 | q.rgbBlue, pal[i]);
            }
        }
    }
    auto background = Load("gfx.bag", "jazzman.bmp");
    ASSERT_TRUE(background);
    EXPECT_EQ(background->Width(), 640);
    EXPECT_EQ(background->Height(), 480);
}

TEST_F(Sets2DTest, RecordsNameTheSetAsThePropertiesSheetBuildsThem) {
    const auto tiny = BoardConfig2D(0, 0, 0, true);
    EXPECT_EQ(U32(tiny, 0), 0u);
    EXPECT_EQ(U32(tiny, 12), 1u);
    EXPECT_EQ(Text(tiny, 28), "sets2d\\21\\BA\\");
    EXPECT_EQ(Text(tiny, 288), "BA21AW.bag");
    EXPECT_EQ(Text(tiny, 302), "21.dat");
    EXPECT_EQ(Text(tiny, 316), "BA21AWc1.bmp");
    EXPECT_EQ(Text(tiny, 344), "");
    EXPECT_EQ(Text(tiny, 358), "BA21AWp2.bmp");       // white pawn
    EXPECT_EQ(Text(tiny, 442 + 14), "BA21AWr4.bmp");  // white rook, raised
    EXPECT_EQ(Text(tiny, 526 + 28), "BA21AWn1.bmp");  // black knight
    EXPECT_EQ(Text(tiny, 610 + 70), "BA21AWq3.bmp");  // black queen, raised
    const auto plain = BoardConfig2D(3, 4, 13, false);
    EXPECT_EQ(U32(plain, 12), 0u);
    EXPECT_EQ(Text(plain, 316), "SC49TO.bmp");
    EXPECT_EQ(Text(plain, 28), "sets2d\\49\\SC\\");

    // The sheet's lists: 2 + 4 + 4 + 3 piece styles, each on all 14 boards.
    int sets = 0;
    for (int size = 0; size < 4; ++size)
        sets += int(OfferedStyles2D(size).size()) * int(kBoards2D.size());
    EXPECT_EQ(sets, 182);
}

TEST_F(Sets2DTest, PreviewArchiveHoldsEveryBoardInBothForms) {
    Write("2dstatmi.bag", BuildPreviewArchive2D());
    for (const auto& b : kBoards2D)
        for (const char* form : {"29.bmp", "29c1.bmp"}) {
            auto dib = Load("2dstatmi.bag", std::string(b.code) + form);
            ASSERT_TRUE(dib) << b.code << form;
            EXPECT_EQ(dib->Width(), 2 * kSizes2D[1].origin + 8 * kSizes2D[1].square);
        }
}
