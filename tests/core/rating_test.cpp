// The rating update: the worked cases, a row per result and run of games, and its corners.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/rating.h"

namespace {

struct Case {
    const char* what;
    int n, R, O, s, lastResult, lastGain, result;
    float g;
    int newR, newO;
};

TEST(Rating, UpdatesBothRatingsAsTheTablesSay) {
    const Case cases[] = {
        // K1 = 250, K2 = 381.25 in the first game.
        {"first game won", 1, 1000, 850, 0, 0, 300, 1, 1.75f, 1275, 1326},
        // From game 4 on F = 1: K1 = 62.5, K2 = 90.625 at R = O = 1000.
        {"draw after a win", 5, 1000, 1000, 1, 1, 20, 0, 1.75f, 1045, 1067},
        {"draw after a long run of losses", 5, 1000, 1000, 6, 0, 20, 0, 1.75f, 1026, 875},
        {"win after two losses", 5, 1000, 1000, 2, 0, 20, 1, 1.75f, 1093, 1163},
        {"win after many losses", 5, 1000, 1000, 8, 0, 20, 1, 1.75f, 1031, 909},
        {"win near the top gains 3", 9, 2499, 2400, 1, 1, 20, 1, 1.75f, 2502, 2400},
        {"loss at 50", 9, 50, 300, 1, 1, 20, -1, 1.75f, 48, 150},
        {"loss at 20 costs 3", 9, 20, 30, 1, 1, 20, -1, 1.75f, 17, 20},
        {"loss at 17 ends at 20", 9, 17, 30, 1, 1, 20, -1, 1.75f, 20, 20},
        // D = 800 / 10 comes off after the drop of min(K2, 118) = 84.375.
        {"mismatched opponent", 12, 1500, 700, 0, 0, 300, -1, 1.75f, 1335, 365},
        {"small drop costs 9", 5, 1000, 900, 1, 1, 2, -1, 1.75f, 991, 898},
        {"sixth loss, weak player", 5, 1000, 900, 6, 0, 40, -1, 1.75f, 991, 450},
        {"seventh loss, weak player", 5, 1000, 900, 7, 0, 400, -1, 1.75f, 975, 450},
        {"seventh loss, strong player", 5, 1500, 1200, 7, 0, 90, -1, 1.75f, 1480, 1000},
        {"ninth loss, strong player", 5, 1500, 1200, 9, 0, 90, -1, 1.75f, 1480, 900},
    };
    for (const Case& c : cases) {
        std::int16_t r = 0, o = 0;
        UpdateRatings(c.n, std::int16_t(c.R), std::int16_t(c.O), c.s, c.lastResult, c.lastGain,
                      c.result, c.g, &r, &o);
        EXPECT_EQ(r, c.newR) << c.what;
        EXPECT_EQ(o, c.newO) << c.what;
    }
}

TEST(Rating, ClampRatingRoundsThenHoldsToTheRange) {
    EXPECT_EQ(ClampRating(1000, 62.5, 0.725), 1045);
    EXPECT_EQ(ClampRating(10, 0, 1), 20);
    EXPECT_EQ(ClampRating(3000, 0, 1), 2500);
    EXPECT_EQ(ClampRating(1000, -0.5, 1), 999);  // truncated toward zero
    // 1999.99999999 is 2000 in single precision.
    EXPECT_EQ(ClampRating(1999.99999999, 0, 1), 2000);
}

}  // namespace
