/*
 * Decides how the opponent's engine is adjusted and how long its answers are held back.
 * AdaptStrength compares the last score with limits that depend on the rating and returns the
 * lines to send with the new state, which the caller passes in again next time. That state also
 * shapes PlanTotalWait, which adds a pause to the engine's seconds and then limits the sum by the
 * clock. BookMoveDelay does the same job for book moves from fixed tables. What must last between
 * calls is held by the caller.
 */
#include "core/adaptive_timing.h"

#include <algorithm>

#include "core/weighted_pick.h"

namespace {

// The table's length is deduced from the array, so entries can be added without updating a count.
template <int N>
int Pick(const WeightedEntry (&table)[N]) {
    return WeightedPick(N, table);
}

}  // namespace

// When no branch applies, the lines stay empty and the state is returned unchanged.
StrengthStep AdaptStrength(int rating, float score, int state, int gamesPlayed, int userRating,
                           int side) {
    // The limits are strict: 1200 keeps these defaults, 1201 gets 1.2 and -1.6. A higher rating
    // needs a larger lead to be weakened but a smaller deficit to be strengthened.
    float up = 1.0f, down = -1.7f;
    if (rating > 2100)
        up = 1.5f, down = -1.3f;
    else if (rating > 1800)
        up = 1.4f, down = -1.4f;
    else if (rating > 1500)
        up = 1.3f, down = -1.5f;
    else if (rating > 1200)
        up = 1.2f, down = -1.6f;
    const bool white = side == 0;
    StrengthStep step;
    step.state = state;
    auto add = [&step](const char* line) { step.lines.emplace_back(line); };
    // The first-game test looks at neither score nor state, so it takes precedence over the
    // branches below on each call.
    if ((score > up && state != 2) || (gamesPlayed == 1 && userRating > 1300)) {
        add(white ? "i6" : "i7");
        add(white ? "i5" : "i4");
        if (rating >= 500)
            add("v3");
        add("z 8 924 7");
        step.state = 2;
    } else if (score < down && state != 0) {
        add(white ? "i2" : "i3");
        add(white ? "i5" : "i4");
        add("v0");
        if (rating < 1700)
            add("z 1 120 1");
        else if (rating < 2000)
            add("z 3 280 2");
        else if (rating < 2200)
            add("z 5 550 4");
        // Only state 0 returns to normal, at half the upper limit: for rating 1600 that is a score
        // above 0.65. State 2 goes straight to 0 once the score falls below the lower limit.
        step.state = 0;
    } else if (score > up / 2 && state == 0) {
        add("i5");
        add("i4");
        if (rating >= 500)
            add("v7");
        add("z 7 700 4");
        step.state = 1;
    }
    return step;
}

