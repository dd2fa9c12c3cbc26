/*
 * Runs the start-up intro, the scrolling credits and a plain movie dialog, and answers automation
 * queries about them. The intro is a chain of timers: 5 starts the movie, 4 ends the still
 * pictures, 1 waits for the speech to finish, 2 holds a pause, and 3 fades the music and closes
 * the dialog. Both the movie and the stills lead to Greeting, after which timer 1 starts. A movie
 * that cannot be opened or played gives way to the stills. g_intro and g_credits point to the
 * dialog on show, which is how the automation functions reach it.
 */
#include "frames/intro_dlg.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <cstdlib>
#include <string>

#include "core/chess_app.h"
#include "core/user_settings.h"
#include "media/dib.h"
#include "media/media_host.h"
#include "media/talking_sprite.h"
#include "platform/afx/automation.h"
#include "platform/afx/controls.h"
#include "platform/afx/system_metrics.h"
#include "platform/win/debug.h"
#include "platform/win/paths.h"
#include "platform/win/time.h"
#include "platform/win/window.h"

namespace {

constexpr char kIntroArchive[] = "intro.bag";
constexpr char kKingArchive[] = "king.bag";
constexpr char kFirstPicture[] = "movdrop.bmp";
constexpr char kEmptyStage[] = "movgone2.bmp";
constexpr char kBoardPicture[] = "bordmax.bmp";
constexpr char kMovieFile[] = "intro.avi";
constexpr char kMusic[] = "0010";
constexpr char kWelcome[] = "5896";
constexpr int kGreeting = 5893;
constexpr int kSpeechChannel = 5;
constexpr int kMusicChannel = 6;
constexpr LONG kMusicVolume = -700;
constexpr LONG kFadeStep = 40;
constexpr int kFadeSteps = 50;

constexpr char kCreditsArchive[] = "CREDITS.bag";
constexpr char kCreditsPicture[] = "CREDITS.bmp";
constexpr char kCreditsMusic[] = "8200";

CIntroDlg* g_intro = nullptr;
CCreditsDlg* g_credits = nullptr;

// Loads a background of the dialog from `archive` in the data folder.
void LoadPicture(COSBDlg& dlg, const char* archive, const char* picture) {
    const std::string folder = media::DataFolder();
    // If the source is refused, LoadBackground is skipped and no new picture is loaded.
    if (dlg.SetImageSource(folder.c_str(), archive, picture))
        dlg.LoadBackground();
}

}  // namespace

// ---- CIntroDlg --------------------------------------------------------------------------------

CIntroDlg::CIntroDlg() : CPresenterDlg(kTemplate) {}

// OnDestroy normally clears the pointer already. The comparison keeps one dialog from wiping the
// entry of another.
CIntroDlg::~CIntroDlg() {
    if (g_intro == this)
        g_intro = nullptr;
}

CIntroDlg* CIntroDlg::Current() {
    return g_intro;
}

bool CIntroDlg::MusicOn() const {
    return TheApp().m_settings[core::kSetMusic] != 0;
}

// Keeps what SetTimer returns, which is zero on failure, so StopTimer can tell a running timer
// from none. n must be 1 to 5, as the array has six slots and OnDestroy stops just those five.
void CIntroDlg::StartTimer(int n, UINT ms) {
    m_timers[n] = SetTimer(UINT_PTR(n), ms, nullptr);
}

void CIntroDlg::StopTimer(int n) {
    if (m_timers[n])
        KillTimer(UINT_PTR(n));
    // Zeroed so that a second stop of the same timer, as OnDestroy may ask for, does nothing.
    m_timers[n] = 0;
}

int CIntroDlg::OnCreate(CREATESTRUCT* cs) {
    const std::string folder = media::DataFolder();
    // The picture source is set before the base class creates the window, so it is in place for
    // whatever the base does during creation.
    SetImageSource(folder.c_str(), kIntroArchive, kFirstPicture);
    if (CPresenterDlg::OnCreate(cs) == -1)
        return -1;
    std::fill(std::begin(m_timers), std::end(m_timers), UINT_PTR(0));
    m_movieEnded = m_busy = FALSE;
    // Published only once the base creation has succeeded, so Current() does not hand out a dialog
    // that failed there.
    g_intro = this;
    if (TheApp().m_settings[core::kSetIntroChoice] != kMovie) {
        StartStills();
        return 0;
    }
    m_stage = "movie";
    const std::string movie = win::MapPath(folder + kMovieFile);
    if (!m_player.Open(m_hWnd, movie.c_str())) {
        // No movie to show: the still pictures in its place.
        win::DebugPrintf("intro: cannot open %s (%lu)\r\n", movie.c_str(),
                         static_cast<unsigned long>(m_player.LastError()));
        // The failed player is closed first, so that OnLButtonDown does not take the stills for a
        // running movie.
        m_player.Close();
        StartStills();
        return 0;
    }
    // The open handles the program's messages while the file loads, so the timer that plays
    // the movie starts only once the device is there: a slow load must not play it before.
    StartTimer(5, 100);
    return 0;
}

