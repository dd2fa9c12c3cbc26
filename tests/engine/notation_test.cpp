// Move texts in both directions, against hand-checked standard algebraic notation.
#include <gtest/gtest.h>

#include "engine/movegen.h"
#include "engine/notation.h"

namespace {

TEST(EngineNotation, SanOfTrickyMovesReadsBackToTheSameMove) {
    struct Case {
        const char* name;
        const char* fen;
        const char* coordinate;
        const char* san;
    };
    const Case cases[] = {
        {"knights on one rank", "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1", "b1d2", "Nbd2"},
        {"rooks on one file", "4k3/R7/8/8/8/8/8/R3K3 w - - 0 1", "a1a4", "R1a4"},
        {"three queens", "8/8/1k6/8/Q6Q/8/8/Q3K3 w - - 0 1", "a4d4", "Qa4d4+"},
        {"pinned twin needs no file", "4k3/4r3/8/8/8/8/4N3/2N1K3 w - - 0 1", "c1d3", "Nd3"},
        {"en passant", "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"},
        {"long castling", "r3k3/8/8/8/8/8/8/3K4 b q - 0 1", "e8c8", "O-O-O+"},
        {"promotion with capture and mate", "1r4k1/P4ppp/8/8/8/8/8/4K3 w - - 0 1", "a7b8q",
         "axb8=Q#"},
        {"under-promotion", "8/P6k/8/8/8/8/8/K7 w - - 0 1", "a7a8n", "a8=N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chess::Position pos;
        ASSERT_TRUE(pos.SetFen(c.fen));
        chess::Move m = chess::ParseCoordinateMove(pos, c.coordinate);
        ASSERT_NE(m, chess::MOVE_NONE);
        EXPECT_EQ(chess::MoveToSan(pos, m), c.san);
        EXPECT_EQ(chess::ParseSan(pos, c.san), m);
        EXPECT_EQ(chess::MoveToCoordinate(m), c.coordinate);
    }
}

TEST(EngineNotation, CoordinateMovesNeedAPromotionPieceAndLegality) {
    chess::Position pos;
    ASSERT_TRUE(pos.SetFen("8/P6k/8/8/8/8/8/K7 w - - 0 1"));
    bool needs = false;
    EXPECT_EQ(chess::ParseCoordinateMove(pos, "a7a8", 0, &needs), chess::MOVE_NONE);
    EXPECT_TRUE(needs);
    EXPECT_NE(chess::ParseCoordinateMove(pos, "a7a8", 'R', &needs), chess::MOVE_NONE);
    EXPECT_EQ(chess::ParseCoordinateMove(pos, "a1a3", 0, &needs), chess::MOVE_NONE);
    EXPECT_FALSE(needs);
    EXPECT_EQ(chess::ParseSan(pos, "Kb3"), chess::MOVE_NONE);
}

}  // namespace
