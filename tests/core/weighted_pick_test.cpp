/*
 * Checks which id a weighted table gives for a known roll. Seeding the generator just before a
 * pick fixes its next roll, and the 16-bit cases repeat the pick with the roll passed in directly.
 */
#include <gtest/gtest.h>

#include "core/weighted_pick.h"
#include "platform/win/crt.h"

// Each seed makes the generator's next value give the roll beside it (rand / 32767 * 100).
struct Roll {
    unsigned seed;
    int roll;
};
// 41 / 32767 * 100 is about 0.125, which gives 0.
constexpr Roll kRoll0{1, 0};  // rand 41
constexpr Roll kRoll49{4905, 49};
constexpr Roll kRoll50{5006, 50};
constexpr Roll kRoll75{7514, 75};
constexpr Roll kRoll99{9923, 99};
constexpr Roll kRoll100{30091, 100};  // rand 32767, the only value that gives 100

TEST(WeightedPick, RollsFromTheRuntimeGenerator) {
    for (const Roll& r : {kRoll0, kRoll49, kRoll50, kRoll75, kRoll99, kRoll100}) {
        SCOPED_TRACE(r.seed);
        win::srand(r.seed);
        EXPECT_EQ(RandomPercent(), r.roll);
    }
}

TEST(WeightedPick, ScriptedRolls) {
    // An entry wins when the running sum of weights first exceeds the roll: with 50/50, 49 is
    // below 50 and gives id 10, while 50 needs the second sum, 100, and gives id 20.
    const WeightedEntry halves[] = {{10, 50}, {20, 50}};
    const WeightedEntry short60[] = {{10, 30}, {20, 30}};
    const WeightedEntry over[] = {{10, 60}, {20, 60}};
    const WeightedEntry zeroFirst[] = {{10, 0}, {20, 100}};
    const struct {
        const char* name;
        Roll roll;
        const WeightedEntry* table;
        int count;
        std::uint16_t id;
    } cases[] = {
        {"49 of 50/50", kRoll49, halves, 2, 10},
        {"50 of 50/50", kRoll50, halves, 2, 20},
        {"100 of 50/50 falls back to entry 0", kRoll100, halves, 2, 10},
        {"75 of 30/30 falls back to entry 0", kRoll75, short60, 2, 10},
        {"50 of 30/30", kRoll50, short60, 2, 20},
        {"100 of 60/60: the sum passes it", kRoll100, over, 2, 20},
        {"0 skips a zero weight", kRoll0, zeroFirst, 2, 20},
        {"99 of a single entry", kRoll99, halves, 1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        win::srand(c.roll.seed);
        EXPECT_EQ(WeightedPick(c.count, c.table), c.id);
        EXPECT_EQ(WeightedPickRoll(c.roll.roll, c.count, c.table), c.id) << "the roll given";
    }
}

TEST(WeightedPick, ThirtyTwoBitIds) {
    // Neither id fits in 16 bits: cut short, they would come back as 0 and 0xFFFF.
    const WeightedEntry32 table[] = {{0x10000u, 50}, {0xFFFFFFFFu, 50}};
    win::srand(kRoll50.seed);
    EXPECT_EQ(WeightedPick32(2, table), 0xFFFFFFFFu);
    win::srand(kRoll49.seed);
    EXPECT_EQ(WeightedPick32(2, table), 0x10000u);
    // With no entries there is no entry 0 to fall back to, and the id is 0.
    EXPECT_EQ(WeightedPick32(0, table), 0u);
}
