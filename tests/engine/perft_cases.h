// The standard published perft positions and their node counts (index = depth).
#pragma once

#include <cstdint>
#include <vector>

// One position with its expected counts: nodes[d] belongs to depth d, and nodes[0] is 1 for the
// position itself. Loops should stop at maxDepth, since entries beyond it need not be real counts,
// such as the 0 at depth 6 of position 5.
struct PerftCase {
    const char* name;
    const char* fen;
    int maxDepth;
    uint64_t nodes[7];
};

inline const std::vector<PerftCase>& AllPerftCases() {
    static const std::vector<PerftCase> cases = {
        {"start position",
         "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
         5,
         {1, 20, 400, 8902, 197281, 4865609, 119060324}},
        {"kiwipete",
         "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
         5,
         {1, 48, 2039, 97862, 4085603, 193690690, 8031647685}},
        {"position 3 rook endgame with en passant pins",
         "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
         5,
         {1, 14, 191, 2812, 43238, 674624, 11030083}},
        {"position 4 promotions and castling through check",
         "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
         5,
         {1, 6, 264, 9467, 422333, 15833292, 706045033}},
        {"position 5 discovered checks",
         "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
         5,
         {1, 44, 1486, 62379, 2103487, 89941194, 0}},
        {"position 6 middlegame",
         "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
         5,
         {1, 46, 2079, 89890, 3894594, 164075551, 6923051137}},
    };
    return cases;
}

// The cases whose depth 5 takes well under a second; the others to depth 4.
inline std::vector<PerftCase> FastPerftCases() {
    std::vector<PerftCase> out;
    // Taken by value, so lowering maxDepth leaves the shared table as it is.
    for (PerftCase c : AllPerftCases()) {
        // The start position (4865609) keeps depth 5, kiwipete (193690690) drops to 4. The slow
        // test picks its positions by the same 20000000, so change both together or some depth 5
        // counts go unchecked.
        if (c.nodes[5] > 20000000)
            c.maxDepth = 4;
        out.push_back(c);
    }
    return out;
}
