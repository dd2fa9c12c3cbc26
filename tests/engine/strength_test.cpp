// The weak levels blunder for real and repeatably, within their margin; the strong ones never.
#include <gtest/gtest.h>

#include "engine/notation.h"
#include "engine/protocol.h"

namespace {

using namespace chess;

// Middle-game and end-game positions with several playable moves each.
const char* const POSITIONS[] = {
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "2r3k1/pp3ppp/4p3/3pP3/3P4/P4N2/1P3PPP/2R3K1 b - - 0 24",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP1Q1PP/R4R1K w - - 0 14",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "8/5pk1/6p1/3R4/8/6P1/5PK1/2r5 w - - 0 40",
    "r2q1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P1b1/2NP1N2/PPP2PPP/R2Q1RK1 w - - 4 8",
};
constexpr int SEEDS = 8;

struct Choice {
    Move move;
    bool blunder;
};

Choice Search(const char* fen, const SearchLimits& limits, const Level& level, uint64_t seed) {
    TranspositionTable tt(1 << 20);
    Searcher searcher(tt);
    std::atomic<bool> stop{false};
    Position pos;
    EXPECT_TRUE(pos.SetFen(fen));
    SearchLimits l = limits;
    l.seed = seed;
    l.nodeRate = 0;  // the pacing changes no move, only the wall time
    EvalStyle style;
    style.noise = level.noise;
    style.noiseSeed = seed;
    SearchResult r = searcher.Run(pos, l, style, stop);
    return {r.best, r.blunder};
}

// How often the level's move differs from the one its own search found (the same search with
// blunders off), over every position and seed.
double BlunderRate(const std::string& line) {
    Level level;
    EXPECT_TRUE(ParseLevel(line, &level));
    SearchLimits limits = LevelLimits(level, EngineKind::KING, 0);
    if (level.kind == Level::TIME) {  // the same choice rule under a test-sized node budget
        limits.softMs = limits.hardMs = 0;
        limits.nodes = 5000;
    }
    SearchLimits exact = limits;
    exact.blunderPermille = 0;
    int differ = 0, total = 0;
    for (const char* fen : POSITIONS) {
        for (uint64_t seed = 1; seed <= SEEDS; ++seed) {
            Choice weak = Search(fen, limits, level, seed);
            Choice best = Search(fen, exact, level, seed);
            EXPECT_EQ(weak.blunder, weak.move != best.move) << fen << " seed " << seed;
            differ += weak.move != best.move;
            ++total;
            // Repeatable: the same seed gives the same move.
            EXPECT_EQ(Search(fen, limits, level, seed).move, weak.move);
        }
    }
    return double(differ) / total;
}

TEST(Strength, LevelsBlunderAtTheirRate) {
    const struct {
        const char* line;
        double low, high;
    } cases[] = {
        // ln1 blunders often, ln8 rarely (a blunder may still pick the best move).
        {"ln1", 0.2, 0.5},
        {"ln8", 0.0, 0.15},
        {"la7", 0.0, 0.0},
        {"ld4", 0.0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        double rate = BlunderRate(c.line);
        EXPECT_GE(rate, c.low);
        EXPECT_LE(rate, c.high);
    }
}

TEST(Strength, BlunderStaysInsideItsMargin) {
    // Black's queen hangs on d4: every other move is far more than ln1's margin worse.
    const char* fen = "rnb1kbnr/pppp1ppp/8/8/3qP3/2N5/PPP2PPP/R1BQKBNR w KQkq - 0 5";
    Level level = StrengthLevel(1);
    SearchLimits limits = LevelLimits(level, EngineKind::KING, 0);
    limits.blunderPermille = 1000;  // a blunder choice on every move
    Position pos;
    ASSERT_TRUE(pos.SetFen(fen));
    for (uint64_t seed = 1; seed <= 24; ++seed)
        EXPECT_EQ(MoveToCoordinate(Search(fen, limits, level, seed).move), "d1d4")
            << "seed " << seed;
}

TEST(Strength, TimeLevelRate) {
    // Rising with the time a move, full speed (0) for the long levels.
    int previous = 0;
    for (int seconds : {1, 2, 3, 5, 7, 10}) {
        SCOPED_TRACE(seconds);
        int rate = TimeLevelNodeRate(seconds);
        EXPECT_GT(rate, previous);
        previous = rate;
    }
    EXPECT_EQ(TimeLevelNodeRate(14), TimeLevelNodeRate(10));
    EXPECT_EQ(TimeLevelNodeRate(2), 40000);
    EXPECT_EQ(TimeLevelNodeRate(15), 0);
    EXPECT_EQ(TimeLevelNodeRate(120), 0);
    // `king`'s depth level keeps the rated rate; `queen` searches at full speed at every level.
    Level level;
    ASSERT_TRUE(ParseLevel("ld3", &level));
    EXPECT_EQ(LevelLimits(level, EngineKind::KING, 0).nodeRate, RATED_NODE_RATE);
    ASSERT_TRUE(ParseLevel("la2", &level));
    EXPECT_EQ(LevelLimits(level, EngineKind::KING, 0).nodeRate, TimeLevelNodeRate(5));
    EXPECT_EQ(LevelLimits(level, EngineKind::QUEEN, 0).nodeRate, 0);
}

// queen's full searches reduce and prune more than the rated levels' searches; both still find
// the short mates and the winning blow at a modest depth.
TEST(Strength, FullAndRatedSearchesFindTheTactics) {
    struct Case {
        const char* fen;
        const char* move;
    } cases[] = {
        {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", "d1d8"},  // back-rank mate
        {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", "h5f7"},
        {"r2qkb1r/pp2nppp/3p4/2pNN1B1/2BnP3/3P4/PPP2PPP/R2bK2R w KQkq - 1 10", "d5f6"},
    };
    Level level;
    for (const Case& c : cases) {
        for (bool full : {false, true}) {
            SearchLimits limits;
            limits.depth = 8;
            limits.full = full;
            EXPECT_EQ(MoveToCoordinate(Search(c.fen, limits, level, 1).move), c.move)
                << c.fen << (full ? " (full)" : " (rated)");
        }
    }
}

}  // namespace
