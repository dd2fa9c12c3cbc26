// Every clip the judge, the announcements and the game ends can say is in the staged sound
// archive its id names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "commentary/judge_tables.h"
#include "media/bag_archive.h"
#include "media/media_host.h"
#include "media/sound_archive.h"
#include "media/wave_data.h"

namespace {

TEST(JudgeClips, EveryClipIsInItsStagedArchive) {
    const char* stage = std::getenv("KESTRIX_STAGE");
    ASSERT_NE(stage, nullptr);
    BagArchive waves;
    media::SetSoundArchive(&waves);
    media::SetDataFolder(std::string(stage) + "/disc1/");
    const std::vector<std::uint16_t> ids = CommentaryClipIds();
    EXPECT_EQ(ids.size(), 479u);
    for (std::uint16_t id : ids) {
        const std::string member = std::to_string(id) + ".wav";
        CWaveData wave;
        EXPECT_TRUE(wave.LoadFromBag(member.c_str()))
            << member << " in " << SoundArchiveFor(member.c_str());
        EXPECT_GT(wave.GetDataSize(), 0u) << member;
    }
    media::SetSoundArchive(nullptr);
}

}  // namespace
