// Positions, games and levels from outside (the position file, a PGN [FEN] tag, the protocol):
// the forms that once turned into phantom pieces or overflowed are refused or kept in range.
#include <gtest/gtest.h>

#include <string>

#include "engine/movegen.h"
#include "engine/pgn.h"
#include "engine/position.h"
#include "engine/protocol.h"

using namespace chess;

namespace {

const std::string KINGS = "4k3/8/8/8/8/8/8/4K3";

TEST(EnginePositionInput, FenWithAZeroByteOrHugeCountersIsRefusedAndLeavesThePosition) {
    struct Case {
        const char* name;
        std::string fen;
    };
    const Case cases[] = {
        // strchr on the piece letters matches the terminator of the letter string.
        {"zero byte in the placement",
         "4k3/8/8/8/8/8/8/" + std::string("4K2") + '\0' + " w - - 0 1"},
        {"zero byte for a whole rank", "4k3/8/8/8/8/8/8/" + std::string(1, '\0') + "3K3 w - - 0 1"},
        {"move number above 2^30", KINGS + " w - - 0 1073741825"},
        {"move number at INT_MAX", KINGS + " b - - 0 2147483647"},
        {"half-move clock at INT_MAX", KINGS + " w - - 2147483647 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Position pos;
        std::string why;
        EXPECT_FALSE(pos.SetFen(c.fen, &why));
        EXPECT_FALSE(why.empty());
        // The refused text changed nothing: still the start position.
        EXPECT_EQ(pos.Fen(), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    }
    // Low and negative counters stay accepted as before, read as the first move.
    Position pos;
    ASSERT_TRUE(pos.SetFen(KINGS + " b - - -2147483648 -2147483648"));
    EXPECT_EQ(pos.Fen(), KINGS + " b - - 0 1");
    ASSERT_TRUE(pos.SetFen(KINGS + " w - - 99 1048576"));
    EXPECT_EQ(pos.Fen(), KINGS + " w - - 99 1048576");
}

// An en passant square counts only where a pawn of the other side has just passed it: on the
// third rank from that side, empty, with the pawn beyond it and its start square empty. Any other
// is dropped, so no move takes a piece "en passant" and leaves the position broken when undone.
TEST(EnginePositionInput, OnlyAPassedSquareIsTakenAsTheEnPassantSquare) {
    const struct {
        const char* fen;
        Square kept;
    } cases[] = {
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", SQ_D6},
        {"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 1", SQ_D3},
        // White to move with a square behind its own pawns: g2 would "capture" the queen on f3.
        {"4k3/8/8/8/8/5Q2/6P1/4K3 w - f3 0 1", SQ_NONE},
        {"4k3/8/8/3pP3/8/8/8/4K3 b - d6 0 1", SQ_NONE},    // the side that moved the pawn
        {"4k3/8/3n4/3pP3/8/8/8/4K3 w - d6 0 1", SQ_NONE},  // the square is taken
        {"4k3/3n4/8/3pP3/8/8/8/4K3 w - d6 0 1", SQ_NONE},  // the pawn's start is taken
        {"4k3/8/8/3NP3/8/8/8/4K3 w - d6 0 1", SQ_NONE},    // no pawn beyond it
    };
    for (const auto& c : cases) {
        Position pos;
        ASSERT_TRUE(pos.SetFen(c.fen)) << c.fen;
        EXPECT_EQ(pos.EpSquare(), c.kept) << c.fen;
        const std::string fen = pos.Fen();
        for (const ScoredMove& m : MoveList(pos)) {
            pos.DoMove(m.move);
            pos.UndoMove();
        }
        EXPECT_EQ(pos.Fen(), fen) << c.fen;
    }
}

TEST(EnginePositionInput, PgnWithABadFenTagIsNoGame) {
    for (const std::string& fen : {"4k3/8/8/8/8/8/8/4K2" + std::string(1, '\0') + " w - - 0 1",
                                   KINGS + " w - - 0 1073741825"}) {
        PgnGame game;
        std::string why;
        EXPECT_FALSE(ReadPgn("[Event \"x\"]\n[FEN \"" + fen + "\"]\n\n1. Kd2 *\n", game, &why));
        EXPECT_FALSE(why.empty());
    }
}

// The result is written back as the movetext's last word: a Result tag that is no game end
// would come back as a move.
TEST(EnginePositionInput, PgnResultTagIsOnlyAGameEnd) {
    PgnGame game;
    ASSERT_TRUE(ReadPgn("[Result \"Nf3\"]\n\n", game));
    EXPECT_EQ(game.result, "*");
    PgnGame again;
    ASSERT_TRUE(ReadPgn(WritePgn(game), again));
    EXPECT_TRUE(again.moves.empty());
    ASSERT_TRUE(ReadPgn("[Result \"1/2-1/2\"]\n\n1. e4\n", game));
    EXPECT_EQ(game.result, "1/2-1/2");
}

// A FEN tag is written back escaped like every other tag: its backslashes and quotes (past the
// fields a position needs) would otherwise read back halved or end the tag early; and what is read
// is what can be written back.
TEST(EnginePositionInput, AFenTagWithBackslashesAndQuotesReadsBackTheSame) {
    PgnGame game;
    ASSERT_TRUE(ReadPgn("[FEN \"" + KINGS + R"( w - - 0 1 a\\b \"c\"")" + "]\n\n1. Kd2 *\n", game));
    ASSERT_EQ(game.startFen, KINGS + R"( w - - 0 1 a\b "c")");
    ASSERT_EQ(game.moves.size(), 1u);
    PgnGame again;
    ASSERT_TRUE(ReadPgn(WritePgn(game), again));
    EXPECT_EQ(again.startFen, game.startFen);
    EXPECT_EQ(again.moves, game.moves);

    // A carriage return inside a value is no part of it.
    ASSERT_TRUE(ReadPgn("[FEN \"" + KINGS + " w \r- - 0 1\"]\r\n\r\n*\r\n", game));
    ASSERT_EQ(game.startFen, KINGS + " w - - 0 1");
    ASSERT_TRUE(ReadPgn(WritePgn(game), again));
    EXPECT_EQ(again.startFen, game.startFen);
}

TEST(EnginePositionInput, SecondsAMoveStayInRangeForAnyCount) {
    struct Case {
        const char* command;
        int seconds;
    };
    const Case cases[] = {
        {"lu0", 1},
        {"lu-5", 1},
        {"lu30", 30},
        {"lu86400", 86400},
        {"lu3600000", 86400},  // 3,600,000 x 1000 ms overflows an int
        {"lu2147483647", 86400},
        {"lu99999999999999", 1},  // not an int at all: the default
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        Level level;
        ASSERT_TRUE(ParseLevel(c.command, &level));
        EXPECT_EQ(level.seconds, c.seconds);
        SearchLimits l = LevelLimits(level, EngineKind::QUEEN, 0);
        EXPECT_EQ(l.hardMs, int64_t(c.seconds) * 1000);
        EXPECT_EQ(l.softMs, int64_t(c.seconds) * 600);
    }
}

}  // namespace
