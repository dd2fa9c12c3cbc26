/*
 * Pins down how a rating and the time situation turn into the computer's thinking time and its
 * level lines. The rating gives a time factor, which the expected engine seconds build on together
 * with a budget for the move. The level choice is tested separately, from a rating and a number of
 * seconds to the lines and the planned seconds. Each test walks a table of independent rows.
 */
#include <gtest/gtest.h>

#include "core/adaptive_play.h"

namespace {

// Ratings beyond either end take the end value: 0 gives the same 0.15 as 1400, and 4000 the same
// 2.25 as 2900.
TEST(AdaptivePlay, TimeFactorStaysInsideItsTable) {
    const struct {
        int rating;
        double factor;
    } cases[] = {{0, 0.15},   {1400, 0.15}, {1650, 0.25}, {2000, 1.3},
                 {2700, 2.1}, {2899, 2.25}, {2900, 2.25}, {4000, 2.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rating);
        EXPECT_DOUBLE_EQ(AdaptiveTimeFactor(c.rating), c.factor);
    }
}

TEST(AdaptivePlay, EngineSeconds) {
    // The base: 600 s, no increment, move 10, rating 2000 (factor 1.3), the reference speed.
    auto base = [] {
        EngineSecondsFacts f;
        f.ownSeconds = 600;
        f.fullMoves = 10;
        f.computerRating = 2000;
        f.gamesPlayed = 10;
        f.nodesPerSecond = 25000;
        return f;
    };
    struct Case {
        const char* name;
        EngineSecondsFacts facts;
        int seconds;
        int budget;
    };
    std::vector<Case> cases;
    // 1.3 * 24 / 4 = 7.8, and the expected 7 shows that the fraction is dropped, not rounded.
    cases.push_back({"normal: a quarter of factor times budget 24", base(), 7, 24});
    {
        EngineSecondsFacts f = base();
        f.strengthState = 0;
        f.incrementSeconds = 2;
        f.gamesPlayed = 3;
        cases.push_back({"strengthened in a fast game of a new user: 3/4", f, 6, 26});
    }
    {
        EngineSecondsFacts f = base();
        f.strengthState = 2;
        // The increment adds to the budget, 24 + 30 = 54; then 1.3 * 54 / 4 = 17.55, halved twice,
        // is about 4.4, so 4.
        f.incrementSeconds = 30;
        f.storedScore = 5.0f;
        cases.push_back({"weakened and winning: halved twice", f, 4, 54});
    }
    {
        EngineSecondsFacts f = base();
        f.ownSeconds = 50;
        f.fullMoves = 60;
        f.computerRating = 2800;
        f.nodesPerSecond = 2500;
        cases.push_back({"short of time: below a tenth of it", f, 4, 4});
    }
    {
        EngineSecondsFacts f = base();
        f.nodesPerSecond = 100;
        cases.push_back({"an unmeasured speed counts as the reference", f, 7, 24});
    }
    {
        EngineSecondsFacts f = base();
        // 1700 + 300 = 2000 brings back the base factor of 1.3, hence the same 7 seconds.
        f.computerRating = 1700;
        f.gamesPlayed = 1;
        f.userRating = 1250;
        cases.push_back({"first game of a strong user: 300 more", f, 7, 24});
    }
    {
        EngineSecondsFacts f = base();
        // Half of 10 is 5, which cuts the base result of 7 while the budget stays 24.
        f.levelCap = 10;
        cases.push_back({"half the level cap at most", f, 5, 24});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const EngineSecondsPlan plan = PlanEngineSeconds(c.facts);
        EXPECT_EQ(plan.seconds, c.seconds);
        EXPECT_EQ(plan.moveBudget, c.budget);
    }
}

TEST(AdaptivePlay, LevelChoice) {
    // The planned seconds can differ from those asked for: at rating 1600, 9 becomes 10, 50
    // becomes 60, and 200 comes down to 120.
    const struct {
        int rating;
        int seconds;
        std::vector<std::string> lines;
        int planned;
    } cases[] = {
        {1450, 40, {"ln8", "v3"}, 2},  // up to 1500 always 2 engine seconds
        {800, 0, {"ln2", "v3"}, 2},   {350, 9, {"ln1", "v31"}, 2}, {1800, 0, {"ln7"}, 2},
        {2100, 1, {"lu1"}, 2},        {1600, 9, {"la3"}, 10},      {1600, 30, {"la5"}, 30},
        {1600, 50, {"la6"}, 60},      {1600, 200, {"la7"}, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rating << " " << c.seconds);
        const LevelChoice choice = ChooseAdaptiveLevel(c.rating, c.seconds);
        EXPECT_EQ(choice.lines, c.lines);
        EXPECT_EQ(choice.seconds, c.planned);
    }
}

}  // namespace
