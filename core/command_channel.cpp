// The command channel: the GUI's sends and waits, the notifications it handles, and the game
// thread's answers.
#include <cstring>

#include "core/capture_log.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"
#include "core/view_handles.h"
#include "platform/afx/msgbox.h"
#include "platform/win/window.h"

// Each handle is atomic because the views are reached from more than one thread:
// WaitForGameReply's side sends to them, and PostGameReply posts to the board from the game
// thread. Null stands for a view that isn't there.
std::atomic<HWND> g_hBoardView{nullptr};
std::atomic<HWND> g_hMoveListView{nullptr};
std::atomic<HWND> g_hVarListView{nullptr};
std::atomic<HWND> g_hCapturesView{nullptr};
std::atomic<HWND> g_hChatDialog{nullptr};
ReplayCapture g_replayCapture{};
// Holds the IDYES or IDNO of the last question box. It is written before the acknowledgement goes
// out, so it is in place when the poster's wait ends.
std::int32_t g_questionAnswer = 0;

// The handle is loaded once, so the test and the send use the same value even if another thread
// clears it in between. The result is 0 when there is no view.
LRESULT SendToView(const std::atomic<HWND>& view, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = view.load();
    return h ? SendMessage(h, message, wParam, lParam) : 0;
}

BOOL PostToView(const std::atomic<HWND>& view, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND h = view.load();
    return h ? PostMessage(h, message, wParam, lParam) : FALSE;
}

GameFlowHooks& FlowHooks() {
    static GameFlowHooks hooks;
    return hooks;
}

namespace {

// Writes the command under the lock (the other bytes keep what they held) and signals it.
void SignalCommand(const BYTE* bytes, int count) {
    CChessApp& app = TheApp();
    EnterCriticalSection(&app.m_commandLock);
    std::memcpy(app.m_commandBlock, bytes, count);
    LeaveCriticalSection(&app.m_commandLock);
    SetEvent(app.m_fanMailEvent);
}

// Meaningful only after m_junkMailEvent has been waited for; before that the word may still belong
// to an earlier move.
WORD ReplyStatus() {
    CChessApp& app = TheApp();
    EnterCriticalSection(&app.m_commandLock);
    WORD status = app.m_moveReply[0];
    LeaveCriticalSection(&app.m_commandLock);
    return status;
}

// Takes no lock. When reached through a notification, the game thread is blocked in WaitForAck and
// can't change the line meanwhile.
int LineCount() {
    return TheApp().m_trees.Line().line.Count();
}

// Runs on the thread that waits in WaitForGameReply. A message box holds up the acknowledgement,
// and with it the game thread, until the user closes it.
void HandleNotification(int code) {
    switch (code) {
        case 29:
            NotifyFullRefresh();
            break;
        case 30:
            NotifyMoveListReset();
            break;
        case 31:
            NotifyListsChanged();
            break;
        case 32:
            NotifyBoardPly();
            break;
        case 33:
            NotifyListsReset();
            break;
        case 34:
            NotifySideChanged();
            break;
        case 35:
            NotifyClockSetUp();
            break;
        case 36:
            g_questionAnswer = AfxMessageBox(kTextTakeBackAsked, MB_YESNO);
            break;
        case 37:
            g_questionAnswer = AfxMessageBox(kTextDrawOffered, MB_YESNO);
            break;
        case 38:
            AfxMessageBox(kTextNotYourTurn);
            break;
        case 39:
            AfxMessageBox(kTextDrawAccepted);
            break;
        case 40:
            AfxMessageBox(kTextDrawDeclined);
            break;
        case 41:
            AfxMessageBox(kTextTakeBackAgreed);
            break;
        case 42:
            AfxMessageBox(kTextTakeBackRefused);
            break;
        case 44:
            NotifyChatLine();
            break;
        case 46:
            NotifyNoMoreAlternatives();
            break;
        default:
            break;
    }
}

}  // namespace

// ---- GUI side -----------------------------------------------------------------------------------

