/*
 * Checks the conversion between board squares and pixels, the configuration record and offset
 * tables a board is loaded from, and the way pieces take their position and depth from that board.
 * A test gives a geometry its layout with Lay, or fills its record from a file, and compares the
 * results with values worked out by hand. Where files, settings or sounds matter, a BoardApp is
 * created first: it supplies the install and data folders and a list of the sound calls made.
 * Pieces are built on a pointer to the geometry, so the geometry is declared before them and
 * outlives them.
 */
#include "board/board_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/chess_piece.h"
#include "platform/win/files.h"
#include "support/board_fixtures.h"

using board_test::BoardApp;
using board_test::BoxCounter;
using board_test::LaidOutGeometry;

namespace {

// ---- Squares and points ----------------------------------------------------------------------

struct SquareCase {
    const char* name;
    const char* dataFile;
    // TRUE turns the board round, so column and row both count from the other end: on the tiny
    // board a1 moves from the bottom left to the top right.
    BOOL flipped;
    // Rank comes before file, the order the geometry's methods take: e4 is written '4', 'e'.
    char rank, file;
    int x, y;
};

// Worked by hand from the layouts: x = width * column + origin + x offset, and the same for y.
const SquareCase kSquares[] = {
    {"tiny e4", "21.dat", FALSE, '4', 'e', 97, 97},
    {"tiny a1 flipped is top right", "21.dat", TRUE, '1', 'a', 157, 17},
    {"tiny h8 flipped is bottom left", "21.dat", TRUE, '8', 'h', 17, 157},
    {"small a8 negative offsets", "29.dat", FALSE, '8', 'a', 25, 24},
    {"small h1", "29.dat", FALSE, '1', 'h', 221, 220},
    {"medium d5 flipped", "37.dat", TRUE, '5', 'd', 173, 173},
    {"medium a1", "37.dat", FALSE, '1', 'a', 29, 281},
    {"large h8", "49.dat", FALSE, '8', 'h', 377, 41},
    {"large a1 flipped", "49.dat", TRUE, '1', 'a', 377, 41},
    {"unknown size uses the large layout", "99.dat", FALSE, '8', 'h', 377, 41},
};

// For e4 on the tiny board the column is 4 and the row counted from the top is 4, so both
// coordinates are 20 * 4 + 16 + 1 = 97. The small layout has offsets of -1 and -2, which is why a8
// lies at 25, 24 although its squares begin at 26.
TEST(BoardSquares, SquareToPointForEverySizeFlippedAndNot) {
    for (const SquareCase& c : kSquares) {
        SCOPED_TRACE(c.name);
        LaidOutGeometry g;
        g.Lay(c.dataFile, c.flipped);
        // No case expects -1, so an output that SquareToPoint leaves unwritten fails the
        // comparison.
        int x = -1, y = -1;
        g.SquareToPoint(c.rank, c.file, &x, &y, nullptr);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
}

// One point with the two answers expected for it: the square it lies on, if there is one, and
// whether it counts as outside the board.
struct PointCase {
    const char* name;
    const char* dataFile;
    BOOL flipped;
    POINT point;
    int found;  // 0: no square (outside, or inside the frame's last pixel row or column)
    char rank, file;
    bool outside = false;
};

// The tiny frame runs from 15 to 177 and its edges count as outside, while the squares cover 16 to
// 175, which is 8 * 20 pixels. That leaves 176 inside the frame but on no square. The medium cases
// take the last pixel of the last square, 26 + 7 * 36 + 35 = 313.
const PointCase kPoints[] = {
    {"tiny top-left square", "21.dat", FALSE, {17, 17}, 1, '8', 'a'},
    {"tiny top-left square flipped", "21.dat", TRUE, {17, 17}, 1, '1', 'h'},
    {"tiny first pixel inside the edge", "21.dat", FALSE, {16, 16}, 1, '8', 'a'},
    {"tiny left edge is outside", "21.dat", FALSE, {15, 100}, 0, 0, 0, true},
    {"tiny top edge is outside", "21.dat", FALSE, {100, 15}, 0, 0, 0, true},
    {"tiny right edge is outside", "21.dat", FALSE, {177, 100}, 0, 0, 0, true},
    {"tiny last column inside the frame is no square", "21.dat", FALSE, {176, 100}, 0, 0, 0},
    {"tiny last row flipped is no square", "21.dat", TRUE, {100, 176}, 0, 0, 0},
    {"small e4", "29.dat", FALSE, {26 + 4 * 28 + 5, 26 + 4 * 28 + 5}, 1, '4', 'e'},
    {"small bottom edge is outside", "29.dat", FALSE, {100, 8 * 28 + 27}, 0, 0, 0, true},
    {"medium bottom-right square",
     "37.dat",
     FALSE,
     {26 + 7 * 36 + 35, 26 + 7 * 36 + 35},
     1,
     '1',
     'h'},
    {"medium bottom-right square flipped",
     "37.dat",
     TRUE,
     {26 + 7 * 36 + 35, 26 + 7 * 36 + 35},
     1,
     '8',
     'a'},
    {"large left edge is outside", "49.dat", FALSE, {37, 200}, 0, 0, 0, true},
    {"large c6 flipped", "49.dat", TRUE, {38 + 5 * 48 + 1, 38 + 5 * 48 + 47}, 1, '6', 'c'},
};

TEST(BoardSquares, PointToSquareForEverySizeFlippedAndNot) {
    for (const PointCase& c : kPoints) {
        SCOPED_TRACE(c.name);
        LaidOutGeometry g;
        g.Lay(c.dataFile, c.flipped);
        char rank = 0, file = 0;
        EXPECT_EQ(g.PointToSquare(c.point, &rank, &file), c.found);
        // Asked separately from PointToSquare, because a result of 0 there does not mean outside:
        // at 176 on the tiny board there is no square, yet this must be false.
        EXPECT_EQ(g.IsOutsideBoard(c.point), c.outside);
        if (c.found) {
            EXPECT_EQ(rank, c.rank);
            EXPECT_EQ(file, c.file);
        }
    }
}

// The point a piece is placed at, moved half a square in, lies on that same square for every
// square, size and side.
TEST(BoardSquares, EverySquareMapsBackFromItsMiddle) {
    for (const char* dataFile : {"21.dat", "29.dat", "37.dat", "49.dat"})
        for (BOOL flipped : {FALSE, TRUE}) {
            LaidOutGeometry g;
            g.Lay(dataFile, flipped);
            for (char rank = '1'; rank <= '8'; ++rank)
                for (char file = 'a'; file <= 'h'; ++file) {
                    int x = 0, y = 0;
                    g.SquareToPoint(rank, file, &x, &y, nullptr);
                    // A piece's point may lie up to two pixels before its square or three pixels
                    // into it, so half a width is enough to land well inside. On the small board
                    // the vertical offset of -2 plus 14 gives pixel 12 of 28.
                    const int half = g.GetSquareWidth() / 2;
                    char r = 0, f = 0;
                    // Stops the whole test at the first miss, since r and f hold no square to
                    // compare then.
                    ASSERT_EQ(g.PointToSquare(POINT{x + half, y + half}, &r, &f), 1)
                        << dataFile << " " << flipped << " " << file << rank;
                    EXPECT_EQ(r, rank);
                    EXPECT_EQ(f, file);
                }
        }
}

TEST(BoardSquares, BoardRectangleAndUnknownSizeFallBack) {
    LaidOutGeometry tiny;
    tiny.Lay("21.dat", FALSE);
    // The rectangle is 162 pixels wide: eight squares of 20 and one frame pixel on each side.
    const RECT r = tiny.GetBoardRect();
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 15);
    EXPECT_EQ(r.right, 177);
    EXPECT_EQ(r.bottom, 177);

    LaidOutGeometry odd;  // no layout of its own: the large one, not an unset one
    odd.Lay("55.dat", FALSE);
    EXPECT_EQ(odd.GetSquareWidth(), 48);
    EXPECT_EQ(odd.GetOrigin(), 38);
    char rank = 0, file = 0;
    // The point tells the layouts apart. With origin 38 and width 48 it is two pixels into the top
    // row, rank 8; with the tiny layout it would already be in the second row, rank 7.
    EXPECT_EQ(odd.PointToSquare(POINT{40, 40}, &rank, &file), 1);
    EXPECT_EQ(rank, '8');
}

// ---- The record on disk ----------------------------------------------------------------------

// A record written byte by byte at the offsets of the file format.
std::string HandMadeRecord() {
    // The zero fill terminates the texts, which are copied in without their terminator, and gives
    // the unused ends of the fields a known value for the byte comparison after writing.
    std::string bytes(736, '\0');
    // Stores a number lowest byte first, so 9 becomes the bytes 9, 0, 0, 0 whatever the byte order
    // of the machine running the test.
    auto u32 = [&](std::size_t at, unsigned v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(v >> (8 * i));
    };
    auto text = [&](std::size_t at, const char* s) { std::memcpy(&bytes[at], s, std::strlen(s)); };
    // Seven 32-bit numbers fill bytes 0 to 27. The set folder follows with 260 bytes, then the
    // archive and data file with 14 each, the board bitmap with 28 and the offset file with 14,
    // which ends at 358.
    u32(0, 1);
    u32(4, 9);
    u32(8, 2);
    u32(12, 1);
    u32(16, 1);
    u32(20, 1);
    u32(24, 1);
    text(28, "sets3d\\9\\TW\\");
    text(288, "TW09OW.bag");
    text(302, "TW09OW.dat");
    text(316, "TW09OWC1.bmp");
    text(344, "TW09OW.flt");
    const char* letters = "prnbkq";
    // The digit in the picture names of each table, in file order: white normal, white raised,
    // black normal, black raised.
    const int picture[4] = {2, 4, 1, 3};
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 6; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "TW09OW%c%d.bmp", letters[i], picture[t]);
            // Each table takes 84 bytes, six names of 14. The raised black queen is at t = 3 and i
            // = 5, so at 358 + 252 + 70 = 680, and the last name ends at 694 where the description
            // begins.
            text(358 + t * 84 + i * 14, name);
        }
    text(694, "3d custom board");
    return bytes;
}

