// CMainFrame: the program's main window, an MDI frame holding the board frame and the game
// views' frames, over a gradient client area, with the main toolbar and a status bar. Its
// base CMDIRememberFrame restores the window's placement from the profile on the first
// activation and saves it when the window goes.
#pragma once

#include <string>

#include "media/gradient_wnd.h"
#include "platform/afx/control_bar.h"
#include "platform/afx/controls.h"
#include "platform/afx/frame_wnd.h"
#include "resources/string_ids.h"

class CDocTemplate;
class CView;
struct CRuntimeClass;

constexpr UINT IDR_COMBOBAR = 132;
// The status bar's indicators show their strings.
constexpr UINT ID_INDICATOR_CAPS = TextId(59137);
constexpr UINT ID_INDICATOR_NUM = TextId(59138);
constexpr UINT ID_INDICATOR_SCRL = TextId(59139);
constexpr UINT ID_PRESENTATION_SPEED = 61460;
constexpr UINT ID_PRESENTATION_DETAIL = 61461;

// The profile section of the bars' state.
constexpr const char* kBarSettingsSection = "KestrixBarSettings";

// Presentation speed and detail (0..2, initially 1), written by the combo bar and the replay
// dialog, read by the presentation player.
extern int PresentationSpeed;
extern int PresentationDetail;

class CMDIRememberFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMDIRememberFrame)

  public:
    CMDIRememberFrame();
    // The first activation restores the stored placement; later ones are the default.
    void ActivateFrame(int command = -1) override;

    // "Rect" as stored: left, top, right and bottom, each at least four digits wide; a
    // coordinate outside -999..9999 is written with the digits it needs.
    static std::string FormatRect(const RECT& rect);
    // Reads four whitespace-separated numbers; false when the text is not such a rectangle or
    // a number does not fit a coordinate.
    static bool ParseRect(const std::string& text, RECT* rect);

  protected:
    void OnDestroy() override;
    void OnClose() override;

    std::string m_section = "Window size";
    std::string m_rectEntry = "Rect";
    std::string m_iconizedEntry = "iconized";
    std::string m_maximizedEntry = "maximized";
    std::string m_unused1;
    std::string m_unused2;
    int m_firstActivation = 1;
};

// A toolbar with the presentation speed and detail combos. Nothing creates it.
class CComboToolBar : public CToolBar {
  public:
    CComboBox m_speedCombo;
    CComboBox m_detailCombo;

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnSpeedChosen();
    void OnDetailChosen();
    BOOL AddCombo(CComboBox& combo, UINT id, int button, const char* const items[3]);
};

class CMainFrame : public CMDIRememberFrame {
    DECLARE_DYNCREATE(CMainFrame)

  public:
    CMainFrame();
    ~CMainFrame() override;

    int CreateMainToolBar();
    // Opens `viewClass`'s view of the active document, or shows its frame when it exists.
    void ShowViewOfClass(CDocTemplate* frameTemplate, const CRuntimeClass* viewClass);
    // The active document's board view, its frame hidden; null when there is none.
    CView* FindBoardView();

    BOOL OnPaletteChanged(HWND focusWindow);
    BOOL OnQueryNewPalette();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnUpdateFrameTitle(BOOL addToTitle) override;

    // The view commands, shared with the other frames and dialogs: each sets its open-views
    // bit, then opens or activates its view of the active document.
    void ShowMoveListView();
    void ShowClockView();
    void ShowVarListView();
    void ShowCapturesView();

    // The new-game wizard's profile game (new_game_wizard.cpp): the profile chooser, the
    // adaptive opponent's game set up and waited for, the opening scene and the clock. FALSE
    // when cancelled or when the program quits meanwhile.
    BOOL StartProfileGame();
    void HideVarList();
    // The user White against the adaptive opponent.
    void PresetProfilePlayers();
    // Speaks a number with the recorded clips, on sound channel 5. Nothing calls it yet.
    void AnnounceMove(WORD number);
    void PlayMoveClip(UINT clip);

    CStatusBar& StatusBar() { return m_wndStatusBar; }
    CToolBar& ToolBar() { return m_wndToolBar; }
    CGradientWnd& ClientArea() { return m_wndClient; }

    int m_helpOpened = 0;  // a help call succeeded: closing tells help to quit
    int m_busy = 0;        // the new-game wizard's first screen or profile start is up
    bool m_closingDown = false;

    // How long closing waits for the game thread before its engine is ended.
    static constexpr DWORD kGameThreadStopMs = 10000;

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnClose() override;
    // The command table (main_frame_commands.cpp): every command's handler and update rule.
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnUpdateByRule(CCmdUI* cmdUI);
    void OnRestartGame();
    void NewGameWizard();
    void OnSwitchSides();
    void OnTakeBack();
    void OnResign();
    void OnPauseResume();
    void OnSetupPosition();
    void OnHelp32783();
    void OnHelp32784();
    void OnHelpIndex();
    void OpenHelp();
    void OnShowBoard();
    void OnEmpty32793();
    void OnChat();
    void OnGreatGames();
    void OnReviewGames();
    void OnOptions();
    void OnCustomOpponent();
    void OnPlayerRecord();
    void OnLeaveNetworkGame();
    void OnLeaveNetworkGameAlt();
    // PGN import and export through the engine (pgn_transfer.cpp).
    void ImportPgn();
    void ExportPgn();
    // Replays the engine's answer file of an import on the board; 1.
    int ReplayCoordinateMoves(const char* path);
    void OnHint();
    void OnBoardProperties();
    void OnView3D();
    void OnView2D();
    void OnFlipBoard();
    void OnShowLastMove();
    void OnCredits();
    void OnClockSettings();
    void OnAppExit();
    void OnShowComboBar();
    void OnHideComboBar();
    void OnQuickTwoPlayerGame();
    void OnQuickComputerGame();
    // Ends the program as a close does once its questions are answered: the game thread,
    // sound and bars, then the window. A termination signal comes here (WM_ENDSESSION).
    void CloseDown();
    // Sends the game thread the quit command and waits for it to end (see main_frame.cpp).
    void StopGameThread();

    CGradientWnd m_wndClient;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CComboToolBar m_wndComboBar;
    CToolBar m_wndSpareBar;

  private:
    int Unused() { return 0; }
    UINT m_lastMoveClip = 0;  // the clip PlayMoveClip played last
};
