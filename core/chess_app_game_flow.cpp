// The application's side of the game flow: players, engines, the game-loop and clock threads.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "core/computer_player.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/move_record.h"
#include "core/player.h"
#include "core/ui_hooks.h"
#include "platform/win/paths.h"

void CChessApp::CreateStartPlayers() {
    InstallComputerOpponents();
    EngineSettings settings;
    // The driver starts processes in real folders, not in the program's Windows paths.
    settings.installFolder = win::MapPath(m_paths.installFolder);
    settings.dataFolder = win::MapPath(m_paths.dataFolder);
    settings.mainWindowClass = m_mainWndClassName;
    settings.physicalMemory = m_physicalMemory;
    settings.strengthOption = m_settings.engineOptions[0];
    Engine::SetSettings(settings);
    m_pBlack = new LocalPlayer(1);
    m_pWhite = new EngineOpponent(0);
    m_pEngine = new QueenEngine(4);
    if (!m_pEngine->IsStarted()) {
        // The engine could not be set up: its start has said why; the program cannot play.
        delete m_pEngine;
        m_pEngine = nullptr;
        core::ShowMessage(core::ResourceText(kTextQueenEngineFailed).c_str());
        std::exit(1);
    }
}

void CChessApp::StartGameLoopThread() {
    m_gameThread = CreateThread(nullptr, 0, &GameLoopThread, nullptr, 0, nullptr);
}

void CChessApp::StartDefaultGame() {
    ::StartDefaultGame();
}

void CChessApp::OpenGameFileInLoop(LPCSTR path) {
    EnterCriticalSection(&m_commandLock);
    m_commandBlock[0] = kCmdOpenGame;
    std::snprintf(reinterpret_cast<char*>(m_commandBlock + 1), sizeof m_commandBlock - 1, "%s",
                  path ? path : "");
    LeaveCriticalSection(&m_commandLock);
    SetEvent(m_fanMailEvent);
    WaitForGameReply(kCmdOpenGame);
}

BOOL CChessApp::HasRatedOpponent() const {
    return HasType2Player() || HasType3Player();
}

void CChessApp::DeletePlayer(Player*& player) {
    delete player;  // the last player takes the main engine with it
    player = nullptr;
}

void CChessApp::DeleteEngine(Engine*& engine) {
    delete engine;  // ends its process and its companion
    engine = nullptr;
}

void CChessApp::DeleteSpoolQueue() {
    if (m_pSpoolQueue && FlowHooks().deleteSpoolQueue)
        FlowHooks().deleteSpoolQueue(m_pSpoolQueue);
    m_pSpoolQueue = nullptr;
}

