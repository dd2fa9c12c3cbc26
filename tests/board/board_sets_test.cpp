// The sheet's set tables and the records a choice builds.
#include "board/board_sets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using namespace board_sets;

// The prefix joins three codes: BA from piece style 0, 21 from size 0 and AW from board 0. The
// archive and bitmap names start with the whole prefix, while the data file uses the size code
// alone and the folder uses size and style.
TEST(BoardSets, FlatRecordNamesItsSetFromStyleSizeAndBoard) {
    Choice c;
    c.kind = 0;
    c.size = 0;
    c.pieces = 0;
    c.board = 0;
    Built b = BuildConfig(c, "2d custom board");
    EXPECT_EQ(b.prefix, "BA21AW");
    EXPECT_STREQ(b.record.archive, "BA21AW.bag");
    EXPECT_STREQ(b.record.dataFile, "21.dat");
    EXPECT_STREQ(b.record.boardBitmap, "BA21AWc1.bmp");
    EXPECT_STREQ(b.record.setFolder, "sets2d\\21\\BA\\");
    EXPECT_STREQ(b.record.offsetFile, "");
    // The preview is named from the board code with 29, not with the set's own 21.
    EXPECT_EQ(b.previewBitmap, "AW29c1.bmp");
    EXPECT_STREQ(b.record.whiteRaised[2], "BA21AWn4.bmp");
    // The variant is on by default, as the c1 names above show. Turning it off drops that suffix
    // from the board bitmap and clears the record's flag.
    c.colourVariant = false;
    b = BuildConfig(c, "");
    EXPECT_STREQ(b.record.boardBitmap, "BA21AW.bmp");
    EXPECT_EQ(b.record.colourVariant, 0u);
}

// For kind 1 the prefix is again style, size and board: ST, 12, GM. Here the data file carries the
// full prefix, an offset file is named as well, and the variant suffix is a capital C1.
TEST(BoardSets, PerspectiveSuperAndFlyingRecords) {
    Choice c;
    c.kind = 1;
    c.size = 2;
    c.board = 7;
    c.pieces = 9;
    Built b = BuildConfig(c, "3d custom board");
    EXPECT_STREQ(b.record.archive, "ST12GM.bag");
    EXPECT_STREQ(b.record.dataFile, "ST12GM.dat");
    EXPECT_STREQ(b.record.offsetFile, "ST12GM.flt");
    EXPECT_STREQ(b.record.boardBitmap, "ST12GMC1.bmp");
    EXPECT_STREQ(b.record.setFolder, "sets3d\\12\\ST\\");
    EXPECT_EQ(b.record.tileSet, 12u);
    // The preview keeps 05 although the chosen size gives 12.
    EXPECT_EQ(b.previewBitmap, "GM05C1.bmp");
    EXPECT_EQ(b.previewArchive, "3dstatmi.bag");

    // The size is still 2 from the case above, yet the flying names and the tile set use 05. The
    // description passed in is replaced by a fixed one.
    c.kind = 2;
    c.board = 10;  // Oak Wood: the letter "W"
    c.pieces = 1;
    // Position (1, 9) is viewpoint 4, and the record's depth mode 2 below agrees with the
    // viewpoint table in the next test.
    c.viewpoint = ViewpointIndex(1, 9);
    b = BuildConfig(c, "ignored");
    EXPECT_EQ(c.viewpoint, 4);
    EXPECT_STREQ(b.record.archive, "BYF05.bag");
    EXPECT_STREQ(b.record.dataFile, "05.dat");
    EXPECT_STREQ(b.record.offsetFile, "BYF05.flt");
    EXPECT_STREQ(b.record.boardBitmap, "BYFW05C1.bmp");
    EXPECT_STREQ(b.record.setFolder, "sets3d\\fly\\BY\\");
    EXPECT_STREQ(b.record.description, "3d custom board");
    EXPECT_STREQ(b.record.blackNormal[0], "BYF05p1.bmp");
    EXPECT_EQ(b.previewBitmap, "FW05.bmp");
    EXPECT_EQ(b.record.tileSet, 5u);
    EXPECT_EQ(b.record.copiedFiles, 1u);
    EXPECT_EQ(b.record.depthMode, 2u);
    // Cherry and oak name one flying picture.
    c.board = 4;
    EXPECT_STREQ(BuildConfig(c, "").record.boardBitmap, "BYFW05C1.bmp");
}