// Also the fallback for a movie that fails to open or to play, so it relies on nothing the movie
// path has set up. Timer 4 then gives the pictures 200 ms before Greeting takes over.
void CIntroDlg::StartStills() {
    m_stage = "stills";
    if (MusicOn())
        TheApp().PlayClip(kMusicChannel, kMusic, kMusicVolume, 1);
    LoadPicture(*this, kIntroArchive, kEmptyStage);
    LoadPicture(*this, kIntroArchive, kBoardPicture);
    StartTimer(4, 200);
}

void CIntroDlg::OnMovieEnded() {
    // The end may be reported more than once, for instance by the player and by the notice a click
    // posts. A second run would restart the music and the greeting.
    if (m_movieEnded)
        return;
    m_movieEnded = TRUE;
    // Must come before PlayClip: the player holds the sound device while it has the movie.
    m_player.Close();  // the sound comes back
    if (MusicOn())
        TheApp().PlayClip(kMusicChannel, kMusic, kMusicVolume, 1);
    LoadPicture(*this, kIntroArchive, kEmptyStage);
    LoadPicture(*this, kKingArchive, kBoardPicture);
    Greeting();
    StartTimer(1, 200);
}

// Blocks until the welcome clip ends, but keeps handling messages, so timers and even the
// destruction of the window can happen inside it. That is why m_hWnd is tested in the loop and
// again after it.
void CIntroDlg::Greeting() {
    m_stage = "greeting";
    CChessApp& app = TheApp();
    // Frees the speech channel first, so the wait below is for the welcome clip and not for an
    // earlier one.
    app.StopChannel(kSpeechChannel);
    app.PlayClip(kSpeechChannel, kWelcome, 0, 0);
    // The welcome is heard out before the queen speaks; the program's messages go on meanwhile,
    // the user's input waits.
    while (app.IsChannelPlaying(kSpeechChannel) && m_hWnd) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 5);
        QThread::msleep(5);
    }
    if (!m_hWnd)
        return;
    ShowQueen();
    QueenSay(kGreeting);
    PlaySpeech();
    // The stage moves on only if nothing else changed it while the speech was being started.
    // Building a std::string makes this a comparison of text, not of pointers.
    if (m_stage == std::string("greeting"))
        m_stage = "waiting";
}

// Advances the intro one step per tick. One-shot steps stop their own timer first, since a timer
// set with SetTimer keeps firing until it is killed.
void CIntroDlg::OnTimer(UINT_PTR id) {
    if (m_busy)
        return;  // a tick that comes while another is handled is dropped
    // Needed because Greeting, called for timer 4, handles messages while it waits, and a tick
    // arriving then would enter this function again.
    m_busy = TRUE;
    switch (id) {
        case 5:
            StopTimer(5);
            if (!m_player.Play()) {
                win::DebugPrintf("intro: cannot play the movie (%lu)\r\n",
                                 static_cast<unsigned long>(m_player.LastError()));
                // The movie cannot be played: the sound back, and the still pictures.
                m_player.Close();
                StartStills();
            }
            break;
        case 4:
            StopTimer(4);
            Greeting();
            StartTimer(1, 200);
            break;
        case 1:
            // Timer 1 polls every 200 ms and keeps running while the queen still speaks.
            if (!IsSpeaking()) {
                StopTimer(1);
                m_waitStart = m_lastReading = timeGetTime();
                m_stage = "pause";
                StartTimer(2, 2000);
            }
            break;
        case 2:
            m_lastReading = timeGetTime();
            // Unsigned subtraction stays right when timeGetTime wraps round to zero. The timer's
            // period is 2000 ms, so the first tick normally passes the 500 ms test already.
            if (m_lastReading - m_waitStart >= 500) {
                StopTimer(2);
                m_fadeSteps = 0;
                // Without music there is nothing to fade: the stage stays "pause" and the first
                // tick of timer 3 closes the dialog.
                if (MusicOn())
                    m_stage = "fade";
                StartTimer(3, 50);
            }
            break;
        case 3:
            // Read again on each tick, so music switched off during the fade ends the intro at
            // once.
            if (!MusicOn()) {
                StopTimer(3);
                OnOK();
                break;
            }
            TheApp().FadeChannel(kMusicChannel, kFadeStep);
            // The count is raised before the test, so ticks 1 to 50 go on and tick 51 closes the
            // dialog: 51 ticks of 50 ms, about 2.5 seconds.
            if (++m_fadeSteps > kFadeSteps) {
                StopTimer(3);
                TheApp().StopChannel(kMusicChannel);
                OnOK();
            }
            break;
        default:
            break;
    }
    m_busy = FALSE;
}