// Goes both ways on one record: the getters show that each value was taken from the right offset,
// and the written copy shows that nothing is lost or moved.
TEST(BoardRecord, ReadsEveryFieldAtItsOffsetAndWritesTheSameBytes) {
    BoardApp env;
    env.tree.Write("install/TEST.CFG", HandMadeRecord());
    LaidOutGeometry g;
    ASSERT_EQ(g.ReadConfig("TEST.CFG"), 1);
    const BoardConfig* c = g.GetConfig();
    EXPECT_EQ(c->kind, 1u);
    EXPECT_EQ(g.GetTileSet(), 9u);
    EXPECT_EQ(g.GetDepthMode(), 2u);
    EXPECT_EQ(c->colourVariant, 1u);
    EXPECT_EQ(c->flipped, 1u);
    EXPECT_EQ(g.GetCopiedFiles(), 1u);
    EXPECT_EQ(g.GetOffsetTablesFlag(), 1u);
    EXPECT_STREQ(c->setFolder, "sets3d\\9\\TW\\");
    EXPECT_STREQ(g.GetArchive(), "TW09OW.bag");
    EXPECT_STREQ(g.GetDataFile(), "TW09OW.dat");
    EXPECT_STREQ(g.GetBoardBitmap(), "TW09OWC1.bmp");
    EXPECT_STREQ(g.GetOffsetFile(), "TW09OW.flt");
    EXPECT_STREQ(g.GetWhiteNormal(0), "TW09OWp2.bmp");
    EXPECT_STREQ(g.GetWhiteRaised(2), "TW09OWn4.bmp");
    EXPECT_STREQ(g.GetBlackNormal(4), "TW09OWk1.bmp");
    EXPECT_STREQ(g.GetBlackRaised(5), "TW09OWq3.bmp");
    EXPECT_STREQ(c->description, "3d custom board");

    g.WriteConfig("COPY.CFG");
    // Compares all 736 bytes, so the length and the zeros behind each text have to match as well
    // as the values.
    EXPECT_EQ(env.tree.Read("install/COPY.CFG"), HandMadeRecord());
}

