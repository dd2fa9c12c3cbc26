/*
 * Checks the 536-byte opponent record, the tables that turn its levels into engine lines, and the
 * search for an opponent's files. The record tests work on bytes in memory, while the fixture
 * tests create files in a temporary install and data folder and look at which one is found.
 * LoadOpponentFiles joins the parts: it finds and reads the record, then looks for the opening
 * tree of the side asked for and opens it as the book.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <vector>

#include "common/temp_tree.h"
#include "core/game_trees.h"
#include "core/opponent_record.h"

using testing_support::Backslashed;
using testing_support::TempTree;

namespace {

// A record laid out by hand: the six levels, then the two zero-terminated tree paths.
std::vector<uint8_t> HandMadeRecord() {
    // The size is 24 bytes of levels, 255 for the White path at offset 24 and 257 for the Black
    // path at offset 279.
    std::vector<uint8_t> bytes(536, 0);
    // Each level takes four bytes, lowest first: 01 01 00 00 is 1 + 256 = 257, and four FF bytes
    // are -1.
    const uint8_t levels[24] = {
        0x09, 0,    0,    0,     // v-level 9
        0x07, 0,    0,    0,     // style 7
        0x05, 0,    0,    0,     // tempo 5
        0xFF, 0xFF, 0xFF, 0xFF,  // i-level -1
        0x08, 0,    0,    0,     // book depth 8
        0x01, 0x01, 0,    0,     // z-level 257
    };
    std::memcpy(bytes.data(), levels, sizeof levels);
    // Copies the 14 characters without a terminator; the zeros already in the vector end the
    // string.
    std::memcpy(bytes.data() + 24, "c:\\trees\\w.gam", 14);
    std::memcpy(bytes.data() + 279, "b.gam", 5);
    bytes[535] = 0x00;
    return bytes;
}

TEST(OpponentRecord, MatchesTheHandMadeBytesBothWays) {
    const std::vector<uint8_t> fixture = HandMadeRecord();
    const OpponentRecord r = OpponentRecord::Read(fixture.data());
    EXPECT_EQ(r.vLevel, 9);
    EXPECT_EQ(r.style, 7);
    EXPECT_EQ(r.tempo, 5);
    EXPECT_EQ(r.iLevel, -1);
    EXPECT_EQ(r.bookDepth, 8);
    EXPECT_EQ(r.zLevel, 257);
    EXPECT_STREQ(r.whiteTree, "c:\\trees\\w.gam");
    EXPECT_STREQ(r.blackTree, "b.gam");
    // The filler is not zero, so the comparison also proves that Write sets the unused bytes
    // behind both paths.
    std::vector<uint8_t> written(536, 0xAA);
    r.Write(written.data());
    EXPECT_EQ(written, fixture);
}

// A path field with no zero inside it has no end, so it is read as empty, while the levels before
// it stay valid.
TEST(OpponentRecord, APathWithoutItsZeroIsDropped) {
    std::vector<uint8_t> bytes = HandMadeRecord();
    std::memset(bytes.data() + 24, 'x', 255);   // the White field wholly filled
    std::memset(bytes.data() + 279, 'y', 257);  // and the Black one, up to the record's end
    const OpponentRecord r = OpponentRecord::Read(bytes.data());
    EXPECT_STREQ(r.whiteTree, "");
    EXPECT_STREQ(r.blackTree, "");
    EXPECT_EQ(r.bookDepth, 8);
}

TEST(OpponentRecord, LevelTables) {
    EXPECT_STREQ(OpponentVLine(9), "v15");
    EXPECT_STREQ(OpponentZLine(1), "z 0 0 0");
    EXPECT_STREQ(OpponentVLine(5), "v5");
    EXPECT_STREQ(OpponentZLine(4), "z 4 380 1");
    EXPECT_STREQ(OpponentVLine(0), "v0");  // clamped
    EXPECT_STREQ(OpponentZLine(257), "z 8 924 7");
    EXPECT_STREQ(OpponentVLine(INT_MIN), "v0");  // no overflow on the way to the clamp
    EXPECT_STREQ(OpponentZLine(INT_MIN), "z 0 0 0");
    EXPECT_STREQ(OpponentVLine(INT_MAX), "v15");
    // Unlike the level lines, the book depth is not clamped: 9 is the highest entry with 1000
    // moves, and 10 gives 0 again.
    EXPECT_EQ(OpponentBookMoves(8), 11);
    EXPECT_EQ(OpponentBookMoves(9), 1000);
    EXPECT_EQ(OpponentBookMoves(0), 0);
    EXPECT_EQ(OpponentBookMoves(10), 0);
}

// Gives each test empty install and data folders of its own. The level written into a record
// serves as a mark that shows which file was read.
class OpponentFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir.MakeFolder("install");
        dir.MakeFolder("data/REDIZUZU");
        dir.MakeFolder("data/commoner");
        // The closing backslash is needed because file names are appended directly to the folder.
        paths.installFolder = Backslashed(dir.Path("install")) + "\\";
        paths.dataFolder = Backslashed(dir.Path("data")) + "\\";
    }
    void WriteRecord(const std::string& relative, int vLevel) {
        // The assertion returns from this helper only, so the test itself goes on after a failed
        // write.
        OpponentRecord r;
        r.vLevel = vLevel;
        ASSERT_TRUE(WriteOpponentFile(Backslashed(dir.Path(relative)), r));
    }
    std::string Win(const std::string& relative) { return Backslashed(dir.Path(relative)); }

    TempTree dir;
    core::AppPaths paths;
};

// The files appear in rising order of rank, so each lookup shows the new one displacing the last:
// ace.opp, Mira.geg and Mira.opp in the install folder, then Mira.opp in the data folder.
TEST_F(OpponentFilesTest, FindsTheFirstUsableFileAndFallsBackToAce) {
    WriteRecord("data/REDIZUZU/ace.opp", 1);
    EXPECT_EQ(FindOpponentFile(paths, "Mira"), Win("data/REDIZUZU/ace.opp"));
    WriteRecord("install/Mira.geg", 2);
    EXPECT_EQ(FindOpponentFile(paths, "Mira"), Win("install/Mira.geg"));
    WriteRecord("install/Mira.opp", 3);
    EXPECT_EQ(FindOpponentFile(paths, "Mira"), Win("install/Mira.opp"));
    WriteRecord("data/REDIZUZU/Mira.opp", 4);
    EXPECT_EQ(FindOpponentFile(paths, "Mira"), Win("data/REDIZUZU/Mira.opp"));
    // A custom opponent is named by its whole path, in any folder.
    dir.MakeFolder("elsewhere");
    WriteRecord("elsewhere/mine.opp", 5);
    EXPECT_EQ(FindOpponentFile(paths, Win("elsewhere/mine.opp")), Win("elsewhere/mine.opp"));
    OpponentRecord r;
    ASSERT_TRUE(ReadOpponentFile(FindOpponentFile(paths, Win("elsewhere/mine.opp")), &r));
    EXPECT_EQ(r.vLevel, 5);
}

TEST_F(OpponentFilesTest, BadFilesAreRefused) {
    WriteRecord("data/REDIZUZU/ace.opp", 1);
    dir.MakeFolder("install/Mira.opp");  // a folder, not a file
    EXPECT_EQ(FindOpponentFile(paths, "Mira"), Win("data/REDIZUZU/ace.opp"));
    // A name too long for a path must end in the fallback, not in an error.
    EXPECT_EQ(FindOpponentFile(paths, std::string(300, 'a')), Win("data/REDIZUZU/ace.opp"));

    OpponentRecord r;
    r.vLevel = 7;
    // One byte short of a record. Its bytes are not zero, so a partial read would show as a
    // changed level.
    dir.Write("install/short.opp", std::string(535, '\1'));
    EXPECT_FALSE(ReadOpponentFile(Win("install/short.opp"), &r));
    EXPECT_FALSE(ReadOpponentFile(Win("install/missing.opp"), &r));
    EXPECT_FALSE(ReadOpponentFile(Win("install/Mira.opp"), &r));
    EXPECT_EQ(r.vLevel, 7);  // left as it was
    // The length 9 keeps the zero and the "x" in the string. A call taking a C string would stop
    // at the zero and test a different name.
    EXPECT_FALSE(IsUsableFile(std::string("install\0x", 9)));
}

// The last argument is the side, 0 for White and 1 for Black. White's files are added in rising
// order of rank: wopen.bk, white.gam, the path in the record and finally the opponent's own
// Miraw.gam, which beats even the record.
TEST_F(OpponentFilesTest, OpeningTreeOrderAndTheRecordsOwnPath) {
    OpponentRecord r;
    EXPECT_EQ(FindOpeningTree(paths, "Mira", r, 0), "");
    dir.Write("install/wopen.bk", "b");
    EXPECT_EQ(FindOpeningTree(paths, "Mira", r, 0), Win("install/wopen.bk"));
    // wopen.bk serves White only, so Black still has no tree.
    EXPECT_EQ(FindOpeningTree(paths, "Mira", r, 1), "");
    dir.Write("data/commoner/aceb.gam", "t");
    EXPECT_EQ(FindOpeningTree(paths, "Mira", r, 1), Win("data/commoner/aceb.gam"));
    dir.Write("install/white.gam", "t");
    EXPECT_EQ(FindOpeningTree(paths, "Mira", r, 0), Win("install/white.gam"));
    dir.Write("own.gam", "t");
    std::strcpy(r.whiteTree, Win("own.gam").c_str());
    EXPECT_EQ(FindOpeningTree(paths, "Mira", r, 0), Win("own.gam"));
    std::strcpy(r.whiteTree, Win("install").c_str());  // a folder is no tree
    EXPECT_EQ(FindOpeningTree(paths, "Mira", r, 0), Win("install/white.gam"));
    dir.Write("data/commoner/Miraw.gam", "t");
    EXPECT_EQ(FindOpeningTree(paths, "Mira", r, 0), Win("data/commoner/Miraw.gam"));
}

TEST_F(OpponentFilesTest, WithoutATreeTheOpponentPlaysWithoutABook) {
    // Leaves a book open from an earlier opponent, so that the load has something to close.
    GameTrees trees;
    trees.SetInstallFolder(paths.installFolder);
    ASSERT_TRUE(trees.CreateBook("prev.bk"));
    trees.CloseTree();
    ASSERT_TRUE(trees.OpenBook((paths.installFolder + "prev.bk").c_str()));

    WriteRecord("data/REDIZUZU/ace.opp", 6);
    OpponentRecord r;
    // False means only that no tree was found. The record is filled all the same, here from
    // ace.opp, as Mira has no file.
    EXPECT_FALSE(LoadOpponentFiles(paths, trees, "Mira", 0, &r));
    EXPECT_EQ(r.vLevel, 6);
    EXPECT_FALSE(trees.IsBookOpen());  // not the previous opponent's book

    // A real book is copied because the load opens the file, whereas the search tests need it only
    // to exist.
    std::filesystem::copy_file(dir.Path("install/prev.bk"), dir.Path("install/black.gam"));
    EXPECT_TRUE(LoadOpponentFiles(paths, trees, "Mira", 1, &r));
    EXPECT_TRUE(trees.IsBookOpen());
}

}  // namespace
