// The presenter dialog base in its real template (360, from the resource library) on the real
// sound channels: the queen and her crown coming and going, her speech in lip-sync run by the
// dialog's own loop, a click cutting it short (and still reaching the dialog), the view and
// exit buttons, and a quit left for the outer loop.
#include "media/presenter_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <string>
#include <vector>

#include "core/chess_app.h"
#include "media/bag_archive.h"
#include "media/lip_sync.h"
#include "media/media_host.h"
#include "media/phased_sprite.h"
#include "media/sound_system.h"
#include "media/talking_sprite.h"
#include "platform/gdi/system_palette.h"
#include "platform/win/window.h"
#include "support/clip_store.h"
#include "tests/common/real_resources.h"

namespace {

// Creates the Qt application before the first test runs, since no QWidget can be made without one.
// An application that already exists is reused.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // static rather than locals of SetUp.
        static int argc = 1;
        static char name[] = "presenter_dlg_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
// Registered while globals are initialized, before the tests run. GoogleTest takes ownership of
// the environment; the variable is there just to make the call happen.
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

constexpr UINT kTemplate = 360;
using Clock = std::chrono::steady_clock;

// Background index 1; the queen's 73 rows of 20 x 4, row r in index 10 + r % 50 (top-left
// pixel 0, the key); the crown 30 x 10 in 70; buttons 40 x 2 x 12 in 80 (released), 81.
int Background(int, int) {
    return 1;
}
int Queen(int x, int y) {
    // Row r is four pixels high, so y = 17 is row 4 and gets index 14. Rows 50 and up repeat the
    // indexes from 10 on.
    return x == 0 && y == 0 ? 0 : 10 + (y / 4) % 50;
}
int Crown(int x, int y) {
    return x == 0 && y == 0 ? 0 : 70;
}
int Button(int x, int y) {
    return x == 0 && y == 0 ? 0 : 80 + y / 12;
}
// The color expected on screen for an index: 10 gives red 10, green 245, blue 5. Alpha is masked
// off here and in Shown, so the two can be compared directly.
QRgb Color(int i) {
    return qRgb(i, 255 - i, i / 2) & 0xFFFFFF;
}

// Counts the clicks that reach it.
class CountingPresenter : public CPresenterDlg {
  public:
    CountingPresenter() : CPresenterDlg(kTemplate) {}
    int clicks = 0;

