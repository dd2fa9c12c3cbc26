// The talking sprite on the real sound channels (the null output under the tests' dummy audio
// driver) with lip-sync archives in a temporary install folder: records written by the same
// writer the data generator uses, damaged members, the mouth rows in time, the queue, and
// stopping.
#include "media/talking_sprite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "core/chess_app.h"
#include "media/bag_archive.h"
#include "media/lip_sync.h"
#include "media/sound_system.h"
#include "support/clip_store.h"

namespace {

using Clock = std::chrono::steady_clock;
using lipsync::Entry;
using lipsync::Record;

// A bitmap of 8 mouth rows of 10 x 10; row r holds colour r + 1.
void PaintMouths(CTalkingSprite& sprite) {
    sprite.Create(10, 80);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 10; ++x)
            *sprite.GetPixelAddress(x, y) = BYTE(y / 10 + 1);
    sprite.InitTransparency();
    sprite.SetRows(8);
}

class TalkingSpriteTest : public ::testing::Test {
  protected:
    void SetUp() override {
        media::SetInstallFolder(m_install.Folder());
        // Speech clips of different lengths, so a channel's buffer tells which one it holds.
        for (const char* id : {"9200", "9000", "9001", "9003", "9202"})
            m_store.Put("snd9.bag", id, testwave::Wave(1, 8, 11025, testwave::Bytes(220, 0xC0)));
        m_store.Put("snd9.bag", "9002", testwave::ConstantWave(22050, 1102));
        m_store.Put("snd5.bag", "5893", testwave::ConstantWave(22050, 4410));
        m_store.Put("snd4.bag", "4781", testwave::ConstantWave(22050, 2205));
        m_app.m_pSound = m_sound = new SoundSystem(SoundSwitches{&m_on, &m_on, &m_on});
        m_sound->ResetSoundState();
        ASSERT_TRUE(m_sound->StartSound(nullptr));
    }
    void TearDown() override { LipSyncBag().Close(); }

    // Writes "sync.bag" (and "syncf.bag" when given) from speech id -> member bytes.
    void WriteBag(const char* name, const std::map<int, std::vector<BYTE>>& members) {
        BagPacker packer;
        for (const auto& [id, bytes] : members)
            packer.Add(lipsync::MemberName(id), bytes);
        m_install.Write(name, packer.Build());
    }

    DWORD BufferBytes(int channel) {
        LPDIRECTSOUNDBUFFER b = m_sound->Channel(channel);
        if (!b)
            return 0;
        LPVOID p = nullptr;
        DWORD n = 0;
        if (b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER) != DS_OK)
            return 0;
        b->Unlock(p, 0, nullptr, 0);
        return n;
    }

    struct Shown {
        int row;
        Clock::time_point at;
    };

    media_test::TempFolder m_install;
    ClipStore m_store;
    std::int32_t m_on = 1;
    CChessApp m_app;
    SoundSystem* m_sound = nullptr;
};

TEST(LipSyncRecordTest, WriterAndParserAgreeAndDamagedRecordsAreRefused) {
    const Record record{4781, 3, {{1, 6}, {lipsync::kRestRow, 12}, {72, 1}}};
    const std::vector<BYTE> bytes = lipsync::Write(record);
    ASSERT_EQ(bytes.size(), 6u + 4u * 3u);
    EXPECT_EQ(bytes[0], 4781 & 0xFF);
    EXPECT_EQ(bytes[1], 4781 >> 8);
    Record back;
    ASSERT_TRUE(lipsync::Parse(bytes.data(), bytes.size(), &back));
    EXPECT_EQ(back, record);

    struct Row {
        const char* name;
        std::vector<BYTE> bytes;
    } bad[] = {
        {"empty", {}},
        {"one byte", {1}},
        {"header only", {1, 0, 0, 0}},
        {"no entries", lipsync::Write(Record{5893, 0, {}})},
        {"shorter than its count", std::vector<BYTE>(bytes.begin(), bytes.end() - 1)},
    };
    for (const Row& row : bad) {
        SCOPED_TRACE(row.name);
        Record untouched = record;
        EXPECT_FALSE(lipsync::Parse(row.bytes.data(), row.bytes.size(), &untouched));
        EXPECT_EQ(untouched, record);
    }
}

TEST_F(TalkingSpriteTest, RecordsComeFromTheFirstArchiveThatHoldsThemAndDamagedOnesAreMissing) {
    std::vector<BYTE> tooShort = lipsync::Write(Record{4781, 0, {{1, 6}, {2, 6}}});
    tooShort.resize(tooShort.size() - 2);
    WriteBag("sync.bag", {{5893, lipsync::Write(Record{5893, 0, {{1, 6}}})},
                          {4781, lipsync::Write(Record{4781, 0, {{2, 6}}})},
                          {4782, lipsync::Write(Record{4782, 0, {}})},
                          {4783, tooShort},
                          {4784, {7}}});
    CTalkingSprite sprite;
    // "syncf.bag" absent: "sync.bag" answers.
    EXPECT_EQ(sprite.LoadLipSync(5893), 1);
    EXPECT_EQ(sprite.LoadLipSync(9999), 0);
    for (int damaged : {4782, 4783, 4784}) {
        SCOPED_TRACE(damaged);
        sprite.Speak(damaged);
        EXPECT_FALSE(sprite.IsSpeaking());
    }
    // "syncf.bag" comes first where it holds the member.
    WriteBag("syncf.bag", {{4781, lipsync::Write(Record{4781, 0, {{3, 6}}})}});
    PaintMouths(sprite);
    sprite.Speak(4781);
    sprite.Speak(5893);
    EXPECT_EQ(sprite.GetQueueCount(), 2);
    sprite.Tick();
    EXPECT_EQ(sprite.GetCurrentClip(), 4781);
    EXPECT_EQ(sprite.GetRow(), 3);
    sprite.StopSpeaking();
}