namespace {

ClockReading ReadClock() {
    const ChessClock& c = TheClock();
    ClockReading r;
    r.mode = c.GetMode();
    r.whiteSeconds = long(c.GetWhiteTime().GetTotalSeconds());
    r.blackSeconds = long(c.GetBlackTime().GetTotalSeconds());
    r.increment = long(c.GetIncrement().GetTotalSeconds());
    r.whiteMovesLeft = c.MovesLeftInPeriod(0);
    r.blackMovesLeft = c.MovesLeftInPeriod(1);
    r.whiteStart = long(c.GetWhiteStart().GetTotalSeconds());
    r.blackStart = long(c.GetBlackStart().GetTotalSeconds());
    return r;
}

// Whether PauseClock holds the clock thread at its gate (ResumeClock and the thread's end open
// it again).
bool clockThreadHeld = false;

// The clock game control pauses: the clock model pauses (and shows paused), then the thread is
// held and both running flags are clear.
void PauseClockThread() {
    CChessApp& app = TheApp();
    if (!g_clockThreadRunning || !app.m_clockThread || clockThreadHeld)
        return;
    ChessClock& clock = TheClock();
    clock.Pause();
    // The thread must take the pause before it is held: held at its gate it would take it only
    // at the resume, and the pause would be charged to the side to move.
    for (int i = 0; i < 200 && !clock.IsPaused(); ++i)
        Sleep(10);
    SuspendThread(app.m_clockThread);
    clockThreadHeld = true;
    g_clockThreadRunning = 0;
    g_clockShownRunning = 0;
}

void ResumeClockThread() {
    CChessApp& app = TheApp();
    if (!clockThreadHeld || !app.m_clockThread)
        return;
    TheClock().Resume();
    ResumeThread(app.m_clockThread);
    clockThreadHeld = false;
    g_clockThreadRunning = 1;
    g_clockShownRunning = 1;
}

// The clock stamp of a new node: the side to move's remaining whole seconds (the stamp is 16
// bits wide; a longer time is stamped as the most it holds).
int SideToMoveClockSeconds() {
    const ChessClock& clock = TheClock();
    const CTimeSpan left = GetSideToMove() == 0 ? clock.GetWhiteTime() : clock.GetBlackTime();
    return int(std::clamp<int64_t>(left.GetTotalSeconds(), 0, INT16_MAX));
}

// The game flow reaches the clock through its hooks; commands go through the clock's block so
// the clock thread applies them in order.
void InstallClockHooks() {
    GameFlowHooks& hooks = FlowHooks();
    hooks.readClock = ReadClock;
    hooks.clockSetUpForGame = [] { TheApp().m_clockChannel.Write(kClockCmdSetUpForGame); };
    hooks.clockSetUpNone = [] { TheClock().SetUpNone(); };
    hooks.pauseClock = PauseClockThread;
    hooks.resumeClock = ResumeClockThread;
    hooks.clockCommand = [](int code) { TheApp().m_clockChannel.Write(uint8_t(code)); };
    SetClockStampSource(SideToMoveClockSeconds);
}

}  // namespace

void CChessApp::StartClockThread() {
    ChessClock& clock = TheClock();
    clock.AttachSettings(&m_settings);
    clock.SetUpFromSettings();
    InitializeCriticalSection(&m_clockLock);
    m_clockLockMade = true;
    m_clockEvent = CreateEvent(nullptr, FALSE, FALSE, "ClockEvent");
    m_clockChannel.Attach(&m_clockLock, m_clockEvent);
    clock.AttachChannel(&m_clockChannel);
    ClockGameQuery query;
    query.firstGameFlag = [this] { return m_firstGame != 0; };
    query.twoUsersOrNetwork = [this] { return m_networkGame != 0 || IsTwoHumanGame(); };
    query.adaptiveType1 = [] { return ::HasAdaptiveOpponent(); };
    query.whiteIsLocalUser = [] { return IsWhiteHuman(); };
    query.sideToMove = [] { return GetSideToMove(); };
    clock.SetGameQuery(std::move(query));
    InstallClockHooks();
    m_clockContext = ClockThreadContext{&clock, &m_clockChannel};
    m_clockThread = CreateThread(nullptr, 0, ClockThread, &m_clockContext, 0, nullptr);
    clockThreadHeld = false;
    g_clockThreadRunning = 1;
}

void CChessApp::StopClockThread() {
    // Ask the thread to end, wait until it has, and only then free what it uses: closing the
    // event and the lock under a thread that is still running would pull them from under it.
    if (m_clockThread) {
        if (clockThreadHeld)
            ResumeThread(m_clockThread);  // a held thread could not take the quit
        clockThreadHeld = false;
        m_clockChannel.Write(kClockCmdQuit);
        WaitForSingleObject(m_clockThread, 5000);
        CloseHandle(m_clockThread);
        m_clockThread = nullptr;
    }
    m_clockChannel.Attach(nullptr, nullptr);  // later pauses and resumes write nowhere
    if (m_clockEvent)
        CloseHandle(m_clockEvent);
    m_clockEvent = nullptr;
    if (m_clockLockMade)
        DeleteCriticalSection(&m_clockLock);
    m_clockLockMade = false;
}

void CChessApp::NewGame() {
    EnterCriticalSection(&m_commandLock);
    m_commandBlock[0] = kCmdNewGame;
    LeaveCriticalSection(&m_commandLock);
    SetEvent(m_fanMailEvent);
    WaitForGameReply(kCmdNewGame);
}
