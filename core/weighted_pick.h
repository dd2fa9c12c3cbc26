// Weighted random choice from small tables of (id, weight in percent): which clip a character
// speaks, which comment, which opening move. The roll comes from the calling thread's C runtime
// generator (win::rand), so a seeded thread repeats its choices.
#pragma once

#include <cstdint>

struct WeightedEntry {
    std::uint16_t id;  // a clip id or an index
    std::uint32_t weight;
};

struct WeightedEntry32 {
    std::uint32_t id;
    std::uint32_t weight;
};

// 0..100: rand / 32767 * 100 truncated, so 100 comes up only when rand gives 32767.
int RandomPercent();

// The first entry whose running weight sum exceeds the roll; entry 0 when none does (so a
// total under 100 gives the missing share to entry 0). Weights need not add up to 100.
// An empty table gives 0.
std::uint16_t WeightedPick(int count, const WeightedEntry* table);
std::uint32_t WeightedPick32(int count, const WeightedEntry32* table);
// The same choice for a given roll (0..100): for callers that script their rolls.
std::uint16_t WeightedPickRoll(int roll, int count, const WeightedEntry* table);