void CChessDoc::SendMove(const char* text) {
    // `text` needs five readable bytes: four for the squares and a fifth that is the promotion
    // letter or zero. For "e2e4" the block is the command, 'e', '2', 'e', '4', 0.
    CChessApp& app = TheApp();
    BYTE block[6] = {kCmdUserMove, 0, 0, 0, 0, 0};
    std::memcpy(block + 1, text, 4);
    SignalCommand(block, 6);
    WaitForSingleObject(app.m_junkMailEvent, INFINITE);
    // A promotion takes a second round trip. The letter goes alone in byte 0, where a command code
    // otherwise stands, and its own reply is waited for.
    if (ReplyStatus() & kMoveNeedsPiece) {
        char letter = text[4];
        if (!letter)
            letter = char(SendToView(g_hBoardView, UM_ASK_PROMOTION));
        BYTE answer[2] = {BYTE(letter), 0};
        SignalCommand(answer, 2);
        WaitForSingleObject(app.m_junkMailEvent, INFINITE);
    }
}

void CChessDoc::SendPosition(int side, const Board* setup) {
    CChessApp& app = TheApp();
    // The board and the command are written under one hold of the lock, so the game thread can't
    // see the new command with the old board. Without a `setup` the shared board stays as it is.
    EnterCriticalSection(&app.m_commandLock);
    if (setup)
        app.m_sharedBoard.Set(*setup);
    app.m_commandBlock[0] = kCmdSetUp;
    app.m_commandBlock[1] = BYTE(side);
    LeaveCriticalSection(&app.m_commandLock);
    SetEvent(app.m_fanMailEvent);
    WaitForGameReply(kCmdSetUp);
}

void PostGameCommand(int code) {
    FlowWaitCursor cursor;
    // The thread is resumed before the command is signalled, because the wait below has no time
    // limit and needs its answer.
    ResumeGameThread();
    BYTE b = BYTE(code);
    SignalCommand(&b, 1);
    WaitForGameReply(code);
}

void PostSetPlayer(int side, int code) {
    BYTE block[3] = {kCmdSetPlayer, BYTE(side), BYTE(code)};
    SignalCommand(block, 3);
    WaitForGameReply(kCmdSetPlayer);
}

// Loops until a code arrives that is not a notification. That code is not compared with `sent`,
// which serves only as the value acknowledged at the end.
void WaitForGameReply(int sent) {
    CChessApp& app = TheApp();
    FlowWaitCursor cursor;
    if (FlowHooks().repaintMainWindow)
        FlowHooks().repaintMainWindow();
    for (;;) {
        // Looking at the queue lets messages sent from the game thread through (the board's
        // animation of the engine's move); a posted move message is dispatched here too.
        MSG msg;
        // The first look removes nothing, so other posted messages stay queued for the normal
        // message loop.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message == UM_OPPONENT_MOVE &&
            PeekMessage(&msg, nullptr, UM_OPPONENT_MOVE, UM_OPPONENT_MOVE, PM_REMOVE))
            DispatchMessage(&msg);
        // The wait is cut into 100 ms slices to get back to the queue. With an endless wait, a
        // game thread inside SendMessage to a window of this thread would never set the event, and
        // both would hang.
        if (WaitForSingleObject(app.m_ackEvent, 100) == WAIT_TIMEOUT)
            continue;
        EnterCriticalSection(&app.m_commandLock);
        const int code = app.m_gameReply[1];
        LeaveCriticalSection(&app.m_commandLock);
        if ((code >= 29 && code <= 42) || code == 44 || code == 46) {
            // Handling comes before acknowledging. For code 36 the box is shown, the answer
            // stored, 36 acknowledged, and the loop goes on waiting for the reply to the command
            // itself.
            HandleNotification(code);
            AckGameReply(code);
            continue;
        }
        if (code == 43 || code == 45)
            continue;
        AckGameReply(sent);
        return;
    }
}

// Ends the WaitForAck of the posting thread; the pair is written before the event is set.
void AckGameReply(int code) {
    CChessApp& app = TheApp();
    EnterCriticalSection(&app.m_commandLock);
    app.m_ackPair[0] = 'c';
    app.m_ackPair[1] = BYTE(code);
    LeaveCriticalSection(&app.m_commandLock);
    SetEvent(app.m_ack2Event);
}

