// The gradient client area against its 64 steps, and the video player on a generated clip:
// played to its end notice with the sound down meanwhile, or failing so the caller falls back.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStandardPaths>
#include <cstdlib>
#include <string>
#include <vector>

#include "media/gradient_wnd.h"
#include "media/video_player.h"
#include "platform/afx/frame_wnd.h"
#include "platform/win/window.h"

namespace {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "video_gradient_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
        win::AttachGuiThread();
    }
};
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

void Pump(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST(Gradient, EveryLineHasItsStepAndFollowsAResize) {
    auto* frame = new CMDIFrameWnd;
    RECT none{};
    ASSERT_TRUE(frame->Create(nullptr, "gradient", WS_OVERLAPPEDWINDOW, none, nullptr, 0));
    CGradientWnd client;
    ASSERT_TRUE(client.SubclassMdiClient(frame));
    EXPECT_FALSE(client.SubclassMdiClient(frame)) << "taken twice";
    QMdiArea* area = frame->MdiArea();
    area->setFrameShape(QFrame::NoFrame);
    for (int height : {630, 200}) {
        frame->GetWidget()->resize(400, height);
        frame->ShowWindow(SW_SHOW);
        Pump(100);
        QWidget* vp = area->viewport();
        QImage shot = vp->grab().toImage();
        const int h = vp->height();
        ASSERT_GT(h, 100);
        int mismatches = 0;
        for (int y = 0; y < h; ++y) {
            QColor c = shot.pixelColor(vp->width() / 2, y);
            int step = y * 63 / h;
            if (c.red() != 0 || c.green() != 0 || c.blue() != 255 - 4 * step)
                ++mismatches;
        }
        EXPECT_EQ(mismatches, 0) << "height " << h;
        EXPECT_EQ(shot.pixelColor(1, 0).blue(), 255);
    }
    EXPECT_EQ(CGradientWnd::LineColor(0, 630), RGB(0, 0, 255));
    EXPECT_EQ(CGradientWnd::LineColor(629, 630), RGB(0, 0, 255 - 4 * 62));
    frame->DestroyWindow();
}

// A parent that keeps the end notices it receives.
class NoticeFrame : public CFrameWnd {
  public:
    std::vector<std::pair<WPARAM, LPARAM>> notices;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == MM_MCINOTIFY)
            notices.emplace_back(wParam, lParam);
        return CFrameWnd::WindowProc(message, wParam, lParam);
    }
};

// Sound calls the player makes, in order.
std::vector<std::string> soundCalls;
bool soundStarts = true;

class VideoPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        soundCalls.clear();
        soundStarts = true;
        VideoPlayer::SetSoundHooks(VideoSoundHooks{[] { soundCalls.push_back("stop"); },
                                                   [] { soundCalls.push_back("reset"); },
                                                   [] {
                                                       soundCalls.push_back("start");
                                                       return BOOL(soundStarts);
                                                   }});
        m_parent = new NoticeFrame;
        RECT r{0, 0, 640, 480};
        ASSERT_TRUE(m_parent->Create(nullptr, "video", WS_OVERLAPPEDWINDOW, r, nullptr, 0));
        m_parent->ShowWindow(SW_SHOW);
        m_dir = QDir::tempPath().toStdString() + "/kestrix_video_" + std::to_string(getpid());
        QDir().mkpath(QString::fromStdString(m_dir));
    }
    void TearDown() override {
        m_parent->DestroyWindow();
        QDir(QString::fromStdString(m_dir)).removeRecursively();
        VideoPlayer::SetSoundHooks({});
    }
    // A one-second clip made by ffmpeg, with a sound track when `sound`; empty when ffmpeg
    // cannot make it.
    std::string MakeClip(bool sound = false) {
        std::string path = m_dir + (sound ? "/clip_sound.avi" : "/clip.avi");
        std::string cmd = "ffmpeg -loglevel error -y -f lavfi -i testsrc=size=160x120:rate=10 " +
                          std::string(sound ? "-f lavfi -i sine=frequency=440:sample_rate=22050 "
                                              "-c:a pcm_s16le "
                                            : "") +
                          "-t 1 -c:v mjpeg '" + path + "' >/dev/null 2>&1";
        return std::system(cmd.c_str()) == 0 ? path : "";
    }
    NoticeFrame* m_parent = nullptr;
    std::string m_dir;
};

