// The set-up position's checks and its position-file line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/setup_position.h"
#include "resources/string_ids.h"

namespace {

// A board from "e1=K" style placements.
Board With(std::initializer_list<std::pair<const char*, int>> pieces) {
    // Starts from an empty board, so only the listed squares are filled. A square listed twice
    // keeps its last piece.
    Board b = EmptyBoard();
    for (auto [square, code] : pieces)
        b[SquareIndex(square[0], square[1])] = std::int8_t(code);
    return b;
}

// Side 0 gives "w" and side 1 gives "b". Empty squares are counted within a rank, so a lone pawn
// on d8 becomes 3p4 and an empty rank 8. The castling field is kqKQ whatever the board holds, and
// piece code 42 is written as z.
TEST(SetupPosition, LineWritesRanksFromEightWithRunsOfEmptySquares) {
    struct Case {
        Board board;
        int side;
        const char* line;
    };
    const Case cases[] = {
        {StartingBoard(), 0,
         "d8 v2 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w kqKQ - ; id mv 1;"},
        {With({{"d8", kBlackPawn}}), 1, "d8 v2 3p4/8/8/8/8/8/8/8 b kqKQ - ; id mv 1;"},
        {With({{"e1", kWhiteKing}, {"e8", kBlackKing}, {"h8", 42}}), 0,
         "d8 v2 4k2z/8/8/8/8/8/8/4K3 w kqKQ - ; id mv 1;"},
        {EmptyBoard(), 1, "d8 v2 8/8/8/8/8/8/8/8 b kqKQ - ; id mv 1;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SetupPositionLine(c.board, c.side), c.line);
}

// A board may break several rules, and the order of the checks decides the answer. The empty board
// has too few pieces as well as no kings and must report the kings. Two bare kings are too few,
// and one more piece is enough.
TEST(SetupPosition, ChecksGiveTheFirstBrokenRule) {
    const Board kings = With({{"e1", kWhiteKing}, {"e8", kBlackKing}});
    Board tenQueens = With({{"e1", kWhiteKing}, {"e8", kBlackKing}});
    // Ten queens with both kings present, so that no king rule can answer first.
    for (int i = 0; i < 10; ++i)
        tenQueens[16 + i] = kBlackQueen;
    struct Case {
        Board board;
        unsigned int expected;
    };
    const Case cases[] = {
        {StartingBoard(), 0},
        {With({{"e1", kWhiteKing}, {"e8", kBlackKing}, {"d1", kWhiteQueen}}), 0},
        {kings, kTextSetupTooFew},
        {With({{"e1", kWhiteKing}, {"d1", kWhiteQueen}, {"d8", kBlackQueen}}), kTextSetupNoKings},
        {EmptyBoard(), kTextSetupNoKings},
        {With({{"e1", kWhiteKing}, {"a1", kWhiteKing}, {"e8", kBlackKing}}), kTextSetupKingCount},
        {tenQueens, kTextSetupTooManyQueens},
    };
    // The position line in the failure message tells which board went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(CheckSetupBoard(c.board), c.expected) << SetupPositionLine(c.board, 0);
}

TEST(SetupPosition, FileHoldsTheLineWithoutALineEndAndAnUnwritableOneFails) {
    const auto dir = std::filesystem::temp_directory_path() / "kestrix_setup_position_test";
    // Accepts a folder left by an earlier run that stopped before its clean-up.
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "zuzuza.epd").string();
    ASSERT_TRUE(WriteSetupPositionFile(path, StartingBoard(), 1));
    // Binary mode shows the bytes as they are, so a line end written after the text would make the
    // comparison fail.
    std::ifstream in(path, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(text, SetupPositionLine(StartingBoard(), 1));
    // The folder "missing" is never made, so the file cannot be opened and the call must return
    // false.
    EXPECT_FALSE(
        WriteSetupPositionFile((dir / "missing" / "zuzuza.epd").string(), StartingBoard(), 0));
    std::filesystem::remove_all(dir);
}

}  // namespace