TEST_F(TalkingSpriteTest, RowsFollowTheirDurationsThenTheRestRowAndSpeechesRunInOrder) {
    WriteBag(
        "sync.bag",
        {{4781, lipsync::Write(Record{4781, 5, {{1, 6}, {2, 12}}})},
         {5893, lipsync::Write(Record{5893, lipsync::kKeepRest, {{lipsync::kRestRow, 6}, {4, 6}}})},
         {4782, lipsync::Write(Record{0, 6, {{7, 6}}})}});
    CTalkingSprite sprite;
    PaintMouths(sprite);
    sprite.Speak(4781);
    sprite.Speak(5893);
    sprite.Speak(4782);
    EXPECT_EQ(sprite.GetQueueCount(), 3);
    EXPECT_EQ(sprite.GetRow(), 0) << "nothing starts before the first Tick";

    std::vector<int> clips;
    std::vector<Shown> shown;
    const auto end = Clock::now() + std::chrono::seconds(20);
    int lastRow = -1, lastClip = -2;
    do {
        sprite.Tick();
        if (sprite.GetCurrentClip() != lastClip && sprite.GetCurrentClip() != -1)
            clips.push_back(lastClip = sprite.GetCurrentClip());
        if (sprite.GetRow() != lastRow)
            shown.push_back({lastRow = sprite.GetRow(), Clock::now()});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (sprite.IsSpeaking() && Clock::now() < end);

    // Each speech started once, in order: no speech is started a second time by the Tick after
    // the one that started it.
    EXPECT_EQ(clips, (std::vector<int>{4781, 5893, 0}));
    std::vector<int> rows;
    for (const Shown& s : shown)
        rows.push_back(s.row);
    // 4781: rows 1, 2, then its rest row 5; 5893 keeps rest row 5 (shown for its first entry),
    // then 4; clip 0, started in the same Tick, says nothing but shows 7, then its rest row 6.
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 5, 4, 7, 6}));
    ASSERT_GE(shown.size(), 3u);
    using std::chrono::milliseconds;
    // Row 1 for 6 ticks (100 ms), row 2 for 12 (200 ms): never shorter (a few ms of tick
    // rounding), however late the calls come.
    EXPECT_GE(shown[1].at - shown[0].at, milliseconds(95));
    EXPECT_GE(shown[2].at - shown[1].at, milliseconds(195));
    EXPECT_EQ(sprite.GetRestRow(), 6);
}

TEST_F(TalkingSpriteTest, AMissingClipSaysTheStandInAndStoppingSilencesTheVoiceAtOnce) {
    WriteBag("sync.bag", {{4781, lipsync::Write(Record{4781, 0, {{1, 600}}})},
                          {4790, lipsync::Write(Record{4790, 0, {{2, 600}}})}});
    CTalkingSprite sprite;
    PaintMouths(sprite);
    sprite.Speak(4790);  // no clip "4790": "9002" in its place
    sprite.Tick();
    EXPECT_EQ(sprite.GetRow(), 2);
    EXPECT_EQ(BufferBytes(9), 2u * 1102u);
    EXPECT_TRUE(m_sound->IsChannelPlaying(9));
    sprite.StopSpeaking();

    sprite.Speak(4781);
    sprite.Tick();
    EXPECT_EQ(BufferBytes(9), 2u * 2205u);
    EXPECT_TRUE(m_sound->IsChannelPlaying(9));
    sprite.StopSpeaking();
    EXPECT_FALSE(m_sound->IsChannelPlaying(9));
    EXPECT_EQ(m_sound->Channel(9), nullptr) << "the voice's buffer is released";
    EXPECT_EQ(sprite.GetRow(), 0);
    EXPECT_FALSE(sprite.IsSpeaking());
}

TEST_F(TalkingSpriteTest, TheTwentyFirstSpeechIsDropped) {
    WriteBag("sync.bag", {{5893, lipsync::Write(Record{5893, 0, {{1, 6}}})}});
    CTalkingSprite sprite;
    for (int i = 0; i < 21; ++i)
        sprite.Speak(5893);
    EXPECT_EQ(sprite.GetQueueCount(), 20);
    EXPECT_TRUE(sprite.IsQueueFull());
    auto record = std::make_unique<CTalkingSprite::Record>(lipsync::Write(Record{1, 0, {{1, 1}}}));
    sprite.Enqueue(std::move(record));
    sprite.Enqueue(nullptr);
    EXPECT_EQ(sprite.GetQueueCount(), 20);
}

}  // namespace
