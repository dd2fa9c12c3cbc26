#include "engine/tt.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

namespace chess {

TranspositionTable::TranspositionTable(size_t bytes) {
    size_t entries = 1 << 16;
    while (entries * 2 * sizeof(TTEntry) <= bytes)
        entries *= 2;
    mask = entries - 1;
    void* p =
        ::mmap(nullptr, SizeBytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    table = static_cast<TTEntry*>(p);
}

TranspositionTable::~TranspositionTable() {
    ::munmap(table, SizeBytes());
}

void TranspositionTable::Clear() {
    // A private anonymous page given back reads as zeros when it is next touched.
    if (::madvise(table, SizeBytes(), MADV_DONTNEED) != 0)
        std::memset(static_cast<void*>(table), 0, SizeBytes());
}

size_t TranspositionTable::ResidentBytes() const {
    size_t page = size_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages((SizeBytes() + page - 1) / page);
    if (::mincore(table, SizeBytes(), pages.data()) != 0)
        return SizeBytes();
    size_t resident = 0;
    for (unsigned char p : pages)
        resident += p & 1;
    return resident * page;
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