  protected:
    // Does not call the base handler, so counting is all it does; the cut in the speech has to
    // come from somewhere else than this handler.
    void OnLButtonDown(UINT, POINT) override { ++clicks; }
};

class PresenterDlgTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(m_resources.Loaded());
        // The palette is one object shared by all tests, so it is reset before each of them.
        gdi::SystemPalette::Instance().Reset();
        media::SetPaletteDisplay(true);
        media::SetInstallFolder(m_install.Folder());
        const std::string data = media::DataFolder();  // the clip store's folder
        m_folder = data;
        Pack("intro.bag", {{"movdrop.bmp", media_test::MakeBmp(640, 480, Background, false, 90)}});
        Pack("queen.bag", {{"GGQUEEN.bmp", media_test::MakeBmp(20, 292, Queen, false, 90)},
                           {"GGcrown.bmp", media_test::MakeBmp(30, 10, Crown, false, 90)}});
        Pack("great2.bag", {{"view.bmp", media_test::MakeBmp(40, 24, Button, false, 90)},
                            {"exit.bmp", media_test::MakeBmp(40, 24, Button, false, 90)}});
        // 220 bytes of 8-bit mono at 11025 Hz last about 20 ms, so these effects are over almost
        // at once.
        for (const char* id : {"9200", "9000", "9001", "9003", "9202", "9002"})
            m_store.Put("snd9.bag", id, testwave::Wave(1, 8, 11025, testwave::Bytes(220, 0xC0)));
        // Ten seconds of voice, far longer than the 18 ticks of the first speech, so that speech
        // cannot be ending because its sound ran out.
        m_store.Put("snd5.bag", "5893", testwave::ConstantWave(22050, 22050 * 10));
        // 5893: rows 1, 2, 3 for 6 ticks each; 5894: ten seconds of row 4.
        BagPacker sync;
        sync.Add("5893.rls", lipsync::Write({5893, 0, {{1, 6}, {2, 6}, {3, 6}}}));
        // The entry is named 5894 but carries the number 5893, the one speech wave in the store,
        // so both speeches use the same ten-second voice.
        sync.Add("5894.rls", lipsync::Write({5893, 0, {{4, 600}}}));
        m_install.Write("sync.bag", sync.Build());
        // One flag serves as all three category switches. The test keeps a typed pointer besides
        // the application's, to look at the channels.
        m_app.m_pSound = m_sound = new SoundSystem(SoundSwitches{&m_on, &m_on, &m_on});
        m_sound->ResetSoundState();
        // Starting preloads effects and fails when one is missing, so it comes after the clips are
        // stored.
        ASSERT_TRUE(m_sound->StartSound(nullptr));
    }
    // The bag is shared between tests, while each test has its own install folder; closing it
    // keeps this test's file from staying open into the next.
    void TearDown() override { LipSyncBag().Close(); }

    void Pack(const char* name, std::vector<std::pair<std::string, std::vector<BYTE>>> members) {
        BagPacker packer;
        for (auto& [member, bytes] : members)
            packer.Add(member, bytes);
        // The folder and the name are joined as they are, so m_folder has to end with a separator.
        ASSERT_TRUE(packer.Write((m_folder + name).c_str()));
    }

    void Open(CPresenterDlg& dlg) {
        // The image source is set before Create, so the background is known when the window comes
        // up.
        ASSERT_TRUE(dlg.SetImageSource(m_folder.c_str(), "intro.bag", "movdrop.bmp"));
        ASSERT_TRUE(dlg.Create(kTemplate));
    }

    static QRgb Shown(CWnd& wnd, int x, int y) { return wnd.ScreenImage()->pixel(x, y) & 0xFFFFFF; }

    testing_support::RealResources m_resources;
    ClipStore m_store;
    media_test::TempFolder m_install;
    std::string m_folder;
    // Declared before m_app and so destroyed after it: the sound switches point to this flag.
    std::int32_t m_on = 1;
    CChessApp m_app;
    SoundSystem* m_sound = nullptr;
};

TEST_F(PresenterDlgTest, TheQueenComesSpeaksInLipSyncAndLeaves) {
    CountingPresenter dlg;
    Open(dlg);
    EXPECT_FALSE(dlg.IsCaptioned());
    dlg.QueenSay(5893);  // before she is shown: nothing
    EXPECT_EQ(dlg.GetQueen(), nullptr);

    dlg.ShowQueen();
    CTalkingSprite* queen = dlg.GetQueen();
    ASSERT_NE(queen, nullptr);
    ASSERT_NE(dlg.GetCrown(), nullptr);
    EXPECT_EQ(queen->GetRows(), 73);
    EXPECT_EQ(queen->GetX(), 496);
    EXPECT_EQ(dlg.GetCrown()->GetX(), 484);
    // Screen pixel (500, 97) is pixel (4, 2) of the queen, and 10 + 2 / 4 = 10.
    EXPECT_EQ(Shown(dlg, 500, 97), Color(10)) << "row 0 at (496, 95)";
    EXPECT_EQ(Shown(dlg, 490, 40), Color(70)) << "the crown at (484, 34)";
    EXPECT_NE(m_sound->Channel(8), nullptr) << "9202 on the click channel";
    dlg.ShowQueen();
    EXPECT_EQ(dlg.GetQueen(), queen) << "a second ShowQueen does nothing";

    dlg.QueenSay(5893);
    std::vector<int> rows;
    QTimer poll;
    // PlaySpeech does not return until the speech is over, so the rows are sampled by a timer that
    // fires inside its message loop. The queen is checked first because she is removed before that
    // call returns. A row is stored when it differs from the last one stored.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (dlg.GetQueen() && (rows.empty() || rows.back() != dlg.GetQueen()->GetRow()))
            rows.push_back(dlg.GetQueen()->GetRow());
    });
    // Each row of the speech lasts 6 ticks, about 100 ms, so polling every millisecond leaves
    // ample room to see them all.
    poll.start(1);
    const auto start = Clock::now();
    dlg.PlaySpeech();
    poll.stop();
    // At 60 ticks a second, 18 ticks take 300 ms; the bound leaves 20 ms for timer tolerance.
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(280)) << "18 ticks of speech";
    EXPECT_FALSE(dlg.WasInterrupted());
    EXPECT_FALSE(dlg.IsSpeaking());
    EXPECT_EQ(dlg.GetQueen(), nullptr);
    EXPECT_EQ(dlg.GetCrown(), nullptr);
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 0})) << "rest row, the speech, rest row";
    EXPECT_EQ(Shown(dlg, 500, 97), Color(1)) << "she is gone from the screen";
    EXPECT_EQ(Shown(dlg, 490, 40), Color(1));
    EXPECT_EQ(dlg.clicks, 0);
    dlg.DestroyWindow();
}

