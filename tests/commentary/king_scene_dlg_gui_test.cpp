// The King's cut-scene in its real template (360, from the resource library) on the real sound
// channels, with small picture archives of its own: the scripts of the four kinds, the fade and
// palette morph on a tiny "king9", the display without palettes, the chart, the music rules,
// a whole welcome run by the scene's timer, a click that ends it, and the splash pictures.
#include "commentary/king_scene_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/player_history.h"
#include "core/spoken_numbers.h"
#include "core/user_settings.h"
#include "frames/profile_steps.h"
#include "media/bag_archive.h"
#include "media/bmp_writer.h"
#include "media/dib.h"
#include "media/dib_palette.h"
#include "media/lip_sync.h"
#include "media/media_host.h"
#include "media/sound_system.h"
#include "media/talking_sprite.h"
#include "platform/gdi/system_palette.h"
#include "platform/win/window.h"
#include "resources/string_ids.h"
#include "tests/platform/support/wave_image.h"

// Steps compare and print (found beside SceneStep).
bool operator==(const SceneStep& a, const SceneStep& b) {
    return a.op == b.op && a.arg == b.arg;
}
std::ostream& operator<<(std::ostream& out, const SceneStep& s) {
    return out << "(" << s.op << ", " << s.arg << ")";
}

namespace {

using Clock = std::chrono::steady_clock;
using Members = std::map<std::string, std::vector<BYTE>>;

// Colour k of the tiny "king9": fifteen colours apart in every channel.
RGBQUAD King9Color(int k) {
    return RGBQUAD{BYTE(200 - 10 * k), BYTE(100 + k), BYTE(16 * k), 0};
}
QRgb Mix(int first, int second, int w) {
    const RGBQUAD a = King9Color(first), b = King9Color(second);
    auto mix = [w](int x, int y) { return (y * w + x * (1000 - w)) / 1000; };
    return qRgb(mix(a.rgbRed, b.rgbRed), mix(a.rgbGreen, b.rgbGreen), mix(a.rgbBlue, b.rgbBlue)) &
           0xFFFFFF;
}
// The pictures of fade frame f: picture 1 in colour f % 15, picture 2 in (f + 1) % 15.
int FirstOf(int frame) {
    return frame % 15;
}
int SecondOf(int frame) {
    return (frame + 1) % 15;
}

// A BMP of `width` x `height` in one index, with colour table `colors(i)`.
std::vector<BYTE> Bmp(int width, int height, int index, RGBQUAD (*colors)(int)) {
    CDIB dib;
    dib.Create(width, height);
    RGBQUAD* table = dib.GetColorTable();
    for (int i = 0; i < 256; ++i)
        table[i] = colors(i);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            *dib.GetPixelAddress(x, y) = BYTE(index);
    return EncodeBitmap(dib);
}
// "iblack": black, but for the entries past the animated ones.
RGBQUAD Black(int i) {
    return i > 234 ? RGBQUAD{3, 2, 1, 0} : RGBQUAD{0, 0, 0, 0};
}
RGBQUAD Grey(int i) {
    return RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
}
// "qpal": entry i = (i, 255 - i, 40).
RGBQUAD QueenColors(int i) {
    return RGBQUAD{40, BYTE(255 - i), BYTE(i), 0};
}
RGBQUAD King9Table(int i) {
    return i < 15 ? King9Color(i) : RGBQUAD{0, 0, 0, 0};
}

// The queen's strip: 73 rows of 20 x 4, row r in index 100 + r % 20 (under "qpal").
std::vector<BYTE> QueenStrip() {
    CDIB dib;
    dib.Create(20, 73 * 4);
    RGBQUAD* table = dib.GetColorTable();
    for (int i = 0; i < 256; ++i)
        table[i] = QueenColors(i);
    for (int y = 0; y < 73 * 4; ++y)
        for (int x = 0; x < 20; ++x)
            *dib.GetPixelAddress(x, y) = BYTE(100 + (y / 4) % 20);
    return EncodeBitmap(dib);
}

void Pack(const std::string& path, const Members& members) {
    BagPacker packer;
    for (const auto& [name, bytes] : members)
        packer.Add(name, bytes);
    ASSERT_TRUE(packer.Write(path.c_str()));
}

// The queen's welcome to a player without games, and the clips around the scene.
constexpr int kWelcomeLines[] = {5337, 5754, 2963, 5221};

class KingScene : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "king_scene_dlg_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
        win::AttachGuiThread();
    }

    void SetUp() override {
        ASSERT_TRUE(resources.Loaded());
        tree.MakeFolder("install");
        tree.MakeFolder("data");
        data = tree.Path("data") + "/";
        install = tree.Path("install") + "/";
        app.m_paths.installFolder = install;
        app.m_paths.dataFolder = data;
        media::SetDataFolder(data);
        media::SetInstallFolder(install);
        gdi::SystemPalette::Instance().Reset();
        media::SetPaletteDisplay(true);
        app.m_paletteDisplay = 1;
        app.m_physicalMemory = 0x40000000;
        for (int i : {core::kSetSoundEffects, core::kSetMusic, core::kSetSpeech})
            app.m_settings[i] = 1;
        std::snprintf(app.m_userName, sizeof app.m_userName, "Ann");
        std::snprintf(app.m_profileExtension, sizeof app.m_profileExtension, "krx");

        Members king{
            {"iblack.bmp", Bmp(640, 480, 0, Black)}, {"bordmax.bmp", Bmp(640, 480, 30, Grey)},
            {"bord2.bmp", Bmp(640, 480, 50, Grey)},  {"bordmin.bmp", Bmp(40, 30, 90, Grey)},
            {"king9.bmp", Bmp(4, 4, 0, King9Table)}, {"qpal.bmp", Bmp(4, 4, 0, QueenColors)}};
        // Every fade frame shows its two pictures through the morph palettes; frame 1 of the
        // welcome and the first of a result are plain.
        auto frame = [](int f) { return Bmp(40, 30, 10 + 15 * FirstOf(f) + SecondOf(f), Grey); };
        for (int f = 2; f <= 9; ++f)
            king["e" + std::to_string(f) + ".bmp"] = frame(f);
        for (const char* base : {"won", "lost"}) {
            king[std::string(base) + ".bmp"] = frame(0);
            king[std::string(base) + "1.bmp"] = frame(1);
            king[std::string(base) + "2.bmp"] = frame(2);
        }
        for (int g = 1; g <= 8; ++g)
            king["g" + std::to_string(g) + ".bmp"] = frame(2 + g);
        Pack(data + "king.bag", king);
        // One archive: names of files are found whatever their case ("QUEEN.bag" for the crown).
        Pack(data + "queen.bag",
             {{"strip6.bmp", QueenStrip()}, {"crown.bmp", Bmp(30, 10, 120, QueenColors)}});
        Pack(data + "kinginfo.bag",
             {{"kingin.bmp", Bmp(320, 240, 60, Grey)}, {"kingout.bmp", Bmp(320, 240, 70, Grey)}});

        // Short clips: the queen's lines and her coming and going; the music lasts 0.3 s.
        auto wave = [](int ms) {
            return testwave::Wave(1, 8, 11025, testwave::Bytes(11025 * ms / 1000, 0xC0));
        };
        std::map<std::string, Members> sounds;
        for (int clip : kWelcomeLines)
            sounds["snd" + std::to_string(clip).substr(0, 1) + ".bag"]
                  [std::to_string(clip) + ".wav"] = wave(60);
        for (const char* clip : {"9202", "9002", "9200", "9000", "9001", "9003"})
            sounds["snd9.bag"][std::string(clip) + ".wav"] = wave(20);
        for (const char* clip : {"8100", "8101", "8102", "8103", "8600", "8601", "8602", "8603"})
            sounds["snd8.bag"][std::string(clip) + ".wav"] = wave(300);
        for (const auto& [archive, members] : sounds)
            Pack(data + archive, members);
        BagPacker sync;
        for (int clip : kWelcomeLines)
            sync.Add(std::to_string(clip) + ".rls",
                     lipsync::Write({std::uint16_t(clip), 0, {{1, 3}, {2, 3}, {3, 3}}}));
        ASSERT_TRUE(sync.Write((install + "sync.bag").c_str()));

        app.m_pSound = sound = new SoundSystem(SoundSwitches{
            &app.m_settings.values[core::kSetSoundEffects], &app.m_settings.values[core::kSetMusic],
            &app.m_settings.values[core::kSetSpeech]});
        sound->ResetSoundState();
        ASSERT_TRUE(sound->StartSound(nullptr));
        CChessApp::TakeStartedClips();
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
    }
    void TearDown() override {
        win::SetMessageBoxResponder(nullptr);
        LipSyncBag().Close();
        app.m_pSound = nullptr;
        delete sound;
        delete history;
    }

    // A profile of `games` lost games from 900.
    PlayerHistory* MakeHistory(int games) {
        history = new PlayerHistory("Ann", 900);
        for (int g = 0; g < games; ++g)
            EXPECT_TRUE(history->RecordGame(0x80, true, 21));
        return history;
    }
    // A scene of `kind` made and shown, but not run (no events are handled).
    void Open(CKingSceneDlg& scene, int kind) {
        scene.SetSceneKind(kind);
        scene.SetHistory(history);
        ASSERT_TRUE(scene.Create(IDD_KING_SCENE));
    }
    static QRgb Shown(CWnd& wnd, int x, int y) { return wnd.ScreenImage()->pixel(x, y) & 0xFFFFFF; }
    static std::vector<SceneStep> Steps() {
        std::vector<SceneStep> steps;
        for (int i = 0; i < TheSceneScript().Count(); ++i)
            steps.push_back(TheSceneScript().At(i));
        return steps;
    }

    testing_support::RealResources resources;
    testing_support::TempTree tree;
    std::string data, install;
    CChessApp app;
    SoundSystem* sound = nullptr;
    PlayerHistory* history = nullptr;
    std::vector<std::string> boxes;
};

