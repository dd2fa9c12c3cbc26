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
    std::string startFen;  // empty: the standard start position
    std::vector<Move> moves;
    std::string result = "*";
};

// Reads the first game of `text`. Moves are read until the first one that is not legal (what
// came before is kept). Returns false with a reason when the text holds no game or a bad FEN.
bool ReadPgn(const std::string& text, PgnGame& game, std::string* error = nullptr);

// The game as PGN, with the seven standard tags and lines of at most 79 characters.
std::string WritePgn(const PgnGame& game);

// "e2e4 e7e5 g1f3 ::" — moves separated by blanks (promotions as "e7e8q"), then "::".
std::string WriteCoordinateMoves(const std::vector<Move>& moves);

}  // namespace chess
