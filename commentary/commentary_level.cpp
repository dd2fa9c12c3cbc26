/*
 * The functions here turn the state of the game into a level and the level into a search command
 * for the analysis engine. CurrentPacingFacts gathers the live values, CommentaryLevelFor adds
 * points for lag, score, material and clock, and UpdateCommentaryLevel stores the result globally.
 * The two command builders are pure arithmetic; only the two Set functions send anything. The
 * caller passes them its own copy of the level, so the level has to be updated first.
 */
#include "commentary/commentary_level.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "core/commentary_state.h"
#include "core/computer_player.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"

namespace {

// K for t = -20..20.
constexpr int kScoreTable[41] = {8, 7, 6, 5, 5, 4, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0, 0,
                                 0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8};

constexpr std::uint16_t kGameEndFlags = 0x1f90;

bool UserPlaysBlack() {
    Player* black = TheApp().m_pBlack;
    return black && black->GetType() == kTypeLocal;
}

}  // namespace

int ScoreTableK(int t) {
    // Adding 20 moves the clamped range to indexes 0..40: t = 5 reads entry 25 and gives 3, while
    // t = -5 reads entry 15 and gives 1.
    return kScoreTable[std::clamp(t, -20, 20) + 20];
}

float RecentScore(float lastCommentScore, float storedScore, int lag) {
    if (lag <= 1)
        return lastCommentScore;
    if (lag <= 3)
        return (lastCommentScore + storedScore) / 2;
    return storedScore;
}

int ScoreIndex(float s) {
    // Adding a half before truncating rounds positive scores to the nearest whole but pulls
    // negative ones toward zero: 2.7 gives 3, -2.7 gives -2.
    return std::clamp(int(std::trunc(s + 0.5f)), -20, 20);
}

int ClockPressure(int n, const PacingFacts& f) {
    if (!f.userClockRuns)
        return 0;
    const long R = f.remaining, S = f.start, I = f.increment;
    int c = 0;
    // The guard also keeps half at 8 or more, so neither division can meet a zero. With S = 300, I
    // = 0, n = 20 and R = 280, the budget is 300 / 50 = 6 and the user spent 20 / 10 = 2 a move; 2
    // is below 6 / 2 but not below 6 / 4, which makes one point.
    if (n > 15) {
        const long half = n / 2;
        const long budget = (S + I * half) / (half + 40);
        const long used = S + I * half - R;
        const long per = used / half;
        for (int d : {2, 4, 7, 12, 20})
            if (per < budget / d)
                ++c;
    }
    if (R < S / 10)
        ++c;
    if (R < 120)
        ++c;
    return c;
}

// Points add up from the lag, and the order of the limits matters. With one game played, lag 4, a
// stored score of 3, a material difference of 6 and 60 in total, L goes 5, 6 (table), 7
// (material), and one clock point makes 8.
int CommentaryLevelFor(int n, const PacingFacts& f) {
    if (f.gameOver)
        return 10;
    if (f.currentFlags & (kGameEndFlags | 0x2000))
        return 9;
    const int d = std::abs(f.blackMaterial - f.whiteMaterial);
    const int m = f.blackMaterial + f.whiteMaterial;
    const int lag = f.lineCount - n;
    const float s = RecentScore(f.lastCommentScore, f.storedScore, lag);
    const int t = ScoreIndex(s);
    const int c = ClockPressure(n, f);
    // Only this early return gives level 0; the sum below ends at 1 or more.
    if (lag <= 1 && s > -6.0f && s < -2.0f && d < 3 && m > 30 && c == 0)
        return 0;
    int L = f.gamesPlayed <= 1 ? lag + 1 : lag / 2 + 1;
    L += ScoreTableK(t);
    L += d / 6;
    if (m <= 30 && L < 7)
        ++L;
    if (m <= 10 && L < 7)
        ++L;
    if (L < 7)
        L = std::min(8, L + (f.lineCount / 2) / 20);
    L += c;
    // Limiting before the deductions lets them count in full: a sum of 11 at lag 1 becomes 8 and
    // then 6.
    L = std::clamp(L, 1, 8);
    const int whole = std::abs(int(std::trunc(s)));
    if (lag <= 1 && whole < 80)
        --L;
    // This adds to the deduction above, so a lag of 0 or 1 takes off two and a lag of 2 takes off
    // one.
    if (lag <= 2 && whole < 80)
        --L;
    return std::clamp(L, 1, 8);
}