TEST_F(KingScene, TheScriptsOfTheFourKinds) {
    const std::vector<SceneStep> welcomeSpeech = {
        {6, 5337}, {6, 5754}, {6, 2963}, {6, 5221}};  // a player without games
    struct Case {
        int kind;
        bool withHistory;
        std::vector<SceneStep> steps;
    } cases[] = {
        {0,
         false,
         {{15, -1},
          {3, 1500},
          {4, -1},
          {3, 1000},
          {12, -1},
          {18, -1},
          {19, -1},
          {3, 1000},
          {20, -1},
          {20, -1}}},
        {0,
         true,
         {{15, -1},
          {3, 1500},
          {4, -1},
          {3, 1000},
          {6, 5337},
          {6, 5754},
          {6, 2963},
          {6, 5221},
          {12, -1},
          {18, -1},
          {19, -1},
          {3, 1000},
          {20, -1},
          {20, -1}}},
        {1,
         false,
         {{13, -1},
          {18, -1},
          {14, -1},
          {19, -1},
          {4, -1},
          {3, 1000},
          {5, -1},
          {17, -1},
          {3, 1000},
          {20, -1},
          {20, -1}}},
        {2,
         false,
         {{13, -1},
          {18, -1},
          {14, -1},
          {19, -1},
          {4, -1},
          {3, 1000},
          {5, -1},
          {17, -1},
          {3, 1000},
          {20, -1},
          {20, -1}}},
        {3, false, {{3, 1000}, {20, -1}, {20, -1}}},
    };
    for (const Case& c : cases) {
        if (c.withHistory)
            MakeHistory(0);
        CKingSceneDlg scene;
        Open(scene, c.kind);
        EXPECT_EQ(Steps(), c.steps) << "kind " << c.kind << (c.withHistory ? " with speech" : "");
        EXPECT_EQ(scene.NextStepIndex(), 0);
        scene.DestroyWindow();
        delete history;
        history = nullptr;
    }
}

