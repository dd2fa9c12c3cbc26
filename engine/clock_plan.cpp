#include "engine/clock_plan.h"

#include <algorithm>
#include <cmath>

namespace chess {

namespace {

// Readings may stray a little past the rounding window: the cost of a move outside the engine
// varies from move to move.
constexpr double WINDOW_MS = ClockPlan::ROUNDING_MS + 30;
// Readings that stray this far cannot come from one clock running on: it was set anew.
constexpr double RESET_SPREAD_MS = WINDOW_MS + 500;
// Before the readings pin the increment down, the plan spends no more than this much of the
// range they still allow (half of it, at most half of this).
constexpr double GUESS_RANGE_MS = 200;
constexpr double RESERVE_MS = 150;  // of the lowest clock, kept out of the base's share
constexpr double INCREMENT_SHARE = 0.9;

}  // namespace

void ClockPlan::Reset() {
    for (Side& s : sides)
        s = Side{};
}

double ClockPlan::Spread(const Side& s, double inc) const {
    double hi = -1e300, lo = 1e300;
    for (const Reading& r : s.readings) {
        double v = r.shifted - r.move * inc;
        hi = std::max(hi, v);
        lo = std::min(lo, v);
    }
    return hi - lo;
}

double ClockPlan::ClockFor(const Side& s, double inc) const {
    double start = -1e300;
    for (const Reading& r : s.readings)
        start = std::max(start, r.shifted - r.move * inc);
    return start + s.moves * inc - s.spent;
}

void ClockPlan::Fit(Side& s) {
    s.incLow = MIN_INCREMENT_MS;
    s.incHigh = MAX_INCREMENT_MS;
    if (s.readings.size() < 2)
        return;
    // The spread is convex in the increment: find its least, then the range within the window.
    double a = MIN_INCREMENT_MS, b = MAX_INCREMENT_MS;
    for (int i = 0; i < 100 && b - a > 0.01; ++i) {
        double m1 = a + (b - a) / 3, m2 = b - (b - a) / 3;
        if (Spread(s, m1) <= Spread(s, m2))
            b = m2;
        else
            a = m1;
    }
    double best = (a + b) / 2, least = Spread(s, best);
    if (least > RESET_SPREAD_MS) {
        s.readings.erase(s.readings.begin(), s.readings.end() - 1);
        return;
    }
    if (least > WINDOW_MS) {  // a little off (a clock that is not quite plain): the best fit
        s.incLow = s.incHigh = best;
        return;
    }
    auto edge = [&](double inside, double outside) {
        for (int i = 0; i < 60 && std::abs(outside - inside) > 0.01; ++i) {
            double m = (inside + outside) / 2;
            (Spread(s, m) <= WINDOW_MS ? inside : outside) = m;
        }
        return inside;
    };
    s.incLow = Spread(s, MIN_INCREMENT_MS) <= WINDOW_MS ? MIN_INCREMENT_MS
                                                         : edge(best, MIN_INCREMENT_MS);
    s.incHigh =
        Spread(s, MAX_INCREMENT_MS) <= WINDOW_MS ? MAX_INCREMENT_MS : edge(best, MAX_INCREMENT_MS);
}

ClockPlan::Budget ClockPlan::Plan(Color side, int ply, int toldSeconds, bool fresh) {
    Side& s = sides[side];
    if (s.pending || s.lastPly < 0 || ply != s.lastPly + 2)
        s = Side{};
    s.lastPly = ply;
    s.pending = true;
    double told = std::max(toldSeconds, 0) * 1000.0;
    // One second is the sender's least: the clock may be anywhere below two seconds.
    bool informative = toldSeconds >= 2;
    if (fresh && informative)
        s.readings.push_back({s.moves, told + s.spent});
    Fit(s);

    double cap = informative ? told - ROUNDING_MS : told;
    double lowest = informative ? cap : 0;
    if (!s.readings.empty())
        lowest = std::min(cap, ClockFor(s, s.incLow) - ROUNDING_MS);
    lowest = std::max(lowest, 0.0);
    s.lowest = lowest;

    double inc = s.incLow + std::min(s.incHigh - s.incLow, GUESS_RANGE_MS) / 2;
    int movesToGo = std::max(16, 30 - ply / 4);
    double soft = std::max(lowest - RESERVE_MS, 0.0) / movesToGo + INCREMENT_SHARE * inc;
    double hard =
        std::min({soft * 5, lowest / 3 + INCREMENT_SHARE * s.incLow, lowest - double(OVERHEAD_MS)});
    Budget b;
    b.hardMs = std::max<int64_t>(int64_t(hard), 5);
    b.softMs = std::clamp<int64_t>(int64_t(soft), 1, b.hardMs);
    return b;
}

void ClockPlan::Spent(Color side, int64_t ms) {
    Side& s = sides[side];
    if (!s.pending)
        return;
    s.pending = false;
    s.spent += double(std::max<int64_t>(ms, 0));
    ++s.moves;
}

bool IterationPlan::NextIteration(const SearchResult& r, int64_t elapsedMs) {
    stable = r.best == lastBest ? stable + 1 : 1;
    bool changed = lastBest != MOVE_NONE && r.best != lastBest;
    lastBest = r.best;
    double factor = 1.0;
    if (haveScore && std::abs(r.score) < VALUE_MATE_IN_MAX_PLY) {
        // How far the score fell below its recent level (a running mean of the iterations).
        double fall = lastScore - r.score;
        if (fall >= 60)
            factor = MAX_FACTOR;
        else if (fall >= 25)
            factor = 1.5;
        else if (changed)
            factor = 1.3;
        else if (stable >= 5 && std::abs(fall) <= 20)
            factor = 0.6;
        else if (stable >= 3 && std::abs(fall) <= 20)
            factor = 0.8;
        lastScore = (lastScore + r.score) / 2;
    } else {
        lastScore = r.score;
    }
    haveScore = true;
    return double(elapsedMs) < double(budget.softMs) * factor && elapsedMs < budget.hardMs;
}

}  // namespace chess
