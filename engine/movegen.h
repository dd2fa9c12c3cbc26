// Move generation: pseudo-legal moves by kind, and the legal move list built on them.
#pragma once

#include "engine/position.h"

namespace chess {

constexpr int MAX_MOVES = 256;

enum GenType { CAPTURES, QUIETS, ALL_MOVES };

struct ScoredMove {
    Move move;
    int score;
};

// Appends the pseudo-legal moves of the given kind (CAPTURES holds queen promotions too,
// QUIETS the under-promotions) and returns the new end.
template <GenType T>
ScoredMove* Generate(const Position& pos, ScoredMove* list);

// The legal moves of a position, in generation order.
class MoveList {
  public:
    explicit MoveList(const Position& pos);
    const ScoredMove* begin() const { return moves; }
    const ScoredMove* end() const { return last; }
    int Size() const { return int(last - moves); }
    bool Contains(Move m) const;

  private:
    ScoredMove moves[MAX_MOVES];
    ScoredMove* last;
};

// Counts the leaf nodes of the legal move tree to the given depth.
uint64_t Perft(Position& pos, int depth);

}  // namespace chess