TEST_F(KingScene, ASpokenNumberIsStoredAsItsNonZeroParts) {
    CKingSceneDlg scene;
    TheSceneScript().Clear();
    struct Case {
        int number;
        std::vector<int> clips;
    } cases[] = {
        {0, {}},
        {20, {int(TensClip(20))}},
        {1905, {int(HundredsClip(1905)), int(UnitsClip(1905))}},
        {2034, {int(ThousandsClip(2034)), int(TensClip(2034)), int(UnitsClip(2034))}},
    };
    for (const Case& c : cases) {
        TheSceneScript().Clear();
        scene.AddStepArg(7, c.number);
        std::vector<int> clips;
        for (const SceneStep& s : Steps()) {
            EXPECT_EQ(s.op, 6) << c.number;
            clips.push_back(s.arg);
        }
        EXPECT_EQ(clips, c.clips) << c.number;
        for (int clip : clips)
            EXPECT_NE(clip, 0) << c.number;
    }
}

TEST_F(KingScene, TheListWaitsWhileAFadeRunsAndEndsInNothing) {
    CKingSceneDlg scene;
    Open(scene, 3);
    EXPECT_EQ(scene.NextStep(), (SceneStep{3, 1000}));
    scene.RunOp(12, -1);  // the welcome's entrance starts a fade
    ASSERT_TRUE(scene.IsFading());
    EXPECT_EQ(scene.NextStep(), (SceneStep{18, -1}));
    EXPECT_EQ(scene.NextStepIndex(), 1) << "the list does not advance while fading";
    while (scene.IsFading())
        scene.FadeStep();
    EXPECT_EQ(scene.NextStep(), (SceneStep{20, -1}));
    EXPECT_EQ(scene.NextStep(), (SceneStep{20, -1}));
    EXPECT_EQ(scene.NextStep(), (SceneStep{0, -1}));
    EXPECT_EQ(scene.NextStep(), (SceneStep{0, -1}));
    scene.DestroyWindow();
}

