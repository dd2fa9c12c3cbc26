/*
 * Plays a scripted scene of pictures, palette fades, a talking queen, speech, music and a rating
 * chart, then closes itself. RunKingScene sets kind and history and runs the dialog; OnCreate
 * turns the kind into steps in the shared scene script, and the first showing starts a timer. A
 * tick runs at most one step through NextStep and RunOp, or waits for speech, queen or music.
 * During a fade NextStep hands out fade steps and the script stands still. Sprites in the dialog's
 * list belong to it; the members only point at them.
 */
#include "commentary/king_scene_dlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/player_history.h"
#include "core/spoken_numbers.h"
#include "core/user_settings.h"
#include "frames/profile_steps.h"
#include "media/charts.h"
#include "media/dib.h"
#include "media/dib_palette.h"
#include "media/media_host.h"
#include "media/sprite.h"
#include "media/talking_sprite.h"
#include "platform/afx/automation.h"
#include "platform/afx/client_dc.h"
#include "platform/afx/cstring.h"
#include "platform/afx/msgbox.h"
#include "platform/gdi/paint_dc.h"
#include "platform/gdi/palette.h"
#include "platform/win/crt.h"
#include "platform/win/kernel.h"
#include "resources/string_ids.h"

namespace {

constexpr char kKingArchive[] = "king.bag";
constexpr char kQueenArchive[] = "queen.bag";
constexpr char kCrownArchive[] = "QUEEN.bag";
constexpr char kQueenPicture[] = "strip6.bmp";
constexpr char kCrownPicture[] = "crown.bmp";
constexpr char kMorphPicture[] = "king9.bmp";
constexpr char kQueenPalettePicture[] = "qpal.bmp";
constexpr char kBlackBackground[] = "iblack.bmp";
constexpr char kBoardBackground[] = "bordmax.bmp";
constexpr char kFadeBackground[] = "bord2.bmp";
constexpr char kQueenClip[] = "9202";
constexpr POINT kQueenAt{496, 95};
constexpr POINT kCrownAt{484, 34};
constexpr int kQueenRows = 73;
// Covers the places of the queen and her crown, so that one dirty rectangle repaints both when
// they come or go.
constexpr RECT kQueenArea{480, 10, 620, 247};
constexpr RECT kWholeDialog{0, 0, 640, 480};
// Frames are drawn in the order they are shown (a later one over an earlier one: their depth
// is their index); the queen and her crown above every frame.
constexpr int kQueenDepth = 40;
constexpr int kCrownDepth = 41;

// The scene that is showing, for the automation command. It is set once the window has been
// created and cleared when that same scene goes.
CKingSceneDlg* g_current = nullptr;

std::string TextOf(unsigned int id) {
    CString text;
    text.LoadString(id);
    return text.str();
}

// PC_RESERVED marks an entry as one for palette animation, which GDI requires of the entries that
// AnimatePalette is to change.
void SetEntry(PALETTEENTRY& e, BYTE r, BYTE g, BYTE b) {
    e.peRed = r;
    e.peGreen = g;
    e.peBlue = b;
    e.peFlags = PC_RESERVED;
}

// The frame-name table of each kind: index, name.
struct FrameEntry {
    int index;
    const char* name;
};
// The queen and her crown are cut out on their key colour: they are drawn see-through while
// the scene's full-screen frames are drawn opaque.
template <class Base>
class KeyedSprite : public Base {
  public:
    // Sends the opaque path back to Render, so that the key colour stays see-through even where
    // the dialog asks for opaque drawing.
    int RenderOpaque(CDIB* destination, const RECT* clip) override {
        return this->Render(destination, clip);
    }
};

// Matches `sprite` to the palette's entries that no fade animates, so that the queen keeps her
// colours while the King's picture morphs (the scene palette keeps her colours there).
void MapToStillEntries(CSprite* sprite, const DibPalette& palette) {
    const int count = palette.GetEntryCount();
    if (count <= 0)
        return;
    // Works on a copy of the palette, so the displayed one is left alone. Overwriting the animated
    // range with entry 0 takes those colours out of the matching.
    gdi::LogPaletteBlock block(count);
    PALETTEENTRY* entries = block.Entries();
    palette.GetPaletteEntries(0, UINT(count), entries);
    // The palette may be shorter than the animated range, so the end is cut to its count.
    const int last = std::min(count, CKingSceneDlg::kFirstEntry + CKingSceneDlg::kAnimatedEntries);
    for (int i = CKingSceneDlg::kFirstEntry; i < last; ++i)
        entries[i] = entries[0];  // the first of equal entries is the one matched
    CPalette still;
    if (still.CreatePalette(block.get()))
        sprite->MapColorsToPalette(&still);
}

constexpr FrameEntry kWelcomeFrames[] = {
    {0, "bordmax.bmp"}, {1, "bord2.bmp"}, {2, "e2.bmp"}, {3, "e3.bmp"}, {4, "e4.bmp"},
    {5, "e5.bmp"},      {6, "e6.bmp"},    {7, "e7.bmp"}, {8, "e8.bmp"}, {9, "e9.bmp"}};

}  // namespace

