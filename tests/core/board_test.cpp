#include <gtest/gtest.h>

#include <cstring>

#include "core/board.h"
#include "core/board_rules.h"
#include "support/positions.h"

// The engine's take-back reply after 1.e4 e5 2.Nf3 has been taken back to 1.e4 e5: first line
// "TAKBAK HH", then eight rows of eight three-character cells, each row ended by one LF.
const char kTakeBackReply[] =
    "TAKBAK HH\n"
    "br-bn-bb-bq-bk-bb-bn-br-\n"
    "bp-bp-bp-bp----bp-bp-bp-\n"
    "------------------------\n"
    "------------bp----------\n"
    "------------WP----------\n"
    "------------------------\n"
    "WP-WP-WP-WP----WP-WP-WP-\n"
    "WR-WN-WB-WQ-WK-WB-WN-WR-\n"
    ")";

TEST(Board, ParsesTheEnginesTakeBackDump) {
    const char* dump = std::strchr(kTakeBackReply, '\n') + 1;
    ASSERT_EQ(std::strlen(dump), 201u);  // 200 and the prompt
    Board board = EmptyBoard();
    ASSERT_TRUE(ParseTextBoard(board, dump));
    Board expected = StartingBoard();
    expected[SquareIndex('e', '2')] = kEmpty;
    expected[SquareIndex('e', '4')] = kWhitePawn;
    expected[SquareIndex('e', '7')] = kEmpty;
    expected[SquareIndex('e', '5')] = kBlackPawn;
    EXPECT_EQ(board, expected);
}

TEST(Board, RefusesADumpCutShort) {
    Board board = StartingBoard();
    const std::string cut(std::strchr(kTakeBackReply, '\n') + 1, 199);
    EXPECT_FALSE(ParseTextBoard(board, cut));
    EXPECT_EQ(board, StartingBoard());
}

TEST(Board, TextCells) {
    const struct {
        const char* cell;
        int code;
    } cases[] = {
        {"WK-", kWhiteKing},
        {"WQ ", kWhiteQueen},
        {"WR?", kWhiteRook},
        {"WB-", kWhiteBishop},
        {"WN-", kWhiteKnight},
        {"WP-", kWhitePawn},
        {"bk-", kBlackKing},
        {"bq-", kBlackQueen},
        {"br-", kBlackRook},
        {"bb-", kBlackBishop},
        {"bn-", kBlackKnight},
        {"bp-", kBlackPawn},
        // The colour letter decides which letters count: a lower-case letter after 'W', an
        // upper-case one after 'b', another first letter or an unknown piece is empty.
        {"Wk-", kEmpty},
        {"bK-", kEmpty},
        {"wK-", kEmpty},
        {"BK-", kEmpty},
        {"WX-", kEmpty},
        {"---", kEmpty},
        {"   ", kEmpty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(ParseTextCell(c.cell), c.code);
    }
}

TEST(Board, StartingPositionAndMaterial) {
    const Board start = StartingBoard();
    const std::int8_t row0[] = {5, 3, 7, 2, 1, 7, 3, 5};
    const std::int8_t row7[] = {21, 19, 23, 18, 17, 23, 19, 21};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(start[c], row0[c]);
        EXPECT_EQ(start[8 + c], kBlackPawn);
        EXPECT_EQ(start[48 + c], kWhitePawn);
        EXPECT_EQ(start[56 + c], row7[c]);
    }
    int white = 0, black = 0;
    CountMaterial(start, &white, &black);
    EXPECT_EQ(white, 39);
    EXPECT_EQ(black, 39);
    // Kings count nothing; a stray code (4, 20) counts for nobody.
    Board odd = BoardOf("Ke1 Qd1 Nb1 ke8 rh8 bc8 pa7");
    odd[SquareIndex('d', '4')] = 4;
    odd[SquareIndex('d', '5')] = 20;
    CountMaterial(odd, &white, &black);
    EXPECT_EQ(white, 12);
    EXPECT_EQ(black, 9);
}

TEST(Board, KindsAndCodes) {
    for (int kind = 0; kind < 6; ++kind) {
        SCOPED_TRACE(kind);
        const int black = PieceFromIndex(true, kind);
        const int white = PieceFromIndex(false, kind);
        EXPECT_EQ(white, black + 16);
        EXPECT_EQ(IsBlackPiece(black), 1);
        EXPECT_EQ(IsBlackPiece(white), 0);
        EXPECT_EQ(IndexFromPiece(black), kind);
        EXPECT_EQ(IndexFromPiece(white), kind);
    }
    EXPECT_EQ(PieceFromIndex(false, 6), 0);
    EXPECT_EQ(PieceFromIndex(true, -1), 0);
    // A pawn and an empty square are both kind 0.
    EXPECT_EQ(IndexFromPiece(kEmpty), 0);
    EXPECT_EQ(IsBlackPiece(4), 0);
    EXPECT_EQ(IsBlackPiece(kEmpty), 0);
    EXPECT_EQ(SquareIndex('a', '8'), 0);
    EXPECT_EQ(SquareIndex('h', '1'), 63);
    EXPECT_EQ(SquareIndex('i', '1'), -1);
    EXPECT_EQ(SquareIndex('a', '9'), -1);
}

TEST(BoardRules, KingAttacks) {
    const struct {
        const char* name;
        const char* pieces;
        bool blackKing;
        bool attacked;
    } cases[] = {
        {"white pawn below the black king", "ke5 Pd4 Ka1", true, true},
        {"white pawn above the black king", "ke5 Pd6 Ka1", true, false},
        {"black pawn above the white king", "Ke4 pf5 ka8", false, true},
        {"knight", "Ke4 nf6 ka8", false, true},
        {"rook along the file", "Ke1 re8 ka8", false, true},
        {"rook blocked", "Ke1 Pe4 re8 ka8", false, false},
        {"bishop on the diagonal", "Ka1 bh8 kc8", false, true},
        {"rook does not move diagonally", "Ka1 rh8 kc8", false, false},
        {"adjacent queen", "Ke4 qd5 ka8", false, true},
        {"no king", "qd5 ka8", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsKingAttacked(BoardOf(c.pieces), c.blackKing), c.attacked);
    }
}

TEST(BoardRules, LinesAndColours) {
    const Board b = BoardOf("Ke1 Pc3");
    EXPECT_FALSE(IsLineClear(b, 7, 0, 0, 7));  // a1-h8 passes c3
    EXPECT_TRUE(IsLineClear(b, 7, 0, 0, 0));   // a1-a8
    EXPECT_FALSE(IsLineClear(b, 7, 0, 7, 7));  // a1-h1 passes e1
    EXPECT_TRUE(IsLineClear(b, 7, 0, 6, 1));   // neighbours: nothing between
    EXPECT_FALSE(IsLineClear(b, 7, 0, 5, 1));  // a1-b3 is no line
    EXPECT_EQ(SquareColour(0, 0), 0);          // a8 light
    EXPECT_EQ(SquareColour(7, 0), 1);          // a1 dark
}
