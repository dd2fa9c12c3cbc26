// queen's time use at the clock level ("ls"): how much of the clock a move may take.
//
// The engine is told its clock in whole seconds ("w <white> <black>") before its moves, not the
// increment, and not how the seconds were rounded. The plan learns the increment from how the
// told clock changes between its own moves, given the time its own replies took: with the clock
// R_k before the k-th move, R_k = R_0 + k * inc - (the time the k earlier replies took), where
// inc is the increment less what each move costs outside the engine (pipes, the other process).
// Each told reading T_k puts R_k inside a one-second window, so R_0 + k * inc - spent_k - T_k lies
// within one second for every k: the readings bound the increment from both sides, and every
// change of the told second sharpens the bound. The plan spends the base over the expected rest
// of the game and the increment as it lands.
//
// Safety: the real clock may be up to a second below what is told, and each move may cost up to
// OVERHEAD_MS outside the engine, so the hard limit stays below the lowest clock consistent with
// what is known, less that overhead. When the told clock says nothing (one second or less: the
// sender's least), the plan carries its own clock forward from the earlier readings.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/search.h"

namespace chess {

class ClockPlan {
  public:
    static constexpr int64_t OVERHEAD_MS = 50;    // a move's cost outside the engine, at most
    static constexpr int64_t ROUNDING_MS = 1000;  // how far the real clock may lie below the told
    // The increments learnt stay within these; below zero when a move's cost outside the engine
    // is more than the increment.
    static constexpr double MIN_INCREMENT_MS = -2 * double(OVERHEAD_MS);
    static constexpr double MAX_INCREMENT_MS = 120000;

    struct Budget {
        int64_t softMs = 0;  // the time the move is planned to take
        int64_t hardMs = 0;  // the time it must never exceed
    };

    // A search for `side` starts at game ply `ply`, `toldSeconds` on its clock; `fresh`: that
    // reading came in a clock line since the side's last search (otherwise it is stale and
    // not learnt from). A ply that does not follow the side's last move starts afresh.
    Budget Plan(Color side, int ply, int toldSeconds, bool fresh);
    // The reply to the last planned search of `side` went out `ms` after its Plan.
    void Spent(Color side, int64_t ms);
    // A new game, a take-back, another position: what was learnt no longer holds.
    void Reset();

    // What is learnt of `side`'s increment (milliseconds a move, net of the move's cost
    // outside the engine): the range the readings allow.
    double IncrementLow(Color side) const { return sides[side].incLow; }
    double IncrementHigh(Color side) const { return sides[side].incHigh; }
    // The lowest clock (milliseconds) the readings allow at the last Plan of `side`.
    double LowestClock(Color side) const { return sides[side].lowest; }

  private:
    struct Reading {
        int move;        // the side's own moves before it
        double shifted;  // told ms + the time the earlier replies took
    };
    struct Side {
        int lastPly = -1;
        bool pending = false;  // planned, not yet spent
        int moves = 0;         // own moves since the readings began
        double spent = 0;      // ms the replies of those moves took
        std::vector<Reading> readings;
        double incLow = MIN_INCREMENT_MS, incHigh = MAX_INCREMENT_MS;
        double lowest = 0;
    };
    void Fit(Side& s);
    double Spread(const Side& s, double inc) const;
    // The least clock now that the readings allow for an increment of `inc`.
    double ClockFor(const Side& s, double inc) const;

    Side sides[COLOR_NB];
};

// Whether a clock-planned search starts another iteration: stops early when the best move has
// held for a few iterations with a steady score, goes on longer when the score falls or the best
// move has just changed.
class IterationPlan {
  public:
    explicit IterationPlan(const ClockPlan::Budget& budget) : budget(budget) {}
    // After a finished iteration, `elapsedMs` after the search began.
    bool NextIteration(const SearchResult& r, int64_t elapsedMs);
    // The soft limit for the searcher itself: the most any extension may reach.
    static constexpr double MAX_FACTOR = 2.0;

  private:
    ClockPlan::Budget budget;
    Move lastBest = MOVE_NONE;
    int stable = 0;  // iterations in a row with the same best move
    Value lastScore = 0;
    bool haveScore = false;
};

}  // namespace chess