TEST(BoardRecord, MissingFileKeepsTheRecordAndLeavesAnEmptyFile) {
    BoardApp env;
    env.tree.Write("install/quick2d.cfg", HandMadeRecord());
    LaidOutGeometry g;
    // Fills the record first, so that the failed read afterwards has values it could destroy.
    g.ReadConfig("quick2d.cfg");
    EXPECT_EQ(g.ReadConfig("absent.cfg"), 0);
    EXPECT_STREQ(g.GetArchive(), "TW09OW.bag");
    EXPECT_EQ(g.GetTileSet(), 9u);
    EXPECT_TRUE(env.tree.Exists("install/absent.cfg"));
    EXPECT_EQ(env.tree.Read("install/absent.cfg"), "");
}

TEST(BoardRecord, WritingClearsReadOnlyAndOverwritesFromTheStart) {
    BoardApp env;
    // Longer than the 736-byte record and filled with a visible character, so that bytes the write
    // does not touch can be recognised: the last 64 must remain.
    env.tree.Write("install/TEST.CFG", std::string(800, 'x'));
    SetFileAttributes(env.InstallPath("TEST.CFG").c_str(), FILE_ATTRIBUTE_READONLY);
    LaidOutGeometry g;
    g.SetArchive("AB21CD.bag");
    g.WriteConfig("TEST.CFG");
    const std::string bytes = env.tree.Read("install/TEST.CFG");
    ASSERT_EQ(bytes.size(), 800u);  // not truncated
    // Eleven bytes are compared, the ten of the name and its terminator. The explicit length keeps
    // the zero in the expected string, which would otherwise end before it.
    EXPECT_EQ(bytes.substr(288, 11), std::string("AB21CD.bag\0", 11));
    EXPECT_EQ(bytes.substr(736), std::string(64, 'x'));
}