CKingSceneDlg* CKingSceneDlg::Current() {
    return g_current;
}

CKingSceneDlg::CKingSceneDlg(CWnd* parent) : CPictureDlg(IDD_KING_SCENE) {
    m_pParentWnd = parent;
}

// Covers the case in which the scene goes without OnDestroy having cleared the pointer.
CKingSceneDlg::~CKingSceneDlg() {
    if (g_current == this)
        g_current = nullptr;
}

const char* CKingSceneDlg::FrameName(int i) const {
    return i >= 0 && i < kFrameCount ? m_frameNames[i] : "";
}

// Clears the table first, so an index without a picture holds an empty name, which ShowFrame
// treats as missing. Kinds 1 and 2 differ only in the pictures at 0 to 2: kind 1 gives won.bmp,
// won1.bmp and won2.bmp, then g1.bmp to g8.bmp at 3 to 10.
void CKingSceneDlg::FillFrameNames() {
    std::memset(m_frameNames, 0, sizeof m_frameNames);
    auto put = [this](int i, const char* name) {
        std::snprintf(m_frameNames[i], kFrameNameSize, "%s", name);
    };
    switch (m_kind) {
        case 0:
            for (const FrameEntry& f : kWelcomeFrames)
                put(f.index, f.name);
            break;
        case 1:
        case 2: {
            const char* base = m_kind == 1 ? "won" : "lost";
            char name[kFrameNameSize];
            std::snprintf(name, sizeof name, "%s.bmp", base);
            put(0, name);
            std::snprintf(name, sizeof name, "%s1.bmp", base);
            put(1, name);
            std::snprintf(name, sizeof name, "%s2.bmp", base);
            put(2, name);
            for (int g = 1; g <= 8; ++g) {
                std::snprintf(name, sizeof name, "g%d.bmp", g);
                put(2 + g, name);
            }
            put(11, "bordmin.bmp");
            put(12, "bordmax.bmp");
            break;
        }
        case 3:
            put(0, "bordmax.bmp");
            break;
        default:
            break;
    }
}

// ---- Creation and the window's life ------------------------------------------------------

int CKingSceneDlg::OnCreate(CREATESTRUCT* cs) {
    CChessApp& app = TheApp();
    // The trailing parentheses zero the arrays, so entries that no picture sets stay black.
    m_paletteA.reset(new PALETTEENTRY[kPaletteSize]());
    m_paletteB.reset(new PALETTEENTRY[kPaletteSize]());
    m_working.reset(new PALETTEENTRY[kPaletteSize]());
    m_queenPalette.reset(new PALETTEENTRY[kPaletteSize]());
    SetCaptioned(FALSE);
    const char* background =
        app.m_paletteDisplay ? kBlackBackground
                             : (m_kind == 0 || m_kind == 3 ? kBoardBackground : kBlackBackground);
    const std::string folder = media::DataFolder();
    SetImageSource(folder.c_str(), kKingArchive, background);
    if (CPictureDlg::OnCreate(cs) == -1)
        return -1;
    const std::string name = app.m_userName;
    const std::string king = TextOf(kTextAdaptiveName), versus = TextOf(kTextVersus);
    m_title = IsWhiteHuman() ? king + " " + versus + " " + name : name + " " + versus + " " + king;
    SetWindowText(m_title.c_str());
    SetTransparentRender(FALSE);
    m_lowMemory = app.m_physicalMemory <= kLowMemoryBytes;
    FillFrameNames();
    // Set only after the base class has created the window, so a failed creation leaves no scene
    // on record.
    g_current = this;
    // Needs m_kind and m_history, which is why RunKingScene sets both before DoModal.
    BuildScript(m_kind);
    return 0;
}

// The template, loaded after the window is made, brings a title of its own: the scene's again.
BOOL CKingSceneDlg::OnInitDialog() {
    CPictureDlg::OnInitDialog();
    SetWindowText(m_title.c_str());
    return TRUE;
}