LRESULT CIntroDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY) {
        win::DebugPrintf("intro: the movie ended (%u)\r\n", unsigned(wParam));
        // The notify code in wParam is only logged, so a movie that was aborted or failed leads to
        // the greeting just like one that played to its end.
        OnMovieEnded();
        return 0;
    }
    return CPresenterDlg::WindowProc(message, wParam, lParam);
}

// The first click during the movie skips to the greeting; a click at a later stage, or during the
// stills, ends the intro.
void CIntroDlg::OnLButtonDown(UINT, POINT) {
    if (m_player.IsOpen() && !m_movieEnded) {
        // Its end notice leads to the greeting.
        m_player.Close();
        // Tested again in case the end was already handled during Close. The notice is posted, not
        // sent, so the greeting with its long wait runs after this handler has returned.
        if (!m_movieEnded)
            PostMessage(MM_MCINOTIFY, MCI_NOTIFY_ABORTED, 0);
        return;
    }
    TheApp().StopChannel(kMusicChannel);
    OnOK();
}

void CIntroDlg::OnDestroy() {
    CPresenterDlg::OnDestroy();
    for (int n = 1; n <= 5; ++n)
        StopTimer(n);
    TheApp().StopChannel(kMusicChannel);
    if (g_intro == this)
        g_intro = nullptr;
}

// Covers a dialog closed while the movie is still open, which OnDestroy does not handle.
void CIntroDlg::PostNcDestroy() {
    if (m_player.IsOpen())
        m_player.Close();
    CPresenterDlg::PostNcDestroy();
}

// The choice given here decides only whether the dialog runs. Which path it takes is read from the
// settings in OnCreate, so the caller should pass that same setting.
void RunIntro(int choice) {
    if (choice != CIntroDlg::kMovie && choice != CIntroDlg::kStills)
        return;
    CIntroDlg dlg;
    dlg.DoModal();
}

// ---- CCreditsDlg ------------------------------------------------------------------------------

CCreditsDlg::CCreditsDlg(UINT templateId) : COSBDlg(templateId) {}

CCreditsDlg::~CCreditsDlg() {
    if (g_credits == this)
        g_credits = nullptr;
}

CCreditsDlg* CCreditsDlg::Current() {
    return g_credits;
}

int CCreditsDlg::OnCreate(CREATESTRUCT* cs) {
    const std::string folder = media::DataFolder();
    SetImageSource(folder.c_str(), kCreditsArchive, kCreditsPicture);
    if (COSBDlg::OnCreate(cs) == -1)
        return -1;
    auto* picture = new CDIB;
    // Uses the folder, archive and picture names that SetImageSource stored above.
    if (!picture->Load(GetImageFolder(), GetArchiveName(), GetBackgroundName())) {
        delete picture;
        win::DebugPrintf("credits: cannot read %s\r\n", kCreditsPicture);
        // Without its picture the dialog asks itself to close. g_credits is not set and no music
        // starts on this path.
        SendMessage(WM_CLOSE);
        return 0;
    }
    // The picture is handed to the dialog here and is not deleted by this function afterwards.
    SetBackground(picture);
    g_credits = this;
    // The window manager draws the frame: the client area is the picture's width and the
    // scroll bar beside it.
    const int width = picture->Width();
    // For a picture 500 wide the window becomes 520 wide, with the bar at x = 500 filling the last
    // 20.
    MoveWindow(0, 0, width + 20, 480, TRUE);
    if (CWnd* bar = GetDlgItem(kScrollBarId))
        bar->MoveWindow(width, 0, 20, 480, TRUE);
    if (TheApp().m_settings[core::kSetMusic])
        TheApp().PlayClip(6, kCreditsMusic, -700, 1);
    return 0;
}

void CCreditsDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar || bar->GetDlgCtrlID() != kScrollBarId)
        return;
    // The range of 440 in line steps of 4 makes 110 steps from one end to the other.
    ScrollSource(code, pos, bar, kLineStep, kScrollRange, CRect(0, 0, 500, 490));
}

void CCreditsDlg::OnDestroy() {
    COSBDlg::OnDestroy();
    if (TheApp().m_settings[core::kSetMusic]) {
        // Channel 6 has the same number as the intro's music channel. It is stopped before it is
        // released.
        TheApp().StopChannel(6);
        TheApp().ReleaseChannel(6);
    }
    if (g_credits == this)
        g_credits = nullptr;
}

