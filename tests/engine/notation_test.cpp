// Move texts in both directions, against hand-checked standard algebraic notation.
#include <gtest/gtest.h>

#include "engine/movegen.h"
#include "engine/notation.h"
#include "engine/pgn.h"

namespace {

// Each text takes a full circle: the coordinate form is parsed to a move, written as algebraic
// notation, and that text parsed back must give the same move, which must then print as the
// coordinate form it came from. A mistake in one writer or parser therefore shows even where the
// other direction agrees.
TEST(EngineNotation, SanOfTrickyMovesReadsBackToTheSameMove) {
    struct Case {
        const char* name;
        const char* fen;
        const char* coordinate;
        const char* san;
    };
    // In the three queens case a4, h4 and a1 all reach d4; a4 shares its file with a1 and its rank
    // with h4, so only the full square names it. The castling case earns its plus sign from the
    // rook, which lands on d8 facing the king on d1.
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
        // Stops the whole test, later cases included, before a missing move could reach the
        // writers below.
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
    // Without a piece letter the push is refused rather than read as a queen, and the flag tells
    // the caller to ask for one.
    EXPECT_EQ(chess::ParseCoordinateMove(pos, "a7a8", 0, &needs), chess::MOVE_NONE);
    EXPECT_TRUE(needs);
    EXPECT_NE(chess::ParseCoordinateMove(pos, "a7a8", 'R', &needs), chess::MOVE_NONE);
    EXPECT_EQ(chess::ParseCoordinateMove(pos, "a1a3", 0, &needs), chess::MOVE_NONE);
    // The flag was true after the first call; it must not stay so for a move that fails for
    // another reason, here a king going two squares.
    EXPECT_FALSE(needs);
    EXPECT_EQ(chess::ParseSan(pos, "Kb3"), chess::MOVE_NONE);
}

}  // namespace

// The move words of PGN files as other programs write them, each in a position where it is legal.
TEST(PgnMoveWords, EveryFormNamesItsMoveAndAmbiguityOrNullMovesNone) {
    const char* kStartFen = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
    const char* kOpenFiles = "4k3/8/8/3p4/4P3/5N2/8/R3K2R w KQ - 0 1";
    // Both knights reach f3, so a bare Nf3 must name no move, while only the one on d2 reaches b3
    // and needs no file.
    const char* kTwoKnights = "4k3/8/8/8/8/8/3N3N/4K3 w - - 0 1";
    const char* kKnightsOnAFile = "4k3/8/8/6N1/8/8/8/4K1N1 w - - 0 1";
    // Both rooks stand on the a-file with a2 between them, so only the rank digit can tell them
    // apart.
    const char* kTwoRooks = "4k3/8/8/8/8/R7/8/R3K3 w - - 0 1";
    // Here a bare e8 becomes a queen, unlike in coordinate moves, where the missing piece is
    // refused.
    const char* kPromote = "3r4/4P3/8/8/8/8/8/k3K3 w - - 0 1";
    const char* kMate = "6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1";
    const struct {
        const char* fen;
        const char* word;
        const char* move;  // "" for no move
    } cases[] = {
        {kStartFen, "e4", "e2e4"},
        {kStartFen, "Pe4", "e2e4"},
        {kStartFen, "e2-e4", "e2e4"},
        {kStartFen, "e2e4!?", "e2e4"},
        {kStartFen, "Ng1-f3", "g1f3"},
        {kStartFen, "Ngf3", "g1f3"},
        {kStartFen, "Ng1f3", "g1f3"},
        {kStartFen, "--", ""},
        {kStartFen, "Z0", ""},
        {kStartFen, "e5", ""},
        {kOpenFiles, "exd5", "e4d5"},
        {kOpenFiles, "e4xd5", "e4d5"},
        {kOpenFiles, "e4:d5", "e4d5"},
        {kOpenFiles, "O-O", "e1g1"},
        {kOpenFiles, "0-0", "e1g1"},
        {kOpenFiles, "O-O-O", "e1c1"},
        {kOpenFiles, "0-0-0", "e1c1"},
        {kOpenFiles, "Nf3xd4", "f3d4"},
        {kOpenFiles, "Nf3-d4", "f3d4"},
        {kTwoKnights, "Nb3", "d2b3"},
        {kTwoKnights, "Nf3", ""},
        {kTwoKnights, "Ndf3", "d2f3"},
        {kTwoKnights, "Nhf3", "h2f3"},
        {kKnightsOnAFile, "N5f3", "g5f3"},
        {kKnightsOnAFile, "N1f3", "g1f3"},
        {kKnightsOnAFile, "Nf3", ""},
        {kTwoRooks, "R1a2", "a1a2"},
        {kTwoRooks, "R3a2", "a3a2"},
        {kTwoRooks, "Ra2", ""},
        {kPromote, "exd8=Q+", "e7d8q"},
        {kPromote, "exd8Q", "e7d8q"},
        {kPromote, "e7xd8=N", "e7d8n"},
        {kPromote, "e8=R", "e7e8r"},
        {kPromote, "e8", "e7e8q"},
        {kPromote, "e7e8b", "e7e8b"},
        {kMate, "Ra8#", "a1a8"},
        {kMate, "Ra8++", "a1a8"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6"},
        {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6e.p.", "e5d6"},
    };
    for (const auto& c : cases) {
        chess::Position pos;
        ASSERT_TRUE(pos.SetFen(c.fen)) << c.fen;
        const chess::Move m = chess::ParsePgnMove(pos, c.word);
        // A refused word becomes the empty text, so refusals and moves share one comparison.
        EXPECT_EQ(m == chess::MOVE_NONE ? "" : chess::MoveToCoordinate(m), std::string(c.move))
            << c.word << " in " << c.fen;
    }
}