void CKingSceneDlg::OnShowWindow(BOOL show, UINT status) {
    CPictureDlg::OnShowWindow(show, status);
    // Later showings must not start the timer again. Windows raises the period of 1 ms to its own
    // minimum, so ticks come about as fast as timers allow.
    if (show && !m_shownOnce) {
        m_shownOnce = TRUE;
        m_timer = SetTimer(kTimerId, 1, nullptr);
    }
}

void CKingSceneDlg::OnDestroy() {
    if (m_timer)
        KillTimer(kTimerId);
    m_timer = 0;
    // The queen must stop speaking while she still exists, since the base class takes the listed
    // sprites away below.
    if (m_queen)
        m_queen->StopSpeaking();
    // The listed sprites go with the window; the frames shown were listed.
    for (int i = 0; i < kFrameCount; ++i) {
        if (m_frameShown[i]) {
            m_frames[i] = nullptr;
            m_frameLoaded[i] = m_frameShown[i] = FALSE;
        }
    }
    m_queen = nullptr;
    m_crown = nullptr;
    if (g_current == this)
        g_current = nullptr;
    CPictureDlg::OnDestroy();
}

void CKingSceneDlg::PostNcDestroy() {
    CChessApp& app = TheApp();
    for (int channel : {kSpeechChannel, kMusicChannel}) {
        app.StopChannel(channel);
        app.ReleaseChannel(channel);
    }
    m_paletteA.reset();
    m_paletteB.reset();
    m_working.reset();
    m_queenPalette.reset();
    // Frames that were shown have had their flags cleared in OnDestroy, so this deletes only those
    // loaded but never listed and nothing is deleted twice.
    for (int i = 0; i < kFrameCount; ++i) {
        if (m_frameLoaded[i] && !m_frameShown[i])
            delete m_frames[i];
        m_frames[i] = nullptr;
        m_frameLoaded[i] = FALSE;
    }
}

void CKingSceneDlg::OnMove(int x, int y) {
    CPictureDlg::OnMove(x, y);
    if (m_chartShown)
        DrawChart();
}

void CKingSceneDlg::OnSize(UINT type, int cx, int cy) {
    CPictureDlg::OnSize(type, cx, cy);
}

// The chart lies on the screen only, so a repaint draws it again over the picture.
void CKingSceneDlg::OnPaint() {
    CPictureDlg::OnPaint();
    if (m_chartShown)
        DrawChart();
}

// ---- The script ------------------------------------------------------------------------------

void CKingSceneDlg::AddStepArg(int op, int arg) {
    TheSceneScript().AddStepArg(op, arg);
}

// Refills the one shared script and starts it from the first step. In the welcome scene 15 shows
// the board, 3 waits for the given milliseconds, 4 brings in the queen, 12 starts the fade, 19
// waits for the music and 20 closes. The result scenes bring her in only after step 14, because a
// change of background removes every listed sprite.
void CKingSceneDlg::BuildScript(int kind) {
    TheSceneScript().Clear();
    m_nextStep = 0;
    switch (kind) {
        case 0:
            AddStepArg(15);
            AddStepArg(3, 1500);
            AddStepArg(4);
            AddStepArg(3, 1000);
            BuildWelcomeSpeech();
            AddStepArg(12);
            AddStepArg(18);
            AddStepArg(19);
            AddStepArg(3, 1000);
            AddStepArg(20);
            break;
        case 1:
        case 2:
            AddStepArg(13);
            AddStepArg(18);
            AddStepArg(14);
            AddStepArg(19);
            AddStepArg(4);
            BuildResultSpeech();
            AddStepArg(3, 1000);
            AddStepArg(5);
            AddStepArg(17);
            AddStepArg(3, 1000);
            AddStepArg(20);
            break;
        case 3:
            BuildRatingChangeSpeech();
            AddStepArg(3, 1000);
            AddStepArg(20);
            break;
        default:
            break;
    }
    // Added for every kind, so even an unknown one closes the dialog. Where a 20 has already run,
    // m_closing keeps this one from being reached.
    AddStepArg(20);
}

// Without a history the speech is left out and the rest of the scene still runs. The leading :: is
// needed because the member hides the free function of the same name.
void CKingSceneDlg::BuildWelcomeSpeech() {
    if (m_history)
        ::BuildWelcomeSpeech(TheSceneScript(), ReadSceneFacts(*m_history, false));
}