TEST(BoardRecord, UnterminatedTextFieldsAreCutAtTheirLastByte) {
    BoardApp env;
    std::string bytes = HandMadeRecord();
    // The two 14-byte fields are neighbours, so without a cut the archive name would run on
    // through the data file and into the bitmap name. Each must come back as 13 characters and a
    // terminator.
    for (std::size_t i = 288; i < 302 + 14; ++i)  // archive and data file: no terminator
        bytes[i] = 'A';
    env.tree.Write("install/TEST.CFG", bytes);
    LaidOutGeometry g;
    g.ReadConfig("TEST.CFG");
    EXPECT_EQ(std::strlen(g.GetArchive()), 13u);
    EXPECT_EQ(std::strlen(g.GetDataFile()), 13u);
    g.SetBoardBitmap("a-name-much-longer-than-the-field-holds.bmp");
    // The bitmap field has 28 bytes, so the 43-character name is cut to 27 and the last byte stays
    // a terminator.
    EXPECT_EQ(std::strlen(g.GetBoardBitmap()), 27u);
}

TEST(BoardRecord, NamesThatLeaveTheSetFolderAreRefused) {
    // An empty folder is accepted, and two dots matter only as a whole path part: "a..b\" stays
    // inside. A leading slash of either kind or a drive letter is refused.
    struct Case {
        const char* folder;
        bool inside;
    } folders[] = {{"sets2d\\37\\OS\\", true},  {"", true},         {"..\\..\\etc\\", false},
                   {"sets2d\\..\\..\\", false}, {"\\etc\\", false}, {"/etc/", false},
                   {"c:\\chess\\", false},      {"a..b\\", true}};
    for (const Case& c : folders)
        EXPECT_EQ(IsInsideFolder(c.folder), c.inside) << c.folder;
    // A file name must be a single non-empty part, so here the empty string is refused, unlike for
    // the folder.
    for (const char* bad : {"", "..", "..\\x.bag", "a/b.bag", "c:x.bag"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    EXPECT_TRUE(IsPlainFileName("OS37OW.bag"));

    // A record that climbs out loads neither its board nor its pieces.
    BoardApp env;
    env.tree.Write("data/x.bag", "not an archive");
    LaidOutGeometry g;
    g.Lay("37.dat", FALSE);
    g.SetSetFolder("..\\data\\");
    g.SetArchive("x.bag");
    g.SetPieceName(0, 0, "p.bmp");
    // The archive and picture names are plain ones; it is the folder that makes the record
    // unacceptable.
    EXPECT_FALSE(IsSafeConfig(*g.GetConfig()));
    EXPECT_EQ(g.Create(), 0);
    CChessPiece piece(&g);
    EXPECT_FALSE(piece.LoadImage());
}

// ---- Flip ------------------------------------------------------------------------------------

TEST(BoardFlip, SwitchesOnlyTheColourVariantName) {
    // A name is switched only if it has twelve characters with c or C before the digit. The letter
    // keeps its case, so "TW09OWC1.bmp" becomes "TW09OWC2.bmp", while one character more leaves
    // the name alone.
    struct Case {
        const char* name;
        const char* bitmap;
        BOOL switched;
        const char* afterFirst;
        const char* afterSecond;
    } cases[] = {
        {"lower-case variant", "OS37OWc1.bmp", TRUE, "OS37OWc2.bmp", "OS37OWc1.bmp"},
        {"upper-case variant", "TW09OWC1.bmp", TRUE, "TW09OWC2.bmp", "TW09OWC1.bmp"},
        {"plain name", "OS37OW.bmp", FALSE, "OS37OW.bmp", "OS37OW.bmp"},
        {"twelve characters without the c", "OS37OWx1.bmp", FALSE, "OS37OWx1.bmp", "OS37OWx1.bmp"},
        {"variant name one longer", "OS37OWc1.bmpx", FALSE, "OS37OWc1.bmpx", "OS37OWc1.bmpx"},
    };
    BoardApp env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutGeometry g;
        g.Lay("37.dat", FALSE);
        g.SetBoardBitmap(c.bitmap);
        // The result tells whether the bitmap name changed, not whether the board turned: the side
        // changes on both calls even for a plain name.
        EXPECT_EQ(g.Flip(), c.switched);
        EXPECT_TRUE(g.IsFlipped());
        EXPECT_STREQ(g.GetBoardBitmap(), c.afterFirst);
        EXPECT_EQ(g.Flip(), c.switched);
        EXPECT_FALSE(g.IsFlipped());
        EXPECT_STREQ(g.GetBoardBitmap(), c.afterSecond);
    }
}

TEST(BoardFlip, LoadingTheRecordPicksTheVariantOfTheSide) {
    BoardApp env;
    env.tree.Write("install/quick.cfg", HandMadeRecord());  // "TW09OWC1.bmp"
    LaidOutGeometry g;
    // The side has to be set before the record is loaded, because LoadConfig chooses the bitmap by
    // it. ReadConfig alone keeps the stored "TW09OWC1.bmp", as the record test shows.
    g.Init(nullptr, TRUE);
    g.LoadConfig("quick.cfg");
    EXPECT_STREQ(g.GetBoardBitmap(), "TW09OWC2.bmp");
    EXPECT_EQ(std::string(g.GetSetPath()), env.data + "sets3d\\9\\TW\\");
}

// ---- Piece offset file -----------------------------------------------------------------------

TEST(BoardOffsets, ReadsRowsSkipsCommentsAndIgnoresANinthNumber) {
    BoardApp env;
    std::string text =
        "; offsets of the pawn\n"
        "1 2 3 4 5 6 7 8\n"
        ";another comment\n"
        "  -1,+2 x3 -4\t5 6 7 8 9 10\n";  // ninth and tenth ignored
    // Adds rows 2 to 47, counted without the comment lines, to make the 48 that fill six tables of
    // eight. The row number comes first and its negative last, so a value read back tells which
    // row and which end it came from.
    for (int row = 2; row < 48; ++row)
        text += std::to_string(row) + " 0 0 0 0 0 0 " + std::to_string(-row) + "\n";
    text += "99 99 99\n";  // a 49th row: no table left
    env.tree.Write("data/set/X.flt", text);
    LaidOutGeometry g;
    g.UseSetPath(env.data + "set\\");
    g.SetArchive("X.bag");
    std::snprintf(g.GetConfig()->offsetFile, 14, "X.flt");

    // Must exist before the load, which puts up one box here and still answers 1.
    BoxCounter boxes;
    ASSERT_EQ(g.LoadOffsetTables(), 1);
    EXPECT_EQ(g.GetOffsetTablesFlag(), 1u);
    EXPECT_EQ(boxes.count, 1);
    // Tables are stored row after row, so the first 16 values are the two handwritten rows. The
    // second shows that commas, letters, tabs and a plus sign are passed over and a minus is kept.
    const std::vector<int> first(g.OffsetTable(0), g.OffsetTable(0) + 16);
    EXPECT_EQ(first, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, -1, 2, 3, -4, 5, 6, 7, 8}));
    EXPECT_EQ(g.OffsetTable(1)[0], 8);     // row 8 is the second table's first row
    // Row 47 is row 7 of table 5, so its eight values sit at 56 to 63.
    EXPECT_EQ(g.OffsetTable(5)[63], -47);  // the 48th row
    EXPECT_EQ(g.OffsetTable(5)[56], 47);
}

