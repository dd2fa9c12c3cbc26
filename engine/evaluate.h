// Static evaluation: material and piece-square tables tapered between middle game and end
// game, mobility, pawn structure, passed pawns and king safety.
//
// The style commands change the weights: `EvalStyle::positional[c]` scales every term except
// material for the side of colour c (the "i" command), and `noise` adds a fixed pseudo-random
// error per position (the "z" handicap), so a handicapped engine misjudges positions the same
// way every time it meets them. `tuned` selects the tuned, table-driven evaluation of
// engine/eval_tuned.h (queen's full-strength searches); without it the evaluation is the one the
// rated levels were calibrated with.
#pragma once

#include "engine/position.h"

namespace chess {

struct EvalStyle {
    int positional[COLOR_NB] = {100, 100};  // percent
    int noise = 0;                          // centipawns, 0 = exact
    Key noiseSeed = 0;                      // varies the error between searches
    bool tuned = false;                     // the tuned evaluation (engine/eval_tuned.h)
};

// The value of the position for the side to move, in centipawns.
Value Evaluate(const Position& pos, const EvalStyle& style);

// The handicap's error for this position, from White's point of view: the same for a position
// every time within one search (seeded by `noiseSeed`), 0 without a handicap.
int EvalNoise(const Position& pos, const EvalStyle& style);

// Whether `strong` has no pawns and at most a minor piece's worth of material more: a lead
// that rarely wins, so both evaluations scale it down.
bool DrawishMaterial(const Position& pos, Color strong);

// Material values (middle game) used for move ordering and pruning margins.
constexpr Value PIECE_VALUE[PIECE_TYPE_NB] = {0, 100, 320, 330, 500, 950, 0};

}  // namespace chess