void CKingSceneDlg::BuildResultSpeech() {
    if (m_history)
        ::BuildResultSpeech(TheSceneScript(), ReadSceneFacts(*m_history, true));
}

void CKingSceneDlg::BuildRatingChangeSpeech() {
    if (m_history)
        ::BuildRatingChangeSpeech(TheSceneScript(), ReadSceneFacts(*m_history, false));
}

// While a fade is active it returns step 18 without moving on in the script, so one 18 in the
// script stands for the whole fade. By the time the script's own 18 comes up the fade is over and
// it does nothing. Past the end it returns op 0, which also does nothing.
SceneStep CKingSceneDlg::NextStep() {
    if (m_fadeActive)
        return SceneStep{18, -1};
    const SceneScript& script = TheSceneScript();
    if (m_nextStep >= script.Count())
        return SceneStep{0, -1};
    return script.At(m_nextStep++);
}

void CKingSceneDlg::OnTimer(UINT_PTR id) {
    if (id != kTimerId) {
        CPictureDlg::OnTimer(id);
        return;
    }
    if (m_closing || !m_hWnd)
        return;
    CChessApp& app = TheApp();
    // Step 19 itself does nothing; this test holds the script for as long as the music plays. With
    // music switched off the next tick goes straight on.
    if (m_op == 19 && app.IsChannelPlaying(kMusicChannel))
        return;
    // The queen's speech is driven from here, one Tick for each timer tick. Once she has finished,
    // her step is released and the same tick goes on to the next one.
    if (m_queenTalking) {
        if (m_queen && m_queen->IsSpeaking()) {
            m_queen->Tick();
            FlushDirtyRects();
            return;
        }
        m_queenTalking = FALSE;
        m_stepBusy = FALSE;
    }
    // The busy flag also stops nested ticks: a message box opened inside RunOp handles messages,
    // and a timer message among them must not start another step.
    if (app.IsChannelPlaying(kSpeechChannel) || m_stepBusy)
        return;
    m_stepBusy = TRUE;
    const SceneStep step = NextStep();
    m_op = step.op;
    m_arg = step.arg;
    RunOp(step.op, step.arg);
    // After QueenSay the step stays busy until she has finished; other steps end as soon as RunOp
    // returns.
    if (!m_queenTalking)
        m_stepBusy = FALSE;
}

void CKingSceneDlg::RunOp(int op, int arg) {
    CChessApp& app = TheApp();
    const bool paletteDisplay = app.m_paletteDisplay != 0;
    switch (op) {
        case 1:
            SayClipNumber(WORD(arg));
            break;
        case 3:
            // Negative values are raised to 0, since -1 as a DWORD would mean an endless sleep.
            // The sleep blocks the window's thread, so nothing is repainted meanwhile.
            Sleep(DWORD(std::max(arg, 0)));
            break;
        case 4:
            QueenIn();
            break;
        case 5:
            QueenOut();
            break;
        case 6:
            QueenSay(arg);
            break;
        case 8:
        case 9:
        case 10:
            ShowChart(op);
            break;
        case 11:
            HideChart();
            break;
        case 12:
            // Clears m_fadeActive, which is set again only at the end of this step, when frames
            // and palettes are ready. On a display without palettes ChangeBackground drops the
            // frames shown so far, so frame 2 is shown after it.
            SetUpFade(6, 14, 3, FALSE, FALSE);
            app.PlayClip(kEffectChannel, kQueenClip, 0, 0);
            ShowFrame(1);
            LoadMorphPalettes();
            if (paletteDisplay)
                ShowPalette(m_paletteB.get());
            else
                ChangeBackground(kFadeBackground);
            Sleep(700);
            ShowFrame(2);
            PlayMusic();
            m_fadeActive = TRUE;
            break;
        case 13:
            // Frame 0 counts as already changed, so the first rise keeps it on the screen. The
            // first turn is followed by a pause.
            SetUpFade(9, 8, 1, TRUE, TRUE);
            LoadMorphPalettes();
            if (paletteDisplay)
                ShowPalette(m_paletteB.get());
            else
                ChangeBackground(kFadeBackground);
            PlayMusic();
            ShowFrame(0);
            // Palette A is what the fade shows at weight 0, so the first step, weight 125, carries
            // on from this picture.
            ShowPalette(m_paletteA.get());
            Sleep(2000);
            m_fadeActive = TRUE;
            break;
        case 14:
            ShowFrame(11);
            RemoveFrame(11);
            if (paletteDisplay) {
                if (LoadQueenPalette())
                    ShowPalette(m_queenPalette.get());
            } else {
                ChangeBackground(kBoardBackground);
            }
            // Must follow ChangeBackground, which would otherwise take this frame away with the
            // other sprites.
            ShowFrame(12);
            break;
        case 15:
        case 16:
            // The display test comes first, so the picture is not loaded, and no error shown, on a
            // display without palettes.
            if (paletteDisplay && LoadQueenPalette())
                ShowPalette(m_queenPalette.get());
            ShowFrame(0);
            break;
        case 17:
            Redraw();
            break;
        case 18:
            if (m_fadeActive)
                FadeStep();
            break;
        case 20:
            CloseScene();
            break;
        default:  // 0, 2 and 19 do nothing; 7 was stored as its part clips (19 makes the next tick
                  // wait for the music)
            break;
    }
}

