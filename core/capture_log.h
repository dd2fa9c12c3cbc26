// The capture log: the piece codes of the pieces taken off the board during the game, in the
// order they were taken. The board view appends a capture, removes the last one when a
// capture is undone and rebuilds the log from a position when it shows another one; the
// captures view draws from it. One log for the program, used on the GUI thread only.
#pragma once

#include "core/board.h"

constexpr int kCaptureLogSize = 32;

// Empties the log (every entry -1, count 0) and zeroes both sides' per-kind counters.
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

// ---- The captures view's stacks ----------------------------------------------------------------
// The captured pieces split by side as the captures view shows them: a stack of codes for each
// side (White's codes are 17 or higher, Black's below 17) and per-kind counters. They live
// beside the log so that resetting the log zeroes the counters too.

constexpr int kCaptureStackSize = 17;

// Counter index of a piece kind: 0 king or queen, 1 knight, 2 bishop, 3 rook, 4 pawn.
enum CaptureKindIndex : int {
    kCaptureQueenIndex = 0,
    kCaptureKnightIndex = 1,
    kCaptureBishopIndex = 2,
    kCaptureRookIndex = 3,
    kCapturePawnIndex = 4,
    kCaptureKindCount = 5,
};
int CaptureKindIndexOf(int code);

struct CaptureStack {
    int codes[kCaptureStackSize];  // -1 past the count
    int count;
    int kinds[kCaptureKindCount];
};
// 0 White's lost pieces, 1 Black's.
const CaptureStack& CapturedStack(int side);

// Pushes `code` (clamped to 0..32) on Black's stack when below 17, else on White's, and raises
// its kind's counter. A full stack takes no more: a set-up position may hold more pieces of a
// side than the 17 places.
void PushCapturedOnStack(int code);
// The last logged code tells the side whose stack loses its top (and its kind's counter).
// Nothing when the log or that stack is empty.
void PopCapturedFromStack();
// Empties both stacks and their counters, then pushes every log entry in order.
void RebuildCaptureStacks();
