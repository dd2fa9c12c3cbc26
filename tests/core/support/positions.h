// Positions for the core tests, written as piece lists: "Ke1 Ra1 ke8 pd5" puts a white king on
// e1, a white rook on a1, a black king on e8 and a black pawn on d5 (upper case White).
#pragma once

#include <string>

#include "core/board.h"
#include "core/move_record.h"

Board BoardOf(const std::string& pieces);
// A node holding the position, as the node before a move.
MoveRecord NodeOf(const std::string& pieces);
// The engine's 200-character dump of a position (rows of "Wk-"-style cells, LF separators).
std::string TextBoardOf(const Board& board);
