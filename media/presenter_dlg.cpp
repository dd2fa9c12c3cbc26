/*
 * Stages a talking figure and two buttons on a picture dialog. The expected order is ShowQueen,
 * QueenSay for each clip, then PlaySpeech, which pumps events, advances the mouth and flushes
 * until the speech ends or something stops it. The sprite list owns the sprites once they are
 * inserted; the member pointers only refer to them and are cleared when the sprites go. Events
 * handled inside the speech loop can change those pointers, so they are tested again after each
 * pump.
 */
#include "media/presenter_dlg.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <string>

#include "core/chess_app.h"
#include "media/dib_palette.h"
#include "media/media_host.h"
#include "media/talking_sprite.h"
#include "platform/afx/win_app.h"
#include "platform/win/time.h"
#include "platform/win/window.h"

namespace {

constexpr char kQueenArchive[] = "queen.bag";
constexpr char kQueenPicture[] = "GGQUEEN.bmp";
constexpr char kCrownArchive[] = "QUEEN.bag";
constexpr char kCrownPicture[] = "GGcrown.bmp";
constexpr char kButtonArchive[] = "great2.bag";
constexpr char kViewPicture[] = "view.bmp";
constexpr char kExitPicture[] = "exit.bmp";
constexpr char kButtonClip[] = "9000";
constexpr char kQueenClip[] = "9202";
// How long one loop step waits for something to happen: well under a mouth tick (1/60 s).
constexpr int kStepWaitMs = 8;

// Notices a left press or a key press reaching any widget while it watches, and lets it go on
// to its widget.
class InputWatch : public QObject {
  public:
    // A filter on the application object sees the events of every widget. Its life is one
    // PumpMessages call, and the destructor removes it on each way out.
    InputWatch() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool Seen() const { return m_seen; }

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Qt passes input through window objects as well as widgets; only delivery to a widget
        // counts here.
        if (!watched->isWidgetType())
            return false;
        if (e->type() == QEvent::KeyPress)
            m_seen = true;
        else if (e->type() == QEvent::MouseButtonPress &&
                 static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            m_seen = true;
        return false;
    }

  private:
    bool m_seen = false;
};

// The dialog created last, or null once that one is gone.
CPresenterDlg* g_current = nullptr;

}  // namespace

CPresenterDlg* CPresenterDlg::Current() {
    return g_current;
}

CPresenterDlg::CPresenterDlg(UINT templateId) : CPictureDlg(templateId) {}

CPresenterDlg::~CPresenterDlg() {
    // A newer dialog may have taken the place, and its entry must survive this one's end.
    if (g_current == this)
        g_current = nullptr;
    // The sprites belong to the dialog's list, which deletes them with the window.
    m_pQueen = nullptr;
    m_pCrown = nullptr;
}

int CPresenterDlg::OnCreate(CREATESTRUCT* cs) {
    SetCaptioned(FALSE);
    if (CPictureDlg::OnCreate(cs) == -1)
        return -1;
    m_speaking = m_interrupted = m_busy = m_timedEvent = FALSE;
    m_pQueen = nullptr;
    m_pCrown = nullptr;
    m_pViewButton = m_pExitButton = nullptr;
    m_result = m_unused1 = m_unused2 = 0;
    // Set only after the base has succeeded, so a dialog that failed to be created is never the
    // current one.
    g_current = this;
    return 0;
}

// Silences the queen while her sprite still exists, then clears the pointers before the base
// handles the destruction. If this happens during PlaySpeech, the null queen ends its loop and
// skips its closing steps.
void CPresenterDlg::OnDestroy() {
    if (m_pQueen)
        m_pQueen->StopSpeaking();
    m_pQueen = nullptr;
    m_pCrown = nullptr;
    m_pViewButton = m_pExitButton = nullptr;
    m_speaking = FALSE;
    if (g_current == this)
        g_current = nullptr;
    CPictureDlg::OnDestroy();
}

void CPresenterDlg::AddSprite(CSprite* sprite, BOOL redraw) {
    if (!sprite)
        return;
    GetSpriteList().Insert(sprite);
    if (redraw) {
        RenderRect(nullptr);
        BlitRect(nullptr);
        AddDirtyRect(CRect(0, 0, 640, 480));
        FlushDirtyRects();
    }
}

void CPresenterDlg::ShowQueen() {
    if (m_pQueen)
        return;
    const std::string folder = media::DataFolder();
    auto* queen = new CTalkingSprite;
    // Until the sprite is inserted in the list nobody else owns it, so a failed load deletes it
    // here. m_pQueen is set only on success, which leaves a later call free to try again.
    if (!LoadTalkingQueen(queen, kQueenArchive, kQueenPicture, kQueenAt, kQueenRows, this)) {
        delete queen;
        return;
    }
    if (GetPalette())
        queen->MapColorsToPalette(GetPalette());
    m_pQueen = queen;
    TheApp().PlayClip(kEffectChannel, kQueenClip, 0, 0);
    AddSprite(queen, TRUE);

    auto* crown = new CSprite;
    if (!crown->Load(folder.c_str(), kCrownArchive, kCrownPicture)) {
        delete crown;
        // The queen stays without her crown; HideQueen copes with a null crown.
        return;
    }
    crown->SetPosition(kCrownAt.x, kCrownAt.y);
    if (GetPalette())
        crown->MapColorsToPalette(GetPalette());
    GetSpriteList().Insert(crown);
    m_pCrown = crown;
    // The queen has already been drawn with the whole dialog, so only the part around the crown is
    // composed again.
    const CRect area(480, 10, 620, 247);
    RenderRect(&area);
    AddDirtyRect(area);
    FlushDirtyRects();
}

