// The transposition table costs memory only where it is written, and its clear gives the
// memory back: a cleared table reads and behaves exactly like a fresh one.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/search.h"
#include "engine/tt.h"

namespace {

using namespace chess;

constexpr size_t MB = 1 << 20;

// Keys whose buckets lie 1/64 of the table apart (one page each), told apart by their high bits.
Key Spread(const TranspositionTable& tt, int i) {
    size_t entries = tt.InUseBytes() / sizeof(TTEntry);
    return Key(i) * (entries / 64) | Key(i + 1) << 48;
}

void ExpectEmpty(const TranspositionTable& tt) {
    EXPECT_EQ(tt.ResidentBytes(), 0u);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(tt.Probe(Spread(tt, i)), nullptr) << i;
    EXPECT_EQ(tt.Probe(0), nullptr);  // the all-zero entry is an empty one
}

void StoreAndRead(TranspositionTable& tt) {
    for (int i = 0; i < 64; ++i)
        tt.Store(Spread(tt, i), 100 + i, BOUND_EXACT, i % 20, MakeMove(SQ_E2, SQ_E4));
    EXPECT_GT(tt.ResidentBytes(), 0u);
    EXPECT_LT(tt.ResidentBytes(), tt.SizeBytes() / 2);  // only the pages written
    for (int i = 0; i < 64; ++i) {
        const TTEntry* e = tt.Probe(Spread(tt, i));
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->value, 100 + i);
        EXPECT_EQ(e->depth, i % 20);
        EXPECT_EQ(e->bound, BOUND_EXACT);
        EXPECT_EQ(Move(e->move), MakeMove(SQ_E2, SQ_E4));
    }
    EXPECT_EQ(tt.Probe(Spread(tt, 3) + 1), nullptr);  // a bucket never written
}

TEST(TranspositionTable, FreshAndClearedTablesAreEmptyAndCostNoMemory) {
    for (size_t bytes : {size_t(0), 16 * MB, 128 * MB}) {
        SCOPED_TRACE(bytes);
        TranspositionTable tt(bytes);
        EXPECT_EQ(tt.SizeBytes(), std::max(bytes, MB));
        EXPECT_EQ(tt.InUseBytes(), std::min(tt.SizeBytes(), TranspositionTable::FIRST_BYTES));
        ExpectEmpty(tt);
        StoreAndRead(tt);
        tt.Clear();
        ExpectEmpty(tt);
        StoreAndRead(tt);  // the pages given back are usable again
        tt.Clear();
        tt.Clear();  // twice in a row, as a mode set-up sends it
        ExpectEmpty(tt);
    }
}

TEST(TranspositionTable, GrowsWhenHalfFullUpToTheSizeAskedFor) {
    TranspositionTable tt(4 * MB, MB);
    EXPECT_EQ(tt.SizeBytes(), 4 * MB);
    const size_t first = MB / sizeof(TTEntry);
    // An odd multiplier maps the first `first` numbers to as many buckets.
    auto key = [](size_t i) { return Key(i) * 0x9E3779B97F4A7C15ull; };
    auto fill = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            tt.Store(key(i), Value(i % 1000), BOUND_LOWER, 5, MOVE_NONE);
    };
    // How many of the keys stored are found with their values.
    auto found = [&](size_t from, size_t to) {
        size_t n = 0;
        for (size_t i = from; i < to; ++i) {
            const TTEntry* e = tt.Probe(key(i));
            n += e && e->value == Value(i % 1000);
        }
        return n;
    };
    fill(1, first / 2);
    tt.NewSearch();
    EXPECT_EQ(tt.InUseBytes(), MB);  // not yet half full
    EXPECT_EQ(found(1, first / 2), first / 2 - 1);
    fill(first / 2, first * 5 / 8);
    const size_t resident = tt.ResidentBytes();
    EXPECT_LE(resident, MB);
    tt.NewSearch();
    EXPECT_EQ(tt.InUseBytes(), 2 * MB);
    EXPECT_EQ(tt.ResidentBytes(), resident);  // growing writes nothing
    // Keys without the new index bit are still found, the others no longer.
    size_t kept = 0;
    for (size_t i = 1; i < first * 5 / 8; ++i)
        kept += (key(i) & first) == 0;
    EXPECT_EQ(found(1, first * 5 / 8), kept);
    tt.NewSearch();
    EXPECT_EQ(tt.InUseBytes(), 2 * MB);  // under half full now
    fill(first * 5 / 8, first * 2);
    EXPECT_EQ(found(first * 5 / 8, first * 2), first * 2 - first * 5 / 8);
    tt.NewSearch();
    EXPECT_EQ(tt.InUseBytes(), 4 * MB);
    fill(first * 2, first * 4);
    tt.NewSearch();
    EXPECT_EQ(tt.InUseBytes(), 4 * MB);  // all it may use
    EXPECT_EQ(found(first * 2, first * 4), first * 2);
    tt.Clear();
    EXPECT_EQ(tt.InUseBytes(), MB);
    ExpectEmpty(tt);
}

