// CChessApp: the one application object. It owns, for the whole run, everything that more than
// one window or thread shares: the folders, the settings, the command channel between the user
// interface and the game-loop thread, the players and engines, the game-tree mapping and the
// current line, the thread objects and the open-views bit word.
//
// Start-up (InitInstance) runs in a fixed order; shut-down (the main frame's close, then
// ExitInstance and Run) reverses the ownership. The higher subsystems' classes (frames, views)
// are created by run-time class name, so this folder does not include their headers.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/chess_clock.h"
#include "core/game_trees.h"
#include "core/install_paths.h"
#include "core/net_message.h"
#include "core/sound_service.h"
#include "core/user_settings.h"
#include "platform/afx/document.h"
#include "platform/afx/win_app.h"
#include "platform/win/kernel.h"
#include "resources/string_ids.h"

class CMultiDocTemplate;
class Player;
class Engine;
class PlayerHistory;
class SpoolQueue;
class BagArchive;

// The bits of the open-views word: each view sets its bit while it exists.
enum ViewBit : WORD {
    kViewGameInfo = 1,
    kViewBoard = 2,
    kViewMoveList = 4,
    kViewClock = 8,
    kViewThinking = 16,
    kViewVarList = 32,
    kViewCaptures = 64,
    kViewGameGraph = 128,
    kViewDebug = 256,
};

// Resource and template numbers of the application's start-up; the string of each is its
// window's title, so it must have a text.
constexpr UINT IDR_MAINFRAME = TextId(128);
constexpr UINT IDR_BOARD = TextId(129);
constexpr UINT IDR_MOVELIST = TextId(130);
constexpr UINT IDR_VARLIST = TextId(132);
constexpr UINT IDR_CLOCK = TextId(137);
constexpr UINT IDR_CAPTURES = TextId(304);

constexpr UINT ID_FILE_NEW = 57600;
constexpr UINT ID_FILE_OPEN = 57601;
constexpr UINT ID_FILE_SAVE = 57603;
constexpr UINT ID_FILE_SAVE_AS = 57604;
constexpr UINT ID_FILE_PRINT_SETUP = 57606;
constexpr UINT ID_APP_ABOUT = 57664;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_HELP_INDEX = 57666;
constexpr UINT ID_NEW_GAME_WIZARD = 32772;
constexpr UINT ID_RESIGN = 32777;

class CChessDoc : public CDocument {
    DECLARE_DYNCREATE(CChessDoc)

  public:
    BOOL OnNewDocument() override;

    // A user move ("e2e4" and a promotion letter or 0) to the game thread; returns after the
    // answer, whose status stays in the MoveReply.
    static void SendMove(const char* text);
    // The set-up position (`setup`, or the shared board as it stands when null) with the side
    // to move (0 White) to the game thread.
    static void SendPosition(int side, const Board* setup = nullptr);
};

class CChessApp : public CWinApp {
    DECLARE_DYNAMIC(CChessApp)

  public:
    CChessApp();
    ~CChessApp() override;

    BOOL InitInstance() override;
    int Run() override;
    int ExitInstance() override;
    BOOL InitApplication() override;

    BOOL ConfirmExit();
    void OnAppExit();
    void OnAppAbout();

    BOOL IsViewOpen(WORD bits) const { return (m_openViews & bits) != 0; }
    void SetViewOpen(WORD bits) { m_openViews |= bits; }
    void ClearViewOpen(WORD bits) { m_openViews &= WORD(~bits); }

    void ShowIntro();
    // Runs the intro dialog for a choice (registered by the program before start-up).
    using IntroHook = void (*)(int choice);
    static void SetIntroHook(IntroHook hook);
    void RegisterBoardTemplate();
    void RegisterViewTemplates();
    void StartClockThread();
    void StopClockThread();
    void NewGame();
    void OpenGame();
    void SaveGame();
    void SaveGameAs();
    void ClearShownPosition() {}

    // ---- Game-flow operations the frames call ------------------------------------------------
    void PauseGame();
    void ResumeGame();
    void ResumeGameThread();
    void StartTwoPlayerGame();
    BOOL HasAdaptiveOpponent() const;

