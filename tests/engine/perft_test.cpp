// Move generation against the published perft counts.
#include <gtest/gtest.h>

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
