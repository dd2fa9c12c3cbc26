// The nine sound channels on the real device (the null output under the tests' dummy audio
// driver): preloading, the category switches, replacing and replaying clips, stopping,
// fading, lost buffers, and sound staying down when it cannot start.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "media/sound_system.h"
#include "support/clip_store.h"

namespace {

using Clock = std::chrono::steady_clock;

// Short effects, a 300 ms speech clip, and looping clips that stay "playing" for as long as a
// test needs.
void PutClips(ClipStore& store) {
    for (const char* id : {"9200", "9000", "9001", "9003", "9202", "9209"})
        store.Put("snd9.bag", id, testwave::Wave(1, 8, 11025, testwave::Bytes(220, 0xC0)));
    store.Put("snd5.bag", "5896", testwave::ConstantWave(22050, 6615));
    // 2205 samples at 22050 Hz are 100 ms, so a clip like this stays playing just when it is
    // looped.
    store.Put("snd5.bag", "5894", testwave::ConstantWave(22050, 2205));
    store.Put("snd8.bag", "8200", testwave::ConstantWave(22050, 2205));
    store.Put("snd8.bag", "8014", testwave::ConstantWave(22050, 2205));
    // Its rate of 8000 Hz differs from the other clips, so the buffer's format shows which clip is
    // loaded.
    store.Put("snd8.bag", "8023", testwave::ConstantWave(8000, 800));
    store.Put("snd0.bag", "0010", testwave::ConstantWave(22050, 2205));
}

// Builds the sound system without starting it, so a test can change the switches or the stored
// clips first, or check how the calls behave while sound is down.
class SoundChannelsTest : public testing::Test {
  protected:
    SoundChannelsTest() : m_sound(SoundSwitches{&m_effects, &m_music, &m_speech}) {
        PutClips(m_store);
        m_sound.ResetSoundState();
    }

    void Start() { ASSERT_TRUE(m_sound.StartSound(nullptr)); }