// Clips must be queued after ShowQueen and before PlaySpeech, which sends the queen away when it
// finishes.
void CPresenterDlg::QueenSay(int clipId) {
    if (m_pQueen)
        m_pQueen->Speak(clipId);
}

void CPresenterDlg::PlaySpeech() {
    if (!m_pQueen)
        return;
    m_speaking = TRUE;
    // The pump comes first because its handlers may take the queen away, and the tests after it
    // keep Tick from using a null pointer. A finished speech, a click or key and a pending quit
    // all leave through the same stop and hide below.
    while (PumpMessages() && m_pQueen && m_pQueen->IsSpeaking()) {
        m_pQueen->Tick();
        FlushDirtyRects();
    }
    if (m_pQueen) {
        StopSpeech();
        HideQueen();
    }
}

void CPresenterDlg::StopSpeech() {
    if (m_pQueen)
        m_pQueen->StopSpeaking();
    RenderRect(nullptr);
    BlitRect(nullptr);
    m_speaking = FALSE;
}

void CPresenterDlg::HideQueen() {
    if (m_pCrown) {
        RemoveSprite(m_pCrown);
        m_pCrown = nullptr;
    }
    if (m_pQueen) {
        m_pQueen->StopSpeaking();
        RemoveSprite(m_pQueen);
    }
    // The sprites are already out of the list, so composing this area brings back what lay behind
    // them.
    const CRect area(440, 15, 608, 282);
    RenderRect(&area);
    AddDirtyRect(area);
    FlushDirtyRects();
    TheApp().PlayClip(kEffectChannel, kQueenClip, 0, 0);
    m_pQueen = nullptr;
}

bool CPresenterDlg::PumpMessages() {
    // Stays FALSE when a pending quit ends the step, so WasInterrupted tells a click or key from a
    // quit.
    m_interrupted = FALSE;
    MSG msg;
    // A quit stays queued for the loop that ends the program.
    if (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) && msg.message == WM_QUIT)
        return false;
    InputWatch watch;
    // Everything that waits now (the program's messages come as Qt events too), or whatever
    // arrives within one step; the timer ends the wait, so the loop never spins.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(kStepWaitMs);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // Takes what the first call's handlers have posted, this time without waiting.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (watch.Seen()) {
        m_interrupted = TRUE;
        return false;
    }
    // The events just handled may have asked to quit, so the check is repeated before any idle
    // work.
    if (::PeekMessage(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) && msg.message == WM_QUIT)
        return false;
    // Idle: the program's idle work, both passes.
    if (CWinApp* app = AfxGetApp()) {
        app->OnIdle(0);
        app->OnIdle(1);
    }
    return true;
}

void CPresenterDlg::AddViewExitButtons() {
    const std::string folder = media::DataFolder();
    auto make = [&](LPCSTR picture, int id, POINT at) -> CButtonSprite* {
        auto* button = new CButtonSprite;
        if (!button->Load(folder.c_str(), kButtonArchive, picture)) {
            delete button;
            return nullptr;
        }
        // Must follow the load, which resets the grid to a single cell; Setup then splits the
        // picture into its released and pressed halves.
        button->Setup(at.x, at.y, kButtonClip, kButtonClip);
        button->SetID(id);
        if (GetPalette())
            button->MapColorsToPalette(GetPalette());
        GetSpriteList().Insert(button);
        return button;
    };
    // At (4000, 4000) the cell misses the back buffer, so RenderCell draws nothing, and no click
    // inside the dialog can hit it. A failed load leaves the pointer null, which SetButtonState
    // allows for.
    m_pViewButton = make(kViewPicture, kViewId, kOffScreen);
    m_pExitButton = make(kExitPicture, kExitId, kExitAt);
    RenderRect(nullptr);
    BlitRect(nullptr);
}

void CPresenterDlg::SetButtonState(BOOL on) {
    if (m_pViewButton) {
        const POINT at = on ? kViewAt : kOffScreen;
        m_pViewButton->SetPosition(at.x, at.y);
    }
    // Composing everything covers both the place the button left and the one it moved to.
    RenderRect(nullptr);
    BlitRect(nullptr);
}

// The sprite is not put in the dialog's list: the caller receives it and must insert or delete it.
CSprite* CPresenterDlg::LoadKingSprite(LPCSTR member) {
    const std::string folder = media::DataFolder();
    auto* sprite = new CSprite;
    if (!sprite->Load(folder.c_str(), kButtonArchive, member)) {
        delete sprite;
        media::ShowMessage("couldn't load king sprite");
        return nullptr;
    }
    sprite->SetPosition(0, 0);
    return sprite;
}

void CPresenterDlg::SetTimedEvent(WORD delayMs) {
    m_timedEvent = TRUE;
    m_timedEventStart = timeGetTime();
    m_timedEventDelay = delayMs;
}