// Here s is the engine's time and e the pause added to it. The first half handles a move that fits
// the budget, the second one that overran it; both then pass the same clock limits.
int PlanTotalWait(int s, WaitFacts& f) {
    const int T = f.ownSeconds;
    const int I = f.incrementSeconds;
    const int L = f.commentaryLevel;
    const int st = f.strengthState;
    const bool check = f.check;
    int e = 0;
    if (s <= f.moveBudget) {
        e = f.moveBudget - s;
        // Must precede the division by B below, since a budget of 0 with s at 0 also reaches this
        // branch.
        f.moveBudget = std::max(f.moveBudget, 1);
        const int B = f.moveBudget;
        const int p = s * 100 / B;
        if (I < 30 && f.gamesPlayed < 7)
            e = e / 3 * 2;
        // The floor brings the total towards q percent of the budget. With state 1, B 30 and s 3,
        // p is 10 and the floor 20 * 30 / 100 = 6; a short increment makes it 4, and few games
        // then 3.
        const int q = st == 2 ? 10 : st == 1 ? 30 : 80;
        int floor = std::max(q - p, 0) * B / 100;
        if (I < 30)
            floor = floor * 3 / 4;
        if (f.gamesPlayed < 7)
            floor = floor * 3 / 4;
        if (check)
            floor = 2;
        // Levels 0 to 2 yield at most 3 here, so after the maximum below their pause is the larger
        // of the floor and 3.
        switch (L) {
            case 0:
                e = 2;
                break;
            case 1:
                e = 3;
                break;
            case 2:
                e = std::min(I / 7, 3);
                break;
            case 3:
                e = std::min(I / 5, 7);
                break;
            case 4:
                if (st != 2 && !check) {
                    static const WeightedEntry k[] = {{1, 10}, {3, 30}, {5, 30}, {6, 25}, {7, 5}};
                    // The picked value counts tenths of the unused time: a 5 with e at 20 gives
                    // 10.
                    e = std::max(Pick(k) * e / 10, 6);
                } else {
                    e = std::min(I / 5, 7);
                }
                break;
            case 5:
                if (st != 2 && !check) {
                    static const WeightedEntry k[] = {{3, 5}, {4, 10}, {5, 40}, {6, 30}, {7, 15}};
                    e = Pick(k) * e / 10;
                } else {
                    e = std::min(I / 3, 6);
                }
                break;
            case 6:
                if (check) {
                    e = 6;
                } else if (st == 2) {
                    static const WeightedEntry k[] = {{2, 10}, {4, 30}, {5, 30}, {8, 25}, {9, 5}};
                    e = Pick(k) * e / 10;
                } else {
                    static const WeightedEntry k[] = {{3, 10}, {5, 25}, {7, 40}, {10, 25}, {30, 0}};
                    e = Pick(k) * e / 10;
                }
                break;
            case 7:
                e = check ? 9 : e + I;
                break;
            case 8:
                e = e + I + 3 * B / 2;
                if (check)
                    e = std::min(e / 2, 20);
                break;
            case 10:
                e = T;
                break;
            default:
                e = e + 2 * I + 8 * B;
                break;
        }
        e = std::max({e, floor, 3});
    } else {
        // No budget is left over to share out, so these pauses come from fixed values, the
        // increment and the budget itself.
        const int B = f.moveBudget;
        switch (L) {
            case 0:
            case 1:
            case 2:
            case 3:
                e = 3;
                break;
            case 4:
                if (st != 2 && I >= 30 && !check) {
                    static const WeightedEntry k[] = {{6, 50}, {11, 50}};
                    e = Pick(k);
                } else {
                    e = 4;
                }
                break;
            case 5:
                if (check) {
                    e = 4;
                } else if (st != 2 && I >= 30) {
                    static const WeightedEntry k[] = {{6, 20}, {11, 60}, {16, 20}};
                    e = Pick(k);
                } else {
                    e = 6;
                }
                break;
            case 6:
                if (check) {
                    e = 6;
                } else if (st == 2 || I < 30) {
                    static const WeightedEntry k[] = {{6, 10}, {11, 60}, {21, 30}};
                    e = Pick(k);
                } else {
                    e = I;
                }
                break;
            case 7:
                e = check ? std::min(I / 2, 15) : st != 2 && I >= 30 ? I + B : I;
                break;
            case 8:
                e = 2 * B + 2 * I;
                if (check)
                    e = std::min(e / 3, 15);
                break;
            case 10:
                e = T;
                break;
            default:
                e = 3 * I + 3 * B;
                break;
        }
    }
    // The reserve is what must stay on the clock. With 300 s left, levels 0 to 5 keep 270, level 6
    // keeps 180, level 7 keeps 135 and level 8 keeps 67.
    int reserve = T - T / 10;
    switch (L) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
            break;
        case 6:
            reserve = reserve * 2 / 3;
            break;
        case 7:
            reserve /= 2;
            break;
        case 9:
            reserve = 3;
            break;
        case 10:
            reserve = 0;
            break;
        default:
            reserve /= 4;
            break;
    }
    // This minimum also overrides the 3 and 0 set for levels 9 and 10.
    reserve = std::max(reserve, 10);
    int w = s + e;
    if (w > T - reserve)
        w = T - reserve - 1;
    return std::min(w, f.levelCap);
}

// Example: ply 8, choice 1 and analysed ply 4 give first[4] = 8 plus 9 for a lag of 4, so 17000 ms
// if the clock and cap allow.
int BookMoveDelay(const BookDelayFacts& f, int& choice) {
    static const int first[10] = {3, 3, 7, 2, 8, 14, 6, 19, 11, 19};
    static const int second[10] = {3, 4, 3, 7, 13, 6, 10, 4, 9, 19};
    static const int late[10] = {10, 20, 9, 14, 33, 13, 9, 40, 32, 37};
    const int n = f.plyCount;
    const int I = f.incrementSeconds;
    const int moves = n / 2;
    int d;
    if (moves < 10) {
        // Drawn only while choice is 0, so the caller must keep the value for the whole game to
        // stay on one table.
        if (choice == 0) {
            static const WeightedEntry k[] = {{1, 50}, {2, 50}};
            choice = Pick(k);
        }
        d = choice == 1 ? first[moves] : second[moves];
    } else {
        // The table repeats every ten moves and scales with the increment: move 23 at 30 s gives
        // 14 * 30 / 15 = 28.
        d = late[(moves - 10) % 10] * I / 15;
    }
    // The further the commentary lags behind the game, the longer the pause, which gives it time
    // to catch up.
    switch (n - f.analysedPly) {
        case 0:
        case 1:
        case 2:
            break;
        case 3:
            d += 3;
            break;
        case 4:
            d += 9;
            break;
        case 5:
            d += 13;
            break;
        case 6:
            d += 25;
            break;
        case 7:
            d += 2 * I;
            break;
        case 8:
            d += 3 * I;
            break;
        default:
            d += 4 * I;
            break;
    }
    // Check discards everything added so far, including the lag.
    if (f.check)
        d = std::min(moves, 13);
    // The minimum comes before the caps so that a short clock wins: 5 s left gives 1 s, not 2.
    d = std::max(d, 2);
    d = std::min(d, f.ownSeconds / 3);
    d = std::min(d, f.levelCap / 3 * 2);
    return d * 1000;
}
