#include "engine/tt.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

namespace chess {

size_t TranspositionTable::Entries(size_t bytes, size_t most) {
    size_t n = 1 << 16;
    while (n * 2 * sizeof(TTEntry) <= bytes && n * 2 <= most)
        n *= 2;
    return n;
}

TranspositionTable::TranspositionTable(size_t bytes, size_t firstBytes)
    : entries(Entries(bytes, SIZE_MAX)), firstEntries(Entries(firstBytes, entries)) {
    mask = firstEntries - 1;
    void* p =
        ::mmap(nullptr, SizeBytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
    table = static_cast<TTEntry*>(p);
    // Small pages: a search writes entries all over the part in use, and a huge page would make
    // each of them cost 2 MB.
    ::madvise(table, SizeBytes(), MADV_NOHUGEPAGE);
}

TranspositionTable::~TranspositionTable() {
    ::munmap(table, SizeBytes());
}

void TranspositionTable::Clear() {
    // A private anonymous page given back reads as zeros when it is next touched.
    if (::madvise(table, SizeBytes(), MADV_DONTNEED) != 0)
        std::memset(static_cast<void*>(table), 0, SizeBytes());
    mask = firstEntries - 1;
    filled = 0;
}

void TranspositionTable::NewSearch() {
    ++generation;
    size_t inUse = mask + 1;
    if (inUse == entries || filled * 2 < inUse)
        return;
    // Doubling adds one bit to the index. The entries are left where they are, so the growth
    // costs nothing at the start of a search: those whose key has the new bit are no longer
    // found (a probe compares whole keys) and are written over in time.
    mask = 2 * inUse - 1;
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

const TTEntry* TranspositionTable::Probe(Key key, bool bucket) const {
    if (bucket) {
        const TTEntry* b = &table[key & mask & ~size_t(BUCKET - 1)];
        for (int i = 0; i < BUCKET; ++i)
            if (b[i].key == key && b[i].bound != BOUND_NONE)
                return &b[i];
        return nullptr;
    }
    const TTEntry& e = table[key & mask];
    return e.key == key && e.bound != BOUND_NONE ? &e : nullptr;
}

TTEntry& TranspositionTable::Slot(Key key) {
    TTEntry* b = &table[key & mask & ~size_t(BUCKET - 1)];
    TTEntry* worst = b;
    int worstWorth = INT32_MAX;
    for (int i = 0; i < BUCKET; ++i) {
        if (b[i].key == key && b[i].bound != BOUND_NONE)
            return b[i];
        int worth = b[i].bound == BOUND_NONE
                        ? -1024
                        : b[i].depth - 8 * uint8_t(generation - b[i].generation);
        if (worth < worstWorth) {
            worst = &b[i];
            worstWorth = worth;
        }
    }
    return *worst;
}

void TranspositionTable::Store(Key key, Value value, Bound bound, int depth, Move move,
                               bool keepDeeper, bool bucket) {
    TTEntry& e = bucket ? Slot(key) : table[key & mask];
    if (keepDeeper && e.key != key && e.bound != BOUND_NONE && e.generation == generation &&
        e.depth > depth)
        return;
    if (e.key == key && move == MOVE_NONE)
        move = Move(e.move);  // keep a known best move
    if (e.key != key || e.generation != generation || depth >= e.depth || bound == BOUND_EXACT) {
        filled += e.bound == BOUND_NONE && bound != BOUND_NONE;
        e.key = key;
        e.value = int16_t(value);
        e.move = move;
        e.depth = uint8_t(depth < 0 ? 0 : depth);
        e.bound = bound;
        e.generation = generation;
    }
}

}  // namespace chess