TEST(BoardOffsets, NoOffsetFileGivesZeroTablesAndClearsTheFlag) {
    BoardApp env;
    LaidOutGeometry g;
    // Set beforehand so that the load has a flag to clear.
    g.GetConfig()->offsetTables = 1;
    g.SetArchive("X.bag");
    EXPECT_EQ(g.LoadOffsetTables(), 0);
    EXPECT_EQ(g.GetOffsetTablesFlag(), 0u);
    for (int t = 0; t < 6; ++t)
        EXPECT_EQ(g.OffsetTable(t)[10], 0);
}

// ---- Piece depth and slides ------------------------------------------------------------------

TEST(PieceDepth, ModesByRankAndByFileFlippedAndNot) {
    // Mode 0 gives ten times the rank, or ten times (8 - rank) when flipped: 80 and 0 for rank 8.
    // Mode 1 gives minus ten times the column and mode 2 plus ten times it, with columns counted
    // from h when flipped. Another mode leaves the piece at 50.
    struct Case {
        const char* name;
        unsigned mode;
        BOOL flipped;
        char rank, file;
        int depth;
    } cases[] = {
        {"by rank: rank 1", 0, FALSE, '1', 'e', 10},
        {"by rank: rank 8", 0, FALSE, '8', 'e', 80},
        {"by rank flipped: rank 8", 0, TRUE, '8', 'e', 0},
        {"by rank flipped: rank 1", 0, TRUE, '1', 'e', 70},
        {"by file: a", 1, FALSE, '4', 'a', 0},
        {"by file: h", 1, FALSE, '4', 'h', -70},
        {"by file flipped: a", 1, TRUE, '4', 'a', -70},
        {"by file reversed: h", 2, FALSE, '4', 'h', 70},
        {"by file reversed flipped: h", 2, TRUE, '4', 'h', 0},
        {"other mode keeps the depth", 3, FALSE, '4', 'h', 50},
    };
    BoardApp env;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LaidOutGeometry g;
        g.Lay("37.dat", c.flipped);
        // Set before the piece is placed, since PlaceOnSquare works out the depth.
        g.SetDepthMode(c.mode);
        CChessPiece piece(&g);
        piece.PlaceOnSquare(c.rank, c.file);
        EXPECT_EQ(piece.GetZ(), c.depth);
        int x = 0, y = 0;
        g.SquareToPoint(c.rank, c.file, &x, &y, nullptr);
        EXPECT_EQ(piece.GetX(), x);
        EXPECT_EQ(piece.GetY(), y);
        EXPECT_EQ(piece.GetHomeX(), x);
        EXPECT_EQ(piece.GetRank(), c.rank);
    }
}

