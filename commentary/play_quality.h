// The user's play quality G (PlayQualityFactor): a running average of the scaled errors of the
// user's judged moves. Every value is single precision, as the ratings that read G expect.
#pragma once

struct PlayQuality {
    float count = 0, sum = 0, factor = 1.75f;
};

// One judged user move with error `e` in pawns, on a board of `material` points (both sides).
// G moves only while the average stays inside (-0.6, 1.2).
void PlayQualityStep(PlayQuality& q, float e, int material);
// The same on PlayQualityCount, PlayQualitySum and PlayQualityFactor, with the current node's
// material.
void UpdatePlayQuality(float e);