// Waits in steps of 10 ms for the last speech, without handling messages. m_closing makes sure
// that EndDialog is called once and that ticks still to come do nothing.
void CKingSceneDlg::CloseScene() {
    CChessApp& app = TheApp();
    while (app.IsChannelPlaying(kSpeechChannel))
        Sleep(10);
    if (m_closing)
        return;
    m_closing = TRUE;
    EndDialog(IDOK);
}

// ---- Frames and backgrounds ------------------------------------------------------------------

void CKingSceneDlg::ShowFrame(int i) {
    if (i < 0 || i >= kFrameCount)
        return;
    if (m_frameShown[i])
        RemoveFrame(i);
    auto* sprite = new CSprite;
    const std::string folder = media::DataFolder();
    if (!m_frameNames[i][0] || !sprite->Load(folder.c_str(), kKingArchive, m_frameNames[i])) {
        delete sprite;
        AfxMessageBox(kTextScenePictureMissing, MB_OK);
        return;
    }
    sprite->SetPosition(0, 0);
    sprite->SetZ(i);
    m_frames[i] = sprite;
    m_frameLoaded[i] = TRUE;
    GetSpriteList().Insert(sprite);
    m_frameShown[i] = TRUE;
    m_currentFrame = i;
    AddDirtyRect(kWholeDialog);
    FlushDirtyRects();
}

// Handles both owners: a listed frame goes through the sprite list, an unlisted one is deleted
// directly. An index out of range or an empty place is ignored, so a second call does no harm.
void CKingSceneDlg::RemoveFrame(int i) {
    if (i < 0 || i >= kFrameCount || !m_frames[i])
        return;
    if (m_frameShown[i])
        RemoveSprite(m_frames[i]);  // deletes it
    else
        delete m_frames[i];
    m_frames[i] = nullptr;
    m_frameLoaded[i] = m_frameShown[i] = FALSE;
    FlushDirtyRects();
}

// m_nextFrame moves on even if the picture could not be shown, so a missing picture is not tried
// again.
void CKingSceneDlg::AdvanceFadeFrame() {
    RemoveFrame(m_currentFrame);
    ShowFrame(m_nextFrame);
    ++m_nextFrame;
}

void CKingSceneDlg::ChangeBackground(const char* name) {
    if (!SetBackgroundName(name))
        return;
    CDIB probe;
    const std::string folder = media::DataFolder();
    // A trial load: if the picture cannot be read, the function leaves before the sprite pointers
    // are dropped and the old background is replaced.
    if (!probe.Load(folder.c_str(), kKingArchive, name)) {
        media::ShowMessage("Failed to load dialog's background.");
        return;
    }
    // The new background takes every listed sprite with the old one.
    for (int i = 0; i < kFrameCount; ++i) {
        if (m_frameShown[i]) {
            m_frames[i] = nullptr;
            m_frameLoaded[i] = m_frameShown[i] = FALSE;
        }
    }
    // She goes with the other sprites, so her talking flag is cleared too, or OnTimer would wait
    // on her. A later QueenIn creates her anew.
    m_queen = nullptr;
    m_crown = nullptr;
    m_queenTalking = FALSE;
    LoadBackground();
}

void CKingSceneDlg::Redraw() {
    AddDirtyRect(kWholeDialog);
    FlushDirtyRects();
    if (m_chartShown)
        DrawChart();
}

// ---- Palettes and the fade -------------------------------------------------------------------

