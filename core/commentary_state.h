// The state that the commentary shares with the adaptive opponent and the rest of the program.
// Several threads read and write it without a lock, so each number is atomic on its own. The
// commentary's analysed ply is the application's m_analysedPly.
#pragma once

#include <atomic>

// How much time the commentary lets the game take, 0-10 (higher: less analysis).
extern std::atomic<int> CommentaryLevel;
// The score of the last analysed ply, in pawns, from the computer opponent's view.
extern std::atomic<float> LastCommentScore;
// The adaptive opponent's engine score of its last move, in pawns, from its own view.
extern std::atomic<float> AdaptiveStoredScore;
// The user's moves rated so far and the sum of their scaled errors.
extern std::atomic<float> PlayQualityCount;
extern std::atomic<float> PlayQualitySum;
// The user's play quality: 1.75 at start, moved by every rated move while its running average
// stays inside (-0.6, 1.2); never reset while the program runs.
extern std::atomic<float> PlayQualityFactor;
// 1 while a game against the adaptive opponent is commented, 2 or 3 for the other computer
// opponents' games; set by the commentary thread at its start. Records are posted only in 1.
extern std::atomic<int> CommentaryMode;
// Set by StartCommentary, cleared when the commentary thread ends. While it is clear no one
// follows the game: the opponent's pacing reads the last ply as analysed and level 5.
extern std::atomic<bool> CommentaryRunning;

// The commentary thread's texts of the ply being commented: its notation, the engine's preferred
// move in engine form ("e2e4") and that move's notation. Written and read on that thread only.
extern char PlayedMoveSan[9];
extern char BestMoveText[9];
extern char BestMoveSan[9];

// The ply the adaptive opponent paces itself by, for a line of `lineCount` entries (root
// included): the commentary's analysed ply while it runs, else the last ply.
int PacingAnalysedPly(int lineCount, int analysedPly);
// CommentaryLevel while the commentary runs, else 5.
int PacingCommentaryLevel();

// The evaluation of the last analysed move that the commentary keeps (LastCommentScore, the
// computer's view) and the ply it belongs to; ply 0 when none was analysed since the commentary
// started.
struct LastScore {
    int ply = 0;
    float score = 0;
};
LastScore GetLastScore();
void SetLastScore(int ply, float score);

// What every new adaptive opponent starts from: level 5, scores and play quality 0.
void ResetCommentaryStateForAdaptivePlayer();
