// queen's full searches: the check test that decides pruning before a move is played, and
// forced mates scored to the ply through the table's quiescence entries and the extensions.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/movegen.h"
#include "engine/notation.h"
#include "engine/search.h"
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

// Searched deep enough for the singular extension's searches, both kinds of search find the
// mate and score it at its distance (a table entry or an excluded-move search that lost the
// ply adjustment would show as a wrong distance).
TEST(Search, FullAndRatedSearchesScoreForcedMatesToThePly) {
    struct Case {
        const char* fen;
        const char* move;
        int plies;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8", 1},
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7", 1},
        {"k7/8/2K5/8/8/8/8/7R w - - 0 1", "c6b6", 3},
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10", "d5f6", 3},
    };
    for (const Case& c : cases) {
        for (bool full : {false, true}) {
            SCOPED_TRACE(std::string(c.fen) + (full ? " (full)" : " (rated)"));
            chess::TranspositionTable tt(16 << 20);
            chess::Searcher searcher(tt);
            std::atomic<bool> stop{false};
            chess::Position pos;
            ASSERT_TRUE(pos.SetFen(c.fen));
            chess::SearchLimits limits;
            limits.depth = 14;
            limits.full = full;
            chess::SearchResult r = searcher.Run(pos, limits, chess::EvalStyle{}, stop);
            EXPECT_EQ(chess::MoveToCoordinate(r.best), c.move);
            EXPECT_EQ(r.score, chess::MateIn(c.plies));
        }
    }
}

}  // namespace
