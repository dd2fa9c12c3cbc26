// The clip catalogue and the clips made from it, read back as RIFF/WAVE images.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>

#include "content/clips.h"
#include "content/generator.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

// Reads up to four bytes at `at`, lowest first: the bytes 0x80 0x3E give 0x3E80, or 16000. The
// cast to uint8_t stops a byte above 0x7F from spreading its sign into the higher bits. The caller
// keeps at + bytes within the string.
std::uint32_t Le(const std::string& s, size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= std::uint32_t(std::uint8_t(s[at + i])) << (8 * i);
    return v;
}

// Checks the layout the program's wave reader walks: RIFF "WAVE", an 18-byte "fmt " chunk of
// 16-bit mono PCM, then "data". Returns the number of samples, -1 when anything is off.
long CheckWave(const std::string& w) {
    // The header alone takes 46 bytes: 12 for RIFF and WAVE, 8 + 18 for the format chunk and 8 for
    // the head of the data chunk. Testing the size first makes the fixed offsets below readable.
    if (w.size() < 46 || w.compare(0, 4, "RIFF") != 0 || w.compare(8, 8, "WAVEfmt ") != 0)
        return -1;
    // The RIFF size leaves out the tag and the size field themselves, hence the 8.
    if (Le(w, 4, 4) != w.size() - 8 || Le(w, 16, 4) != 18)
        return -1;
    // Format tag 1 is PCM. One channel of 16-bit samples takes 2 bytes a sample, which gives both
    // the block size of 2 and a byte rate of twice the sample rate. The last field is the length
    // of the format's extra data, which must be zero.
    if (Le(w, 20, 2) != 1 || Le(w, 22, 2) != 1 || Le(w, 24, 4) != kClipRate ||
        Le(w, 28, 4) != kClipRate * 2 || Le(w, 32, 2) != 2 || Le(w, 34, 2) != 16 ||
        Le(w, 36, 2) != 0)
        return -1;
    // The data must reach exactly to the end of the image, so a further chunk or a padding byte
    // after it is refused.
    if (w.compare(38, 4, "data") != 0 || Le(w, 42, 4) != w.size() - 46)
        return -1;
    return long(Le(w, 42, 4) / 2);
}

// Assumes the 46-byte header that CheckWave accepts. One sample other than zero is enough to
// return false; a wave with no samples counts as silent.
bool Silent(const std::string& w) {
    for (size_t i = 46; i + 1 < w.size(); i += 2)
        if (std::int16_t(Le(w, i, 2)) != 0)
            return false;
    return true;
}

TEST(ClipArchives, IdsGoToTheArchiveTheProgramReadsThemFrom) {
    // The last four rows fall back to snd1: a first digit without an archive of its own, an id
    // that does not start with a digit, and an empty id.
    const std::pair<const char*, const char*> cases[] = {
        {"9000", "snd9"}, {"0010", "snd0"}, {"2241", "snd2"}, {"5894", "snd5"},
        {"1234", "snd1"}, {"6001", "snd1"}, {"x1", "snd1"},   {"", "snd1"},
    };
    for (const auto& [id, archive] : cases)
        EXPECT_EQ(ArchiveForClip(id), archive) << id;
}

TEST(ClipCatalogueFile, HoldsEveryClipTheBoardAndTheStartUse) {
    ClipCatalogue cat;
    std::string error;
    ASSERT_TRUE(LoadClipCatalogue(std::string(KESTRIX_CONTENT_SOURCE) + "/clips", &cat, &error))
        << error;
    // Ids are compared as numbers, so leading zeros do not matter: "0010" becomes 10.
    std::set<int> ids;
    for (const auto& c : cat.clips)
        ids.insert(std::stoi(c.id));
    std::vector<int> needed = {9200, 9000, 9001, 9003, 8014, 8023, 8015, 8021, 9209, 9202, 9207,
                               5894, 5896, 5893, 5758, 2082, 2086, 2649, 2087, 3159, 3542};
    for (int hint : {4633, 2093, 2114, 2153, 2177, 2045, 2670, 4639, 4748, 4747, 4733, 4706, 4734,
                     4692, 4694, 4693})
        needed.push_back(hint);
    for (int letter : {3054, 3062, 3063, 3064, 3065, 3066})
        needed.push_back(letter);
    // These are 64 consecutive ids, one for each square of the board.
    for (int sq = 2241; sq <= 2304; ++sq)
        needed.push_back(sq);
    for (int n = 3084; n <= 3131; ++n)  // units, tens, hundreds and thousands
        needed.push_back(n);
    needed.push_back(5042);  // from a1
    for (int base : {3276, 3298, 3323, 3348, 3373, 3400, 3413})
        needed.push_back(base);  // from-squares on rank 1
    for (int base : {3586, 3616, 3645, 3680, 3716, 3742, 3776, 3799})
        needed.push_back(base + 8);  // takes-on squares on rank 8
    for (int id : needed)
        EXPECT_TRUE(ids.count(id)) << "clip " << id << " is missing";
}

