// Reads moves written in standard algebraic notation ("Nf3", "exd5", "O-O", "e8=Q+") against
// a position, for the opening sources. The program itself holds no chess rules; this is the
// generator's own check that every line of an opening source is a real game: each move must
// name exactly one legal move (pins and checks included).
#pragma once

#include <string>
#include <string_view>

#include "core/board.h"

namespace content {

struct Position {
    Board board = StartingBoard();
    bool whiteToMove = true;
    // Castling still allowed: bit 0 White short, 1 White long, 2 Black short, 3 Black long.
    int castling = 15;
    int enPassant = -1;  // the square a pawn may take on, -1 none
};

struct ResolvedMove {
    std::string text;  // "e2e4", the program's move text
    int code = 0;      // MoveCode for MoveRecord::InitFromMove: promotion piece, check, mate
};

// Resolves `san` in `pos`. False with `*error` when it names no legal move or more than one,
// or when a '+' or a capture mark disagrees with the position.
bool ResolveSan(const Position& pos, std::string_view san, ResolvedMove* move, std::string* error);
// Plays a resolved move (castling's rook, en passant, promotion) and updates the rights.
void PlayMove(Position* pos, const ResolvedMove& move);

}  // namespace content
