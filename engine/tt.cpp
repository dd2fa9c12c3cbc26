#include "engine/tt.h"

#include <cstring>

namespace chess {

TranspositionTable::TranspositionTable(size_t bytes) {
    size_t entries = 1 << 16;
    while (entries * 2 * sizeof(TTEntry) <= bytes)
        entries *= 2;
    table.reset(new TTEntry[entries]());
    mask = entries - 1;
}

void TranspositionTable::Clear() {
    std::memset(table.get(), 0, (mask + 1) * sizeof(TTEntry));
}

const TTEntry* TranspositionTable::Probe(Key key) const {
    const TTEntry& e = table[key & mask];
    return e.key == key && e.bound != BOUND_NONE ? &e : nullptr;
}

void TranspositionTable::Store(Key key, Value value, Bound bound, int depth, Move move) {
    TTEntry& e = table[key & mask];
    if (e.key == key && move == MOVE_NONE)
        move = Move(e.move);  // keep a known best move
    if (e.key != key || e.generation != generation || depth >= e.depth || bound == BOUND_EXACT) {
        e.key = key;
        e.value = int16_t(value);
        e.move = move;
        e.depth = uint8_t(depth < 0 ? 0 : depth);
        e.bound = bound;
        e.generation = generation;
    }
}

}  // namespace chess
