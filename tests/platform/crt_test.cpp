/*
 * Checks that the runtime's rand repeats a fixed sequence from seed 1 and that one thread's seed
 * does not reach another thread.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/win/crt.h"

TEST(CrtRand, SeedOneGivesTheRuntimesSequence) {
    win::srand(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int e : expected)
        EXPECT_EQ(win::rand(), e);
}

TEST(CrtRand, EachThreadStartsAtSeedOne) {
    win::srand(99);
    win::rand();
    int first = -1;
    std::thread([&] { first = win::rand(); }).join();
    EXPECT_EQ(first, 41);
}
