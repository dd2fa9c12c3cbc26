// Move generation against the published perft counts.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/movegen.h"
#include "tests/engine/perft_cases.h"

namespace {

TEST(EnginePerft, PublishedPositionsToDepthFive) {
    for (const PerftCase& c : FastPerftCases()) {
        SCOPED_TRACE(c.name);
        chess::Position pos;
        ASSERT_TRUE(pos.SetFen(c.fen));
        for (int d = 1; d <= c.maxDepth; ++d)
            EXPECT_EQ(chess::Perft(pos, d), c.nodes[d]) << d;
        EXPECT_EQ(pos.Fen(), chess::Position(pos).Fen());
        EXPECT_TRUE(pos.IsOk());
    }
}

}  // namespace

namespace {

// The legal list must hold exactly the pseudo-legal moves that pass Legal, in their order (the
// search's root order starts from it), over positions of random games from the perft positions,
// where pins, checks, en passant and promotions come up often.
TEST(EnginePerft, LegalListIsTheFilteredPseudoLegalListInOrder) {
    std::uint64_t seed = 0x2545F4914F6CDD1DULL;
    auto next = [&seed] {
        seed ^= seed >> 12;
        seed ^= seed << 25;
        seed ^= seed >> 27;
        return seed * 2685821657736338717ULL;
    };
    int positions = 0;
    for (const PerftCase& c : AllPerftCases()) {
        for (int game = 0; game < 40; ++game) {
            chess::Position pos;
            ASSERT_TRUE(pos.SetFen(c.fen));
            for (int ply = 0; ply < 120; ++ply) {
                chess::ScoredMove pseudo[chess::MAX_MOVES];
                chess::ScoredMove* end = chess::Generate<chess::ALL_MOVES>(pos, pseudo);
                const chess::Bitboard pinned = pos.Pinned(pos.SideToMove());
                std::vector<chess::Move> expected;
                for (chess::ScoredMove* m = pseudo; m != end; ++m)
                    if (pos.Legal(m->move, pinned))
                        expected.push_back(m->move);
                std::vector<chess::Move> legal;
                for (const chess::ScoredMove& m : chess::MoveList(pos))
                    legal.push_back(m.move);
                ASSERT_EQ(legal, expected) << pos.Fen();
                ++positions;
                if (legal.empty())
                    break;
                pos.DoMove(legal[next() % legal.size()]);
            }
        }
    }
    EXPECT_GT(positions, 10000);
}

}  // namespace

namespace {

// A position set up from a file may hold a check that no pawn move could have made: en passant
// does not answer a knight's check, and no listed move leaves the king attacked.
TEST(EnginePerft, EnPassantDoesNotAnswerACheckItCannotEnd) {
    chess::Position pos;
    ASSERT_TRUE(pos.SetFen("4k3/8/8/3pP3/8/8/2n5/4K3 w - d6 0 1"));
    ASSERT_TRUE(pos.InCheck());
    ASSERT_EQ(pos.EpSquare(), chess::SQ_D6);
    const chess::MoveList moves(pos);
    EXPECT_FALSE(moves.Contains(chess::MakeMove(chess::SQ_E5, chess::SQ_D6, chess::EN_PASSANT)));
    EXPECT_GT(moves.Size(), 0);
    for (const chess::ScoredMove& m : moves) {
        pos.DoMove(m.move);
        EXPECT_FALSE(pos.Attacked(pos.KingSquare(~pos.SideToMove()), pos.SideToMove()));
        pos.UndoMove();
    }
}

}  // namespace
