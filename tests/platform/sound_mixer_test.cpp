// The sound device and its mixer: what the mixed samples are for each buffer setting
// (memory output), and that buffers keep real time on the null output.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "platform/sound/direct_sound.h"
#include "support/wave_image.h"

namespace {

// Plays short clips through the mixer and compares what comes out. In MixerTest the output is
// memory, where playing advances only as Render pulls frames, so a test decides exactly how far a
// clip has got. Make creates and fills the buffers and the fixture releases them. The null output
// tests instead start a clip and poll its status while real time passes.
constexpr DWORD RATE = 44100;
// A setter fails on a buffer created without the matching flag, so the default set includes all
// three controls.
constexpr DWORD CONTROLS =
    DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

// Block size and byte rate are derived: 2 channels of 16 bits at 44100 Hz give 4 and 176400.
// Nothing is checked here, which lets the creation test build formats that must be refused.
WAVEFORMATEX Pcm(WORD channels, WORD bits, DWORD rate) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.wBitsPerSample = bits;
    f.nSamplesPerSec = rate;
    f.nBlockAlign = WORD(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// Frame i occupies samples 2i and 2i + 1, so indexes passed to Left and Right count frames, not
// samples.
struct Rendered {
    std::vector<std::int16_t> samples;  // interleaved left, right
    std::int16_t Left(std::size_t i) const { return samples[i * 2]; }
    std::int16_t Right(std::size_t i) const { return samples[i * 2 + 1]; }
};

class MixerTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(CreateDirectSoundOn(snd::Output::Memory, &m_ds), DS_OK); }
    void TearDown() override {
        // The buffers go before the device, since releasing the device first stops them for good.
        for (auto* b : m_buffers)
            b->Release();
        m_ds->Release();
    }

    IDirectSoundBuffer* Make(const WAVEFORMATEX& format, const testwave::Bytes& bytes,
                             DWORD flags = CONTROLS) {
        // The descriptor holds a pointer to the format, so a local copy is used that lives past
        // the create call.
        WAVEFORMATEX f = format;
        DSBUFFERDESC desc;
        desc.dwFlags = flags;
        desc.dwBufferBytes = DWORD(bytes.size());
        desc.lpwfxFormat = &f;
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(m_ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
        if (b) {
            EXPECT_EQ(b->Fill(bytes.data(), DWORD(bytes.size())), DS_OK);
            // The fixture now owns this reference; a test that released the buffer itself would
            // cause a second release in TearDown.
            m_buffers.push_back(b);
        }
        return b;
    }
    IDirectSoundBuffer* MakeMono16(const std::vector<std::int16_t>& samples, DWORD rate = RATE) {
        return Make(Pcm(1, 16, rate), testwave::Pcm16(samples));
    }

    Rendered Render(DWORD frames) {
        Rendered r;
        r.samples.resize(frames * 2);
        EXPECT_EQ(m_ds->Render(r.samples.data(), frames), DS_OK);
        return r;
    }

    static DWORD Status(IDirectSoundBuffer* b) {
        // The start value is not a status any test expects, so a GetStatus that writes nothing is
        // noticed.
        DWORD s = 0xFFFF;
        EXPECT_EQ(b->GetStatus(&s), DS_OK);
        return s;
    }

    IDirectSound* m_ds = nullptr;
    std::vector<IDirectSoundBuffer*> m_buffers;
};

TEST_F(MixerTest, SamplesPassThroughAtTheOutputRate) {
    // 16-bit mono goes to both sides unchanged; 8-bit is unsigned around 0x80; stereo keeps
    // its sides apart.
    auto* mono = MakeMono16({1000, -2000, 32767, -32768});
    auto* eight = Make(Pcm(1, 8, RATE), {0x80, 0xFF, 0x00, 0x81});
    mono->Play(0, 0, 0);
    Rendered r = Render(4);
    EXPECT_EQ(r.samples,
              (std::vector<std::int16_t>{1000, 1000, -2000, -2000, 32767, 32767, -32768, -32768}));
    mono->Stop();
    eight->Play(0, 0, 0);
    r = Render(4);
    // An 8-bit sample becomes (byte - 128) * 256: 0xFF gives 127 * 256 = 32512, 0x00 gives -32768
    // and 0x81 gives 256.
    EXPECT_EQ(r.samples, (std::vector<std::int16_t>{0, 0, 32512, 32512, -32768, -32768, 256, 256}));

    auto* stereo = Make(Pcm(2, 16, RATE), testwave::Pcm16({100, -100, 200, -200}));
    stereo->Play(0, 0, 0);
    r = Render(2);
    EXPECT_EQ(r.samples, (std::vector<std::int16_t>{100, -100, 200, -200}));
}

TEST_F(MixerTest, VolumeAndPanAttenuateInHundredthsOfADecibel) {
    struct Row {
        // The factor is 10 to the power of hundredths / 2000, so -600 gives 0.501. A positive pan
        // lowers the left side and a negative one the right, on top of the volume: -2000 and -600
        // make -2600 on the right, which is 0.0501.
        const char* name;
        LONG volume;
        LONG pan;
        double left;
        double right;
    } rows[] = {
        {"full volume, centre", 0, 0, 1.0, 1.0},
        {"6 dB down", -600, 0, 0.501, 0.501},
        {"20 dB down", -2000, 0, 0.1, 0.1},
        {"silence", DSBVOLUME_MIN, 0, 0.0, 0.0},
        {"hard right", 0, DSBPAN_RIGHT, 0.0, 1.0},
        {"hard left", 0, DSBPAN_LEFT, 1.0, 0.0},
        {"left 6 dB down", 0, 600, 0.501, 1.0},
        {"right 6 dB down with volume 20 dB down", -2000, -600, 0.1, 0.0501},
    };
    // A constant clip gives the same level at whichever frame is compared, and 64 frames outlast
    // the 8 rendered per row.
    auto* b = MakeMono16(std::vector<std::int16_t>(64, 20000));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(b->SetVolume(row.volume), DS_OK);
        ASSERT_EQ(b->SetPan(row.pan), DS_OK);
        // Stop keeps the position, so without this each row would start 8 frames further into the
        // clip.
        ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
        b->Play(0, 0, 0);
        Rendered r = Render(8);
        // The tolerance covers the factors being rounded to three digits: the exact 6 dB level is
        // about 10024, the table gives 10020.
        EXPECT_NEAR(r.Left(5), 20000 * row.left, 20);
        EXPECT_NEAR(r.Right(5), 20000 * row.right, 20);
        b->Stop();
    }
}

