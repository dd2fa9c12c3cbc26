// The King's cut-scene: a full-screen picture dialog (640 x 480, template 360) that greets the
// player when a profile game begins (kind 0), reacts to a recorded game's result (1: the King
// won, 2: the King lost or drew) and speaks of the rating change after the review (3).
//
// The scene is the process-wide step list (TheSceneScript), built when the window is made and
// run one step per tick of a 1 ms timer: full-screen frames from "king.bag", palette fades that
// morph one picture into another (entries 10..234 of the dialog's palette animated), the King's
// music on channel 6, the talking queen with her crown, speech on channel 5 and a small rating
// chart. The last step closes it with OK; a key or a left click closes it at once (cancelled).
//
// The sleeps of the steps and the wait of the closing step hold the GUI thread, as the scene
// was made to run. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "commentary/scene_script.h"
#include "media/osb_dlg.h"

class CSprite;
class CTalkingSprite;
class PlayerHistory;

constexpr UINT IDD_KING_SCENE = 360;

class CKingSceneDlg : public CPictureDlg {
  public:
    static constexpr int kFrameCount = 20;
    static constexpr int kFrameNameSize = 14;
    static constexpr int kPaletteSize = 256;
    static constexpr UINT_PTR kTimerId = 3;
    static constexpr int kSpeechChannel = 5;
    static constexpr int kMusicChannel = 6;
    static constexpr int kEffectChannel = 8;
    // The entries a shown palette sets (10..245) and the ones animated on the dialog (10..234).
    static constexpr int kFirstEntry = 10;
    static constexpr int kSetEntries = 236;
    static constexpr int kAnimatedEntries = 225;
    // At most this much physical memory (bytes) makes the scene choose the small music.
    static constexpr int kLowMemoryBytes = 0xF00000;
    static constexpr RECT kChartRect{212, 80, 412, 200};
    static constexpr int kChartPoints = 6;

    explicit CKingSceneDlg(CWnd* parent = nullptr);
    ~CKingSceneDlg() override;

    // Set before the dialog is run.
    void SetSceneKind(int kind) { m_kind = kind; }
    void SetHistory(PlayerHistory* history) { m_history = history; }

    // The scene of `kind`: its steps, the speech from the profile, and a final close.
    void BuildScript(int kind);
    // Appends a step (a spoken number becomes its part clips).
    void AddStepArg(int op, int arg = -1);
    // The step to run: op 18 while a fade is active (the list waits), else the next listed
    // step, or op 0 with argument -1 once the list is used up.
    SceneStep NextStep();
    // Runs one op (the scene's timer does this for each step).
    void RunOp(int op, int arg);
    // One step of the active fade: the weight moves, the blend is shown, frames change.
    void FadeStep();
    // The queen says the clip with lip-sync (nothing while she is away).
    void QueenSay(int clip);

    // The speech of the scene kinds, appended from the profile.
    void BuildWelcomeSpeech();
    void BuildResultSpeech();
    void BuildRatingChangeSpeech();

    // ---- What the automation and the tests read --------------------------------------------
    int SceneKind() const { return m_kind; }
    PlayerHistory* History() const { return m_history; }
    int NextStepIndex() const { return m_nextStep; }
    int CurrentOp() const { return m_op; }
    int CurrentArg() const { return m_arg; }
    // The frame shown last, -1 before any.
    int CurrentFrame() const { return m_currentFrame; }
    const char* FrameName(int i) const;
    BOOL IsFrameShown(int i) const { return i >= 0 && i < kFrameCount && m_frameShown[i]; }
    CSprite* Frame(int i) const { return i >= 0 && i < kFrameCount ? m_frames[i] : nullptr; }
    int Weight() const { return m_weight; }
    BOOL IsFading() const { return m_fadeActive; }
    int FadeDirection() const { return m_direction; }
    int HalfCyclesDone() const { return m_halfCyclesDone; }
    BOOL IsLowMemory() const { return m_lowMemory; }
    BOOL IsChartShown() const { return m_chartShown; }
    int ChartMode() const { return m_chartMode; }
    int ChartCount() const { return m_chartCount; }
    const std::int16_t* ChartX() const { return m_chartX; }
    const std::int16_t* ChartY() const { return m_chartY; }
    CTalkingSprite* GetQueen() const { return m_queen; }
    CSprite* GetCrown() const { return m_crown; }
    BOOL IsQueenTalking() const { return m_queenTalking; }
    // The palettes: A and B of a morph, the working one (what was shown last) and "qpal".
    const PALETTEENTRY* PaletteA() const { return m_paletteA.get(); }
    const PALETTEENTRY* PaletteB() const { return m_paletteB.get(); }
    const PALETTEENTRY* WorkingPalette() const { return m_working.get(); }
    const PALETTEENTRY* QueenPalette() const { return m_queenPalette.get(); }
    // The music the scene plays for its kind ("8600" ...), by the low-memory flag and the
    // game's result.
    const char* MusicClip() const;
    // The scene that is showing, or null.
    static CKingSceneDlg* Current();

