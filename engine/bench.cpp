/*
 * Measures the engine in two ways and prints node counts with their speed: a search of built-in
 * positions and a perft count of one position. RunBench puts a timer around BenchNodes, which runs
 * the searches one after another and adds up their nodes. RunPerft sets up its own position and
 * needs no search state.
 */
#include "engine/bench.h"

#include <cstdio>

#include "engine/movegen.h"
#include "engine/search.h"

namespace chess {

namespace {

// Adding, dropping or editing a position changes the total, so older totals can no longer be
// compared.
const char* const BENCH_FENS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP1B1PPP/R2QKB1R w KQ - 0 8",
    "2r3k1/pp3ppp/4p3/3pP3/3P4/P4N2/1P3PPP/2R3K1 b - - 0 24",
    "8/8/4k3/3p4/3P4/4K3/8/8 w - - 0 1",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "r1b2rk1/2q1bppp/p2ppn2/1p6/3BPP2/2N2B2/PPP1Q1PP/R4R1K w - - 0 14",
};

}  // namespace

uint64_t BenchNodes(int depth) {
    TranspositionTable tt(16 << 20, 16 << 20);  // all of it in use from the start
    Searcher searcher(tt);
    // Nothing here sets this flag, so it never cuts a search short.
    std::atomic<bool> stop{false};
    uint64_t total = 0;
    for (const char* fen : BENCH_FENS) {
        Position pos;
        pos.SetFen(fen);
        // Clearing both per position keeps results of one search from changing the node count of
        // the next.
        tt.Clear();
        searcher.Clear();
        SearchLimits limits;
        limits.depth = depth;
        total += searcher.Run(pos, limits, EvalStyle{}, stop).nodes;
    }
    return total;
}

int RunBench(int depth) {
    if (depth <= 0)
        depth = 10;
    int64_t start = NowUs();
    uint64_t nodes = BenchNodes(depth);
    // At least 1, since the speed divides by it: 2000000 nodes in 500000 us print as 4000000 per
    // second.
    int64_t us = std::max<int64_t>(NowUs() - start, 1);
    std::printf("Nodes searched: %llu\nNodes/second: %llu\nTime (ms): %lld\n",
                (unsigned long long)nodes, (unsigned long long)(nodes * 1000000 / uint64_t(us)),
                (long long)(us / 1000));
    return 0;
}

int RunPerft(int depth, const std::string& fen) {
    Position pos;
    // An empty string skips SetFen and counts the position as constructed.
    if (!fen.empty() && !pos.SetFen(fen)) {
        std::fprintf(stderr, "bad FEN: %s\n", fen.c_str());
        return 2;
    }
    int64_t start = NowUs();
    uint64_t nodes = Perft(pos, depth);
    int64_t us = std::max<int64_t>(NowUs() - start, 1);
    std::printf("Nodes: %llu\nNodes/second: %llu\nTime (ms): %lld\n", (unsigned long long)nodes,
                (unsigned long long)(nodes * 1000000 / uint64_t(us)), (long long)(us / 1000));
    return 0;
}

}  // namespace chess
