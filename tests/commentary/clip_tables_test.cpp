// Every clip the speech code can say is in the staged sound archive its id names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "commentary/remark_tables.h"
#include "media/bag_archive.h"
#include "media/media_host.h"
#include "media/sound_archive.h"
#include "media/wave_data.h"

namespace {

void Add(std::set<unsigned>& ids, const remarks::List& list) {
    for (int i = 0; i < list.count; ++i)
        ids.insert(list.entries[i].id);
}

// Collects a rule's seven lists and its four single clips. A 0 among them may enter the set here,
// since SpeechClips removes it at the end.
void Add(std::set<unsigned>& ids, const remarks::BandRule& r) {
    for (const remarks::List* l :
         {&r.first, &r.then, &r.degree, &r.list, &r.extra, &r.noneWhite, &r.noneBlack})
        Add(ids, *l);
    ids.insert({r.before, r.side, r.listClip, r.endClip});
}

// A set, because several rules may name the same clip and each needs loading only once.
std::set<unsigned> SpeechClips() {
    std::set<unsigned> ids;
    for (const auto* table : {remarks::kGeneral, remarks::kUserBest, remarks::kComputerBest})
        for (int band = 0; band < 9; ++band)
            Add(ids, table[band]);
    for (const auto& rule : remarks::kBetterLine) {
        for (const auto& step : rule.steps)
            Add(ids, step);
        Add(ids, rule.degree);
    }
    Add(ids, remarks::L(remarks::kLook));
    Add(ids, remarks::L(remarks::kLookEnd));
    for (unsigned id = 3084; id <= 3131; ++id)  // the spoken numbers
        ids.insert(id);
    ids.insert({2354, 5898, 5472});  // the filler and the castling words
    ids.erase(0);
    return ids;
}

TEST(SpeechClips, EveryClipIsInItsStagedArchive) {
    const char* stage = std::getenv("KESTRIX_STAGE");
    ASSERT_NE(stage, nullptr);
    BagArchive waves;
    // The archive is a local object behind a global pointer, so the pointer is cleared before the
    // test returns.
    media::SetSoundArchive(&waves);
    media::SetDataFolder(std::string(stage) + "/disc1/");
    const std::set<unsigned> ids = SpeechClips();
    // 95 clips come from the tables, 3131 - 3084 + 1 = 48 are numbers and 3 are added by hand, 146
    // in all. The sum holds only while these groups share no id, so a change to the tables can
    // require a new count here.
    EXPECT_EQ(ids.size(), 95u + 48u + 3u);
    for (unsigned id : ids) {
        const std::string member = std::to_string(id) + ".wav";
        CWaveData wave;
        EXPECT_TRUE(wave.LoadFromBag(member.c_str()))
            << member << " in " << SoundArchiveFor(member.c_str());
        EXPECT_GT(wave.GetDataSize(), 0u) << member;
    }
    media::SetSoundArchive(nullptr);
}

}  // namespace