// ---- CIntroVideoDlg ---------------------------------------------------------------------------

CIntroVideoDlg::CIntroVideoDlg() : CDialog(kTemplate, nullptr) {}
CIntroVideoDlg::~CIntroVideoDlg() = default;

int CIntroVideoDlg::OnCreate(CREATESTRUCT* cs) {
    if (CDialog::OnCreate(cs) == -1)
        return -1;
    const std::string movie = win::MapPath(media::DataFolder() + kMovieFile);
    if (!m_player.Open(m_hWnd, movie.c_str())) {
        ::OutputDebugString("no handle to the AVI!\r\n");
        // Creation still succeeds without a movie: the dialog stays empty until a key or click
        // ends it.
        return 0;
    }
    m_player.PutDestination(0, 0);
    m_player.Play();  // gives the sound device up while it plays
    return 0;
}

LRESULT CIntroVideoDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY)
        return 0;  // the movie stays on its last picture until the user ends it
    return CDialog::WindowProc(message, wParam, lParam);
}

// Keys and both mouse buttons act as the OK button, so the dialog ends by its usual command route.
void CIntroVideoDlg::OnKeyDown(UINT, UINT, UINT) {
    SendMessage(WM_COMMAND, IDOK, 0);
}
void CIntroVideoDlg::OnLButtonDown(UINT, POINT) {
    SendMessage(WM_COMMAND, IDOK, 0);
}
void CIntroVideoDlg::OnRButtonDown(UINT, POINT) {
    SendMessage(WM_COMMAND, IDOK, 0);
}

void CIntroVideoDlg::OnDestroy() {
    CDialog::OnDestroy();
    // The movie must let go of the sound device before StartSound can take it again below.
    m_player.Close();  // closes the movie when one is open
    CChessApp& app = TheApp();
    app.ResetSoundState();
    CWnd* main = AfxGetMainWnd();
    if (!app.StartSound(main ? main->m_hWnd : nullptr))
        ::OutputDebugString("oh, no! couldn't restart direct sound!\r\n");
}

// ---- Automation -------------------------------------------------------------------------------

namespace {

// "clips": the clips started since last asked, "channel:id" separated by spaces.
std::string StartedClipsText(const std::string&) {
    std::string out;
    // Two clips give "6:0010 5:5896"; the separator is left out before the first one.
    for (const std::string& clip : CChessApp::TakeStartedClips())
        out += (out.empty() ? "" : " ") + clip;
    return out.empty() ? "none" : out;
}

// "intro": "none", or the stage and the queen's row ("greeting row 9").
std::string IntroText(const std::string&) {
    CIntroDlg* intro = CIntroDlg::Current();
    if (!intro)
        return "none";
    std::string text = intro->Stage();
    // While the queen is away the answer is the stage alone.
    if (CTalkingSprite* queen = intro->GetQueen())
        text += " row " + std::to_string(queen->GetRow());
    return text;
}

// "credits": "none", or the picture's offset ("offset 440").
std::string CreditsText(const std::string&) {
    CCreditsDlg* credits = CCreditsDlg::Current();
    return credits ? "offset " + std::to_string(credits->GetSourceY()) : "none";
}

// "presenter": "none", or "queen <row> speaking <0|1> result <id>" ("queen none" while she is
// away) of the presenter dialog that is showing.
std::string PresenterText(const std::string&) {
    CPresenterDlg* dlg = CPresenterDlg::Current();
    if (!dlg)
        return "none";
    CTalkingSprite* queen = dlg->GetQueen();
    return "queen " + (queen ? std::to_string(queen->GetRow()) : std::string("none")) +
           " speaking " + std::to_string(dlg->IsSpeaking() ? 1 : 0) + " result " +
           std::to_string(dlg->GetResult());
}

// "channel <n>": "playing" or "idle".
std::string ChannelText(const std::string& arg) {
    // Text that is not a number gives 0 from atoi, so it ends in "error" like a channel outside 1
    // to 9.
    const int channel = std::atoi(arg.c_str());
    if (channel < 1 || channel > 9)
        return "error";
    return TheApp().IsChannelPlaying(channel) ? "playing" : "idle";
}

}  // namespace

void RegisterIntroAutomation() {
    win::RegisterAutomationCommand("channel", ChannelText);
    win::RegisterAutomationCommand("presenter", PresenterText);
    win::RegisterAutomationCommand("clips", StartedClipsText);
    win::RegisterAutomationCommand("intro", IntroText);
    win::RegisterAutomationCommand("credits", CreditsText);
}
