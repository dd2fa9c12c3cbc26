// The intro's dialogs in their real templates with the staged data and the real sound channels
// (the null output under the tests' dummy audio driver): the plain movie dialog gives the sound
// up while the staged movie plays, a key ends it and the sound comes back; credits without
// their picture close at once.
#include "frames/intro_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cstring>
#include <set>
#include <string>

#include "core/chess_app.h"
#include "media/media_host.h"
#include "media/sound_system.h"
#include "media/video_player.h"
#include "platform/video/mci.h"
#include "support/gui_start.h"

namespace {

QApplication* qapp = nullptr;
CChessApp* app = nullptr;
HINSTANCE library = nullptr;

class IntroDialogs : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        frames_test::StartGuiApp("intro_dlg_gui_test", qapp, app, library);
    }
    void SetUp() override {
        ASSERT_NE(library, nullptr) << "the staged resource library (run kestrix-data first)";
        media::SetDataFolder(frames_test::Stage() + "/disc1/");
        media::SetInstallFolder(frames_test::Stage() + "/kestrix/");
        for (int i : {core::kSetSoundEffects, core::kSetMusic, core::kSetSpeech})
            app->m_settings[i] = 1;
        m_sound = new SoundSystem(SoundSwitches{&app->m_settings.values[core::kSetSoundEffects],
                                                &app->m_settings.values[core::kSetMusic],
                                                &app->m_settings.values[core::kSetSpeech]});
        app->m_pSound = m_sound;
        VideoPlayer::SetSoundHooks(VideoSoundHooks{[] { TheApp().StopSound(); },
                                                   [] { TheApp().ResetSoundState(); },
                                                   [] { return TheApp().StartSound(nullptr); }});
        ASSERT_TRUE(app->StartSound(nullptr));
    }
    void TearDown() override {
        VideoPlayer::SetSoundHooks({});
        app->m_pSound = nullptr;
        delete m_sound;
    }
    SoundSystem* m_sound = nullptr;
};

TEST_F(IntroDialogs, AKeyEndsTheMovieDialogAndTheSoundComesBack) {
    CIntroVideoDlg dlg;
    bool playing = false, soundDown = false, pressed = false;
    // The key once the movie plays (the open may take its time on a loaded machine), or after
    // 30 seconds without it.
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (pressed || !dlg.GetWidget() || (!dlg.IsPlaying() && clock.elapsed() < 30000))
            return;
        pressed = true;
        playing = dlg.IsPlaying();
        soundDown = !m_sound->IsStarted();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(dlg.GetWidget(), &key);
    });
    poll.start(20);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(playing) << "the staged intro.avi plays";
    EXPECT_TRUE(soundDown) << "the sound gives the device up meanwhile";
    EXPECT_TRUE(m_sound->IsStarted()) << "and has it back after";
}

TEST_F(IntroDialogs, CreditsWithoutTheirPictureCloseAtOnce) {
    media::SetDataFolder("/nonexistent/");
    CCreditsDlg dlg(363);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(CCreditsDlg::Current(), nullptr);
    EXPECT_FALSE(m_sound->IsChannelPlaying(6)) << "no music without the credits";
}

// On a loaded machine the movie's file loads slowly, and the open handles the program's
// messages meanwhile: the movie is played once its device is open, not by a tick that comes
// during the load (which found no device and fell back to the still pictures).
TEST_F(IntroDialogs, ASlowMovieOpenStillPlaysTheMovie) {
    struct Run {
        int stalls = 0;
        std::set<std::string> stages;
        int devices = 0;
    };
    // One intro, its open held up while it loads; cancelled half a second after the open.
    auto run = [] {
        Run r;
        CIntroDlg dlg;
        QElapsedTimer sinceOpen;
        bool cancelled = false;
        auto cancel = [&] {
            if (cancelled)
                return;
            cancelled = true;
            r.devices = win::OpenVideoDevices();
            ::PostMessage(dlg.m_hWnd, WM_COMMAND, IDCANCEL, 0);
        };
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            CIntroDlg* intro = CIntroDlg::Current();
            if (!intro || cancelled)
                return;
            r.stages.insert(intro->Stage());
            if (win::OpenVideoDevices() == 0) {
                if (r.stalls < 3) {
                    // Inside the open, before the device is there: the load takes its time.
                    ++r.stalls;
                    QThread::msleep(200);
                }
                return;
            }
            if (!sinceOpen.isValid())
                sinceOpen.start();
            else if (sinceOpen.elapsed() >= 500)
                cancel();
        });
        poll.start(0);
        QTimer rescue;
        rescue.setSingleShot(true);
        QObject::connect(&rescue, &QTimer::timeout, cancel);
        rescue.start(30000);
        dlg.DoModal();
        return r;
    };
    app->m_settings[core::kSetIntroChoice] = CIntroDlg::kMovie;
    Run r;
    // A file loaded before the open looked at it once cannot be held up: that run shows nothing.
    for (int attempt = 0; attempt < 5 && r.stalls == 0; ++attempt)
        r = run();
    app->m_settings[core::kSetIntroChoice] = 2;
    ASSERT_GT(r.stalls, 0) << "the open was never held up";
    EXPECT_EQ(r.stages.count("stills"), 0u)
        << "the still pictures stood in for a movie that opened";
    EXPECT_EQ(r.stages, std::set<std::string>{"movie"});
    EXPECT_EQ(r.devices, 1) << "the movie's device was not open while it played";
    EXPECT_EQ(win::OpenVideoDevices(), 0);
}

}  // namespace
