/*
 * Turns a rating and the state of the clock into engine settings in two steps. PlanEngineSeconds
 * works out how long the next move may take, and ChooseAdaptiveLevel turns a rating and a number
 * of seconds into command lines. Up to a rating of 1500 the tables alone decide the lines; above
 * it the seconds do, and the rating matters only at one second or less. Nothing is kept between
 * calls.
 */
#include "core/adaptive_play.h"

#include <algorithm>

namespace {

constexpr const char* kLevelLines[15] = {"ln1", "ln1", "ln1", "ln1", "ln1", "ln1", "ln1", "ln1",
                                         "ln2", "ln3", "ln4", "ln5", "ln6", "ln7", "ln8"};
constexpr const char* kVLines[15] = {"v63", "v63", "v63", "v31", "v15", "v7", "v3", "v1",
                                     "v3",  "v3",  "v3",  "v3",  "v3",  "v3", "v3"};
constexpr double kTimeFactors[14] = {0.15, 0.25, 0.45, 0.75, 1.1,  1.3, 1.4,
                                     1.5,  1.6,  1.7,  1.8,  1.95, 2.1, 2.25};

int RatingIndex(int rating) {
    return std::clamp(rating / 100, 0, 14);
}

}  // namespace

const char* AdaptiveLevelLine(int rating) {
    return kLevelLines[RatingIndex(rating)];
}

const char* AdaptiveVLine(int rating) {
    return kVLines[RatingIndex(rating)];
}

// Ratings below 1600 share the first factor; 2000 gives index 5, so 1.3.
double AdaptiveTimeFactor(int rating) {
    rating = std::min(rating, 2900);
    // 2900 itself gives index 14, one past the table: it keeps the strongest factor.
    const int index = std::clamp((rating - 1500) / 100, 0, 13);
    return kTimeFactors[index];
}

// Example: rating 2000, 600 s left, no increment, move 10, 25000 nodes/s, state 1: k is 25, the
// budget 24, and 0.25 * 1.3 * 24 gives 7 s.
EngineSecondsPlan PlanEngineSeconds(const EngineSecondsFacts& f) {
    int rating = f.computerRating;
    if (f.gamesPlayed == 1 && f.userRating >= 1201)
        rating += 300;
    if (f.fullMoves > 50 && f.lastEngineScore > 9.0f && f.storedScore > 9.0f && f.userMaterial < 8)
        rating = std::max(rating, 1000);
    const double factor = AdaptiveTimeFactor(rating);
    double speed = f.nodesPerSecond / 25000.0;
    // Under 250 nodes a second the figure is treated as unmeasured, which also avoids dividing by
    // zero.
    if (speed < 0.01)
        speed = 1.0;
    // The divisor k stands for the moves still to be paid for and never drops below 12.
    int k = 30 - f.fullMoves / 2;
    if (k < 13)
        k = 12;
    EngineSecondsPlan plan;
    plan.moveBudget = (f.ownSeconds + k * f.incrementSeconds) / k;
    const int s0 = int(0.25 * factor * plan.moveBudget / speed);
    const bool firstGameBonus = f.gamesPlayed == 1 && f.userRating >= 1301;
    int s = s0;
    switch (f.strengthState) {
        case 0:
            s = f.incrementSeconds < 30 && f.gamesPlayed < 7 ? s0 * 3 / 4 : s0 * 5 / 4;
            break;
        case 2:
            if (f.incrementSeconds >= 30 || f.gamesPlayed > 6) {
                s = s0 / 2;
                if (f.storedScore > 4.1f)
                    s /= 2;
                if (!firstGameBonus)
                    s = std::min(s, f.incrementSeconds / 2);
            } else {
                s = s0 * 4 / 7;
                if (f.storedScore > 4.1f)
                    s /= 2;
                if (!firstGameBonus)
                    s = std::min(s, f.incrementSeconds / 3);
            }
            break;
        default:
            break;
    }
    // With under 10 s left this can give -1, which ChooseAdaptiveLevel handles like 0.
    if (s > f.ownSeconds / 10)
        s = f.ownSeconds / 10 - 1;
    plan.seconds = std::min(s, f.levelCap / 2);
    return plan;
}

LevelChoice ChooseAdaptiveLevel(int rating, int seconds) {
    if (rating <= 1500)
        return {{AdaptiveLevelLine(rating), AdaptiveVLine(rating)}, 2};
    const bool below2000 = rating < 2000;
    if (seconds <= 0)
        return {{below2000 ? "ln7" : "ln8"}, 2};
    if (seconds == 1)
        return {{below2000 ? "ln8" : "lu1"}, 2};
    if (seconds <= 3)
        return {{"la1"}, 2};
    if (seconds <= 7)
        return {{"la2"}, 5};
    if (seconds <= 12)
        return {{"la3"}, 10};
    if (seconds <= 22)
        return {{"la4"}, 15};
    // Only 23 and up get here: 23-44 give la5, 45-89 la6, 90 and more la7.
    switch (seconds / 45) {
        case 0:
            return {{"la5"}, 30};
        case 1:
            return {{"la6"}, 60};
        default:
            return {{"la7"}, 120};
    }
}