PacingFacts CurrentPacingFacts() {
    CChessApp& app = TheApp();
    PacingFacts f;
    f.gameOver = app.m_boardGameOver != 0;
    if (MoveRecord* node = GetCurrentNode())
        f.currentFlags = node->GetFlags();
    f.lineCount = app.m_trees.Line().line.Count();
    f.whiteMaterial = GetWhiteMaterial();
    f.blackMaterial = GetBlackMaterial();
    const ClockReading clock = FlowHooks().readClock ? FlowHooks().readClock() : ClockReading{};
    // The user counts as White unless Black is a local player, so with two local players Black's
    // clock is read.
    const bool black = UserPlaysBlack();
    f.remaining = black ? clock.blackSeconds : clock.whiteSeconds;
    f.start = black ? clock.blackStart : clock.whiteStart;
    f.increment = clock.increment;
    f.userClockRuns = clock.mode != kClockNone && f.start > 0;
    f.lastCommentScore = LastCommentScore;
    f.storedScore = AdaptiveStoredScore;
    f.gamesPlayed = AdaptiveGamesPlayed;
    return f;
}

void UpdateCommentaryLevel(int n) {
    CommentaryLevel = CommentaryLevelFor(n, CurrentPacingFacts());
}

std::string OpponentPlyLevelCommand(int L, int planned, int levelCap) {
    int v = planned <= 0 ? 2 : planned;
    // An unset plan starts as 2 and becomes 3 * 5 / 4 = 3, then 30 / 6 = 5. A plan of 10 gives 13,
    // then 21, and level 2 adds 3 * 21 / 10 + 1 = 7 for "lu28". Regrouping the divisions would
    // change these results.
    v = ((v + 1) * 5 / 4) * 10 / 6;
    if (L < 4)
        v = v + (5 - L) * v / 10 + 1;
    if (v <= 0)
        v = 2;
    if (v > levelCap)
        v = 10;
    return "lu" + std::to_string(v);
}

std::string UserPlyLevelCommand(int L, long remaining, long increment, int lineCount, int k) {
    const long I = increment;
    const long moves = lineCount / 2;
    // For table entries k of 0..8 this is at least 10, so the next division is defined. With 600
    // seconds left, increment 10, 21 lines and k = 0, togo is 50, per 22 and h 11; level 4 takes
    // 11, the increment limits it to 10, and the answer is "la3".
    const long togo = std::max(25 - moves, long(40 - 5 * k)) + 10;
    const long per = (remaining + togo * I) / togo;
    const long h = per / 2;
    long x;
    switch (L) {
        case 0:
            x = std::max(I, 2 * h);
            break;
        case 1:
            x = std::max(3 * I / 4, 7 * h / 4);
            break;
        case 2:
            x = 3 * h / 2;
            break;
        case 3:
            x = 13 * h / 10;
            break;
        case 4:
            x = h;
            break;
        case 5:
            x = 8 * h / 10;
            break;
        case 6:
            x = 5 * h / 10;
            break;
        case 7:
            x = std::min(I / 5, 3 * h / 10);
            break;
        case 8:
            x = std::min(I / 7, h / 6);
            break;
        case 9:
            x = std::max(I / 20, 2L);
            break;
        default:
            x = 1;
            break;
    }
    x = std::min(x, I);
    x = std::min(x, 30L);
    if (x < 2)
        x = L < 10 ? 2 : 1;
    if (x <= 1)
        return "lu1";
    if (x <= 3)
        return "la1";
    if (x <= 7)
        return "la2";
    if (x <= 12)
        return "la3";
    if (x <= 22)
        return "la4";
    return "la5";
}

void SetAnalyserLevelForOpponentPly(int n, int L) {
    if (Engine* e = TheApp().m_pAnalysisEngine)
        e->SendCommand(
            OpponentPlyLevelCommand(L, AdaptiveLevelByPly[n % 100], AdaptiveLevelCap).c_str());
}

void SetAnalyserLevelForUserPly(int n, int L) {
    const PacingFacts f = CurrentPacingFacts();
    const ClockReading clock = FlowHooks().readClock ? FlowHooks().readClock() : ClockReading{};
    // Odd plies are White's, so the mover's clock follows from the parity of n.
    const long T = n % 2 == 1 ? clock.whiteSeconds : clock.blackSeconds;
    const int lag = f.lineCount - n;
    const int k = ScoreTableK(ScoreIndex(RecentScore(f.lastCommentScore, f.storedScore, lag)));
    if (Engine* e = TheApp().m_pAnalysisEngine)
        e->SendCommand(UserPlyLevelCommand(L, T, clock.increment, f.lineCount, k).c_str());
}