    // ---- Operations of the settings, disc, tree, sound and game-flow code -----------------
    // (defined with the code they belong to)
    void ReadIniPaths();
    BOOL EnsureDisc(int disc);
    void ProbeMemory();
    void CopyDefaultOpponents();
    void LoadSettings();
    void SaveSettings();
    void AddFont();
    void RemoveFont();
    void ResetSoundState();
    void DeleteSound();
    void ResetSharedBoard();
    void CreateWorkingTree();
    BOOL IsTreeNamed() const;
    void FlushTreeView();
    BOOL WriteTreeFile(LPCSTR path);
    BOOL CopyWorkingFileToTree();
    void CreateStartPlayers();
    void StartGameLoopThread();
    void StartDefaultGame();
    void OpenGameFileInLoop(LPCSTR path);
    void DeleteSpoolQueue();
    void ResetSharedBoardToEmpty();
    // A player of type 2 or 3 (a rated adaptive opponent) takes part.
    BOOL HasRatedOpponent() const;
    void DeletePlayer(Player*& player);
    void DeleteEngine(Engine*& engine);
    // The two operations that nothing in the program calls.
    void OpenFrameForTemplate(CDocTemplate* docTemplate);
    void PumpOrIdle();

    // ---- Documents (the five templates, in this order) --------------------------------------
    CMultiDocTemplate* m_pBoardTemplate = nullptr;
    CMultiDocTemplate* m_pMoveListTemplate = nullptr;
    CMultiDocTemplate* m_pClockTemplate = nullptr;
    CMultiDocTemplate* m_pVarListTemplate = nullptr;
    CMultiDocTemplate* m_pCapturesTemplate = nullptr;

    // ---- Archives: pictures of screens and dialogs, and wave data (made by the program) ----
    BagArchive* m_pPictureArchive = nullptr;
    BagArchive* m_pWaveArchive = nullptr;

    // Told each time the folders change (after the ini and the disc search), so the media
    // engine above the core reads from them. Registered by the program before start-up.
    using FoldersHook = void (*)(CChessApp& app);
    static void SetFoldersHook(FoldersHook hook);

    // ---- Folders and settings ---------------------------------------------------------------
    int m_settingsLoaded = 0;
    char* m_installFolder = nullptr;  // ends with a backslash
    char m_dataFolder[260] = {};
    char m_disc1Folder[260] = {};
    char m_disc2Folder[260] = {};
    int m_internetReady = 0;
    char m_mainWndClassName[41] = {};
    int m_firstGame = 0;
    int m_paletteDisplay = 0;

    core::AppPaths m_paths;  // the folders above, as the settings and disc code keep them
    core::UserSettings m_settings;
    SoundService* m_pSound = nullptr;  // the sound channels, switched by the settings above
    // The maker of the sound channels, registered by the program before start-up.
    static void SetSoundMaker(SoundServiceMaker maker);

    // ---- Sound (forwarded to the channels; nothing happens without them) -------------------
    BOOL StartSound(HWND window);
    void StopSound();
    BOOL LoadClip(int channel, const char* id);
    BOOL PreloadClips();
    BOOL RestoreChannels();
    void ReleaseChannel(int channel);
    void PlayClip(int channel, const char* id, LONG volume, DWORD flags);
    void PlayChannel(int channel, LONG volume, DWORD flags, BOOL gated);
    void ReplayChannel(int channel);
    void StopChannel(int channel);
    void PauseChannel(int channel);
    void FadeChannel(int channel, LONG step);
    bool IsChannelPlaying(int channel) const;
    bool IsSoundChannelEnabled(int channel) const;
    // The clips started since the last call, "channel:id" each, oldest first.
    static std::vector<std::string> TakeStartedClips();

    // ---- Command channel --------------------------------------------------------------------
    HANDLE m_fanMailEvent = nullptr;
    CRITICAL_SECTION m_commandLock{};
    BYTE m_commandBlock[261] = {};
    CRITICAL_SECTION m_sideToMoveLock{};
    HANDLE m_junkMailEvent = nullptr;
    WORD m_moveReply[8] = {};  // status, ply count, six more words cleared at start-up
    BYTE m_gameReply[2] = {};
    BYTE m_ackPair[2] = {};
    HANDLE m_gen2AnalysisEvent = nullptr;
    std::atomic<int> m_publishedLineCount{0};
    std::atomic<int> m_analysedPly{0};