// The welcome's fade on the tiny "king9": 6 half-cycles of 14 steps of 71 from frame 3 on. Each
// step shows the blend of the two pictures of the frame shown, the frames change at the first
// step of every rise and at each top, and only entries 10..234 are animated.
TEST_F(KingScene, TheWelcomeFadeMorphsEachFramesTwoPictures) {
    CKingSceneDlg scene;
    Open(scene, 0);
    const auto start = Clock::now();
    scene.RunOp(12, -1);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(690)) << "the 700 ms before it";
    EXPECT_EQ(scene.CurrentFrame(), 2);
    EXPECT_TRUE(scene.IsFrameShown(1));
    EXPECT_EQ(Shown(scene, 5, 5), Mix(FirstOf(2), SecondOf(2), 1000)) << "palette B shown";
    for (int j = 0; j < 15; ++j) {
        for (int i = 0; i < 15; ++i) {
            const PALETTEENTRY& a = scene.PaletteA()[10 + 15 * j + i];
            const PALETTEENTRY& b = scene.PaletteB()[10 + 15 * j + i];
            ASSERT_EQ(a.peRed, King9Color(j).rgbRed);
            ASSERT_EQ(b.peBlue, King9Color(i).rgbBlue);
            ASSERT_EQ(a.peFlags, PC_RESERVED);
        }
    }

    struct Step {
        int weight, frame, direction;
        QRgb shown;
    };
    std::vector<Step> steps;
    while (scene.IsFading()) {
        scene.FadeStep();
        const int f = scene.CurrentFrame();
        steps.push_back(Step{scene.Weight(), f, scene.FadeDirection(), Shown(scene, 5, 5)});
        ASSERT_LT(steps.size(), 200u);
    }
    ASSERT_EQ(steps.size(), 90u) << "6 half-cycles of 15 steps (71 x 14 stops at 994)";
    EXPECT_EQ(steps[0].weight, 71);
    EXPECT_EQ(steps[13].weight, 994);
    EXPECT_EQ(steps[14].weight, 1000);
    EXPECT_EQ(steps[29].weight, 0);
    EXPECT_EQ(scene.HalfCyclesDone(), 6);
    std::vector<int> frames;
    for (const Step& s : steps)
        if (frames.empty() || frames.back() != s.frame)
            frames.push_back(s.frame);
    EXPECT_EQ(frames, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(steps[0].frame, 3) << "the first step of a rise";
    EXPECT_EQ(steps[13].frame, 3);
    EXPECT_EQ(steps[14].frame, 4) << "the top of a rise";
    EXPECT_EQ(steps[30].frame, 5);
    EXPECT_EQ(steps[89].frame, 8) << "the fade ends at the bottom: no change there";
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step& s = steps[k];
        // At a top the frame has changed already: its pictures show at full B.
        EXPECT_EQ(s.shown, Mix(FirstOf(s.frame), SecondOf(s.frame), s.weight)) << "step " << k;
    }
    EXPECT_FALSE(scene.IsFrameShown(2)) << "the previous frame goes";
    EXPECT_FALSE(scene.IsFrameShown(7));
    EXPECT_TRUE(scene.IsFrameShown(1)) << "frame 1 stays under the fade frames";

    // "qpal" sets 10..244 of the working palette; the dialog's palette animates 10..234 only.
    const std::vector<PALETTEENTRY> before = scene.GetPalette()->Entries();
    scene.RunOp(16, -1);
    const auto& entries = scene.GetPalette()->Entries();
    for (int e : {10, 100, 234}) {
        EXPECT_EQ(entries[e].peRed, QueenColors(e).rgbRed) << e;
        EXPECT_EQ(entries[e].peGreen, QueenColors(e).rgbGreen) << e;
    }
    EXPECT_EQ(scene.WorkingPalette()[240].peGreen, QueenColors(240).rgbGreen);
    for (int e = 235; e < 246; ++e) {
        EXPECT_EQ(entries[e].peRed, before[e].peRed) << e;
        EXPECT_EQ(entries[e].peGreen, before[e].peGreen) << e;
    }
    EXPECT_EQ(scene.CurrentFrame(), 0);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    scene.DestroyWindow();
}

