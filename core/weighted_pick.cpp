/*
 * Draws a percentage roll and walks a table, adding up weights until the sum passes the roll.
 */
#include "core/weighted_pick.h"

#include "platform/win/crt.h"

namespace {
template <class Entry>
auto Pick(int roll, int count, const Entry* table) -> decltype(table->id) {
    if (count < 1 || !table)
        return 0;
    std::uint64_t sum = 0;  // wide enough that no table of weights can wrap it
    for (int i = 0; i < count; ++i) {
        sum += table[i].weight;
        // With weights 30 and 50, rolls 0 to 29 pick entry 0, 30 to 79 entry 1, and 80 or more
        // fall back to entry 0. A negative roll turns huge in the cast and falls back too.
        if (sum > std::uint64_t(roll))
            return table[i].id;
    }
    return table[0].id;
}
}  // namespace

int RandomPercent() {
    return int(double(win::rand()) / double(win::CRT_RAND_MAX) * 100.0);
}

std::uint16_t WeightedPick(int count, const WeightedEntry* table) {
    if (count < 1 || !table)
        return 0;  // rolls nothing
    return Pick(RandomPercent(), count, table);
}

std::uint32_t WeightedPick32(int count, const WeightedEntry32* table) {
    if (count < 1 || !table)
        return 0;
    return Pick(RandomPercent(), count, table);
}

std::uint16_t WeightedPickRoll(int roll, int count, const WeightedEntry* table) {
    return Pick(roll, count, table);
}