TEST_F(MixerTest, FrequencySetsHowFastTheClipPlays) {
    // 100 frames recorded at 22050 Hz last 200 output frames; at 44100 Hz 100, at 88200 Hz 50.
    std::vector<std::int16_t> ramp(100);
    // Each value is its frame number times 100, so a rendered sample tells which frame was being
    // read.
    for (int i = 0; i < 100; ++i)
        ramp[i] = std::int16_t(i * 100);
    auto* b = MakeMono16(ramp, 22050);
    struct Row {
        // The output length is 100 * 44100 / frequency. The zero of DSBFREQUENCY_ORIGINAL stands
        // for the clip's own 22050 Hz.
        DWORD frequency;
        DWORD outputFrames;
    } rows[] = {{DSBFREQUENCY_ORIGINAL, 200}, {44100, 100}, {88200, 50}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frequency);
        ASSERT_EQ(b->SetFrequency(row.frequency), DS_OK);
        b->Play(0, 0, 0);
        // Stop one frame short to see the clip still playing, then render the last one to see it
        // end. The finished clip rewinds itself, so the next row starts at frame 0.
        Rendered r = Render(row.outputFrames - 1);
        EXPECT_TRUE(Status(b) & DSBSTATUS_PLAYING);
        // The ramp is read at frequency / 44100 frames per output frame.
        double speed = (row.frequency ? row.frequency : 22050) / 44100.0;
        // At 22050 Hz the speed is 0.5, so output frame 20 reads clip frame 10, whose value is
        // 1000; at 88200 Hz it reads frame 40, value 4000.
        EXPECT_NEAR(r.Left(20), 100 * 20 * speed, 1.0);
        Render(1);
        EXPECT_EQ(Status(b), 0u) << "ends after exactly its length";
    }
    EXPECT_EQ(b->SetFrequency(50), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(200000), DSERR_INVALIDPARAM);
}