void NotifyFullRefresh() {
    SendToView(g_hBoardView, UM_BOARD_RESET);
    SendToView(g_hMoveListView, UM_MOVELIST_REBUILD);
    SendToView(g_hVarListView, UM_VARLIST_REBUILD);
    if (FlowHooks().capturesNewGame)
        FlowHooks().capturesNewGame();
    // The log is reset before the captures view is told to rebuild, so the rebuild can't pick up
    // the previous game's captures.
    ResetCaptureLog();
    SendToView(g_hCapturesView, UM_CAPTURES_REBUILD);
}

void NotifyMoveListReset() {
    SendToView(g_hMoveListView, UM_MOVELIST_STATUS);
}

void NotifyListsChanged() {
    SendToView(g_hMoveListView, UM_MOVELIST_REFILL);
    SendToView(g_hVarListView, UM_VARLIST_REBUILD);
}

void NotifyBoardPly() {
    SendToView(g_hBoardView, UM_TAKE_BACK, WPARAM(LineCount()));
    SendToView(g_hCapturesView, UM_CAPTURES_RECOUNT);
}

void NotifyListsReset() {
    SendToView(g_hMoveListView, UM_MOVELIST_STATUS);
    SendToView(g_hMoveListView, UM_MOVELIST_REFILL);
    SendToView(g_hVarListView, UM_VARLIST_REBUILD);
}

void NotifySideChanged() {
    int whiteBottom;
    if (g_keptOrientation)
        whiteBottom = g_keptWhiteBottom;
    else
        whiteBottom = (IsWhiteHuman() || IsBlackEngine()) ? 1 : 0;
    SendToView(g_hBoardView, UM_GAME_STARTED, WPARAM(whiteBottom));
    SendToView(g_hBoardView, UM_GAME_READY);
}

void NotifyClockSetUp() {
    if (FlowHooks().clockSetUpForGame)
        FlowHooks().clockSetUpForGame();
}

void NotifyChatLine() {
    SendToView(g_hChatDialog, UM_CHAT_LINE, IsWhiteHuman() ? 1 : 0);
}

void NotifyNoMoreAlternatives() {
    SendToView(g_hBoardView, UM_SHOW_HINT, 1);
}

// ---- Game-thread side ---------------------------------------------------------------------------

void PostGameReply(int code) {
    // These codes return early because PostNotification blocks until acknowledged. A user move,
    // for one, is answered through m_moveReply, and SendMove never acknowledges.
    switch (code) {
        case kCmdUserMove:
        case kCmdEnd:
        case kCmdClose:
        case 19:
        case 20:
        case 21:
        case 22:
        case kCmdEngineGone:
        case kCmdPeerEnded:  // the network game ended: nothing on the GUI side waits for these
        case kCmdLinkLost:
            return;
        default:
            break;
    }
    if (code == kCmdResign || code == kCmdTimeLoss) {
        MoveRecord* node = GetCurrentNode();
        // Posted rather than sent, so the game thread doesn't wait for the board to handle the end
        // of the game. Without a current node the flags are 0.
        PostToView(g_hBoardView, UM_GAME_OVER, node ? node->GetFlags() : 0);
    }
    if ((code == 17 || code == 27 || code == kCmdTwoTakeBacks) && IsNetworkGame())
        return;
    PostNotification(code);
}

// Blocks the caller until AckGameReply runs on another thread, so the thread that does the
// acknowledging must not call it. Only the low byte of `code` is carried.
void PostNotification(int code) {
    CChessApp& app = TheApp();
    EnterCriticalSection(&app.m_commandLock);
    app.m_gameReply[0] = 'c';
    app.m_gameReply[1] = BYTE(code);
    LeaveCriticalSection(&app.m_commandLock);
    SetEvent(app.m_ackEvent);
    WaitForAck();
}

void WaitForAck() {
    CChessApp& app = TheApp();
    WaitForSingleObject(app.m_ack2Event, INFINITE);
    // The empty lock section makes the caller wait until whoever holds the lock has left it; the
    // acknowledged code is not looked at.
    EnterCriticalSection(&app.m_commandLock);
    LeaveCriticalSection(&app.m_commandLock);
}
