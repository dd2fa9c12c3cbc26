// Move texts: coordinate notation ("e2e4", "e7e8q") and standard algebraic notation ("Nf3",
// "exd6", "O-O", "e8=Q+").
#pragma once

#include <string>

#include "engine/position.h"

namespace chess {

// "e2e4", with the promotion piece in lower case ("e7e8q").
std::string MoveToCoordinate(Move m);
std::string SquareName(Square s);

// The legal move with these from and to squares. For a promotion the piece comes from
// `promotion` ('q', 'r', 'b', 'n', either case); with none given, `*needsPromotion` is set
// and MOVE_NONE returned. MOVE_NONE also means "not a legal move".
Move ParseCoordinateMove(const Position& pos, const std::string& text, char promotion = 0,
                         bool* needsPromotion = nullptr);

// Standard algebraic notation of a legal move, with "+" or "#".
std::string MoveToSan(Position& pos, Move m);
// The legal move that a SAN text names (check marks, "x" and annotations like "!?" optional;
// "0-0" accepted for "O-O"), or MOVE_NONE.
Move ParseSan(Position& pos, const std::string& text);

}  // namespace chess
