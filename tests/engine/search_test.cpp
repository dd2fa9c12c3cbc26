// The search's helpers: the check test that decides pruning before a move is played.
#include <gtest/gtest.h>

#include <cstdint>

#include "engine/movegen.h"
#include "engine/notation.h"
#include "tests/engine/perft_cases.h"

namespace {

// Over random games from the perft positions (discovered checks, pins, promotions, castling and
// en passant come up often), every legal move's check test agrees with playing it.
TEST(Search, GivesCheckAgreesWithPlayingTheMove) {
    std::uint64_t seed = 0x9E3779B97F4A7C15ULL;
    auto next = [&seed] {
        seed ^= seed >> 12;
        seed ^= seed << 25;
        seed ^= seed >> 27;
        return seed * 2685821657736338717ULL;
    };
    int checks = 0;
    for (const PerftCase& c : AllPerftCases()) {
        for (int game = 0; game < 30; ++game) {
            chess::Position pos;
            ASSERT_TRUE(pos.SetFen(c.fen));
            for (int ply = 0; ply < 100; ++ply) {
                chess::MoveList legal(pos);
                if (legal.Size() == 0)
                    break;
                for (const chess::ScoredMove& m : legal) {
                    pos.DoMove(m.move);
                    bool played = pos.InCheck();
                    pos.UndoMove();
                    ASSERT_EQ(pos.GivesCheck(m.move), played)
                        << pos.Fen() << " " << chess::MoveToCoordinate(m.move);
                    checks += played;
                }
                pos.DoMove(legal.begin()[next() % legal.Size()].move);
            }
        }
    }
    EXPECT_GT(checks, 1000);
}

}  // namespace
