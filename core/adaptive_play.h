// The adaptive opponents' strength and timing arithmetic, as pure functions of the game's
// facts: which level lines the engine gets for a rating, and how many seconds it should think.
#pragma once

#include <string>
#include <vector>

// The level and "v" lines of the rating tables (rating / 100, clamped to 0..14).
const char* AdaptiveLevelLine(int rating);
const char* AdaptiveVLine(int rating);

// The thinking-time factor of a rating. Ratings of 2900 and more use the table's last factor.
double AdaptiveTimeFactor(int rating);

struct EngineSecondsFacts {
    int ownSeconds = 0;  // the opponent's remaining time
    int incrementSeconds = 0;
    int fullMoves = 0;  // ply count / 2
    float lastEngineScore = 0.0f;
    int userMaterial = 0;    // Q 9, R 5, B 3, N 3, P 1
    int computerRating = 0;  // the profile's current opponent rating
    int gamesPlayed = 0;     // the user's recorded games
    int userRating = 0;
    float storedScore = 0.0f;  // the opponent's score of its last move
    int strengthState = 1;     // 0 strengthened, 1 normal, 2 weakened
    double nodesPerSecond = 0.0;
    int levelCap = 240;
};

struct EngineSecondsPlan {
    int seconds = 0;     // what the engine should spend
    int moveBudget = 1;  // seconds per move that the clock allows
};

// The seconds the engine should spend on its next move.
EngineSecondsPlan PlanEngineSeconds(const EngineSecondsFacts& facts);

struct LevelChoice {
    std::vector<std::string> lines;  // sent to the engine in this order
    int seconds = 0;                 // the engine seconds the level stands for
};

// The level lines for rating `rating` (after the first-game bonus) and planned seconds.
LevelChoice ChooseAdaptiveLevel(int rating, int seconds);
