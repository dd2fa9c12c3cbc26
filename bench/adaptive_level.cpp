// Prints the engine level that the adaptive opponent picks for a rating, from the opponent's own
// arithmetic: its level lines (joined by ';') and the engine seconds they stand for.
//
// usage: kestrix_adaptive_level RATING [OWN_SECONDS [INCREMENT_SECONDS]]
// The plan is the one for the opponent's first move of a game on that clock (default 300 s, no
// increment) against a user of the same rating with some games behind him (no first-game bonus),
// in the normal strength state, with the benchmark speed the tables expect (25,000 n/s).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/adaptive_play.h"
#include "core/adaptive_timing.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: kestrix_adaptive_level RATING [OWN_SECONDS [INCREMENT_SECONDS]]\n");
        return 2;
    }
    const int rating = std::atoi(argv[1]);
    const int own = argc > 2 ? std::atoi(argv[2]) : 300;
    const int increment = argc > 3 ? std::atoi(argv[3]) : 0;
    const int gamesPlayed = 10;

    // The strength control at the start of a game: no score yet, the normal state.
    const StrengthStep step = AdaptStrength(rating, 0.0f, 1, gamesPlayed, rating, 0);

    EngineSecondsFacts facts;
    facts.ownSeconds = own;
    facts.incrementSeconds = increment;
    facts.fullMoves = 0;
    facts.computerRating = rating;
    facts.gamesPlayed = gamesPlayed;
    facts.userRating = rating;
    facts.strengthState = step.state;
    facts.nodesPerSecond = 25000.0;
    facts.levelCap = increment < 30 ? 90 : std::min(4 * increment, 240);
    const EngineSecondsPlan plan = PlanEngineSeconds(facts);
    const LevelChoice choice = ChooseAdaptiveLevel(rating, plan.seconds);

    std::string lines;
    for (const std::string& l : step.lines)
        lines += (lines.empty() ? "" : ";") + l;
    for (const std::string& l : choice.lines)
        lines += (lines.empty() ? "" : ";") + l;
    std::printf("%s %d\n", lines.c_str(), choice.seconds);
    return 0;
}