TEST(ClipCatalogueFile, MalformedCataloguesAreRefusedWithTheirLine) {
    // The process id in the folder name keeps test processes that run at the same time out of each
    // other's files.
    const fs::path dir = fs::temp_directory_path() / ("kestrix-cat-" + std::to_string(::getpid()));
    struct Case {
        const char* line;
        const char* says;
    } cases[] = {
        {"5894 narrator snd9 Hello.", "x.txt:1: clip 5894 is read from snd5, not snd9"},
        {"5894 nobody snd5 Hello.", "unknown voice"},
        {"58a4 narrator snd5 Hello.", "is not a decimal number"},
        {"5894 narrator snd5", "write id, voice, archive and words"},
        {"5894 narrator snd5 Hello.\n5894 narrator snd5 Again.",
         "x.txt:2: clip 5894 is given twice"},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        WriteFileAtomic((dir / "voices.txt").string(), "narrator -v en\n");
        WriteFileAtomic((dir / "x.txt").string(), c.line);
        ClipCatalogue cat;
        std::string error;
        EXPECT_FALSE(LoadClipCatalogue(dir.string(), &cat, &error)) << c.line;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
    fs::remove_all(dir);
}

TEST(ClipMaking, SpeechAndEffectsBecomeWavesTheSameEachTime) {
    const fs::path dir = fs::temp_directory_path() / ("kestrix-clip-" + std::to_string(::getpid()));
    ClipCatalogue cat;
    // Only the speech clip needs a voice from the catalogue. The two effects name "synth", which
    // has no entry here, and must still be made.
    cat.voices["narrator"] = {"-v", "en-gb", "-s", "150"};
    const Clip speech{"2086", "narrator", "snd2", "Good move.", "t:1"};
    const Clip effect{"9000", "synth", "snd9", "synth 0.09 pluck A2 fade 0 0.09 0.08", "t:2"};
    const Clip noise{"9200", "synth", "snd9", "synth 0.3 brownnoise fade q 0.04 0.3 0.16", "t:3"};
    for (const Clip& c : {speech, effect, noise}) {
        std::string error, first, second;
        const std::string path = (dir / (c.id + ".wav")).string();
        ASSERT_TRUE(MakeClip(cat, c, path, (dir / "scratch").string(), &error)) << error;
        ASSERT_TRUE(ReadFile(path, &first));
        const long samples = CheckWave(first);
        // CheckWave's -1 fails this comparison too, so a malformed wave is caught here.
        EXPECT_GT(samples, kClipRate / 50) << c.id;  // longer than 20 ms
        EXPECT_FALSE(Silent(first)) << c.id;
        // The second clip goes to the same path, so the first one's bytes must already be in
        // memory for the comparison.
        ASSERT_TRUE(MakeClip(cat, c, path, (dir / "scratch").string(), &error)) << error;
        ASSERT_TRUE(ReadFile(path, &second));
        EXPECT_EQ(first, second) << c.id << " is not made the same way twice";
    }
    // A tool that fails is reported, not turned into an empty clip.
    std::string error;
    const Clip bad{"9001", "synth", "snd9", "synth 0.1 nosuchwave 100", "t:4"};
    EXPECT_FALSE(
        MakeClip(cat, bad, (dir / "bad.wav").string(), (dir / "scratch").string(), &error));
    // The message must carry the clip's last field, which tells the reader which entry failed, and
    // nothing may be left at the target path.
    EXPECT_NE(error.find("t:4"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(dir / "bad.wav"));
    fs::remove_all(dir);
}

}  // namespace
