// The capture log: the piece codes of the pieces taken off the board during the game, in the
// order they were taken. The board view appends a capture, removes the last one when a
// capture is undone and rebuilds the log from a position when it shows another one; the
// captures view draws from it. One log for the program, used on the GUI thread only.
#pragma once

#include "core/board.h"

constexpr int kCaptureLogSize = 32;

// Empties the log (every entry -1, count 0).
void ResetCaptureLog();
// Appends `code`. A full log stays as it is.
void PushCapture(int code);
// Removes the last entry. An empty log stays as it is.
void PopCapture();
// Rebuilds the log from `board`: for White and then Black, kind by kind in the order pawn,
// rook, bishop, queen, king, knight, one entry for each piece missing from the full set.
// Surplus pieces (promotions) log nothing. `flag` is what the callers pass (1); it selects
// nothing.
void RecountCapturesFromBoard(const Board& board, int flag);

int CaptureLogCount();
// Entry `i`, or -1 for an index at or past the count.
int CaptureLogEntry(int i);
