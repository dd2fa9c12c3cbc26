// The memory RIFF reader: chunks are found inside their parents, and damaged or truncated
// images are refused without a read outside the image.
#include <gtest/gtest.h>

#include <optional>

#include "platform/sound/mmio.h"
#include "platform/sound/wave_format.h"
#include "support/wave_image.h"

namespace {

using testwave::Bytes;

// Builds RIFF images in memory and reads them back through the mmio calls, both whole and damaged
// in one place each. ReadWave runs the full sequence of open, descend, read, ascend and close on
// its own copy of the image, and any failed step yields an empty result. OpenMemory passes a
// pointer into the caller's bytes, so that vector must stay alive and keep its size until
// mmioClose.
HMMIO OpenMemory(Bytes& image) {
    MMIOINFO info;
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<char*>(image.data());
    info.cchBuffer = LONG(image.size());
    return mmioOpen(nullptr, &info, MMIO_READWRITE);
}

// Only the first 16 bytes of the format come from the image, the rest stays zero. The data offset
// counts from the start of the image, not from the RIFF chunk's body.
struct WaveParts {
    WAVEFORMATEX format;
    DWORD dataOffset;
    DWORD dataSize;
};

// The reading sequence of a wave clip: the RIFF chunk of form WAVE, its "fmt " chunk, then
// its "data" chunk.
std::optional<WaveParts> ReadWave(Bytes image) {
    HMMIO h = OpenMemory(image);
    if (!h)
        return std::nullopt;
    std::optional<WaveParts> result;
    MMCKINFO riff;
    riff.fccType = mmioFOURCC('W', 'A', 'V', 'E');
    MMCKINFO ck;
    ck.ckid = mmioFOURCC('f', 'm', 't', ' ');
    WaveParts parts{};
    // The order matters: the ascend leaves the "fmt " chunk, so that the search for "data" starts
    // at its next sibling. Passing riff as the parent keeps both searches inside the RIFF chunk,
    // and the first failing step skips the rest.
    if (mmioDescend(h, &riff, nullptr, MMIO_FINDRIFF) == MMSYSERR_NOERROR &&
        mmioDescend(h, &ck, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR &&
        mmioRead(h, reinterpret_cast<char*>(&parts.format), 16) == 16 &&
        mmioAscend(h, &ck, 0) == MMSYSERR_NOERROR) {
        MMCKINFO data;
        data.ckid = mmioFOURCC('d', 'a', 't', 'a');
        if (mmioDescend(h, &data, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR) {
            parts.dataOffset = data.dwDataOffset;
            parts.dataSize = data.cksize;
            result = parts;
        }
    }
    mmioClose(h, 0);
    return result;
}

TEST(RiffTest, FindsFormatAndDataPastOtherChunks) {
    Bytes samples = testwave::Pcm16({1, 2, 3});
    Bytes image = testwave::Riff({
        testwave::Chunk("LIST", {'I', 'N', 'F', 'O', 'x'}),  // odd size: a pad byte follows
        testwave::Chunk("fmt ", testwave::PcmFormat(2, 8, 11025)),
        testwave::Chunk("fact", {1, 2, 3, 4}),
        testwave::Chunk("data", samples),
    });
    auto wave = ReadWave(image);
    ASSERT_TRUE(wave);
    EXPECT_EQ(wave->format.nChannels, 2);
    EXPECT_EQ(wave->format.wBitsPerSample, 8);
    EXPECT_EQ(wave->format.nSamplesPerSec, 11025u);
    EXPECT_EQ(wave->dataSize, samples.size());
    // Comparing the bytes at the offset also proves the pad byte was skipped: without that, each
    // header after LIST would be read one byte early.
    EXPECT_EQ(0, std::memcmp(image.data() + wave->dataOffset, samples.data(), samples.size()));
}

TEST(RiffTest, DamagedImagesAreRefused) {
    Bytes good = testwave::Wave(1, 16, 22050, testwave::Pcm16({5, 6, 7, 8}));
    // Returns a copy of the good image with four bytes at `at` replaced, low byte first: 0x1000 at
    // 40 is stored as 00 10 00 00.
    auto patched = [&](std::size_t at, std::uint32_t value) {
        Bytes b = good;
        b[at] = std::uint8_t(value);
        b[at + 1] = std::uint8_t(value >> 8);
        b[at + 2] = std::uint8_t(value >> 16);
        b[at + 3] = std::uint8_t(value >> 24);
        return b;
    };
    // good: RIFF(0) size(4) WAVE(8) "fmt "(12) size(16) body(20..36) "data"(36) size(40)
    struct Row {
        // The sizes near 4 GiB catch sums done in 32 bits: the data body starts at 44, and 44 +
        // 0xFFFFFFF8 wraps to 36, which looks as if it lay inside the image.
        const char* name;
        Bytes image;
    } rows[] = {
        {"empty", {}},
        {"only the RIFF id", {'R', 'I', 'F', 'F'}},
        {"cut in the data", Bytes(good.begin(), good.end() - 3)},
        {"cut after the format", Bytes(good.begin(), good.begin() + 36)},
        {"RIFF size past the end", patched(4, 0x7FFFFFF0)},
        {"RIFF size too small for its form", patched(4, 2)},
        {"data size past the RIFF", patched(40, 0x1000)},
        {"data size near 4 GiB", patched(40, 0xFFFFFFF8)},
        {"format size past the RIFF", patched(16, 0xFFFFFFFF)},
        {"not a wave", testwave::Riff({}, "AVI ")},
        {"no data chunk",
         testwave::Riff({testwave::Chunk("fmt ", testwave::PcmFormat(1, 8, 8000))})},
        {"no format chunk", testwave::Riff({testwave::Chunk("data", {1, 2})})},
        {"garbage", Bytes(64, 0xA5)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(ReadWave(row.image));
    }
    // The unpatched image must still be accepted, or the refusals above would prove nothing about
    // the damage.
    EXPECT_TRUE(ReadWave(good));
}

TEST(RiffTest, ReadsStopAtTheEndAndStaleHandlesAreRefused) {
    Bytes image = {1, 2, 3};
    HMMIO h = OpenMemory(image);
    ASSERT_TRUE(h);
    char buf[8] = {};
    // Three bytes against a request for eight: the first read is short, the next returns 0 for the
    // end, and a negative count is an error rather than an end.
    EXPECT_EQ(mmioRead(h, buf, 8), 3);
    EXPECT_EQ(mmioRead(h, buf, 8), 0);
    EXPECT_EQ(mmioRead(h, buf, -1), -1);
    EXPECT_EQ(mmioClose(h, 0), MMSYSERR_NOERROR);
    // The closed handle is used again on purpose: a read reports -1 and a second close reports an
    // invalid handle.
    EXPECT_EQ(mmioRead(h, buf, 1), -1);
    EXPECT_EQ(mmioClose(h, 0), MMSYSERR_INVALHANDLE);

    MMIOINFO file;
    char name[] = "clip.wav";
    EXPECT_EQ(mmioOpen(name, &file, MMIO_READ), nullptr) << "memory files only";
    EXPECT_EQ(file.wErrorRet, MMIOERR_CANNOTOPEN);
}

}  // namespace
