// Depth 5 of the perft positions too large for the quick suite.
#include <gtest/gtest.h>

#include "engine/movegen.h"
#include "tests/engine/perft_cases.h"

TEST(EnginePerftSlow, LargePositionsAtDepthFive) {
    for (const PerftCase& c : AllPerftCases()) {
        if (c.nodes[5] <= 20000000)
            continue;
        SCOPED_TRACE(c.name);
        chess::Position pos;
        ASSERT_TRUE(pos.SetFen(c.fen));
        EXPECT_EQ(chess::Perft(pos, 5), c.nodes[5]);
    }
}