    BOOL OnInitDialog() override;

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnDestroy() override;
    void OnTimer(UINT_PTR id) override;
    void OnMove(int x, int y) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnPaint() override;
    void PostNcDestroy() override;

  private:
    void FillFrameNames();
    // Loads frame i from "king.bag" as a sprite at (0, 0), lists it and redraws the dialog.
    void ShowFrame(int i);
    void RemoveFrame(int i);
    // The fade frame after the one shown: the shown one goes, the next comes.
    void AdvanceFadeFrame();
    // A new background from "king.bag" (it takes every sprite with the old one).
    void ChangeBackground(const char* name);
    void LoadMorphPalettes();
    bool LoadQueenPalette();
    // Entries 10..245 of the working palette from `palette`, or the blend of A and B at weight
    // `w`; entries 10..234 animated on the dialog's palette, realised, the dialog shown again.
    void ShowPalette(const PALETTEENTRY* palette);
    void ShowBlend(int w);
    void AnimateWorking();
    void SetUpFade(int halfCycles, int steps, int nextFrame, BOOL frameChanged, BOOL pause);
    // Counts a finished half-cycle (with the pause after the first where asked).
    void HalfCycleDone();
    void QueenIn();
    void QueenOut();
    void ShowChart(int mode);
    void DrawChart();
    void HideChart();
    void PlayMusic();
    bool MusicOn() const;
    void Redraw();
    void CloseScene();

    // Frames, their table and what became of them.
    CSprite* m_frames[kFrameCount] = {};
    BOOL m_frameLoaded[kFrameCount] = {};
    BOOL m_frameShown[kFrameCount] = {};
    char m_frameNames[kFrameCount][kFrameNameSize] = {};
    int m_currentFrame = -1;
    // The four palettes.
    std::unique_ptr<PALETTEENTRY[]> m_paletteA, m_paletteB, m_working, m_queenPalette;
    int m_kind = 0;
    PlayerHistory* m_history = nullptr;
    CTalkingSprite* m_queen = nullptr;
    CSprite* m_crown = nullptr;
    BOOL m_queenTalking = FALSE;
    BOOL m_stepBusy = FALSE;
    // The fade.
    int m_halfCyclesWanted = 0;
    int m_stepsPerHalfCycle = 1;
    BOOL m_fadeActive = FALSE;
    int m_direction = 1;  // 1 rising towards B, 0 falling towards A
    int m_nextFrame = 0;
    int m_weight = 0;
    int m_halfCyclesDone = 0;
    BOOL m_frameChanged = FALSE;
    BOOL m_pauseAfterFirst = FALSE;
    // The step that runs and the next one.
    int m_op = 0;
    int m_arg = -1;
    int m_nextStep = 0;
    // The chart.
    BOOL m_chartShown = FALSE;
    int m_chartMode = 0;
    int m_chartCount = 0;
    std::int16_t m_chartX[kChartPoints] = {};
    std::int16_t m_chartY[kChartPoints] = {};
    UINT_PTR m_timer = 0;
    BOOL m_lowMemory = FALSE;
    BOOL m_shownOnce = FALSE;
    BOOL m_closing = FALSE;
    std::string m_title;
};

// Runs the scene of `kind` modally about the current profile.
void RunKingScene(int kind, CWnd* parent);
// Installs the scenes where the wizard (kind 0), the board (1, 2) and the review (3) run them,
// and the automation's verb "scene" (the commentary's hooks do this).
void InstallKingSceneHooks();
void RegisterKingSceneAutomation();
