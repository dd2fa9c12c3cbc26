// Every clip the King's cut-scene speech can say is in the staged sound archive its id names:
// the queen's lines and the numbers' parts with their lip-sync records (read by the talking
// sprite, each saying its own clip), the King's lines, and the scenes' music.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "commentary/scene_clips.h"
#include "commentary/scene_script.h"
#include "media/bag_archive.h"
#include "media/lip_sync.h"
#include "media/media_host.h"
#include "media/sound_archive.h"
#include "media/talking_sprite.h"
#include "media/wave_data.h"

namespace {

class SceneClips : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* stage = std::getenv("KESTRIX_STAGE");
        ASSERT_NE(stage, nullptr);
        media::SetSoundArchive(&waves);
        media::SetDataFolder(std::string(stage) + "/disc1/");
        media::SetInstallFolder(std::string(stage) + "/kestrix/");
    }
    void TearDown() override { media::SetSoundArchive(nullptr); }
    static bool Staged(int id) {
        const std::string member = std::to_string(id) + ".wav";
        CWaveData wave;
        return wave.LoadFromBag(member.c_str()) && wave.GetDataSize() > 0;
    }
    BagArchive waves;
};

TEST_F(SceneClips, TheQueensLinesAndNumbersHaveTheirClipsAndLipSync) {
    std::set<int> ids = SceneQueenClips();
    for (int id = kSceneFirstNumberClip; id <= kSceneLastNumberClip; ++id)
        ids.insert(id);
    CTalkingSprite queen;
    BagArchive sync;
    ASSERT_EQ(sync.OpenInFolder(media::InstallFolder().c_str(), "sync.bag", 1, 0), 1);
    for (int id : ids) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(Staged(id)) << "in " << SoundArchiveFor((std::to_string(id) + ".wav").c_str());
        EXPECT_EQ(queen.LoadLipSync(id), 1);
        // The record says its own clip.
        BagStream* s = sync.OpenMember(lipsync::MemberName(id).c_str());
        ASSERT_NE(s, nullptr);
        std::vector<std::uint8_t> bytes(s->size);
        sync.Read(s, bytes.data(), int(s->size));
        sync.CloseMember(s);
        lipsync::Record record;
        ASSERT_TRUE(lipsync::Parse(bytes.data(), bytes.size(), &record));
        EXPECT_EQ(record.clip, id);
    }
    sync.Close();
}

TEST_F(SceneClips, TheKingsLinesAndTheMusicAreStaged) {
    std::set<int> ids = SceneKingClips();
    for (int music : {8100, 8101, 8102, 8103, 8600, 8601, 8602, 8603, 9202})
        ids.insert(music);
    for (int id : ids)
        EXPECT_TRUE(Staged(id)) << id;
}

}  // namespace
