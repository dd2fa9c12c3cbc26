/*
 * Steps a 32-bit state that each thread keeps for itself.
 */
#include "platform/win/crt.h"

namespace win {
namespace {
thread_local unsigned int randState = 1;
}

void srand(unsigned int seed) {
    randState = seed;
}

int rand() {
    randState = randState * 214013u + 2531011u;
    // Bits 16 to 30 are the result; seed 1 gives 41 first.
    return int((randState >> 16) & 0x7FFF);
}

}  // namespace win