// With and without a sound track; the tests run with no audio device (SDL's dummy driver,
// no sound server), where a clip's sound track plays silently.
class VideoClipTest : public VideoPlayerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(VideoClipTest, PlaysToTheEndNoticeInsideItsParentWithTheSoundDown) {
    std::string clip = MakeClip(GetParam());
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    VideoPlayer player;
    if (!player.Open(m_parent->m_hWnd, clip.c_str())) {
        // No usable multimedia backend here: the failure is reported for the caller's fallback.
        EXPECT_NE(player.LastError(), 0u);
        EXPECT_FALSE(player.IsOpen());
        GTEST_SKIP() << "no video backend; open failed with " << player.LastError();
    }
    EXPECT_TRUE(player.IsOpen());
    CWnd* video = CWnd::FromHandle(player.VideoWindow());
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->GetParent(), m_parent);
    ASSERT_TRUE(player.Play());
    EXPECT_EQ(soundCalls, std::vector<std::string>{"stop"});
    RECT r;
    video->GetClientRect(&r);
    EXPECT_EQ(r.right, 320);
    EXPECT_EQ(r.bottom, 240);
    EXPECT_EQ(video->GetWidget()->pos(), QPoint(160, 50));

    QElapsedTimer t;
    t.start();
    while (m_parent->notices.empty() && t.elapsed() < 15000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(m_parent->notices.size(), 1u) << "no end notice";
    EXPECT_EQ(m_parent->notices[0].first, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(UINT(m_parent->notices[0].second), player.DeviceId());
    player.Close();
    EXPECT_EQ(win::OpenVideoDevices(), 0);
    EXPECT_EQ(soundCalls, (std::vector<std::string>{"stop", "reset", "start"}));
}

TEST_F(VideoPlayerTest, ClosingAPlayingClipPostsItsEndNoticeAsAborted) {
    std::string clip = MakeClip();
    ASSERT_FALSE(clip.empty()) << "ffmpeg could not make the clip";
    VideoPlayer player;
    if (!player.Open(m_parent->m_hWnd, clip.c_str()))
        GTEST_SKIP() << "no video backend; open failed with " << player.LastError();
    ASSERT_TRUE(player.Play());
    const UINT device = player.DeviceId();
    player.Close();  // long before the one-second clip ends
    QElapsedTimer t;
    t.start();
    while (m_parent->notices.empty() && t.elapsed() < 15000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(m_parent->notices.size(), 1u) << "the waiting window never hears of the end";
    EXPECT_EQ(m_parent->notices[0].first, MCI_NOTIFY_ABORTED);
    EXPECT_EQ(UINT(m_parent->notices[0].second), device);
    // Nothing more comes: the play's own end is not reported after the close.
    t.restart();
    while (t.elapsed() < 1500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(m_parent->notices.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(SoundTrack, VideoClipTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithSound" : "Silent"; });

TEST_F(VideoPlayerTest, AFileThatIsNoVideoFailsAndTheSecondOpenClosesTheFirst) {
    VideoPlayer player;
    std::string missing = m_dir + "/missing.avi";
    EXPECT_FALSE(player.Open(m_parent->m_hWnd, missing.c_str()));
    EXPECT_EQ(player.LastError(), MCIERR_FILE_NOT_FOUND);
    std::string junk = m_dir + "/junk.avi";
    FILE* f = std::fopen(junk.c_str(), "w");
    std::fputs("not a video", f);
    std::fclose(f);
    EXPECT_FALSE(player.Open(m_parent->m_hWnd, junk.c_str()));
    EXPECT_NE(player.LastError(), 0u);
    EXPECT_EQ(win::OpenVideoDevices(), 0);

    std::string clip = MakeClip();
    if (!clip.empty() && player.Open(m_parent->m_hWnd, clip.c_str())) {
        ASSERT_TRUE(player.Open(m_parent->m_hWnd, clip.c_str()));
        EXPECT_EQ(win::OpenVideoDevices(), 1) << "the first device was left open";
        player.Close();
    }
    // Closing with nothing open still gives the sound back, and a sound that will not come
    // back leaves the program running silent.
    soundCalls.clear();
    soundStarts = false;
    player.Close();
    EXPECT_EQ(soundCalls, (std::vector<std::string>{"reset", "start"}));
}

TEST_F(VideoPlayerTest, DamagedFilesFailToOpenOrPlayToTheirEndNotice) {
    VideoPlayer player;
    // Damaged files, with the sound track the back end would start: empty, random bytes, an
    // AVI header over random bytes, a clip cut after its headers, a clip with its data
    // scrambled. Each either fails to open, or plays to an end notice; none crashes.
    std::string sound = MakeClip(true);
    ASSERT_FALSE(sound.empty()) << "ffmpeg could not make the clip";
    QFile source(QString::fromStdString(sound));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    QByteArray noise(4000, 0);
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    QByteArray scrambled = good;
    for (int i = 400; i < scrambled.size(); i += 97)
        scrambled[i] = char(scrambled[i] ^ 0x5a);
    const std::vector<std::pair<const char*, QByteArray>> damaged = {
        {"empty", QByteArray()},
        {"noise", noise},
        {"header", QByteArray("RIFF\x00\x10\x00\x00AVI LIST", 16) + noise},
        {"cut", good.left(3000)},
        {"scrambled", scrambled},
    };
    for (const auto& [name, bytes] : damaged) {
        SCOPED_TRACE(name);
        const std::string path = m_dir + "/" + name + ".avi";
        QFile out(QString::fromStdString(path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        m_parent->notices.clear();
        if (!player.Open(m_parent->m_hWnd, path.c_str())) {
            EXPECT_NE(player.LastError(), 0u);
            EXPECT_FALSE(player.IsOpen());
        } else if (player.Play()) {
            QElapsedTimer t;
            t.start();
            while (m_parent->notices.empty() && t.elapsed() < 15000)
                QApplication::processEvents(QEventLoop::AllEvents, 20);
            EXPECT_EQ(m_parent->notices.size(), 1u) << "no end notice";
        }
        player.Close();
        EXPECT_EQ(win::OpenVideoDevices(), 0);
    }
    for (const char* garbage : {"empty", "noise", "header"}) {
        // Files with no video in them always get the failure.
        const std::string path = m_dir + "/" + garbage + ".avi";
        EXPECT_FALSE(player.Open(m_parent->m_hWnd, path.c_str())) << garbage;
    }
}

}  // namespace