    // Polls until the channel is idle. The limit turns a clip that does not end into a failed test
    // instead of a hang.
    bool WaitIdle(int channel, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        auto end = Clock::now() + limit;
        while (m_sound.IsChannelPlaying(channel)) {
            if (Clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    LONG Volume(int channel) {
        // DirectSound volumes run from -10000 to 0, so 1 would show that GetVolume wrote nothing.
        LONG v = 1;
        m_sound.Channel(channel)->GetVolume(&v);
        return v;
    }

    // What the channel's buffer holds.
    testwave::Bytes Bytes(int channel) {
        LPVOID p = nullptr;
        DWORD n = 0;
        testwave::Bytes bytes;
        // With DSBLOCK_ENTIREBUFFER the byte count passed in is ignored and n receives the full
        // size. The lock starts at 0 and does not wrap, so the second pointer pair can be null. If
        // the lock fails the result is empty and matches no expected content.
        if (m_sound.Channel(channel)->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER) ==
            DS_OK) {
            bytes.assign(static_cast<BYTE*>(p), static_cast<BYTE*>(p) + n);
            // Zero bytes are reported as written, since the buffer was just read.
            m_sound.Channel(channel)->Unlock(p, 0, nullptr, 0);
        }
        return bytes;
    }

    DWORD Status(int channel) {
        DWORD s = 0;
        m_sound.Channel(channel)->GetStatus(&s);
        return s;
    }

    // The sound system holds pointers to these three switches, so a test changes a category by
    // assigning here. They are declared before m_sound and so outlive it.
    std::int32_t m_effects = 1;
    std::int32_t m_music = 1;
    std::int32_t m_speech = 1;
    ClipStore m_store;
    SoundSystem m_sound;
};

TEST_F(SoundChannelsTest, StartPreloadsTheFourEffectsOnce) {
    Start();
    // The four effects fill channels 1 to 4; channels 5 to 9 stay empty until a clip is loaded.
    for (int ch = 1; ch <= 9; ++ch)
        EXPECT_EQ(m_sound.Channel(ch) != nullptr, ch <= 4) << ch;
    WAVEFORMATEX f;
    m_sound.Channel(1)->GetFormat(&f, sizeof f, nullptr);
    EXPECT_EQ(f.nSamplesPerSec, 11025u);
    LPDIRECTSOUND device = m_sound.Device();
    EXPECT_TRUE(m_sound.StartSound(nullptr));
    EXPECT_EQ(m_sound.Device(), device) << "no second device";
}

TEST_F(SoundChannelsTest, AMissingPreloadedEffectStopsAllSound) {
    for (const char* id : {"9200", "9000", "9001", "9003"}) {
        SCOPED_TRACE(id);
        // Each pass gets its own store with a single effect missing, and a new sound system, so
        // that each of the four is shown to be enough to make the start fail.
        ClipStore store;
        PutClips(store);
        store.Remove("snd9.bag", id);
        SoundSystem sound(SoundSwitches{&m_effects, &m_music, &m_speech});
        EXPECT_FALSE(sound.StartSound(nullptr));
        EXPECT_FALSE(sound.IsStarted());
        EXPECT_EQ(sound.Device(), nullptr);
        for (int ch = 1; ch <= 9; ++ch)
            EXPECT_EQ(sound.Channel(ch), nullptr);
        // After a failed start these calls have no device or buffer to work with and must return
        // without effect.
        sound.PlayClip(5, "5896", 0, 0);
        sound.ReplayChannel(2);
        EXPECT_FALSE(sound.IsChannelPlaying(5));
        EXPECT_EQ(sound.Channel(5), nullptr);
    }
}

TEST_F(SoundChannelsTest, AClipPlaysForItsRealLength) {
    Start();
    auto start = Clock::now();
    m_sound.PlayClip(5, "5896", 0, SoundSystem::PLAY_ONCE);
    EXPECT_TRUE(m_sound.IsChannelPlaying(5));
    ASSERT_TRUE(WaitIdle(5));
    auto played = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // The clip lasts 300 ms. The lower bound allows 50 ms of timing error; the upper one is wide,
    // for slow machines.
    EXPECT_GE(played.count(), 250);
    EXPECT_LT(played.count(), 3000);
    EXPECT_NE(m_sound.Channel(5), nullptr) << "the buffer stays until the next load";
}

TEST_F(SoundChannelsTest, EachChannelFollowsItsCategorySwitch) {
    // Taken together the rows show the categories: channels 5 and 9 follow speech, 6 follows
    // music, 7 and 8 follow effects.
    struct Row {
        const char* name;
        std::int32_t effects, music, speech;
        int channel;
        bool plays;
    } rows[] = {
        {"speech off: channel 5 silent", 1, 1, 0, 5, false},
        {"speech off: channel 9 silent", 1, 1, 0, 9, false},
        {"speech off: channel 8 plays", 1, 1, 0, 8, true},
        {"music off: channel 6 silent", 1, 0, 1, 6, false},
        {"music off: channel 7 plays", 1, 0, 1, 7, true},
        {"effects off: channel 8 silent", 0, 1, 1, 8, false},
        {"effects off: channel 5 plays", 0, 1, 1, 5, true},
        {"effects off: channel 6 plays", 0, 1, 1, 6, true},
    };
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The switches are read through pointers when a clip is played, so new values count
        // without a restart.
        m_effects = row.effects;
        m_music = row.music;
        m_speech = row.speech;
        // Drops the buffer an earlier row may have left. Channel 8 plays in the third row, and
        // without this its old buffer would make the sixth row look loaded.
        m_sound.ReleaseChannel(row.channel);
        // The same clip goes to every channel, so the outcome depends on the channel and not on
        // the clip's id.
        m_sound.PlayClip(row.channel, "8014", 0, SoundSystem::PLAY_LOOPING);
        EXPECT_EQ(m_sound.Channel(row.channel) != nullptr, row.plays)
            << "a switched-off clip is not even loaded";
        if (row.plays) {
            EXPECT_TRUE(Status(row.channel) & DSBSTATUS_PLAYING);
            m_sound.StopChannel(row.channel);
        }
    }
}

TEST_F(SoundChannelsTest, SpeechAndMusicReportPlayingWhateverTheEffectsSwitch) {
    Start();
    m_sound.PlayClip(5, "5894", 0, SoundSystem::PLAY_LOOPING);
    m_sound.PlayClip(6, "8200", -700, SoundSystem::PLAY_LOOPING);
    m_sound.PlayClip(7, "8014", 0, SoundSystem::PLAY_LOOPING);
    // Switched off after the clips have begun. Channel 7 reads as idle but its buffer keeps
    // running, so it reads as playing again once the switch is back on.
    m_effects = 0;
    EXPECT_TRUE(m_sound.IsChannelPlaying(5));
    EXPECT_TRUE(m_sound.IsChannelPlaying(6));
    EXPECT_FALSE(m_sound.IsChannelPlaying(7)) << "effects channels read idle with effects off";
    m_effects = 1;
    EXPECT_TRUE(m_sound.IsChannelPlaying(7));
    m_sound.StopChannel(5);
    m_effects = 0;
    // A stopped speech channel reads idle with effects off, so the true answers above came from
    // the buffers and not from the switch.
    EXPECT_FALSE(m_sound.IsChannelPlaying(5));
}

TEST_F(SoundChannelsTest, PlayClipReplacesAClipStillPlaying) {
    Start();
    m_sound.PlayClip(7, "8014", 0, SoundSystem::PLAY_LOOPING);
    ASSERT_TRUE(m_sound.IsChannelPlaying(7));
    // The first clip loops and would not end by itself, so a new format, volume and play mode can
    // only come from the replacement.
    m_sound.PlayClip(7, "8023", -300, SoundSystem::PLAY_ONCE);
    WAVEFORMATEX f;
    m_sound.Channel(7)->GetFormat(&f, sizeof f, nullptr);
    EXPECT_EQ(f.nSamplesPerSec, 8000u) << "the new clip";
    // Compared for equality, not masked, so a looping bit left over from the first clip would fail
    // here.
    EXPECT_EQ(Status(7), DSBSTATUS_PLAYING) << "playing once";
    EXPECT_EQ(Volume(7), -300);
}

TEST_F(SoundChannelsTest, PlayChannelLeavesAPlayingChannelAlone) {
    Start();
    m_sound.PlayClip(6, "0010", -700, SoundSystem::PLAY_LOOPING);
    // Asks for another volume and for a single play, so a restart would show in either check
    // below.
    m_sound.PlayChannel(6, 0, SoundSystem::PLAY_ONCE, TRUE);
    EXPECT_EQ(Volume(6), -700);
    EXPECT_EQ(Status(6), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(SoundChannelsTest, AMissingOrBrokenClipPlaysNothingAndBreaksNothing) {
    testwave::Bytes good = testwave::ConstantWave(22050, 100);
    // The last 20 bytes are missing, so the sizes in the headers promise more than the file holds.
    m_store.Put("snd4.bag", "4001", testwave::Bytes(good.begin(), good.end() - 20));
    // 80 equal bytes, with no RIFF header at all.
    m_store.Put("snd4.bag", "4002", testwave::Bytes(80, 0xEE));
    m_store.Put("snd4.bag", "4003", [] {
        auto format = testwave::PcmFormat(1, 16, 22050);
        // The format tag is the first field, low byte first, so this byte turns PCM's 1 into 2.
        format[0] = 2;  // not PCM
        return testwave::Riff(
            {testwave::Chunk("fmt ", format), testwave::Chunk("data", {1, 2, 3, 4})});
    }());
    // A valid header with no samples; the next clip has samples, but 24 bits wide. Both are
    // refused.
    m_store.Put("snd4.bag", "4004", testwave::Wave(1, 16, 22050, {}));
    m_store.Put("snd4.bag", "4005", testwave::Wave(1, 24, 22050, testwave::Bytes(30, 1)));
    Start();
    // A looping clip on another channel shows that the failures on channel 7 stay there.
    m_sound.PlayClip(8, "9202", 0, SoundSystem::PLAY_LOOPING);
    // 4000 is not in the store, so it stands for the missing clip.
    for (const char* id : {"4000", "4001", "4002", "4003", "4004", "4005"}) {
        SCOPED_TRACE(id);
        EXPECT_FALSE(m_sound.LoadClip(7, id));
        m_sound.PlayClip(7, id, 0, SoundSystem::PLAY_ONCE);
        EXPECT_EQ(m_sound.Channel(7), nullptr);
        EXPECT_FALSE(m_sound.IsChannelPlaying(7));
    }
    EXPECT_TRUE(m_sound.IsStarted());
    EXPECT_TRUE(m_sound.IsChannelPlaying(8)) << "other channels go on";
    // A channel that has just failed six times still takes a good clip.
    m_sound.PlayClip(7, "8014", 0, SoundSystem::PLAY_ONCE);
    EXPECT_TRUE(m_sound.IsChannelPlaying(7));
}

TEST_F(SoundChannelsTest, StopRewindsAndPauseKeepsThePlace) {
    Start();
    m_sound.PlayClip(5, "5896", 0, SoundSystem::PLAY_ONCE);
    // 60 ms into a 300 ms clip: far enough for the position to move, too early for the clip to
    // end.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    m_sound.PauseChannel(5);
    DWORD paused = 0;
    m_sound.Channel(5)->GetCurrentPosition(&paused, nullptr);
    EXPECT_GT(paused, 0u);
    EXPECT_FALSE(m_sound.IsChannelPlaying(5));
    m_sound.ReplayChannel(5);
    EXPECT_TRUE(m_sound.IsChannelPlaying(5));
    DWORD resumed = 0;
    m_sound.Channel(5)->GetCurrentPosition(&resumed, nullptr);
    EXPECT_GE(resumed, paused) << "replay goes on from the pause";
    m_sound.StopChannel(5);
    // Starts at 1, so the 0 expected below must have been written by GetCurrentPosition.
    DWORD stopped = 1;
    m_sound.Channel(5)->GetCurrentPosition(&stopped, nullptr);
    EXPECT_EQ(stopped, 0u);

    m_speech = 0;
    m_sound.ReplayChannel(5);
    EXPECT_FALSE(m_sound.IsChannelPlaying(5)) << "replay is gated by the switch";
}

TEST_F(SoundChannelsTest, FadeLowersOnlyAPlayingChannel) {
    Start();
    m_sound.PlayClip(6, "0010", -700, SoundSystem::PLAY_LOOPING);
    for (int i = 0; i < 3; ++i)
        m_sound.FadeChannel(6, 40);
    // Each fade subtracts its step from the current volume: -700 - 3 * 40 = -820.
    EXPECT_EQ(Volume(6), -820);
    // -820 - 20000 would fall below DirectSound's minimum of -10000, so the volume stops there.
    m_sound.FadeChannel(6, 20000);
    EXPECT_EQ(Volume(6), DSBVOLUME_MIN) << "not below silence";
    m_sound.PlayClip(6, "0010", -700, SoundSystem::PLAY_LOOPING);
    m_sound.PauseChannel(6);
    // The paused channel still has its buffer, but it is not playing, so its volume stays as it
    // was.
    m_sound.FadeChannel(6, 40);
    EXPECT_EQ(Volume(6), -700);
}

TEST_F(SoundChannelsTest, ALostBufferIsRestoredOnTheNextPlay) {
    Start();
    m_sound.PlayClip(5, "5894", 0, SoundSystem::PLAY_LOOPING);
    m_sound.Device()->LoseBuffers();
    EXPECT_FALSE(m_sound.IsChannelPlaying(5));
    EXPECT_TRUE(Status(1) & DSBSTATUS_BUFFERLOST);

    // Playing one channel restores the whole set, not just channel 1. The effects are read from
    // the store again, while channel 5 gets its memory back without its contents.
    m_sound.ReplayChannel(1);
    EXPECT_EQ(Bytes(1), testwave::Bytes(220, 0xC0)) << "the effect was loaded again";
    // 2205 samples of 16 bits are 4410 bytes, all silent after the restore.
    EXPECT_EQ(Bytes(5), testwave::Bytes(2205 * 2, 0)) << "speech waits for its next load";
    EXPECT_TRUE(m_sound.IsChannelPlaying(1));
    for (int ch = 2; ch <= 5; ++ch)
        EXPECT_FALSE(Status(ch) & DSBSTATUS_BUFFERLOST) << ch;

    // When the reload fails, sound goes down instead of touching a released buffer.
    m_sound.Device()->LoseBuffers();
    // Channel 2 is played, but the restore reloads all the effects, so one missing clip is enough
    // to take sound down.
    m_store.Remove("snd9.bag", "9003");
    m_sound.ReplayChannel(2);
    EXPECT_FALSE(m_sound.IsStarted());
    EXPECT_EQ(m_sound.Channel(2), nullptr);
}

TEST_F(SoundChannelsTest, ResetKeepsTheSavedEffectsSwitch) {
    m_effects = 0;
    m_sound.ResetSoundState();
    EXPECT_EQ(m_effects, 0);
    // Sound starts even with effects off. The switch keeps PlayClip from loading channel 8, yet
    // the preloaded channels are filled, as the last check of this test shows.
    Start();
    m_sound.PlayClip(8, "9202", 0, 0);
    EXPECT_EQ(m_sound.Channel(8), nullptr);

    // The stop, reset and restart around a video.
    m_sound.StopSound();
    // Stopping gives up the device and its buffers, so the restart below has to create them and
    // preload again.
    EXPECT_FALSE(m_sound.IsStarted());
    EXPECT_EQ(m_sound.Device(), nullptr);
    m_sound.ResetSoundState();
    EXPECT_EQ(m_effects, 0);
    Start();
    EXPECT_NE(m_sound.Channel(1), nullptr);
}

TEST_F(SoundChannelsTest, WithSoundDownEveryCallDoesNothing) {
    // The fixture has not started sound, so there is no device and no buffer behind any of these
    // calls.
    m_sound.PlayClip(5, "5896", 0, 0);
    m_sound.PlayChannel(1, 0, 0, FALSE);
    m_sound.ReplayChannel(1);
    m_sound.FadeChannel(6, 40);
    m_sound.StopChannel(5);
    m_sound.PauseChannel(5);
    EXPECT_FALSE(m_sound.LoadClip(5, "5896"));
    EXPECT_FALSE(m_sound.PreloadClips());
    EXPECT_FALSE(m_sound.RestoreChannels());
    EXPECT_FALSE(m_sound.IsChannelPlaying(5));
    // Out-of-range channels are ignored too.
    Start();
    // Channels run from 1 to 9, so 0 and 10 lie just outside. Sound is up by now, so it is the
    // channel number that stops these calls.
    m_sound.PlayClip(0, "8014", 0, 0);
    m_sound.PlayClip(10, "8014", 0, 0);
    EXPECT_FALSE(m_sound.IsChannelPlaying(0));
    EXPECT_FALSE(m_sound.IsChannelPlaying(10));
}

}  // namespace
