// The application's side of the game flow: players, engines, the game-loop and clock threads.
#include "core/chess_app.h"

void CChessApp::CreateStartPlayers() {
    // Black a local user, White an engine opponent, and the main engine: made by the players'
    // and the engine driver's code once those exist; until then the program has no game.
}

void CChessApp::StartGameLoopThread() {}

void CChessApp::StartDefaultGame() {}

void CChessApp::OpenGameFileInLoop(LPCSTR) {}

BOOL CChessApp::HasRatedOpponent() const {
    return FALSE;
}

void CChessApp::DeletePlayer(Player*& player) {
    player = nullptr;
}

void CChessApp::DeleteEngine(Engine*& engine) {
    engine = nullptr;
}

void CChessApp::DeleteSpoolQueue() {
    m_pSpoolQueue = nullptr;
}

void CChessApp::StartClockThread() {
    InitializeCriticalSection(&m_clockLock);
    m_clockLockMade = true;
    m_clockEvent = CreateEvent(nullptr, FALSE, FALSE, "ClockEvent");
}

void CChessApp::StopClockThread() {
    // Ask the thread to end, wait until it has, and only then free what it uses: closing the
    // event and the lock under a thread that is still running would pull them from under it.
    if (m_clockThread) {
        SetEvent(m_clockEvent);
        WaitForSingleObject(m_clockThread, 5000);
        CloseHandle(m_clockThread);
        m_clockThread = nullptr;
    }
    if (m_clockEvent)
        CloseHandle(m_clockEvent);
    m_clockEvent = nullptr;
    if (m_clockLockMade)
        DeleteCriticalSection(&m_clockLock);
    m_clockLockMade = false;
}

void CChessApp::NewGame() {}
