/*
 * Computes both ratings after one game from the values passed in, keeping no state. UpdateRatings
 * derives the step weights K1 and K2 and hands them to one helper chosen by the result. Each
 * helper picks its factors by s, turns them into new ratings through ClampRating, and writes both
 * outputs on every path. Wins and losses also force a minimum change on the player's rating,
 * applied last; draws do not.
 */
#include "core/rating.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

std::int16_t ClampRating(double a, double k, double m) {
    float x = float(a + k * m);
    if (x < 20)
        x = 20;
    if (x > 2500)
        x = 2500;
    return std::int16_t(std::trunc(x));
}

namespace {

void UpdateAfterDraw(float R, float O, int s, float K1, float K2, float G, std::int16_t* newR,
                     std::int16_t* newO) {
    double m = 0.4 - (G - 2) / 10;
    // The negative weight makes the opponent fall for s from 3 up, where m2 is positive if G is;
    // cases 0 to 2 replace it with a positive one.
    double k = -K2;
    double m2 = 0;
    switch (s) {
        case 1:
            m = 0.7 - (G - 2) / 10;
            k = K2;
            m2 = 0.7 - (G - 2) / 5;
            break;
        case 0:
        case 2:
            k = K2 / 2;
            m2 = 0.4 - (G - 2) / 5;
            break;
        case 3:
            m2 = 0.4 + (G - 2) / 5;
            break;
        case 4:
            m2 = 0.6 + (G - 2) / 4;
            break;
        case 5:
            m2 = 0.5 + G / 3;
            break;
        default:
            m2 = 0.5 + G / 2;
            break;
    }
    *newR = ClampRating(R, K1, m);
    *newO = ClampRating(O, k, m2);
}

void UpdateAfterWin(std::int16_t R, float Rf, float O, int s, float K1, float K2,
                    std::int16_t* newR, std::int16_t* newO) {
    // At 1200 or below the player gains by a larger factor, except from s = 5 on, where both
    // groups share one.
    const bool low = Rf <= 1200;
    float m1;
    double m2;
    switch (s) {
        case 0:
        case 3:
            m1 = low ? 1.1f : 0.9f;
            m2 = 1.25;
            break;
        case 1:
            m1 = low ? 2.0f : 1.15f;
            m2 = 2.5;
            break;
        case 2:
            m1 = low ? 1.5f : 1.0f;
            m2 = 1.8;
            break;
        case 4:
            m1 = low ? 1.0f : 0.85f;
            m2 = 0.3;
            break;
        case 5:
            m1 = 0.8f;
            m2 = 0.1;
            break;
        case 6:
            m1 = 0.7f;
            m2 = -0.2;
            break;
        case 7:
            m1 = 0.6f;
            m2 = -0.5;
            break;
        default:
            m1 = 0.5f;
            m2 = -1.0;
            break;
    }
    *newR = ClampRating(Rf, K1, m1);
    *newO = ClampRating(O, K2, m2);
    // A tiny weight can truncate to no gain: 2200 with K1 at 0.0625 stays 2200, and becomes 2203
    // here.
    if (std::abs(*newR - R) < 2)
        *newR = std::int16_t(R + 3);
}

void UpdateAfterLoss(int n, std::int16_t R, float Rf, float O, int s, float LR, float L, float F,
                     float K1, float K2, float G, std::int16_t* newR, std::int16_t* newO) {
    // An extra drop for a player far above the opponent, spread over the game count: 1500 against
    // 700 at n = 4 gives 800 / 4 = 200. The divisor needs n to be at least 1.
    int D = 0;
    if (Rf > 1200 && O < 800)
        D = int(std::trunc(Rf - O)) / std::min(n, 10);
    // Very low ratings skip the formulas below: the player loses 2 and the opponent is halved,
    // both within the clamp.
    if (Rf < 100) {
        *newR = ClampRating(Rf, -2, 1);
        *newO = ClampRating(O / 2, 0, 1);
        if (std::abs(*newR - R) < 2)
            *newR = std::int16_t(R - 3);
        return;
    }
    const bool low = Rf <= 1200;
    // Grows with G up to 3 and stays at 1 beyond, so a larger G no longer raises the loss in cases
    // 3 to 5.
    const float g = G / 3 < 1 ? G / 3 : 1;
    double d = 0;
    float c;
    // A larger c shrinks the share of the last gain L that is taken back; the std::min then caps
    // the loss d, by K1 or K2 up to case 5 and by 15 or 25 after it.
    switch (s) {
        case 1:
            c = low ? 1.0f : 2.0f;
            d = std::min<double>(K1, L / (c + LR) * (G + 1.2) / 3 * (F / 10 + 0.9));
            *newO = ClampRating(O, -(L / (1 + LR) * (G + 1.6) / 3 * (F / 5 + 0.8)), 1);
            break;
        case 0:
        case 2:
            c = low ? 2.0f : 2.5f;
            d = std::min<double>(K2, L / (c + LR) * (G + 1.2) / 3 * (F / 10 + 0.9));
            *newO = ClampRating(O, -(L / (1 + LR) * (G + 1.6) / 3 * (F / 10 + 0.9)), 1);
            break;
        case 3:
            c = low ? 3.0f : 2.8f;
            d = std::min<double>(K1, L / (c + LR) * g * (F / 10 + 0.9));
            *newO = ClampRating(O, -(L / (1 + LR) * (G + 2) / 3 * (F / 2 + 0.5)), 1);
            break;
        case 4: {
            c = low ? 4.0f : 3.5f;
            d = std::min<double>(K1, L / (c + LR) * g);
            double y = L / (1 + LR) * (G + 2.5) / 3 * F;
            // Pulls a small drop halfway up to K2: 20 against 100 becomes 60.
            if (y < K2)
                y = (y + K2) / 2;
            *newO = ClampRating(O, -y, 1);
            break;
        }
        case 5: {
            c = low ? 5.0f : 4.0f;
            d = std::min<double>(K1, L / (c + LR) * g);
            double y = L;
            // Weighs K2 double, so 10 against 100 becomes 70.
            if (y < K2)
                y = (2 * K2 + y) / 3;
            *newO = ClampRating(O, -y, 1);
            break;
        }
        case 6:
            c = low ? 10.0f : 4.3f;
            d = std::min<double>(L / c, 15);
            *newO = low ? ClampRating(O / 2, 0, 1) : ClampRating(O, -std::max(L, K2), 1);
            break;
        case 7:
            c = low ? 10.0f : 4.5f;
            d = std::min<double>(L / c, 25);
            *newO = low ? ClampRating(O / 2, 0, 1) : ClampRating(O * 5 / 6, 0, 1);
            break;
        default:
            c = low ? 10.0f : 4.5f;
            d = std::min<double>(L / c, 25);
            *newO = low ? ClampRating(O / 2, 0, 1) : ClampRating(O * 3 / 4, 0, 1);
            break;
    }
    *newR = ClampRating(Rf, -d, 1);
    *newR = std::int16_t(*newR - D);
    // Halves a loss that ends below 200: 230 falling to 180 becomes 205. It also clamps again,
    // since D was subtracted after the first clamp.
    if (*newR < 200)
        *newR = ClampRating(Rf, (float(*newR) - Rf) / 2, 1);
    // Must follow the halving, which can shrink the loss: 150 to 140 is halved to 145, then set to
    // 141.
    if (std::abs(*newR - R) < 8)
        *newR = std::int16_t(R - 9);
}

}  // namespace

void UpdateRatings(int n, std::int16_t R, std::int16_t O, int s, int lastResult, int lastGain,
                   int result, float G, std::int16_t* newR, std::int16_t* newO) {
    const float Rf = R, Of = O, LR = float(lastResult), L = float(lastGain);
    // F is 4, 3, 2 for games 1 to 3 and 1 from the fourth on, so early games move the ratings
    // most.
    const float F = 5 - n >= 2 ? float(5 - n) : 1.0f;
    // At rating 1000 this is 250 for the first game and 62.5 from the fourth. The floor of 1 keeps
    // the weight positive from 2000 up.
    const float K1 = std::max(2000 - Rf, 1.0f) / 4 * (F / 4);
    const float K2 = std::max(2450 - (Rf + Of) / 2, 1.0f) / 4 * (F / 4);
    if (result == 0)
        UpdateAfterDraw(Rf, Of, s, K1, K2, G, newR, newO);
    else if (result == 1)
        UpdateAfterWin(R, Rf, Of, s, K1, K2, newR, newO);
    else
        UpdateAfterLoss(n, R, Rf, Of, s, LR, L, F, K1, K2, G, newR, newO);
}
