// The program's own short algebraic notation: K, Q, R, B, N, "x" for captures, "O-O" and
// "O-O-O", "=Q" for promotions, "ep" after an en passant capture, "++" for mate and "+" for
// check. Rival pieces are found by a fixed search outward from the target square, so the
// disambiguation is exactly the program's, not standard SAN's.
#pragma once

#include <cstddef>

#include "core/board.h"

struct MoveRecord;

constexpr std::size_t kNotationChars = 8;  // the node's field holds 8 and the zero

// Writes the notation of `node`'s move against `previous` (the position before it): at most 8
// characters and the zero. Resignation and loss on time give their resource texts.
void FormatMoveSan(const MoveRecord& node, const MoveRecord& previous,
                   char (&out)[kNotationChars + 1]);
// The notation of an engine's move: a temporary node from `text` and the reply held in
// `replyLine` (which supplies the marks), written over `replyLine` (`size` bytes, >= 1).
void FormatEngineMoveSan(const char* text, char* replyLine, std::size_t size,
                         const MoveRecord& previous);

// ---- Helpers over the position before the move ----

int CountPiecesOfCode(int code, const MoveRecord& previous);
// Pieces of the code on squares of the from-square's colour.
int SameColourBishopCount(int code, int fromRow, int fromCol, const MoveRecord& previous);
// Each returns 1 when another piece of the code reaches (toRow, toCol) that way, with its row
// and column. Walks stop at the edge, at another piece and at the from-square.
int FindRookLineRivals(int code, int fromRow, int fromCol, int toCol, int toRow,
                       const MoveRecord& previous, int* rivalRow, int* rivalCol);
int FindDiagonalRivals(int code, int fromRow, int fromCol, int toCol, int toRow,
                       const MoveRecord& previous, int* rivalRow, int* rivalCol);
int FindKnightRivals(int code, int fromRow, int fromCol, int toCol, int toRow,
                     const MoveRecord& previous, int* rivalRow, int* rivalCol);
