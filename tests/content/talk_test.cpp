// The talking host's data: lip-sync records made from a clip's loudness, and the staged records
// matching the staged clips they belong to, read back through the program's own reader.
#include "content/talk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "media/bag_archive.h"
#include "media/lip_sync.h"

namespace {

// An unset variable gives an empty string, since building a std::string from a null pointer is
// undefined; the staged test stops on that empty result.
std::string Stage() {
    const char* s = std::getenv("KESTRIX_STAGE");
    return s ? s : "";
}

// Returns the whole member as bytes, or an empty string when the bag or the member can't be
// opened, so a failure shows up only where the caller parses the result.
std::string Member(const std::string& bag, const std::string& name) {
    BagArchive archive;
    if (!archive.Open(bag.c_str(), 2, 0))
        return "";
    BagStream* s = archive.OpenMember(name.c_str());
    std::string bytes;
    if (s) {
        bytes.resize(s->size);
        archive.Read(s, bytes.data(), int(s->size));
        archive.CloseMember(s);
    }
    archive.Close();
    return bytes;
}

TEST(TalkData, LoudnessBecomesMouthOpeningsWithRunsMergedAndRestRowZero) {
    using lipsync::Entry;
    // A tick is 1/60 s, so 600 / 60 = 10 samples; the 30 silent ones below make 3 ticks, merged
    // into one entry.
    const int rate = 600;  // 10 samples a tick
    struct Case {
        const char* name;
        std::vector<std::int16_t> samples;
        std::vector<Entry> entries;
    } cases[] = {
        {"silence", std::vector<std::int16_t>(30, 0), {{0, 3}}},
        {"loud, then quiet, then half",
         [] {
             // Each resize fills only the samples it adds: 20 loud, 20 silent, 10 at half level,
             // giving 2, 2 and 1 ticks. Half the loudness gives half the row, 36 against 72.
             std::vector<std::int16_t> s(20, 20000);
             s.resize(40, 0);
             s.resize(50, 10000);
             return s;
         }(),
         {{72, 2}, {0, 2}, {36, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const lipsync::Record r = content::LipSyncFromSamples(4781, c.samples, rate);
        EXPECT_EQ(r.clip, 4781);
        EXPECT_EQ(r.rest, 0);
        EXPECT_EQ(r.entries, c.entries);
    }
}

TEST(TalkData, EachStagedRecordSpansItsStagedClip) {
    ASSERT_FALSE(Stage().empty());
    for (const content::QueenLipSync& line : content::QueenLipSyncLines()) {
        SCOPED_TRACE(line.speech);
        const std::string rls =
            Member(Stage() + "/kestrix/sync.bag", lipsync::MemberName(line.speech));
        lipsync::Record record;
        ASSERT_TRUE(
            lipsync::Parse(reinterpret_cast<const std::uint8_t*>(rls.data()), rls.size(), &record));
        EXPECT_EQ(record.clip, std::stoi(line.clip));
        // The clip name's first character picks the sound bag.
        const std::string wave =
            Member(Stage() + "/disc1/snd" + line.clip.substr(0, 1) + ".bag", line.clip + ".wav");
        std::vector<std::int16_t> samples;
        int rate = 0;
        ASSERT_TRUE(content::ReadWaveSamples(wave, &samples, &rate));
        int ticks = 0, open = 0;
        for (const lipsync::Entry& e : record.entries) {
            ticks += e.ticks;
            EXPECT_LT(e.row, content::kQueenRows);
            // Row 0 is the mouth at rest, so this counts entries with an open mouth, not their
            // ticks.
            open += e.row > 0 ? 1 : 0;
        }
        // Multiplying before dividing keeps clips shorter than a second: 300 samples at 600 Hz
        // give 300 * 60 / 600 = 30 ticks, while 300 / 600 first would give 0.
        EXPECT_EQ(ticks, int(samples.size() * 60 / std::size_t(rate)));
        EXPECT_GT(open, 5) << "the mouth moves";
    }
}

}  // namespace