    // ---- Clock thread -----------------------------------------------------------------------
    HANDLE m_clockEvent = nullptr;
    HANDLE m_clockThread = nullptr;
    CRITICAL_SECTION m_clockLock{};
    bool m_clockLockMade = false;
    ClockChannel m_clockChannel;  // the clock command block, under m_clockLock
    ClockThreadContext m_clockContext;

    HANDLE m_ackEvent = nullptr;
    HANDLE m_ack2Event = nullptr;

    // ---- Players and engines ----------------------------------------------------------------
    char m_whiteName[100] = {};
    char m_blackName[100] = {};
    char m_statusText[210] = {};
    char m_userName[32] = {};
    char m_profileExtension[6] = {};
    // The chosen opponent's name (written by the opponent choices; empty until one is made).
    char m_opponentName[100] = {};
    Player* m_pWhite = nullptr;
    Player* m_pBlack = nullptr;
    Engine* m_pEngine = nullptr;
    Engine* m_pAnalysisEngine = nullptr;
    PlayerHistory* m_pHistory = nullptr;

    int m_importRunning = 0;
    int m_bookBuilding = 0;
    int m_bookColour = 0;

    // ---- Game-loop thread and views ---------------------------------------------------------
    HANDLE m_gameThread = nullptr;
    std::atomic<int> m_gameLoopStop{0};
    int m_commentEditing = 0;
    HANDLE m_commentaryThread = nullptr;
    HANDLE m_spoolThread = nullptr;
    SpoolQueue* m_pSpoolQueue = nullptr;
    WORD m_openViews = 0;

    // ---- Game state flags -------------------------------------------------------------------
    int m_profileGameMinutes = 0;
    int m_boardGameOver = 0;
    BYTE m_profileGame = 0;
    int m_humanVsComputer = 0;
    int m_networkGame = 0;
    int m_startedWithStartNet = 0;
    int m_lobbyHandOff = 0;
    int m_networkSession = 0;
    int m_profileStartFlag1 = 0;
    int m_profileStartFlag2 = 0;
    int m_presentation = 0;
    int m_computerVsComputer = 0;
    int m_positionJumped = 0;
    int m_gameReady = 0;
    int m_gameThreadSuspended = 0;
    int m_userHasMoved = 0;  // a user move was accepted or a recorded position made current
    HINSTANCE m_networkLibrary = nullptr;
    // Network play (core/network_play.cpp): the lobby's state, the component's functions (null
    // while it is not loaded), the address and the two integers the lobby fills, and the
    // connection state: the peer's colour (0 White, 1 Black), negative after a failure.
    int m_netValidationRunning = 0;
    NetFunctions m_net;
    char m_netAddress[16] = "XXX.XXX.XXX.XXX";
    int m_netPort = 0;
    int m_netRole = 0;
    int m_netPeerSide = -1;
    int m_commentIndex = 0;
    char m_commentText[256] = {};
    char m_hintMove[5] = {};

    // ---- Shared position and game trees ------------------------------------------------------
    SharedBoard m_sharedBoard;
    GameTrees m_trees{&m_sharedBoard};

    // ---- Memory, exit, single instance ------------------------------------------------------
    int m_physicalMemory = 0;
    int m_exiting = 0;
    HANDLE m_instanceMutex = nullptr;
    HINSTANCE m_resourceLibrary = nullptr;

    // Outside the object in the original layout: set when a second instance is refused.
    static bool s_secondInstanceRefused;

  protected:
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnFileNewCommand();
    void OnFileOpenCommand();
    void OnFilePrintSetup();

  private:
    bool SettleSingleInstance();
    void CreateEvents();
    void DeletePlayersAndEngines();
    void InstallCoreHooks();
    void SyncPathFields();
};

// The one application object.
CChessApp& TheApp();
