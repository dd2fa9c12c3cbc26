// A position the user set up: the checks it must pass before the game thread gets it, and the
// line of "zuzuza.epd" that hands it to the engine.
#pragma once

#include <string>

#include "core/board.h"

// The text of the position file for `board` with `side` to move (0 White, 1 Black): one line,
// no line end. Each rank from 8 down to 1, files a to h, as piece letters (White upper case,
// any other code "z") with runs of empty squares as their length; castling always "kqKQ" and
// move 1, which the engine reads as what the placement still allows.
std::string SetupPositionLine(const Board& board, int side);

// The string id of the first rule the position breaks, or 0 when it passes: both kings
// (61492), at least three pieces (61493), as many white kings as black (61494), at most nine
// queens a side (61495).
unsigned int CheckSetupBoard(const Board& board);

// Writes SetupPositionLine to `path` (a real path); false when the file cannot be written.
bool WriteSetupPositionFile(const std::string& path, const Board& board, int side);
