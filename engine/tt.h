// The transposition table: one entry per bucket, replaced when the new entry is deeper, of a
// newer search, or of another position; or (full searches) four entries per bucket, one cache
// line. One search thread uses it, so it takes no lock.
//
// Its memory is an anonymous mapping of the size asked for: the system hands out its pages
// zero-filled on first touch, so reserved memory costs nothing until it is written, and a clear
// gives the pages back rather than writing zeros over them. An all-zero entry is an empty one.
// A search spreads its entries over every page of the part in use, so the table uses a small
// part first and doubles it, up to the size asked for, at the start of a search once that part
// is half full (half of its entries are then lost); a clear starts small again. The memory an
// engine holds thus follows what its games have needed since the last clear.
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
    static constexpr size_t FIRST_BYTES = 8 << 20;

    // Reserves about `bytes` (rounded down to a power of two entries, at least 1 MB) and uses
    // `firstBytes` of it (as rounded, at most all) until it grows. Throws std::bad_alloc when
    // the system has no room for the reservation.
    explicit TranspositionTable(size_t bytes, size_t firstBytes = FIRST_BYTES);
    ~TranspositionTable();
    TranspositionTable(const TranspositionTable&) = delete;
    TranspositionTable& operator=(const TranspositionTable&) = delete;

    // Empties every entry, returns the table's pages to the system and starts small again.
    void Clear();
    // Called as a search begins: grows the part in use when it is half full.
    void NewSearch();
    // The entry for the key, or null. `bucket`: the key may be in any of the four entries of
    // its cache line (the full searches' way of using the table, see Store).
    const TTEntry* Probe(Key key, bool bucket = false) const;
    void Prefetch(Key key) const { __builtin_prefetch(&table[key & mask]); }
    // `keepDeeper`: an entry of another position written in this search with more depth stays
    // (for the many shallow results of the quiescence search). `bucket`: the entry goes to the
    // one of the four in the key's cache line that holds the key, else to the least worth
    // keeping (an empty one, else the shallowest once older searches' entries lose 8 plies a
    // search), so one shallow result no longer pushes out a deep one.
    void Store(Key key, Value value, Bound bound, int depth, Move move, bool keepDeeper = false,
               bool bucket = false);
    // The reserved size and the part in use.
    size_t SizeBytes() const { return entries * sizeof(TTEntry); }
    size_t InUseBytes() const { return (mask + 1) * sizeof(TTEntry); }
    // How much of the table is mapped in memory now: pages written, or read, since the last
    // clear.
    size_t ResidentBytes() const;

  private:
    static constexpr int BUCKET = 4;  // entries of one cache line
    static size_t Entries(size_t bytes, size_t most);
    // Where a bucketed store of the key goes.
    TTEntry& Slot(Key key);

    TTEntry* table;
    size_t entries;       // reserved
    size_t firstEntries;  // in use after a clear
    size_t mask;          // of the entries in use
    size_t filled = 0;    // entries in use that hold a position
    uint8_t generation = 0;
};

}  // namespace chess
