// Wave clips: which archive a clip id is read from, and what CWaveData takes out of a clip's
// image, good or damaged.
#include <gtest/gtest.h>

#include <cstdlib>

#include "media/sound_archive.h"
#include "media/wave_data.h"
#include "support/clip_store.h"

namespace {

TEST(SoundArchiveTest, TheFirstCharacterChoosesTheArchive) {
    struct Row {
        const char* id;
        const char* archive;
        bool warns;
    } rows[] = {
        {"9000", "snd9.bag", false}, {"0010", "snd0.bag", false}, {"2354", "snd2.bag", false},
        {"5896", "snd5.bag", false}, {"8200", "snd8.bag", false}, {"1234", "snd1.bag", true},
        {"6001", "snd1.bag", false}, {"x1", "snd1.bag", false},
    };
    // Each clip is stored only in the archive the rule names, so loading it proves the rule.
    ClipStore store;
    for (const Row& row : rows)
        store.Put(row.archive, row.id, testwave::ConstantWave(8000, 8));
    setenv("KESTRIX_DEBUG", "1", 1);
    // Ids that start with 6 or x end up in snd1.bag silently, while 1234 goes to the same archive
    // with a warning.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        std::string member = std::string(row.id) + ".wav";
        CWaveData wave;
        testing::internal::CaptureStderr();
        EXPECT_EQ(SoundArchiveFor(member.c_str()), row.archive);
        EXPECT_TRUE(wave.LoadFromBag(member.c_str()));
        std::string debug = testing::internal::GetCapturedStderr();
        // The capture spans both the direct lookup and the load. For 1234 each of them has to
        // print the line once, so two copies are expected.
        std::string warning = "Warning: found a 1000 range sound id: " + member + "\r\n";
        EXPECT_EQ(debug, row.warns ? warning + warning : "");
    }
    unsetenv("KESTRIX_DEBUG");
}

TEST(WaveDataTest, ReadsFormatAndSamplesOfAClip) {
    ClipStore store;
    testwave::Bytes samples = testwave::Pcm16({100, -100, 200, -200, 300, -300});
    store.Put("snd1.bag", "6001", testwave::Wave(2, 16, 22050, samples));
    CWaveData wave;
    ASSERT_TRUE(wave.LoadFromBag("6001.wav"));

    WAVEFORMATEX f;
    ASSERT_TRUE(wave.ReadFormat(&f));
    EXPECT_EQ(f.wFormatTag, WAVE_FORMAT_PCM);
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.nSamplesPerSec, 22050u);
    // 2 channels of 16 bits give 2 * 16 / 8 = 4 bytes a frame.
    EXPECT_EQ(f.nBlockAlign, 4);
    EXPECT_EQ(f.cbSize, 0) << "a 16-byte format has no extra bytes";
    ASSERT_EQ(wave.GetDataSize(), samples.size());

    // At most the given size into a given buffer; the whole chunk into a new one.
    BYTE part[5] = {};
    void* into = part;
    // Five bytes end in the middle of the third 16-bit sample, so the limit counts bytes and is
    // not rounded to whole samples.
    EXPECT_EQ(wave.ReadData(&into, 5), 5u);
    EXPECT_EQ(0, std::memcmp(part, samples.data(), 5));
    // A null pointer asks for a new buffer, which the caller then owns and releases with free.
    void* fresh = nullptr;
    EXPECT_EQ(wave.ReadData(&fresh, 0), samples.size());
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(0, std::memcmp(fresh, samples.data(), samples.size()));
    std::free(fresh);

    wave.Free();
    EXPECT_FALSE(wave.ReadFormat(&f));
    EXPECT_EQ(wave.GetDataSize(), 0u);
}

TEST(WaveDataTest, MissingAndDamagedClipsGiveNothing) {
    ClipStore store;
    testwave::Bytes good = testwave::ConstantWave(11025, 32);
    // This fmt chunk holds 8 bytes where PCM needs 16, yet the data chunk behind it is whole, so
    // its 4 bytes stay readable.
    testwave::Bytes shortFormat = testwave::Riff(
        {testwave::Chunk("fmt ", {1, 0, 1, 0}), testwave::Chunk("data", {1, 2, 3, 4})});
    store.Put("snd4.bag", "4001", testwave::Bytes(good.begin(), good.end() - 10));
    store.Put("snd4.bag", "4002", testwave::Bytes(40, 0x5A));
    store.Put("snd4.bag", "4003", shortFormat);
    store.Put("snd4.bag", "4004", {});

    CWaveData wave;
    EXPECT_FALSE(wave.LoadFromBag("4000.wav")) << "missing";
    EXPECT_FALSE(wave.LoadFromBag("4004.wav")) << "empty member";
    EXPECT_FALSE(wave.LoadFromBag(""));
    struct Row {
        const char* member;
        const char* name;
        bool hasFormat;
        DWORD dataSize;
    } rows[] = {
        {"4001.wav", "truncated", false, 0},
        {"4002.wav", "garbage", false, 0},
        {"4003.wav", "format chunk shorter than PCM's", false, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // One object takes all rows, so a load must also replace what the previous clip left.
        ASSERT_TRUE(wave.LoadFromBag(row.member));
        WAVEFORMATEX f;
        EXPECT_EQ(bool(wave.ReadFormat(&f)), row.hasFormat);
        EXPECT_EQ(wave.GetDataSize(), row.dataSize);
        void* p = nullptr;
        EXPECT_EQ(wave.ReadData(&p, 0), row.dataSize);
        std::free(p);
    }
}

}  // namespace