TEST_F(PresenterDlgTest, AClickCutsTheSpeechShortAndStillReachesTheDialog) {
    CountingPresenter dlg;
    Open(dlg);
    dlg.ShowQueen();
    dlg.QueenSay(5894);
    // Queued before PlaySpeech and fired inside its loop. By 150 ms the speech has reached row 4,
    // which it would hold for 600 ticks.
    QTimer::singleShot(150, [&] {
        EXPECT_TRUE(m_sound->IsChannelPlaying(9));
        EXPECT_EQ(dlg.GetQueen()->GetRow(), 4);
        QWidget* w = dlg.GetWidget();
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 100),
                          w->mapToGlobal(QPointF(100, 100)), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        // sendEvent delivers at once, so the press has been handled when it returns. The point
        // (100, 100) is well away from the queen and the buttons.
        QApplication::sendEvent(w, &press);
    });
    const auto start = Clock::now();
    dlg.PlaySpeech();
    // Well under the ten seconds of the voice, yet loose enough for a slow machine.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(8)) << "not the ten seconds";
    EXPECT_TRUE(dlg.WasInterrupted());
    EXPECT_EQ(dlg.clicks, 1);
    EXPECT_EQ(dlg.GetQueen(), nullptr);
    EXPECT_EQ(dlg.GetCrown(), nullptr);
    EXPECT_FALSE(m_sound->IsChannelPlaying(9)) << "the voice stops at once";
    // Clips on this channel are about 20 ms long and may be over by now, so a buffer that is still
    // loaded counts as well.
    EXPECT_TRUE(m_sound->IsChannelPlaying(8) || m_sound->Channel(8) != nullptr);
    dlg.DestroyWindow();
}

TEST_F(PresenterDlgTest, TheViewButtonWaitsOffScreenAndAQuitIsLeftForTheOuterLoop) {
    CountingPresenter dlg;
    Open(dlg);
    dlg.AddViewExitButtons();
    ASSERT_NE(dlg.GetViewButton(), nullptr);
    ASSERT_NE(dlg.GetExitButton(), nullptr);
    EXPECT_EQ(dlg.GetViewButton()->GetID(), 100);
    EXPECT_EQ(dlg.GetExitButton()->GetID(), 101);
    // At x = 4000 the button exists but lies far right of the 640-pixel background, so it cannot
    // be seen. SetButtonState(TRUE) moves it to x = 555, in line with the exit button, and FALSE
    // hides it again.
    EXPECT_EQ(dlg.GetViewButton()->GetX(), 4000);
    EXPECT_EQ(Shown(dlg, 560, 380), Color(80)) << "exit, released, at (555, 377)";
    EXPECT_EQ(Shown(dlg, 560, 340), Color(1));
    dlg.SetButtonState(TRUE);
    EXPECT_EQ(dlg.GetViewButton()->GetX(), 555);
    EXPECT_EQ(Shown(dlg, 560, 340), Color(80));
    dlg.SetButtonState(FALSE);
    EXPECT_EQ(Shown(dlg, 560, 340), Color(1));
    EXPECT_EQ(dlg.GetResult(), 0);

    EXPECT_TRUE(dlg.PumpMessages()) << "idle";
    ::PostQuitMessage(3);
    // A waiting quit makes the pump return false, yet the message has to stay available with its
    // exit code, or the outer loop would keep running.
    EXPECT_FALSE(dlg.PumpMessages());
    MSG msg;
    // PM_REMOVE takes the quit out of the queue, so it does not carry over into later tests.
    ASSERT_TRUE(::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT(WM_QUIT)) << "still there for the outer loop";
    EXPECT_EQ(msg.wParam, 3u);
    dlg.DestroyWindow();
}

}  // namespace
