// The C runtime's pseudo-random generator as the system's weighted picks expect it: the
// Windows C runtime's 15-bit linear congruential generator (RAND_MAX 32767), with per-thread
// state seeded with 1. glibc's rand has another range and sequence, so it is never used.
#pragma once

namespace win {

constexpr int CRT_RAND_MAX = 32767;

// Seeds the calling thread's generator.
void srand(unsigned int seed);
// The next value of the calling thread's generator, 0..CRT_RAND_MAX.
int rand();

}  // namespace win