void CKingSceneDlg::LoadMorphPalettes() {
    CDIB picture;
    const std::string folder = media::DataFolder();
    if (!picture.Load(folder.c_str(), kKingArchive, kMorphPicture)) {
        AfxMessageBox("Failed to load image1", MB_OK);
        return;
    }
    const RGBQUAD* colors = picture.GetColorTable();
    const int count = picture.GetColorCount();
    auto color = [&](int c) { return c < count ? colors[c] : RGBQUAD{0, 0, 0, 0}; };
    for (int j = 0; j < 15; ++j) {
        for (int i = 0; i < 15; ++i) {
            const int e = kFirstEntry + 15 * j + i;
            const RGBQUAD a = color(j), b = color(i);
            SetEntry(m_paletteA[e], a.rgbRed, a.rgbGreen, a.rgbBlue);
            SetEntry(m_paletteB[e], b.rgbRed, b.rgbGreen, b.rgbBlue);
        }
    }
}

bool CKingSceneDlg::LoadQueenPalette() {
    CDIB picture;
    const std::string folder = media::DataFolder();
    if (!picture.Load(folder.c_str(), kKingArchive, kQueenPalettePicture)) {
        AfxMessageBox(kTextSceneColoursMissing, MB_OK);
        return false;
    }
    const RGBQUAD* colors = picture.GetColorTable();
    const int count = picture.GetColorCount();
    // Entry e takes the picture's colour e directly, unlike the 15 x 15 scheme of the morph
    // palettes. A short colour table is filled up with black.
    for (int e = kFirstEntry; e <= 244; ++e) {
        const RGBQUAD c = e < count ? colors[e] : RGBQUAD{0, 0, 0, 0};
        SetEntry(m_queenPalette[e], c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
    return true;
}

void CKingSceneDlg::ShowPalette(const PALETTEENTRY* palette) {
    if (!palette || !m_working)
        return;
    std::copy(palette + kFirstEntry, palette + kFirstEntry + kSetEntries,
              m_working.get() + kFirstEntry);
    AnimateWorking();
}

// Expects w from 0 to 1000, where 0 is palette A and 1000 is palette B; this range keeps each
// result within a byte. For example, 200 in A and 100 in B at w = 250 give (100 * 250 + 200 * 750)
// / 1000 = 175.
void CKingSceneDlg::ShowBlend(int w) {
    if (!m_working || !m_paletteA || !m_paletteB)
        return;
    for (int e = kFirstEntry; e < kFirstEntry + kSetEntries; ++e) {
        const PALETTEENTRY& a = m_paletteA[e];
        const PALETTEENTRY& b = m_paletteB[e];
        auto mix = [w](BYTE x, BYTE y) { return BYTE((y * w + x * (1000 - w)) / 1000); };
        SetEntry(m_working[e], mix(a.peRed, b.peRed), mix(a.peGreen, b.peGreen),
                 mix(a.peBlue, b.peBlue));
    }
    AnimateWorking();
}

// A display without palettes shows no animation; the screen here is an image of the palette
// display, so what changed is blitted again.
void CKingSceneDlg::AnimateWorking() {
    DibPalette* palette = GetPalette();
    if (!TheApp().m_paletteDisplay || !palette)
        return;
    palette->AnimatePalette(kFirstEntry, kAnimatedEntries, m_working.get() + kFirstEntry);
    OnQueryNewPalette();
    BlitRect(nullptr);
    // The blit has just covered the chart, which is not part of the dialog's picture.
    if (m_chartShown)
        DrawChart();
}

// Prepares a rise from weight 0 but does not start it; the caller sets m_fadeActive. At least one
// step is enforced because FadeStep divides by it. More than 1000 steps would make the change per
// step 0, and the fade would never end.
void CKingSceneDlg::SetUpFade(int halfCycles, int steps, int nextFrame, BOOL frameChanged,
                              BOOL pause) {
    m_halfCyclesWanted = halfCycles;
    m_stepsPerHalfCycle = std::max(steps, 1);
    m_direction = 1;
    m_nextFrame = nextFrame;
    m_frameChanged = frameChanged;
    m_pauseAfterFirst = pause;
    m_weight = 0;
    m_halfCyclesDone = 0;
    m_fadeActive = FALSE;
}

void CKingSceneDlg::HalfCycleDone() {
    ++m_halfCyclesDone;
    if (m_pauseAfterFirst && m_halfCyclesDone == 1)
        Sleep(2000);
    if (m_halfCyclesDone >= m_halfCyclesWanted)
        m_fadeActive = FALSE;
}

// Moves the weight one step up or down and changes frames near the ends. With 14 steps d is 71, so
// a rise goes 71, 142 and so on to 994, and the 15th step is cut to 1000. The welcome fade starts
// at frame 2 and makes six half cycles: each of its three rises shows one new frame at its start
// and one at its top, frames 3 to 8.
void CKingSceneDlg::FadeStep() {
    const int d = 1000 / m_stepsPerHalfCycle;
    if (m_direction == 0) {
        m_weight -= d;
        if (m_weight < 1) {
            m_weight = 0;
            m_direction = 1;
            HalfCycleDone();
        }
        ShowBlend(m_weight);
        // Back at weight 0, the next rise is told to begin with a new frame.
        if (m_direction == 1)
            m_frameChanged = FALSE;
        return;
    }
    m_weight += d;
    if (m_weight > 999) {
        m_weight = 1000;
        m_direction = 0;
        HalfCycleDone();
    }
    ShowBlend(m_weight);
    // Tested after the blend, so the last weight is still shown, but a fade that ends at the top
    // brings in no further frame. The result fade, with nine half cycles, ends this way on frame
    // 8.
    if (!m_fadeActive)
        return;
    if (!m_frameChanged) {
        AdvanceFadeFrame();
        m_frameChanged = TRUE;
    }
    if (m_direction == 0) {
        m_frameChanged = FALSE;
        AdvanceFadeFrame();
    }
}

// ---- The queen -------------------------------------------------------------------------------

void CKingSceneDlg::QueenIn() {
    if (m_queen)
        return;
    const std::string folder = media::DataFolder();
    auto* queen = new KeyedSprite<CTalkingSprite>;
    if (!LoadTalkingQueen(queen, kQueenArchive, kQueenPicture, kQueenAt, kQueenRows, this)) {
        delete queen;
        return;
    }
    queen->SetZ(kQueenDepth);
    Sleep(100);
    TheApp().PlayClip(kEffectChannel, kQueenClip, 0, 0);
    CSprite* crown = new KeyedSprite<CSprite>;
    if (!crown->Load(folder.c_str(), kCrownArchive, kCrownPicture)) {
        delete crown;
        crown = nullptr;
    }
    if (DibPalette* palette = GetPalette()) {
        MapToStillEntries(queen, *palette);
        if (crown)
            MapToStillEntries(crown, *palette);
    }
    GetSpriteList().Insert(queen);
    m_queen = queen;
    if (crown) {
        crown->SetPosition(kCrownAt.x, kCrownAt.y);
        crown->SetZ(kCrownDepth);
        GetSpriteList().Insert(crown);
        m_crown = crown;
    }
    AddDirtyRect(kQueenArea);
    FlushDirtyRects();
}

// The speech is stopped before the sprite is removed, since removal deletes it. Clearing the
// talking flag lets the script go on. It can be called without a queen; the area is repainted and
// the clip played all the same.
void CKingSceneDlg::QueenOut() {
    if (m_crown)
        RemoveSprite(m_crown);
    m_crown = nullptr;
    if (m_queen) {
        m_queen->StopSpeaking();
        RemoveSprite(m_queen);
    }
    m_queen = nullptr;
    m_queenTalking = FALSE;
    AddDirtyRect(kQueenArea);
    FlushDirtyRects();
    TheApp().PlayClip(kEffectChannel, kQueenClip, 0, 0);
}

void CKingSceneDlg::QueenSay(int clip) {
    // Without a queen the talking flag stays unset, so the script moves on at the next free tick.
    if (!m_queen)
        return;
    m_queen->Speak(clip);
    m_queenTalking = TRUE;
}

// ---- The rating chart ------------------------------------------------------------------------

void CKingSceneDlg::ShowChart(int mode) {
    m_chartMode = mode;
    m_chartCount = 0;
    const int n = m_history ? m_history->GetGameCount() : 0;
    if (n < 0) {
        for (int i = 0; i < 5; ++i) {
            m_chartX[i] = std::int16_t(i);
            m_chartY[i] = std::int16_t(win::rand() % 2500);
        }
        m_chartCount = 5;
    } else if (m_history) {
        for (int k = std::max(0, n - (kChartPoints - 1)); k <= n; ++k) {
            m_chartX[m_chartCount] = std::int16_t(k);
            m_chartY[m_chartCount] = std::int16_t(m_history->GetRating(k));
            ++m_chartCount;
        }
    }
    m_chartShown = TRUE;
    DrawChart();
}

// Draws straight to the window and not into the dialog's picture, so each function that repaints
// the window has to call this again while m_chartShown is set.
void CKingSceneDlg::DrawChart() {
    if (!m_hWnd)
        return;
    CClientDC dc(this);
    LineGraph chart;
    chart.SetRect(kChartRect);
    chart.SetDC(&dc);
    chart.SetData(m_chartX, m_chartY, m_chartCount);
    chart.FillBackground();
    chart.DrawGrid(5, 10);
    const int end = m_chartMode == 8 ? m_chartCount - 1 : m_chartCount;
    // A COLORREF holds blue, green and red from high to low, so 0x0000FF is red, for mode 9, and
    // 0xFFFF00 is cyan, for the other modes. Mode 8 passes an end one lower than the others.
    chart.Draw(0, end, m_chartMode == 9 ? COLORREF(0x0000FF) : COLORREF(0xFFFF00));
}

void CKingSceneDlg::HideChart() {
    // Cleared first, so that no repaint draws the chart again. The picture beneath is then
    // restored with 5 pixels to spare on each side.
    m_chartShown = FALSE;
    const CRect area(kChartRect.left - 5, kChartRect.top - 5, kChartRect.right + 5,
                     kChartRect.bottom + 5);
    RenderRect(&area);
    BlitRect(&area);
}

// ---- Music -----------------------------------------------------------------------------------

bool CKingSceneDlg::MusicOn() const {
    return TheApp().m_settings[core::kSetMusic] != 0;
}

// Returns nullptr for kind 3, before piece could be used as an index while still -1. Kind 2 has
// two pieces: a user result of 2 gives 8603, or 8103 when memory is low, and any other gives 8602
// or 8102.
const char* CKingSceneDlg::MusicClip() const {
    static const char* const kSmall[] = {"8100", "8101", "8102", "8103"};
    static const char* const kFull[] = {"8600", "8601", "8602", "8603"};
    int piece = -1;
    switch (m_kind) {
        case 0:
            piece = 0;
            break;
        case 1:
            piece = 1;
            break;
        case 2:
            piece = GetUserResult() == 2 ? 3 : 2;
            break;
        default:
            return nullptr;
    }
    return m_lowMemory ? kSmall[piece] : kFull[piece];
}

void CKingSceneDlg::PlayMusic() {
    const char* clip = MusicClip();
    if (clip && MusicOn())
        TheApp().PlayClip(kMusicChannel, clip, 0, 0);
}

// ---- Running the scenes ------------------------------------------------------------------------

void RunKingScene(int kind, CWnd* parent) {
    CKingSceneDlg scene(parent);
    scene.SetSceneKind(kind);
    scene.SetHistory(TheApp().m_pHistory);
    scene.DoModal();
}

void InstallKingSceneHooks() {
    ProfileScenes().runKingScene = RunKingScene;
    // Over the main window: the board's frame is hidden while they run.
    PlayHooks().runResultScene = [](CChessBdView*, int kind) { RunKingScene(kind, nullptr); };
    PresentationHooks().runRatingScene = [](CChessBdView*) { RunKingScene(3, nullptr); };
    RegisterKingSceneAutomation();
}

// ---- Automation --------------------------------------------------------------------------------

namespace {

// "scene": "none", or "kind <k> step <next step index> op <op> frame <shown last> weight <w>
// fade <0|1> queen <row|none> chart <mode|0>" of the scene that is showing; "scene steps": its
// step list, "<op>:<argument>" separated by blanks.
std::string SceneText(const std::string& arg) {
    CKingSceneDlg* scene = CKingSceneDlg::Current();
    if (!scene)
        return "none";
    if (arg == "steps") {
        std::string out;
        const SceneScript& script = TheSceneScript();
        for (int i = 0; i < script.Count(); ++i)
            out += (i ? " " : "") + std::to_string(script.At(i).op) + ":" +
                   std::to_string(script.At(i).arg);
        return out;
    }
    CTalkingSprite* queen = scene->GetQueen();
    return "kind " + std::to_string(scene->SceneKind()) + " step " +
           std::to_string(scene->NextStepIndex()) + " op " + std::to_string(scene->CurrentOp()) +
           " frame " + std::to_string(scene->CurrentFrame()) + " weight " +
           std::to_string(scene->Weight()) + " fade " + std::to_string(scene->IsFading() ? 1 : 0) +
           " queen " + (queen ? std::to_string(queen->GetRow()) : std::string("none")) + " chart " +
           std::to_string(scene->IsChartShown() ? scene->ChartMode() : 0);
}

}  // namespace

void RegisterKingSceneAutomation() {
    win::RegisterAutomationCommand("scene", SceneText);
}