// Each step of v adds 9 to the index, and within a step h = 5 comes first: 5 gives 0, 9 gives 4
// and 1 gives 8. So (3, 9) is 2 * 9 + 4 = 22.
TEST(BoardSets, ViewpointsAndTheirDepthModes) {
    struct Case {
        int v, h, index, mode;
    };
    const Case cases[] = {{1, 5, 0, 0},  {2, 5, 9, 0},  {1, 9, 4, 2},  {1, 1, 8, 1},
                          {2, 1, 17, 1}, {3, 1, 26, 1}, {3, 9, 22, 2}, {3, 5, 18, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(ViewpointIndex(c.v, c.h), c.index) << c.v << "," << c.h;
        // DepthModeOfViewpoint counts from 1 while ViewpointIndex counts from 0, hence the + 1.
        // Leaving it out would ask about the neighbouring viewpoint.
        EXPECT_EQ(DepthModeOfViewpoint(c.index + 1), c.mode) << c.index;
        int v = 0, h = 0;
        ASSERT_TRUE(ViewpointPosition(c.index, &v, &h));
        EXPECT_EQ(v, c.v);
        EXPECT_EQ(h, c.h);
    }
    // A v or h outside the grid gives -1 rather than being wrapped or clamped.
    EXPECT_EQ(ViewpointIndex(0, 5), -1);
    EXPECT_EQ(ViewpointIndex(2, 10), -1);
    // Counted from 1, 14 is index 13, position (2, 9), and 18 is index 17, position (2, 1).
    EXPECT_EQ(DepthModeOfViewpoint(14), 2);
    EXPECT_EQ(DepthModeOfViewpoint(18), 1);
}

// The lists hold indices into the full style and board tables, not codes, and they change with
// both kind and size.
TEST(BoardSets, OffersByModeAndSize) {
    EXPECT_EQ(OfferedPieces(0, 0), (std::vector<int>{0, 3}));
    EXPECT_EQ(OfferedPieces(0, 3), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(OfferedBoards(0, 2).size(), 14u);
    EXPECT_EQ(OfferedBoards(1, 0).size(), 13u);
    EXPECT_EQ(OfferedPieces(1, 0).size(), 11u);
    EXPECT_EQ(OfferedBoards(1, 2), (std::vector<int>{1, 5, 7}));
    EXPECT_EQ(OfferedPieces(1, 1), (std::vector<int>{2, 3, 7, 9}));
    EXPECT_EQ(OfferedBoards(2, 0), (std::vector<int>{4, 10}));
    EXPECT_EQ(OfferedPieces(2, 0), (std::vector<int>{1, 6, 9}));
    Choice c;
    c.kind = 1;
    c.size = 2;
    // Board 0 is not among 1, 5 and 7, the boards for this kind and size, so the choice is
    // refused.
    c.board = 0;
    EXPECT_FALSE(IsOffered(c));
    c.board = 5;
    c.pieces = 3;
    EXPECT_TRUE(IsOffered(c));
}

TEST(BoardSets, PresetFirstLookIsTheInstalledPerspectiveSet) {
    const Preset& p = kPresets[6];
    EXPECT_STREQ(p.name, "First Look");
    Choice c;
    c.kind = p.mode;
    c.size = p.size;
    // A preset stores positions within the offered lists, not table indices, so each is looked up
    // in its list before it goes into the Choice.
    c.board = OfferedBoards(1, p.size)[std::size_t(p.board)];
    c.pieces = OfferedPieces(1, p.size)[std::size_t(p.pieces)];
    EXPECT_STREQ(BuildConfig(c, "").record.archive, "MS05CW.bag");
    // Positions past a list's end: "Little Diagram" board 15 of 14, "Grand Chivalry" board 7
    // where super offers 3.
    EXPECT_GE(kPresets[5].board, int(OfferedBoards(0, kPresets[5].size).size()));
    EXPECT_GE(kPresets[3].board, int(OfferedBoards(1, kPresets[3].size).size()));
}

TEST(BoardSets, LineupRowsAreOneSetEach) {
    struct Hit {
        int x, y, row;
    };
    // The points sit on the edges: x from 6 to 101 hits, 5 and 102 miss; y = 40 is still row 0 and
    // 41 is row 1; 406 is the last y of row 10.
    for (const Hit& h : {Hit{101, 41, 1}, Hit{102, 41, -1}, Hit{50, 40, 0}, Hit{6, 8, 0},
                         Hit{5, 20, -1}, Hit{50, 406, 10}, Hit{50, 407, -1}})
        EXPECT_EQ(LineupRowAt(h.x, h.y), h.row) << h.x << "," << h.y;
    // Each row's answer is its own code's place in the 3-D style list.
    for (int row = 0; row < 11; ++row) {
        const int index = PieceIndexOfRow(row);
        // A -1 must stop the test here, since the cast to size_t below would turn it into a huge
        // index.
        ASSERT_GE(index, 0);
        EXPECT_STREQ(kPieces3D[std::size_t(index)].code, kLineupRows[std::size_t(row)].code);
    }
    EXPECT_EQ(LineupRowOfCode("su"), 10);
    EXPECT_EQ(LineupRowOfCode("XX"), -1);
    EXPECT_EQ(PieceIndexOfRow(0), 0);  // Black Forest
}

}  // namespace