TEST_F(MixerTest, OnceEndsAndRewindsLoopingRepeats) {
    std::vector<std::int16_t> clip = {1, 2, 3, 4, 5};
    auto* once = MakeMono16(clip);
    once->Play(0, 0, 0);
    // Twelve frames are more than the clip's five, so the last seven must be silence.
    Rendered r = Render(12);
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(r.Left(i), i < 5 ? clip[i] : 0) << i;
    EXPECT_EQ(Status(once), 0u);
    DWORD play = 99;
    once->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 0u) << "a finished clip plays again from its start";

    auto* loop = MakeMono16(clip);
    loop->Play(0, 0, DSBPLAY_LOOPING);
    r = Render(12);
    // The clip wraps without a gap: frame 11 is clip[1], in the third round.
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(r.Left(i), clip[i % 5]) << i;
    EXPECT_EQ(Status(loop), DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(MixerTest, StopPausesAndRewindingStartsAgain) {
    auto* b = MakeMono16({10, 20, 30, 40, 50, 60});
    b->Play(0, 0, 0);
    Render(2);
    b->Stop();
    // Rendering while stopped must not move the position either: two frames were played before, so
    // the next play starts at the third sample, 30.
    EXPECT_EQ(Render(2).Left(0), 0) << "a stopped buffer is silent";
    b->Play(0, 0, 0);
    EXPECT_EQ(Render(1).Left(0), 30) << "play goes on where it stopped";
    b->Stop();
    b->SetCurrentPosition(0);
    b->Play(0, 0, 0);
    EXPECT_EQ(Render(1).Left(0), 10);
    // Positions are in bytes. Six 16-bit samples make 12 bytes, so 12 is the first position
    // outside the buffer.
    EXPECT_EQ(b->SetCurrentPosition(12), DSERR_INVALIDPARAM);
}

TEST_F(MixerTest, BuffersSumAndSaturate) {
    auto* a = MakeMono16({30000, -30000, 100});
    auto* b = MakeMono16({30000, -30000, 200});
    a->Play(0, 0, 0);
    b->Play(0, 0, 0);
    Rendered r = Render(3);
    // The sum of 60000 must be clamped; wrapped to 16 bits it would come out as -5536.
    EXPECT_EQ(r.Left(0), 32767);
    EXPECT_EQ(r.Left(1), -32768);
    EXPECT_EQ(r.Left(2), 300);
}

TEST_F(MixerTest, LockWrapsPastTheEnd) {
    auto* b = MakeMono16({0, 0, 0, 0});
    LPVOID p1 = nullptr;
    LPVOID p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    // The buffer has 8 bytes. From offset 4 only 4 are left before the end, so the lock returns
    // those as the first part and the 4 at the start as the second.
    ASSERT_EQ(b->Lock(4, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
    ASSERT_EQ(n1, 4u);
    ASSERT_EQ(n2, 4u);
    // The first part is the end of the clip, so 7 and 8 are heard after 5 and 6.
    std::int16_t tail[2] = {7, 8};
    std::int16_t head[2] = {5, 6};
    std::memcpy(p1, tail, 4);
    std::memcpy(p2, head, 4);
    // The refused call is given the same p1 and n1 that Unlock needs next, so the test relies on
    // their being left as they were.
    EXPECT_EQ(b->Lock(0, 2, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDCALL)
        << "one lock at a time";
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    b->Play(0, 0, 0);
    Rendered r = Render(4);
    EXPECT_EQ(r.samples, (std::vector<std::int16_t>{5, 5, 6, 6, 7, 7, 8, 8}));
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DSERR_INVALIDPARAM) << "nothing is locked";
}

TEST_F(MixerTest, LostBuffersRefuseToPlayUntilRestoredSilent) {
    auto* b = MakeMono16({500, 500, 500, 500});
    b->Play(0, 0, DSBPLAY_LOOPING);
    m_ds->LoseBuffers();
    // The comparison is exact: losing the buffer also ends its playing and looping state.
    EXPECT_EQ(Status(b), DSBSTATUS_BUFFERLOST);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
    LPVOID p = nullptr;
    DWORD n = 0;
    EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DSERR_BUFFERLOST);
    ASSERT_EQ(b->Restore(), DS_OK);
    // Restoring does not resume the loop that was running before the loss; the buffer has to be
    // played again.
    EXPECT_EQ(Status(b), 0u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(Render(1).Left(0), 0) << "restored bytes must be written again";
}

TEST_F(MixerTest, CreationRefusesWhatCannotBePlayed) {
    struct Row {
        const char* name;
        WAVEFORMATEX format;
        DWORD bytes;
        HRESULT expected;
    } rows[] = {
        {"not PCM",
         [] {
             // Start from a valid format and change one field, so that nothing else can be the
             // reason for the refusal.
             auto f = Pcm(1, 16, RATE);
             f.wFormatTag = 3;
             return f;
         }(),
         64, DSERR_BADFORMAT},
        {"24-bit", Pcm(1, 24, RATE), 64, DSERR_BADFORMAT},
        {"three channels", Pcm(3, 16, RATE), 64, DSERR_BADFORMAT},
        {"no channels", Pcm(0, 16, RATE), 64, DSERR_BADFORMAT},
        {"rate below 100 Hz", Pcm(1, 16, 50), 64, DSERR_BADFORMAT},
        {"block size does not match",
         [] {
             auto f = Pcm(2, 16, RATE);
             // 16-bit stereo has frames of 2 * 16 / 8 = 4 bytes, so 2 contradicts the other
             // fields.
             f.nBlockAlign = 2;
             return f;
         }(),
         64, DSERR_BADFORMAT},
        {"empty", Pcm(1, 16, RATE), 0, DSERR_INVALIDPARAM},
        {"less than one frame", Pcm(2, 16, RATE), 3, DSERR_INVALIDPARAM},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WAVEFORMATEX f = row.format;
        DSBUFFERDESC desc;
        desc.dwFlags = CONTROLS;
        desc.dwBufferBytes = row.bytes;
        desc.lpwfxFormat = &f;
        // The pointer starts as a non-null dummy to prove that a failed creation sets it to null.
        // It must never be dereferenced.
        IDirectSoundBuffer* b = reinterpret_cast<IDirectSoundBuffer*>(1);
        EXPECT_EQ(m_ds->CreateSoundBuffer(&desc, &b, nullptr), row.expected);
        EXPECT_EQ(b, nullptr);
    }
}

TEST_F(MixerTest, ControlsNeedTheirCapabilityAndRange) {
    // The values tried on this buffer are all in range, so the refusals can only come from the
    // missing control flags.
    auto* plain = Make(Pcm(1, 16, RATE), testwave::Pcm16({1, 2}), DSBCAPS_STATIC);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    auto* b = MakeMono16({1, 2});
    // Volume only attenuates, from -10000 to 0, so even 1 is too high; pan runs from -10000 to
    // 10000.
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    // 1 is no valid volume, so the check below fails if GetVolume leaves the variable alone.
    LONG v = 1;
    EXPECT_EQ(b->SetVolume(-700), DS_OK);
    b->GetVolume(&v);
    EXPECT_EQ(v, -700);
}

// ---- Real time on the null output ------------------------------------------------------------

using Clock = std::chrono::steady_clock;

// Waits (generously) for the buffer to stop; returns how long it played.
std::chrono::milliseconds PlayToEnd(IDirectSoundBuffer* b, DWORD flags = 0) {
    // The result includes up to one polling step after the real end. A buffer that never stops,
    // such as a looping one, is given up after 10 seconds.
    auto start = Clock::now();
    EXPECT_EQ(b->Play(0, 0, flags), DS_OK);
    DWORD status = 0;
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        b->GetStatus(&status);
    } while ((status & DSBSTATUS_PLAYING) && Clock::now() - start < std::chrono::seconds(10));
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

TEST(NullOutputTest, AClipEndsAfterItsRealLength) {
    // The default device under SDL's dummy driver is the null output.
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    EXPECT_FALSE(ds->HasDevice());
    ASSERT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    // 300 ms of mono 16-bit at 22050 Hz.
    testwave::Bytes bytes = testwave::Pcm16(std::vector<std::int16_t>(6615, 1000));
    WAVEFORMATEX f = Pcm(1, 16, 22050);
    DSBUFFERDESC desc;
    desc.dwFlags = CONTROLS;
    desc.dwBufferBytes = DWORD(bytes.size());
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    ASSERT_EQ(b->Fill(bytes.data(), DWORD(bytes.size())), DS_OK);

    auto played = PlayToEnd(b);
    // The bounds are wide on purpose: the lower one allows for the clip ending a little before its
    // nominal 300 ms, the upper one for a busy machine.
    EXPECT_GE(played.count(), 250);
    EXPECT_LT(played.count(), 3000);

    // Twice the frequency, half the time.
    ASSERT_EQ(b->SetFrequency(44100), DS_OK);
    played = PlayToEnd(b);
    // The nominal length is now 6615 / 44100 = 150 ms.
    EXPECT_GE(played.count(), 120);
    EXPECT_LT(played.count(), 2000);

    // Render belongs to the memory output only.
    std::int16_t out[2];
    EXPECT_EQ(ds->Render(out, 1), DSERR_INVALIDCALL);
    b->Release();
    ds->Release();
}

TEST(NullOutputTest, ABufferOutlivingItsDeviceStopsForGood) {
    IDirectSound* ds = nullptr;
    ASSERT_EQ(CreateDirectSoundOn(snd::Output::Null, &ds), DS_OK);
    WAVEFORMATEX f = Pcm(1, 8, 8000);
    DSBUFFERDESC desc;
    // One second of 8-bit mono at 8000 Hz. As it loops, it cannot have ended by itself when the
    // device is released.
    desc.dwBufferBytes = 8000;
    desc.lpwfxFormat = &f;
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(&desc, &b, nullptr), DS_OK);
    b->Play(0, 0, DSBPLAY_LOOPING);
    ds->Release();
    // A non-zero start value makes sure that GetStatus really reports 0 after the device is gone.
    DWORD status = 1;
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_NODRIVER);
    b->Release();
}

}  // namespace