// Records every position a sprite is moved to.
class PathRecorder : public CSpriteNotifier {
  public:
    std::vector<POINT> path;
    void Changed(CSprite* sprite, int flags, const RECT*, const RECT*) override {
        // Other changes to the sprite are reported here too and must not be counted as steps.
        if (flags & kSpriteMoved)
            path.push_back(POINT{sprite->GetX(), sprite->GetY()});
    }
};

TEST(PieceSlide, WalksOnePixelAlongTheLongAxisThenLands) {
    BoardApp env;
    LaidOutGeometry g;
    g.Lay("21.dat", FALSE);
    // Moves are written rank first, so "2e4e" is e2 to e4. The steps are the longer distance in
    // pixels on 20-pixel squares: "1g3f" goes two ranks and one file, so max(40, 20) = 40.
    struct Case {
        const char* move;
        int steps;
    } cases[] = {{"2e4e", 40}, {"1a8h", 140}, {"1g3f", 40}, {"8b6c", 40}, {"4d4h", 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move);
        CChessPiece piece(&g);
        PathRecorder recorder;
        piece.SetNotifier(&recorder);
        // The sound list is shared by the cases, so the calls of the previous slide have to go
        // first.
        env.sound->calls.clear();
        piece.SlideMove(c.move);

        int x0, y0, x1, y1;
        g.SquareToPoint(c.move[0], c.move[1], &x0, &y0, nullptr);
        g.SquareToPoint(c.move[2], c.move[3], &x1, &y1, nullptr);
        // The path begins with the starting point itself, so 40 steps record the positions 0 to 39
        // and the landing adds the last. The count is asserted because the checks below use the
        // first and last entries.
        ASSERT_EQ(int(recorder.path.size()), c.steps + 1);  // each step, then the landing
        EXPECT_EQ(recorder.path.front().x, x0);
        EXPECT_EQ(recorder.path.front().y, y0);
        for (std::size_t i = 1; i < recorder.path.size(); ++i) {
            const POINT a = recorder.path[i - 1], b = recorder.path[i];
            EXPECT_LE(std::abs(b.x - a.x), 1) << i;
            EXPECT_LE(std::abs(b.y - a.y), 1) << i;
            // Never further than a pixel from the straight line.
            const double cross = double(b.x - x0) * (y1 - y0) - double(b.y - y0) * (x1 - x0);
            // The cross product divided by the length is the distance from the line. For "1g3f",
            // 20 across and 40 up, a point one pixel to the side gives 40 / 44.7, about 0.9.
            const double length = std::hypot(x1 - x0, y1 - y0);
            EXPECT_LE(std::abs(cross) / length, 1.0) << i;
        }
        EXPECT_EQ(recorder.path.back().x, x1);
        EXPECT_EQ(recorder.path.back().y, y1);
        EXPECT_EQ(piece.GetRank(), c.move[2]);
        EXPECT_EQ(piece.GetFile(), c.move[3]);
        // The order matters, and three calls in all mean that no sound is started again for the
        // single steps.
        const std::vector<std::pair<std::string, int>> sounds{
            {"play", 1}, {"stop", 1}, {"play", 2}};
        EXPECT_EQ(env.sound->calls, sounds);
        // The recorder is declared after the piece and so destroyed before it; detaching it keeps
        // the piece from notifying an object that is gone.
        piece.SetNotifier(nullptr);
    }
}

