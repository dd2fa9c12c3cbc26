// The great games' presentations: a game written as a readable move list,
//   # comments
//   1. e4 e5 2. f4 say:6010 exf4 ...
// compiled into the board's presentation byte code. The file opens with a step (238) and the
// starting board ('R'); each move is a step with the board before it, the move ('M', after a
// 239 for an en passant capture) and its spoken text ('Z'; castling speaks clip 5898 or 5472
// instead); an underpromotion puts its piece with 's' after the move. "say:N" speaks clip N
// ('S') and "pause:N" pauses N ms ('P') where they stand; move numbers and the result are
// skipped. Every move is checked against the position.
#pragma once

#include <string>

#include "core/board.h"

namespace content {

constexpr int kClipShortCastling = 5898;
constexpr int kClipLongCastling = 5472;

// The byte code of `source` ending in 237, or false with the reason (naming `name`). With
// `finalBoard`, also the position after the last move.
bool CompileGamePresentation(const std::string& source, const std::string& name, std::string* bytes,
                             std::string* error, Board* finalBoard = nullptr);

}  // namespace content
