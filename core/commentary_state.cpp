/*
 * Keeps the numbers the commentary shares with other threads. Single values are separate atomics,
 * while the last ply and its score sit behind a mutex so a reader never gets one without the
 * other.
 */
#include "core/commentary_state.h"

#include <mutex>

std::atomic<int> CommentaryLevel{5};
std::atomic<float> LastCommentScore{0.0f};
std::atomic<float> AdaptiveStoredScore{0.0f};
std::atomic<float> PlayQualityCount{0.0f};
std::atomic<float> PlayQualitySum{0.0f};
std::atomic<float> PlayQualityFactor{1.75f};
std::atomic<int> CommentaryMode{0};
std::atomic<bool> CommentaryRunning{false};
char PlayedMoveSan[9] = {};
char BestMoveText[9] = {};
char BestMoveSan[9] = {};

namespace {
std::mutex g_lastScoreLock;
LastScore g_lastScore;
}  // namespace

LastScore GetLastScore() {
    std::lock_guard<std::mutex> guard(g_lastScoreLock);
    return g_lastScore;
}

void SetLastScore(int ply, float score) {
    std::lock_guard<std::mutex> guard(g_lastScoreLock);
    g_lastScore = {ply, score};
}

int PacingAnalysedPly(int lineCount, int analysedPly) {
    // A line of 12 entries gives ply 11 while no commentary runs; the root alone gives 0.
    return CommentaryRunning ? analysedPly : lineCount - 1;
}

int PacingCommentaryLevel() {
    return CommentaryRunning ? CommentaryLevel.load() : 5;
}

void ResetCommentaryStateForAdaptivePlayer() {
    // The values are stored one by one, so a concurrent reader can see a mix of old and new.
    CommentaryLevel = 5;
    LastCommentScore = 0.0f;
    AdaptiveStoredScore = 0.0f;
    PlayQualityCount = 0.0f;
    PlayQualitySum = 0.0f;
}
