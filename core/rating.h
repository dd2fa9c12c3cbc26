// The rating update after a recorded game: the player's rating moves with a K factor that
// shrinks as the rating grows (and is larger in the first games); the adaptive opponent's
// rating follows the player's results and the quality of the player's moves. Pure functions;
// the arithmetic is single and double precision exactly as the old program did it, so stored
// profiles keep their meaning (rating.cpp is built without floating-point contraction).
#pragma once

#include <cstdint>

// a + k x m in double precision, rounded to single precision, held to 20..2500 and truncated
// toward zero.
std::int16_t ClampRating(double a, double k, double m);

// The new ratings after game n (1 for the first) for the player's rating R and the opponent's
// O before it. s: 0 when no earlier game was won or drawn, else the records since the latest
// won or drawn one; lastResult and lastGain: that record's result (0 or 1) and rating change
// (for s = 0: the starting rating, at most 300); result: 1 win, 0 draw, anything else a loss;
// g: the player's play quality (PlayQualityFactor).
void UpdateRatings(int n, std::int16_t R, std::int16_t O, int s, int lastResult, int lastGain,
                   int result, float g, std::int16_t* newR, std::int16_t* newO);
