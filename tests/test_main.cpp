// The main of every test program: the environment the tests expect (headless Qt, silent
// audio, where the staged installation and the sources are), set unless the caller set it,
// so a test program behaves the same under ctest and when run by hand.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("KESTRIX_STAGE", KESTRIX_TEST_STAGE, 0);
    setenv("KESTRIX_SOURCE", KESTRIX_TEST_SOURCE, 0);
    setenv("KESTRIX_BUILD", KESTRIX_TEST_BUILD, 0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
