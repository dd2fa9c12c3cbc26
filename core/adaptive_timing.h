// The adaptive opponent's pacing and strength steps as pure functions: how its engine is
// strengthened or weakened by the course of the game, how long it waits in all before it
// answers, and how long it pauses before an opening-book move. Random choices come from the
// calling thread's C runtime generator through WeightedPick.
#pragma once

#include <string>
#include <vector>

struct StrengthStep {
    std::vector<std::string> lines;  // sent to the engine in this order
    int state = 1;                   // 0 strengthened, 1 normal, 2 weakened
};

// One step of the strength control for rating `rating`, the opponent's last engine score
// `storedScore` and the current `state`; `side` is the opponent's colour (0 White).
StrengthStep AdaptStrength(int rating, float storedScore, int state, int gamesPlayed,
                           int userRating, int side);

struct WaitFacts {
    int ownSeconds = 0;        // the opponent's remaining time
    int incrementSeconds = 0;  // the clock's increment
    int moveBudget = 1;        // seconds per move the clock allows
    int commentaryLevel = 5;   // 0-10
    int strengthState = 1;
    bool check = false;  // the position to answer is check
    int gamesPlayed = 0;
    int levelCap = 240;
};

// The whole wait (engine seconds `s` plus the human-like pause) before the opponent's answer.
// The move budget is raised to at least 1 (and written back) when `s` fits in it.
int PlanTotalWait(int s, WaitFacts& facts);

struct BookDelayFacts {
    int plyCount = 0;
    int analysedPly = 0;  // the commentary's current ply
    int ownSeconds = 0;
    int incrementSeconds = 0;
    bool check = false;
    int levelCap = 240;
};

// The pause before an opening-book move in milliseconds. `choice` (0 not chosen yet, 1 or 2)
// is the game's delay table; it is picked once and written back.
int BookMoveDelay(const BookDelayFacts& facts, int& choice);