// On a display without palettes the fades show backgrounds in place of palettes and animate
// nothing.
TEST_F(KingScene, WithoutPalettesTheBackgroundsStandInForTheFades) {
    app.m_paletteDisplay = 0;
    struct Case {
        int kind;
        const char* background;
        int op;
        const char* after;
    } cases[] = {{0, "bordmax.bmp", 12, "bord2.bmp"},
                 {1, "iblack.bmp", 14, "bordmax.bmp"},
                 {3, "bordmax.bmp", 16, "bordmax.bmp"}};
    for (const Case& c : cases) {
        CKingSceneDlg scene;
        Open(scene, c.kind);
        EXPECT_STREQ(scene.GetBackgroundName(), c.background) << c.kind;
        scene.RunOp(c.op, -1);
        EXPECT_STREQ(scene.GetBackgroundName(), c.after) << c.kind;
        // The palette stays the background's own: fade steps and "qpal" animate nothing.
        const std::vector<PALETTEENTRY> made = scene.GetPalette()->Entries();
        const int frame = scene.CurrentFrame();
        if (scene.IsFading())
            scene.FadeStep();
        const auto& after = scene.GetPalette()->Entries();
        for (int e = 10; e < 235; ++e) {
            ASSERT_EQ(after[e].peRed, made[e].peRed) << c.kind << " entry " << e;
            ASSERT_EQ(after[e].peGreen, made[e].peGreen) << c.kind << " entry " << e;
        }
        EXPECT_EQ(frame, c.op == 12 ? 2 : c.op == 14 ? 12 : 0) << c.kind;
        EXPECT_TRUE(scene.IsFrameShown(scene.CurrentFrame())) << c.kind;
        scene.DestroyWindow();
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The chart of the last six records in the dialog's rectangle; op 11 takes it away.
TEST_F(KingScene, TheRatingChartShowsTheLastSixRecords) {
    MakeHistory(7);
    CKingSceneDlg scene;
    Open(scene, 3);
    scene.RunOp(16, -1);  // "qpal" and the board
    const QRgb board = Shown(scene, 214, 82);
    scene.RunOp(8, -1);
    ASSERT_TRUE(scene.IsChartShown());
    EXPECT_EQ(scene.ChartMode(), 8);
    ASSERT_EQ(scene.ChartCount(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(scene.ChartX()[i], 2 + i);
        EXPECT_EQ(scene.ChartY()[i], history->GetRating(2 + i));
    }
    EXPECT_EQ(Shown(scene, 214, 82), (qRgb(0, 0, 0x80) & 0xFFFFFF)) << "the chart's background";
    scene.RunOp(9, -1);
    EXPECT_EQ(scene.ChartMode(), 9);
    scene.RunOp(11, -1);
    EXPECT_FALSE(scene.IsChartShown());
    EXPECT_EQ(Shown(scene, 214, 82), board);
    EXPECT_EQ(Shown(scene, 208, 76), board) << "five pixels round it";
    scene.DestroyWindow();
}

// A picture that cannot be read is told and the scene goes on without it.
TEST_F(KingScene, MissingPicturesAreToldAndTheSceneGoesOn) {
    struct Case {
        const char* missing;
        int kind, op;
        std::string box;
    } cases[] = {{"bordmax.bmp", 3, 16, resources.Text(kTextScenePictureMissing)},
                 {"qpal.bmp", 3, 16, resources.Text(kTextSceneColoursMissing)},
                 {"king9.bmp", 0, 12, "Failed to load image1"}};
    for (const Case& c : cases) {
        Members king{
            {"iblack.bmp", Bmp(640, 480, 0, Black)}, {"bordmax.bmp", Bmp(640, 480, 30, Grey)},
            {"bord2.bmp", Bmp(640, 480, 50, Grey)},  {"e2.bmp", Bmp(40, 30, 20, Grey)},
            {"e3.bmp", Bmp(40, 30, 20, Grey)},       {"king9.bmp", Bmp(4, 4, 0, King9Table)},
            {"qpal.bmp", Bmp(4, 4, 0, QueenColors)}};
        king.erase(c.missing);
        Pack(data + "king.bag", king);
        boxes.clear();
        CKingSceneDlg scene;
        Open(scene, c.kind);
        scene.RunOp(c.op, -1);
        ASSERT_FALSE(boxes.empty()) << c.missing;
        EXPECT_EQ(boxes.front(), c.box) << c.missing;
        if (c.op == 16)
            EXPECT_EQ(scene.IsFrameShown(0), std::string(c.missing) != "bordmax.bmp") << c.missing;
        else
            EXPECT_TRUE(scene.IsFading()) << "the fade runs on";
        scene.DestroyWindow();
    }
}

TEST_F(KingScene, TheMusicByKindAndMemory) {
    struct Case {
        int kind;
        int memory;
        const char* clip;
    } cases[] = {{0, 0x40000000, "8600"},
                 {0, 0xF00000, "8100"},
                 {1, 0x40000000, "8601"},
                 {1, 0xF00000, "8101"},
                 {3, 0x40000000, nullptr}};
    for (const Case& c : cases) {
        app.m_physicalMemory = c.memory;
        CKingSceneDlg scene;
        Open(scene, c.kind);
        EXPECT_EQ(scene.IsLowMemory(), c.memory <= 0xF00000);
        if (c.clip)
            EXPECT_STREQ(scene.MusicClip(), c.clip) << c.kind << " " << c.memory;
        else
            EXPECT_EQ(scene.MusicClip(), nullptr);
        scene.DestroyWindow();
    }
}

// What the timer ran, watched from a 1 ms poll of its own.
struct Watch {
    std::vector<int> ops;
    std::set<int> frames, queenRows;
    std::vector<QImage> fadeShots;
    std::vector<int> fadeWeights;
    int steps = 0;
};

Watch RunWatched(CKingSceneDlg& scene, INT_PTR* result) {
    Watch w;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (CKingSceneDlg::Current() != &scene)
            return;
        if (w.steps != scene.NextStepIndex() || w.ops.empty()) {
            w.steps = scene.NextStepIndex();
            w.ops.push_back(scene.CurrentOp());
        }
        if (scene.CurrentFrame() >= 0)
            w.frames.insert(scene.CurrentFrame());
        if (scene.GetQueen())
            w.queenRows.insert(scene.GetQueen()->GetRow());
        if (scene.IsFading() && w.fadeShots.size() < 2 &&
            (w.fadeWeights.empty() || w.fadeWeights.back() != scene.Weight())) {
            w.fadeWeights.push_back(scene.Weight());
            w.fadeShots.push_back(scene.ScreenImage()->copy());
        }
    });
    poll.start(1);
    *result = scene.DoModal();
    poll.stop();
    return w;
}

// The whole welcome, run by the scene's own timer: the board and the queen with her lines in
// lip-sync, the entrance's fade with its frames, the music on channel 6 waited for, and OK.
TEST_F(KingScene, TheWelcomeRunsToItsEnd) {
    MakeHistory(0);
    CKingSceneDlg scene;
    scene.SetSceneKind(0);
    scene.SetHistory(history);
    INT_PTR result = 0;
    const auto start = Clock::now();
    const Watch w = RunWatched(scene, &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(1500 + 1000 + 700 + 1000));
    EXPECT_EQ(CKingSceneDlg::Current(), nullptr);
    for (int f : {0, 2, 3, 8})
        EXPECT_TRUE(w.frames.count(f)) << f;
    EXPECT_GE(w.queenRows.size(), 3u) << "her mouth moved";
    ASSERT_EQ(w.fadeShots.size(), 2u);
    EXPECT_NE(w.fadeWeights[0], w.fadeWeights[1]);
    EXPECT_NE(w.fadeShots[0], w.fadeShots[1]) << "two grabs across a fade step differ";
    std::vector<std::string> clips = CChessApp::TakeStartedClips();
    const std::set<std::string> started(clips.begin(), clips.end());
    EXPECT_TRUE(started.count("6:8600")) << "the welcome's music";
    EXPECT_TRUE(started.count("8:9202")) << "the queen's coming";
    for (int clip : kWelcomeLines)
        EXPECT_TRUE(started.count("9:" + std::to_string(clip))) << clip;
    EXPECT_EQ(sound->Channel(6), nullptr) << "released when the scene went";
    EXPECT_EQ(sound->Channel(5), nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The result of a lost game with the music off: no music, and the wait for it is no wait.
TEST_F(KingScene, AResultWithTheMusicOffPlaysNoneAndDoesNotWait) {
    app.m_settings[core::kSetMusic] = 0;
    CKingSceneDlg scene;
    scene.SetSceneKind(1);
    INT_PTR result = 0;
    const auto start = Clock::now();
    const Watch w = RunWatched(scene, &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    for (int f : {1, 8, 12})
        EXPECT_TRUE(w.frames.count(f)) << f;
    for (const std::string& clip : CChessApp::TakeStartedClips())
        EXPECT_NE(clip.rfind("6:", 0), 0u) << clip;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A click while the queen is in ends the welcome at once, cancelled, its channels stopped.
TEST_F(KingScene, AClickDuringTheWelcomeClosesIt) {
    MakeHistory(0);
    CKingSceneDlg scene;
    scene.SetSceneKind(0);
    scene.SetHistory(history);
    QTimer click;
    QObject::connect(&click, &QTimer::timeout, [&] {
        if (CKingSceneDlg::Current() != &scene || !scene.GetQueen())
            return;
        click.stop();
        QWidget* widget = scene.GetWidget();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100),
                          widget->mapToGlobal(QPointF(100, 100)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    });
    click.start(1);
    const auto start = Clock::now();
    EXPECT_EQ(scene.DoModal(), IDCANCEL);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(30));
    EXPECT_LE(scene.NextStepIndex(), 8) << "ended before the entrance (step 9) and its fade";
    EXPECT_EQ(scene.CurrentFrame(), 0) << "no fade frame came";
    EXPECT_FALSE(sound->IsChannelPlaying(5));
    EXPECT_FALSE(sound->IsChannelPlaying(6));
    EXPECT_EQ(CKingSceneDlg::Current(), nullptr);
}

// The splash pictures: no caption, centred, their picture, and a click or a key ends them
// with OK.
TEST_F(KingScene, TheSplashPicturesEndWithOKOnAClickOrAKey) {
    struct Case {
        bool welcome;
        bool key;
        QRgb colour;
    } cases[] = {{true, false, 0x3C3C3C}, {false, true, 0x464646}};
    for (const Case& c : cases) {
        std::unique_ptr<CSplashDlg> splash;
        if (c.welcome)
            splash = std::make_unique<CKingInDlg>();
        else
            splash = std::make_unique<CKingOutDlg>();
        QRgb shown = 0;
        bool captioned = true;
        QTimer::singleShot(100, [&] {
            shown = Shown(*splash, 100, 100);
            captioned = splash->IsCaptioned();
            QWidget* widget = splash->GetWidget();
            if (c.key)
                QTest::keyClick(widget, Qt::Key_Space);
            else
                QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(50, 50));
        });
        EXPECT_EQ(splash->DoModal(), IDOK) << c.welcome;
        EXPECT_EQ(shown, c.colour) << c.welcome;
        EXPECT_FALSE(captioned);
    }
}

}  // namespace
