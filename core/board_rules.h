// Square tests that no part of the program calls: every chess judgement comes from the engine.
// They are kept as a small, self-contained toolkit over `Board` (colour of a square, clear
// lines, attacks on a king) for tools and future use.
#pragma once

#include "core/board.h"

// 0 for a light square, 1 for a dark one (a8 is light).
int SquareColour(int row, int col);
// Whether every square strictly between the two squares is empty, when they share a rank, a
// file or a diagonal; false when they share none.
bool IsLineClear(const Board& board, int fromRow, int fromCol, int toRow, int toCol);
// Whether the king of the colour stands attacked: by an adjacent queen, rook or bishop, a pawn,
// a knight, or a queen, rook or bishop along a clear line. False when there is no such king.
bool IsKingAttacked(const Board& board, bool isBlack);
// Kind to code without the range test of PieceFromIndex: the caller passes 0..5.
int PieceFromIndexUnchecked(bool isBlack, int kind);

extern const int kNeighbourSteps[8][2];  // (row, column) steps to the eight neighbours
extern const int kKnightSteps[8][2];
extern const int kSlidingSteps[8][2];  // four rook directions, then four bishop directions
