// The state that the commentary shares with the adaptive opponent. Both threads read and write
// it without a lock, so each value is atomic on its own. The commentary's analysed ply is the
// application's m_analysedPly.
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

// What every new adaptive opponent starts from: level 5, scores and play quality 0.
void ResetCommentaryStateForAdaptivePlayer();
