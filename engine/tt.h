// The transposition table: one entry per bucket, replaced when the new entry is deeper, of a
// newer search, or of another position. One search thread uses it, so it takes no lock.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/types.h"

namespace chess {

enum Bound : uint8_t { BOUND_NONE, BOUND_UPPER, BOUND_LOWER, BOUND_EXACT = 3 };

struct TTEntry {
    Key key;
    int16_t value;
    uint16_t move;
    uint8_t depth;
    uint8_t bound;
    uint8_t generation;
    uint8_t pad;
};
static_assert(sizeof(TTEntry) == 16);

class TranspositionTable {
  public:
    // Allocates about `bytes` (rounded down to a power of two entries, at least 1 MB).
    explicit TranspositionTable(size_t bytes);
    void Clear();
    void NewSearch() { ++generation; }
    // The entry for the key, or null.
    const TTEntry* Probe(Key key) const;
    void Prefetch(Key key) const { __builtin_prefetch(&table[key & mask]); }
    void Store(Key key, Value value, Bound bound, int depth, Move move);
    size_t SizeBytes() const { return (mask + 1) * sizeof(TTEntry); }

  private:
    std::unique_ptr<TTEntry[]> table;
    size_t mask;
    uint8_t generation = 0;
};

}  // namespace chess
