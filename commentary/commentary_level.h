// The commentary's pacing: before each analysed ply a level from 0 to 10 (higher, less work)
// from the game state, the user's clock, the material and the recent scores, and the two search
// level commands that turn it into the analysis engine's effort for the one ranking that
// follows. Every division is a whole-number one that truncates toward zero.
#pragma once

#include <cstdint>
#include <string>

// The score table K, indexed by a whole score t from -20 to 20 (clamped).
int ScoreTableK(int t);

// The recent score, from the computer's view: the commented score while the commentary keeps
// up (lag 0, 1), the opponent's stored score when it lags (4 and more), their mean in between.
float RecentScore(float lastCommentScore, float storedScore, int lag);
// trunc(s + 0.5) limited to -20..20.
int ScoreIndex(float s);

// What the level of ply n is computed from.
struct PacingFacts {
    bool gameOver = false;
    std::uint16_t currentFlags = 0;  // the current node's
    int lineCount = 1;               // plies + 1
    int whiteMaterial = 39, blackMaterial = 39;
    // The user's clock. It "runs" when the game has a clock with a starting time for the user:
    // an untimed game puts no pressure on the commentary.
    bool userClockRuns = false;
    long remaining = 0, start = 0, increment = 0;  // seconds
    float lastCommentScore = 0, storedScore = 0;
    int gamesPlayed = 0;
};

// The clock-pressure points of ply n: from move 8 on (n > 15) up to five for a user who uses
// little of the budget per move; at every ply one more when under a tenth of the starting time
// is left and one more under two minutes. Nothing while the user's clock does not run.
int ClockPressure(int n, const PacingFacts& f);
// The level of ply n.
int CommentaryLevelFor(int n, const PacingFacts& f);
// The facts of the running game (clock, line, material, the opponent's scores).
PacingFacts CurrentPacingFacts();
// Sets CommentaryLevel for ply n.
void UpdateCommentaryLevel(int n);

// The level command for ranking the computer's ply n at level L: "lu<seconds>" from the
// opponent's planned seconds for the ply (`planned`, -1 unset) and its cap.
std::string OpponentPlyLevelCommand(int L, int planned, int levelCap);
// The level command for ranking the user's ply at level L: "lu1" or "la1".."la5" from the
// mover's remaining seconds, the increment, the line count and the score table's entry k.
std::string UserPlyLevelCommand(int L, long remaining, long increment, int lineCount, int k);
// Send one of those to the analysis engine for ply n with the level copy L.
void SetAnalyserLevelForOpponentPly(int n, int L);
void SetAnalyserLevelForUserPly(int n, int L);
