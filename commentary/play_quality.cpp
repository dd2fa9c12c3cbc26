/*
 * Turns the errors of judged moves into one factor, keeping the count, sum and factor in shared
 * globals between calls.
 */
#include "commentary/play_quality.h"

#include "core/commentary_state.h"
#include "core/game_trees.h"

void PlayQualityStep(PlayQuality& q, float e, int material) {
    q.count += 1.0f;
    // The steps feed each other: an error of 5 becomes 6, then 11, then 30, and adds 0.6 to the
    // sum.
    if (e >= 1.01f)
        e += 1.0f;
    if (e >= 4.0f)
        e += 5.0f;
    if (e >= 11.0f)
        e += 19.0f;
    if (e >= 50.0f)
        e = 50.0f;
    if (e <= 0.25f)
        e = material > 10 ? -0.5f : 0.0f;
    q.sum += e / 50.0f;
    float a = q.sum / q.count;
    // Undoes the division by 50, so a run of -0.5 errors averages -0.5 again and gives 1.25.
    if (a < 0.0f)
        a = a * 50.0f;
    if (a > -0.6f && a < 1.2f)
        q.factor = 1.75f + a;
}

void UpdatePlayQuality(float e) {
    PlayQuality q{PlayQualityCount, PlayQualitySum, PlayQualityFactor};
    PlayQualityStep(q, e, GetBlackMaterial() + GetWhiteMaterial());
    PlayQualityCount = q.count;
    PlayQualitySum = q.sum;
    PlayQualityFactor = q.factor;
}