// The full searches' buckets: four entries of one cache line. A key is found in any of them, a
// store goes to the key's own entry, else to the least worth keeping: an empty one, else the
// shallowest, where an older search's entries count eight plies less a search.
TEST(TranspositionTable, BucketsKeepTheDeepAndTheRecent) {
    TranspositionTable tt(MB, MB);
    const Key base = Key(0x40) | Key(1) << 48;                // a bucket's first entry
    auto key = [&](int i) { return base + (Key(i) << 40); };  // all in the same bucket
    const Move m = MakeMove(SQ_E2, SQ_E4);
    for (int i = 0; i < 4; ++i)
        tt.Store(key(i), 10 * i, BOUND_LOWER, 10 + i, m, false, true);
    for (int i = 0; i < 4; ++i) {
        const TTEntry* e = tt.Probe(key(i), true);
        ASSERT_NE(e, nullptr) << i;
        EXPECT_EQ(e->depth, 10 + i);
        EXPECT_EQ(e->value, 10 * i);
    }
    EXPECT_EQ(tt.Probe(key(1)), nullptr);  // the single-entry probe sees only its own entry

    // A fifth key takes the shallowest's place; the key's own entry is updated in place.
    tt.Store(key(4), 40, BOUND_EXACT, 2, m, false, true);
    EXPECT_EQ(tt.Probe(key(0), true), nullptr);
    for (int i = 1; i < 5; ++i)
        EXPECT_NE(tt.Probe(key(i), true), nullptr) << i;
    tt.Store(key(3), 33, BOUND_EXACT, 14, m, false, true);
    EXPECT_EQ(tt.Probe(key(3), true)->value, 33);
    EXPECT_NE(tt.Probe(key(1), true), nullptr);

    // A quiescence result (kept only over shallower entries of this search) finds no room here;
    // an older search's entries lose eight plies a search, so a new one pushes out the oldest.
    tt.Store(key(5), 0, BOUND_LOWER, 0, MOVE_NONE, true, true);
    EXPECT_EQ(tt.Probe(key(5), true), nullptr);
    tt.NewSearch();
    tt.Store(key(6), 60, BOUND_LOWER, 5, m, false, true);
    EXPECT_NE(tt.Probe(key(6), true), nullptr);
    EXPECT_EQ(tt.Probe(key(4), true), nullptr);  // depth 2, one search old: -6
    tt.Store(key(7), 70, BOUND_LOWER, 5, m, false, true);
    EXPECT_EQ(tt.Probe(key(1), true), nullptr);  // depth 11, one search old: 3
    for (int i : {2, 3, 6, 7})
        EXPECT_NE(tt.Probe(key(i), true), nullptr) << i;
}

// Rated and full searches alike: everything a search learnt (the table, killers and the
// histories the full searches keep) is forgotten by the clears.
TEST(TranspositionTable, SearchAfterClearIsTheSearchOfAFreshTable) {
    Position pos;
    ASSERT_TRUE(pos.SetFen("r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8"));
    EvalStyle style;
    std::atomic<bool> stop{false};
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "rated");
        SearchLimits limits;
        limits.depth = full ? 10 : 7;
        limits.full = full;

        TranspositionTable fresh(16 * MB);
        Searcher first(fresh);
        SearchResult expected = first.Run(pos, limits, style, stop);
        ASSERT_NE(expected.best, MOVE_NONE);

        TranspositionTable used(16 * MB);
        Searcher searcher(used);
        searcher.Run(pos, limits, style, stop);
        EXPECT_GT(used.ResidentBytes(), 0u);
        used.Clear();
        searcher.Clear();
        SearchResult again = searcher.Run(pos, limits, style, stop);
        EXPECT_EQ(again.best, expected.best);
        EXPECT_EQ(again.score, expected.score);
        EXPECT_EQ(again.nodes, expected.nodes);
    }
}

}  // namespace
