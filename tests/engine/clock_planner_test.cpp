// queen's clock level: told whole seconds and never the increment, it finds the increment, spends
// its base over the game and never runs out, even when every search runs to its hard limit.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/protocol.h"

namespace {

using namespace chess;

struct Game {
    int64_t baseMs, incMs;
};
const Game GAMES[] = {{10000, 100}, {2000, 50}, {60000, 0}, {300000, 2000}, {5000, 1000}};
constexpr int64_t PIPES_MS = 10;  // what each move costs beside the search

// Plays `moves` moves of one side; each search takes `share` of the way from the soft limit to
// the hard one (1: all of it). Returns the least time left before an increment landed.
int64_t Play(const Game& g, int moves, double share, ClockPlanner& planner, int64_t* left) {
    int64_t actual = g.baseMs, least = g.baseMs;
    for (int i = 0; i < moves; ++i) {
        planner.Told(WHITE, int(actual / 1000));
        ClockPlanner::Plan plan = planner.Start(WHITE, 4 + 2 * i);
        EXPECT_LE(plan.softMs, plan.hardMs);
        // Its own clock is never above the real one (it starts from the floor of it).
        EXPECT_LE(planner.RemainingMs(WHITE), actual);
        int64_t spent = plan.softMs + int64_t(share * double(plan.hardMs - plan.softMs));
        planner.Finished(WHITE, spent);
        actual -= spent + PIPES_MS;
        least = std::min(least, actual);
        actual += g.incMs;
    }
    *left = actual;
    return least;
}

TEST(ClockPlanner, NeverRunsOutEvenAtTheHardLimitEveryMove) {
    // With an increment, 200 moves that all reach the hard limit; in sudden death (where the
    // pipes' cost alone empties any clock at last) 100 moves half way to it.
    for (const Game& g : GAMES) {
        SCOPED_TRACE(testing::Message() << g.baseMs << " ms + " << g.incMs << " ms");
        for (double share : {0.0, 0.5, 1.0}) {
            if (g.incMs == 0 && share > 0.5)
                continue;
            ClockPlanner planner;
            int64_t left;
            EXPECT_GT(Play(g, g.incMs ? 200 : 100, share, planner, &left), 0) << "share " << share;
        }
    }
}

TEST(ClockPlanner, FindsTheIncrementWithoutOverstatingIt) {
    for (const Game& g : GAMES) {
        SCOPED_TRACE(testing::Message() << g.baseMs << " ms + " << g.incMs << " ms");
        ClockPlanner planner;
        int64_t left;
        Play(g, 60, 0.3, planner, &left);
        EXPECT_LE(planner.IncrementMs(WHITE), g.incMs);
        EXPECT_GE(planner.IncrementMs(WHITE), g.incMs * 3 / 4 - 20);
    }
}

TEST(ClockPlanner, SpendsTheBaseOverTheGame) {
    // Forty moves in, little more than half of the base is left (the increment spent as it
    // lands).
    for (const Game& g : GAMES) {
        SCOPED_TRACE(testing::Message() << g.baseMs << " ms + " << g.incMs << " ms");
        ClockPlanner planner;
        int64_t left;
        Play(g, 40, 0.3, planner, &left);
        EXPECT_LT(left, g.baseMs * 3 / 5 + 2 * g.incMs);
    }
}

TEST(ClockPlanner, ARunEndsOnAnythingButTheNextOwnMove) {
    ClockPlanner planner;
    Game g{10000, 1000};
    int64_t left;
    Play(g, 20, 0.0, planner, &left);
    ASSERT_GT(planner.IncrementMs(WHITE), 500);
    // A take-back: the same ply again starts afresh from what "w" tells.
    planner.Told(WHITE, 30);
    planner.Start(WHITE, 4 + 2 * 19);
    EXPECT_EQ(planner.IncrementMs(WHITE), 0);
    EXPECT_EQ(planner.RemainingMs(WHITE), 30000);
    // No fresh "w" before the next move: nothing is learnt from a stale time either.
    planner.Finished(WHITE, 100);
    planner.Start(WHITE, 4 + 2 * 20);
    EXPECT_EQ(planner.IncrementMs(WHITE), 0);
    // A new game keeps the time told.
    planner.Reset();
    ClockPlanner::Plan plan = planner.Start(WHITE, 0);
    EXPECT_EQ(planner.RemainingMs(WHITE), 30000);
    EXPECT_GT(plan.softMs, 30000 / 50);
}

}  // namespace
