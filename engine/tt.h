// The transposition table: one entry per bucket, replaced when the new entry is deeper, of a
// newer search, or of another position. One search thread uses it, so it takes no lock.
//
// Its memory is an anonymous mapping: the system hands out its pages zero-filled on first
// touch, so an unused table costs address space only, and a clear gives the pages back rather
// than writing zeros over them. An all-zero entry is an empty one (BOUND_NONE).
#pragma once

#include <cstddef>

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
    // Reserves about `bytes` (rounded down to a power of two entries, at least 1 MB); throws
    // std::bad_alloc when the system has no room for it.
    explicit TranspositionTable(size_t bytes);
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // Empties every entry and returns the table's pages to the system.
    void Clear();
    void NewSearch() { ++generation; }
    // The entry for the key, or null.
    const TTEntry* Probe(Key key) const;
    void Prefetch(Key key) const { __builtin_prefetch(&table[key & mask]); }
    void Store(Key key, Value value, Bound bound, int depth, Move move);
    size_t SizeBytes() const { return (mask + 1) * sizeof(TTEntry); }
    // How much of the table is resident in memory now.
    size_t ResidentBytes() const;

  private:
    TTEntry* table;
    size_t mask;
    uint8_t generation = 0;
};

}  // namespace chess
