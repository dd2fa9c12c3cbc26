// PGN (Portable Game Notation) for the "<" and ">" commands: the first game of a file is
// read into a start position and a move list; the current game is written back as PGN, or as
// bare coordinate moves ending in "::" for the system's import.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/position.h"

namespace chess {

struct PgnGame {
    std::vector<std::pair<std::string, std::string>> tags;
    std::string startFen;  // empty: the standard start position (also when a FEN gives it)
    std::string variant;   // the [Variant] tag when it names anything but standard chess
    std::vector<Move> moves;
    std::string result = "*";
    // The main line stopped at a move that could not be read, was illegal or was a null move;
    // `moves` holds those before it.
    bool stopped = false;
};

// Reads the first game of `text` as other programs and sites write it: a UTF-8 byte-order
// mark, CR LF, "%" lines, escaped tag values, brace and ";" comments, nested variations, NAGs
// and move marks, move numbers with or without a blank, standard, over-specified and long
// algebraic moves, and any result token or the end of the text. Only the main line is kept.
// Returns false with a reason when the text holds no game or a bad FEN.
bool ReadPgn(const std::string& text, PgnGame& game, std::string* error = nullptr);

// The move `token` of the position, in any of the forms ReadPgn reads; MOVE_NONE when it is
// no legal move there (or names more than one).
Move ParsePgnMove(Position& pos, const std::string& token);

// The game as PGN, with the seven standard tags and lines of at most 79 characters.
std::string WritePgn(const PgnGame& game);

// "e2e4 e7e5 g1f3 ::" — moves separated by blanks (promotions as "e7e8q"), then "::"; with
// `stopped` the word "[unreadable]" before the "::".
std::string WriteCoordinateMoves(const std::vector<Move>& moves, bool stopped = false);

}  // namespace chess
