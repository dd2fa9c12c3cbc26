#include "core/commentary_state.h"

std::atomic<int> CommentaryLevel{5};
std::atomic<float> LastCommentScore{0.0f};
std::atomic<float> AdaptiveStoredScore{0.0f};
std::atomic<float> PlayQualityCount{0.0f};
std::atomic<float> PlayQualitySum{0.0f};

void ResetCommentaryStateForAdaptivePlayer() {
    CommentaryLevel = 5;
    LastCommentScore = 0.0f;
    AdaptiveStoredScore = 0.0f;
    PlayQualityCount = 0.0f;
    PlayQualitySum = 0.0f;
}