TEST(PieceSlide, WithoutAnimationJumpsButStillSounds) {
    BoardApp env;
    env.app.m_settings[core::kSetAnimateMoves] = 0;
    LaidOutGeometry g;
    g.Lay("49.dat", TRUE);
    CChessPiece piece(&g);
    PathRecorder recorder;
    piece.SetNotifier(&recorder);
    // The start (3, 5) must not appear in the path: without animation the landing on flipped a1 is
    // the only movement.
    piece.SlideFromPoint(3, 5, '1', 'a');
    ASSERT_EQ(recorder.path.size(), 1u);
    EXPECT_EQ(recorder.path[0].x, 377);
    EXPECT_EQ(recorder.path[0].y, 41);
    const std::vector<std::pair<std::string, int>> sounds{{"play", 1}, {"stop", 1}, {"play", 2}};
    EXPECT_EQ(env.sound->calls, sounds);
    piece.SetNotifier(nullptr);
}

TEST(PieceState, OnAndOffTheBoardAndNoPictureBeforeAKind) {
    BoardApp env;
    LaidOutGeometry g;
    g.Lay("37.dat", FALSE);
    CChessPiece piece(&g);
    EXPECT_EQ(piece.GetKind(), 0xFFFF);
    EXPECT_EQ(piece.GetColour(), 0xFFFF);
    EXPECT_FALSE(piece.LoadImage());
    // Until it is placed a piece holds '0' and 'z', which lie outside the ranks '1' to '8' and the
    // files 'a' to 'h'.
    EXPECT_EQ(piece.GetRank(), '0');
    EXPECT_EQ(piece.GetFile(), 'z');

    piece.PlaceOnSquare('4', 'e');
    piece.PutOnBoard();
    EXPECT_TRUE(piece.IsOnBoard());
    // Only the current position moves away. The home position stays, and PutOnBoard uses it to
    // bring the piece back without being told a square.
    piece.TakeOffBoard();
    EXPECT_FALSE(piece.IsOnBoard());
    EXPECT_EQ(piece.GetX(), kOffBoardPosition);
    EXPECT_EQ(piece.GetY(), kOffBoardPosition);
    piece.PutOnBoard();  // back home
    EXPECT_EQ(piece.GetX(), piece.GetHomeX());
    EXPECT_EQ(piece.GetY(), piece.GetHomeY());
}

}  // namespace
