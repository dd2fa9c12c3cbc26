// Spoken numbers: the clip of each part, and speaking them one after another on the real
// mixer (its null output under the tests' dummy audio driver).
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/chess_app.h"
#include "core/spoken_numbers.h"
#include "core/user_settings.h"
#include "media/sound_system.h"
#include "support/clip_store.h"

namespace {

using Clock = std::chrono::steady_clock;

// Hundreds below 2000 are counted together: 1850 gives 3128, which is 3110 + 18, and then 3106,
// which is 3101 + 5 for the fifty. 12 takes a single units clip, 3095 = 3083 + 12, and no tens
// clip. A result of 0 means that part has nothing to say.
TEST(SpokenNumbers, EachPartHasItsClip) {
    struct Row {
        WORD n;
        UINT thousands, hundreds, tens, units;
    };
    const Row rows[] = {
        {1850, 0, 3128, 3106, 0},
        {2500, 3130, 3115, 0, 0},
        {1999, 0, 3129, 3110, 3092},
        {12, 0, 0, 0, 3095},
        {20, 0, 0, 3103, 0},
        {7, 0, 0, 0, 3090},
        {0, 0, 0, 0, 0},
        {99, 0, 0, 3110, 3092},
        {3000, 3131, 0, 0, 0},
        {6999, 3131, 3129, 3110, 3092},
        {7000, 0, 0, 0, 0},  // the hundreds would be 3130, a thousands word
        {9999, 0, 0, 0, 0},  // ... or 3159, another word altogether
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(ThousandsClip(r.n), r.thousands);
        EXPECT_EQ(HundredsClip(r.n), r.hundreds);
        EXPECT_EQ(TensClip(r.n), r.tens);
        EXPECT_EQ(UnitsClip(r.n), r.units);
    }
}

// The hundreds do not matter: 1821 is looked up as 21, and 1900 leaves 0, which has no ending. For
// 21 and 22 the compound and the twenties functions give the same clip, while 71 has a compound
// ending and no "one" ending although its last digit is 1.
TEST(SpokenNumbers, TheSpecialEndingsOfTheRemainder) {
    struct Row {
        WORD n;
        UINT one, compound, twenties;
    };
    const Row rows[] = {
        {1, 7032, 0, 0},  {1821, 7033, 7000, 7000}, {322, 0, 7001, 7001}, {81, 7038, 0, 0},
        {70, 0, 7119, 0}, {71, 0, 7118, 0},         {1979, 0, 7116, 0},   {93, 0, 7103, 0},
        {94, 0, 7117, 0}, {2099, 0, 7108, 0},       {33, 0, 0, 0},        {1900, 0, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.n);
        EXPECT_EQ(OneEndingClip(r.n), r.one);
        EXPECT_EQ(CompoundEndingClip(r.n), r.compound);
        EXPECT_EQ(TwentiesEndingClip(r.n), r.twenties);
    }
}

class SpokenNumbersOnTheMixer : public testing::Test {
  protected:
    void SetUp() override {
        for (const char* id : {"9200", "9000", "9001", "9003"})
            store.Put("snd9.bag", id, testwave::Wave(1, 8, 11025, testwave::Bytes(220, 0xC0)));
        store.Put("snd3.bag", "3128", testwave::ConstantWave(22050, 8820));  // 400 ms
        store.Put("snd3.bag", "3106", testwave::ConstantWave(22050, 1103));
        store.Put("snd3.bag", "3090", testwave::ConstantWave(22050, 1103));
        store.Put("snd2.bag", "2354", testwave::ConstantWave(22050, 1103));
        CChessApp::SetSoundMaker(MakeSoundSystem);
        app.m_settings[core::kSetSoundEffects] = 1;
        app.m_settings[core::kSetSpeech] = 1;
        app.ResetSoundState();
        ASSERT_TRUE(app.StartSound(nullptr));
        // The functions under test remember the last clip said between calls; without this a 2354
        // left by an earlier test could mute the first one here.
        ResetSpokenNumbers();
    }
    void TearDown() override {
        app.DeleteSound();
        CChessApp::SetSoundMaker(nullptr);
    }

    // Polls channel 5, where the numbers are spoken, and gives up with false after 20 seconds, so
    // a stuck channel fails the test and does not hang it.
    bool WaitIdle() {
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (app.IsChannelPlaying(5)) {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // Declared before the app, so it is destroyed after it and the clip folder outlasts the sound.
    ClipStore store;
    CChessApp app;
};

TEST_F(SpokenNumbersOnTheMixer, APartStartsOnlyAfterThePartBeforeHasPlayed) {
    const auto start = Clock::now();
    // SayNumber blocks while 3128 plays and returns once 3106 has started, so the call itself
    // lasts about 400 ms; the bound of 380 below leaves a little room for timing.
    SayNumber(1850);  // 3128, then 3106 once 3128 has ended
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(ms, 380);
    EXPECT_TRUE(app.IsChannelPlaying(5));  // 3106 now
    EXPECT_TRUE(WaitIdle());
}

TEST_F(SpokenNumbersOnTheMixer, TheFillerIsNotSaidTwiceInARowAndSpeechOffIsSilent) {
    SayClipNumber(2354);
    EXPECT_TRUE(app.IsChannelPlaying(5));
    ASSERT_TRUE(WaitIdle());
    SayClipNumber(2354);
    EXPECT_FALSE(app.IsChannelPlaying(5));  // not again
    SayClipNumber(3090);
    EXPECT_TRUE(app.IsChannelPlaying(5));
    ASSERT_TRUE(WaitIdle());
    SayClipNumber(2354);
    EXPECT_TRUE(app.IsChannelPlaying(5));  // after another clip it is said again
    ASSERT_TRUE(WaitIdle());

    // A clip refused because speech is off must not count as the last one said: if 3090 did, the
    // 2354 at the end would play.
    app.m_settings[core::kSetSpeech] = 0;
    SayClipNumber(3090);
    SayNumber(1850);
    EXPECT_FALSE(app.IsChannelPlaying(5));
    app.m_settings[core::kSetSpeech] = 1;
    SayClipNumber(2354);  // the flag was left as it was: 2354 last
    EXPECT_FALSE(app.IsChannelPlaying(5));
}

}  // namespace
