// Game control on the GUI side: starting games, jumping to a node, pause and resume, the side to
// move, the status texts and the predicates the user interface reads.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/chess_app.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/network_play.h"
#include "core/player.h"
#include "core/ui_hooks.h"
#include "core/view_handles.h"
#include "platform/afx/msgbox.h"
#include "platform/win/kernel.h"
#include "platform/win/window.h"

// Turns user requests into commands for the game-loop thread and tells the user interface what
// kind of game is running. Starting a game and jumping to a node both go through SetUpGame, which
// halts the loop, sets the players and lets it go on; a jump then replays the path to the node
// into the engine. The predicates derive their answers from the types of the two current players,
// so they change as soon as a player is replaced. The side to move is shared between threads and
// is touched only under its lock. Most status texts end in StoreStatus, which also refreshes the
// board title.
int g_keptOrientation = 0;
// Whether White was the user before the jump. JumpToNode stores it before SetUpGame makes both
// players local, after which IsWhiteHuman could no longer tell.
int g_keptWhiteBottom = 0;

namespace {

// 0 for White, 1 for Black. This and g_firstMove are read and written only under m_sideToMoveLock.
int g_sideToMove = 0;
bool g_firstMove = false;

CChessApp& App() {
    return TheApp();
}
// Gives -1 for a missing player, so callers can compare types without a null test.
int TypeOf(Player* p) {
    return p ? p->GetType() : -1;
}
int WhiteType() {
    return TypeOf(App().m_pWhite);
}
int BlackType() {
    return TypeOf(App().m_pBlack);
}
// False while either player is missing, even if the one present has the type.
bool Either(int type) {
    return BothPlayersExist() && (WhiteType() == type || BlackType() == type);
}
// Counts the root too: a line with no moves has 1 entry, a line with three moves has 4.
int LineCount() {
    return App().m_trees.Line().line.Count();
}

}  // namespace

// ---- Side to move -------------------------------------------------------------------------------

int GetSideToMove() {
    EnterCriticalSection(&App().m_sideToMoveLock);
    const int side = g_sideToMove;
    LeaveCriticalSection(&App().m_sideToMoveLock);
    return side;
}

void SetSideToMove(int side) {
    EnterCriticalSection(&App().m_sideToMoveLock);
    g_sideToMove = side ? 1 : 0;
    g_firstMove = true;
    LeaveCriticalSection(&App().m_sideToMoveLock);
}

// The flip happens inside one lock section; GetSideToMove followed by SetSideToMove would let
// another thread change the side in between.
void ToggleSideToMove() {
    EnterCriticalSection(&App().m_sideToMoveLock);
    g_sideToMove ^= 1;
    g_firstMove = true;
    LeaveCriticalSection(&App().m_sideToMoveLock);
}

// Reads and clears under the same lock, so a single switch is reported to one caller only.
bool TakeFirstMoveFlag() {
    EnterCriticalSection(&App().m_sideToMoveLock);
    const bool was = g_firstMove;
    g_firstMove = false;
    LeaveCriticalSection(&App().m_sideToMoveLock);
    return was;
}

void ShowSideToMove() {
    AfxMessageBox(GetSideToMove() == 0 ? "It's White's move" : "It's Black's move");
}

// ---- Predicates ---------------------------------------------------------------------------------

bool BothPlayersExist() {
    return App().m_pWhite && App().m_pBlack;
}
bool IsTwoHumanGame() {
    return BothPlayersExist() && WhiteType() == kTypeLocal && BlackType() == kTypeLocal;
}
bool IsNetworkGame() {
    return Either(kTypeNetwork);
}
// Covers only the main engine type; a game against an adaptive or personality player gives false
// here and is found by the predicates below.
bool IsHumanVsComputer() {
    return BothPlayersExist() && ((WhiteType() == kTypeLocal && BlackType() == kTypeEngine) ||
                                  (WhiteType() == kTypeEngine && BlackType() == kTypeLocal));
}
bool IsHumanVsComputerGame() {
    return IsHumanVsComputer();
}
bool HasAdaptiveOpponent() {
    return Either(kTypeAdaptive);
}
bool HasBookEngineOpponent() {
    return Either(kTypeAdaptive) || Either(kTypePersonality) || Either(kTypeAdaptive3) ||
           Either(kTypeAdaptive2);
}
bool HasType3Player() {
    return Either(kTypeAdaptive3);
}
bool HasType2Player() {
    return Either(kTypeAdaptive2);
}
bool HasCharacterOpponent() {
    return Either(kTypePersonality);
}
bool IsWhiteHuman() {
    return BothPlayersExist() && WhiteType() == kTypeLocal;
}
bool IsBlackHuman() {
    return BothPlayersExist() && BlackType() == kTypeLocal;
}
bool IsWhiteEngine() {
    return BothPlayersExist() && WhiteType() == kTypeEngine;
}
bool IsBlackEngine() {
    return BothPlayersExist() && BlackType() == kTypeEngine;
}
bool IsHumanToMove() {
    return BothPlayersExist() && (GetSideToMove() == 0 ? WhiteType() : BlackType()) == kTypeLocal;
}
// Answers from the kind stored by SetUpGame, not from the present players.
bool IsVsComputerKind() {
    return App().m_humanVsComputer != 0;
}
bool IsEngineModeZero() {
    return App().m_pEngine && App().m_pEngine->GetMode() == 0;
}
bool IsLastMoverHuman() {
    if (!BothPlayersExist())
        return false;
    // The count includes the root, so an odd count means an even number of entries after it and
    // the last one is Black's: 2 entries give White, 3 give Black.
    return (LineCount() % 2 == 1 ? BlackType() : WhiteType()) == kTypeLocal;
}

// A resignation or time loss counts against the side of the last entry, while a mate counts for
// it. Everything else gives 2, including a missing node or a game still running.
int GetUserResult() {
    MoveRecord* node = GetCurrentNode();
    const int flags = node ? node->GetFlags() : 0;
    if (IsLastMoverHuman()) {
        if (flags & (kFlagResignation | kFlagTimeLoss))
            return 1;
        return flags & kFlagMate ? 0 : 2;
    }
    if (flags & (kFlagResignation | kFlagTimeLoss))
        return 0;
    return flags & kFlagMate ? 1 : 2;
}

int GetGameOverFlags() {
    MoveRecord* node = GetCurrentNode();
    return node ? node->GetFlags() & kGameOverMask : 0;
}

int GetAverageMoveSeconds(int n) {
    if (n < 1)
        return 0;
    ClockReading clock;
    if (FlowHooks().readClock)
        clock = FlowHooks().readClock();
    const bool black = IsBlackHuman();
    const long start = black ? clock.blackStart : clock.whiteStart;
    const long left = black ? clock.blackSeconds : clock.whiteSeconds;
    // Time used plus the increments gained, per move: start 300, left 200, increment 2 and 10
    // moves give (100 + 20) / 10 = 12. The early return for n below 1 keeps this from dividing by
    // zero.
    long s = (start - left + n * clock.increment) / n;
    if (start == 1800)
        s /= 2;
    else if (start == 2700)
        s /= 3;
    else if (start == 3600)
        s /= 4;
    // At least 1, also when no clock hook is installed and every reading is 0.
    return s < 1 ? 1 : int(s);
}

int ClampPlyIndex() {
    // Keeps the result within 0 to 4: an empty line gives -1 and becomes 0, a line of 8 entries
    // gives 7 and becomes 4.
    const int i = LineCount() - 1;
    return i < 0 ? 0 : i > 4 ? 4 : i;
}

// ---- Starting games -----------------------------------------------------------------------------

void SetUpGame(int kind, int choice, int white, int black, int fresh) {
    CChessApp& app = App();
    app.m_networkSession = 0;
    app.m_networkGame = choice == 6;
    app.m_computerVsComputer = kind == 2;
    app.m_humanVsComputer = kind == 1;
    // Must come before any command: posting one waits for the game thread's answer, and a
    // suspended thread could not give it.
    ResumeGameThread();
    // Two users playing on need nothing more; a halted loop (a network game's end leaves it so)
    // is set up again, or the next move would find no turn waiting for it.
    if (white == kRosterLocal && black == kRosterLocal && IsTwoHumanGame() && !app.m_gameLoopStop)
        return;
    PostGameCommand(kCmdHalt);
    app.m_gameReady = (kind == 1 && choice != 0) ? 0 : 1;
    // Both sides start as local, so the branches below need to post only the players that differ.
    PostSetPlayer(0, kRosterLocal);
    PostSetPlayer(1, kRosterLocal);
    // A jump passes 0 here, because it goes on with the existing game tree.
    if (fresh)
        PostGameCommand(kCmdNewGame);
    if (white == kRosterLocal && black == kRosterLocal) {
        if (FlowHooks().clockSetUpNone)
            FlowHooks().clockSetUpNone();
        PostGameCommand(kCmdGo);
        return;
    }
    // One computer player for these choices: it takes White when Black is local, otherwise Black.
    if (choice >= 1 && choice <= 3) {
        if (black == kRosterLocal)
            PostSetPlayer(0, white);
        else
            PostSetPlayer(1, black);
        PostGameCommand(kCmdGo);
        return;
    }
    if (white == kRosterNetwork || black == kRosterNetwork) {
        app.m_lobbyHandOff = 0;
        // A missing hook counts as a failed start (-1). Every failure except the lobby's take-over
        // still posts kCmdGo, so the game halted above runs on with two local players.
        const int result = FlowHooks().startNetworkSession ? FlowHooks().startNetworkSession() : -1;
        if (FlowHooks().clockSetUpNone)
            FlowHooks().clockSetUpNone();
        if (result == -1) {
            PostGameCommand(kCmdGo);
            return;
        }
        if (result == -2) {  // the outside lobby took the game over; the game stays halted
            app.m_lobbyHandOff = 1;
            return;
        }
        if (result != 0) {  // the lobby was left: nothing more, no message
            PostGameCommand(kCmdGo);
            return;
        }
        const int state =
            FlowHooks().waitForNetConnection ? FlowHooks().waitForNetConnection() : -1;
        if (state < 0) {
            // Go on as after a failed start, and say why unless the user cancelled the wait.
            app.m_networkGame = 0;
            if (LastNetConnectStatus() != kNetStatusCancelled)
                core::ShowMessage(core::ResourceText(kTextNetConnectFailed).c_str());
            PostGameCommand(kCmdGo);
            return;
        }
        PostSetPlayer(0, kRosterNetwork);
        // Set only once the connection stands; each earlier return leaves it at 0.
        app.m_networkSession = 1;
    } else if (white == kRosterEngine && (black == kRosterEngine || black == kRosterLocal)) {
        PostSetPlayer(1, black);
        PostSetPlayer(0, white);
    } else if (white == kRosterLocal) {
        PostSetPlayer(1, black);
    } else {
        PostSetPlayer(0, white);
    }
    if (!app.m_lobbyHandOff)
        PostGameCommand(kCmdGo);
}

void StartNewGame(int kind, int choice, int white, int black) {
    SetUpGame(kind, choice, white, black, 1);
}

// Restarts with the players already in place, unlike StartNewGame, which sets the roster again.
void StartDefaultGame() {
    CChessApp& app = App();
    if (app.m_positionJumped)
        app.ClearShownPosition();
    PostGameCommand(kCmdNewGame);
    if ((IsTwoHumanGame() || IsNetworkGame()) && FlowHooks().clockSetUpNone)
        FlowHooks().clockSetUpNone();
}

void StartTwoPlayerGame() {
    // Kind 4 with roster code 5, the local user, on both sides.
    SetUpGame(4, 5, 5, 5, 1);
}

void StartGameVsEngine() {
    // Kind 1 with the user (5) as White and the engine (0) as Black; choice 0 leaves m_gameReady
    // at 1.
    StartNewGame(1, 0, 5, 0);
}

void JumpToNode(MoveRecord* node) {
    NodeLine& line = App().m_trees.Line().line;
    const int count = line.Count();
    g_keptOrientation = 1;
    g_keptWhiteBottom = IsWhiteHuman() ? 1 : 0;
    SetUpGame(4, 5, 5, 5, 0);
    // Puts back the length saved before the set-up. It matters when the replay returns early, for
    // instance for the root; a full replay rebuilds the line itself.
    line.SetCount(count);
    ReplayLineToEngine(node);
    PostToView(g_hBoardView, UM_SHOW_POSITION, 1, LPARAM(node));
    PostToView(g_hMoveListView, UM_MOVELIST_STATUS);
    PostToView(g_hMoveListView, UM_MOVELIST_REFILL);
    PostToView(g_hVarListView, UM_VARLIST_REBUILD);
    g_keptOrientation = 0;
    // Tells StartDefaultGame to clear the shown position before its new game.
    App().m_positionJumped = 1;
}

// Collects the path by climbing from the node to the root, then walks it backwards to feed the
// engine, rebuilding the current line, the captured pieces and the side to move on the way.
void ReplayLineToEngine(MoveRecord* node) {
    CChessApp& app = App();
    // The whole replay keeps the user waiting: a move takes the engine a quarter second or more.
    FlowWaitCursor cursor;
    // Needed even after SetUpGame, which ends by letting the loop go on or returns before halting
    // it; the engine must not be driven from two threads.
    PostGameCommand(kCmdHalt);
    GameTreeFile* tree = CurrentTree();
    if (!node || !tree)
        return;
    MoveRecord* root = tree->Node(tree->Root());
    if (node == root)
        return;
    // The path from the node (unless it ended the game) up to the root.
    std::vector<MoveRecord*> path;
    path.reserve(300);
    if (!(node->GetFlags() & kGameOverMask))
        path.push_back(node);
    for (MoveRecord* p = node; p && p != root;) {
        // Only the last sibling holds the link to the parent, marked by kParentLinkBit, so the
        // climb first runs to the end of the sibling list.
        MoveRecord* s = p;
        while (s->GetNextSibling())
            s = s->GetNextSibling();
        const std::uint32_t link = s->GetNextSiblingIndex();
        p = (link & kParentLinkBit) ? tree->Node(link & ~kParentLinkBit) : nullptr;
        if (p)
            path.push_back(p);
        // Ends the climb should the parent links form a loop.
        if (path.size() > 100000)
            break;
    }
    Engine* e = app.m_pEngine;
    if (!e)
        return;
    // Old output goes first, so that the wait for ')' is not met by an earlier reply.
    e->Drain();
    e->WriteRaw("n\r\n");
    e->ReadUntilChar(')');
    // A game that began from a set-up position is replayed from that position.
    const int rootSide = RootSideToMove(*root);
    // The starting board with Black to move also needs the position file, since a plain new game
    // has White to move.
    if (!(root->board == StartingBoard()) || rootSide == 1) {
        WritePositionFile(root->board, rootSide);
        LoadPositionFile(e);
    }
    NodeLine& line = app.m_trees.Line().line;
    // Keeps the root entry; the loop below pushes the rest.
    line.SetCount(1);
    SendToView(g_hBoardView, UM_CLEAR_CAPTURED);
    int moves = 0;  // a loss on time ends the line and is no move: it leaves the side as it was
    // The root is the last element, so the replay starts one before it: for root, A, B the path is
    // {B, A, root} and i runs 1, 0. A path holding only the root replays nothing.
    for (int i = int(path.size()) - 2; i >= 0; --i) {
        MoveRecord* n = path[i];
        MoveRecord* parent = path[i + 1];
        const char* t = n->GetMoveText();
        const int to = SquareIndex(t[2], t[3]);
        // Looks at the board before the move, where the captured piece still stands.
        int taken = to >= 0 ? parent->board[to] : kEmpty;
        char file = t[2], rank = t[3];
        // En passant takes a pawn that is not on the destination square; the extra text names the
        // square it stood on.
        if ((n->GetFlags() & kFlagEnPassant) && n->GetExtraText()[0]) {
            const int at = SquareIndex(n->GetExtraText()[0], n->GetExtraText()[1]);
            taken = at >= 0 ? parent->board[at] : kEmpty;
            file = n->GetExtraText()[0];
            rank = n->GetExtraText()[1];
        }
        if (taken != kEmpty && std::strlen(t) == 4) {
            // One global record serves every capture, so the view is told at once, before the next
            // capture overwrites it.
            g_replayCapture = {IsBlackPiece(taken), IndexFromPiece(taken), rank, file};
            SendToView(g_hBoardView, UM_PUSH_CAPTURED);
        }
        ReplayMoveToEngine(t, n->GetExtraText());
        line.Push(tree->IndexOf(n));
        if (std::strcmp(t, "time") != 0)
            ++moves;
    }
    // Writes a zero just behind the last entry without pushing it.
    line.SetEntry(line.Count(), 0);
    // Black to move at the root (1) and three moves give 4 % 2 = 0, White. It must be set before
    // kCmdGo starts the next turn.
    SetSideToMove((rootSide + moves) % 2);
    PostToView(g_hVarListView, UM_VARLIST_REBUILD);
    PostGameCommand(kCmdGo);
    PostToView(g_hMoveListView, UM_MOVELIST_REFILL);
}

// Sends one move and blocks until the reply contains "HUM" or the engine has ended.
void ReplayMoveToEngine(const char* text, const char* extra) {
    Engine* e = App().m_pEngine;
    if (!e)
        return;
    e->Drain();
    if (std::strcmp(text, "time") == 0)
        return;
    char move[5] = {};
    // Copies four characters, so the text must be at least that long; the fifth byte stays zero
    // and ends the string.
    std::memcpy(move, text, 4);
    e->WriteRaw(move);
    for (;;) {
        // Sampled before the pause and the read, so output written just before the engine ended is
        // still examined once.
        const bool ended = e->HasEnded();
        Sleep(250);
        e->Peek();
        if (std::strstr(e->GetReply(), "Promote")) {
            // Removes the prompt so the next round does not answer it again; without a stored
            // letter the pawn becomes a queen.
            e->Drain();
            const char letter[2] = {extra && extra[0] ? extra[0] : 'q', 0};
            e->WriteRaw(letter);
            continue;
        }
        if (int n = e->FindReply("HUM")) {
            if (std::strstr(e->GetReply(), "HUM"))
                e->ReadBytes(n);
            return;
        }
        if (ended)
            return;
    }
}

// ---- Pause and resume ---------------------------------------------------------------------------

void PauseGame() {
    PauseClock();
    SuspendGameThread();
}

void ResumeGame() {
    ResumeClock();
    ResumeGameThread();
}

void SuspendGameThread() {
    CChessApp& app = App();
    // Windows counts suspensions, so a second SuspendThread would need a second resume. The flag
    // keeps the count at one.
    if (!app.m_gameThreadSuspended && app.m_gameThread) {
        SuspendThread(app.m_gameThread);
        app.m_gameThreadSuspended = 1;
    }
}

void ResumeGameThread() {
    CChessApp& app = App();
    if (app.m_gameThreadSuspended && app.m_gameThread) {
        ResumeThread(app.m_gameThread);
        app.m_gameThreadSuspended = 0;
    }
}

void PauseClock() {
    if (FlowHooks().pauseClock)
        FlowHooks().pauseClock();
}

void ResumeClock() {
    if (FlowHooks().resumeClock)
        FlowHooks().resumeClock();
}

// ---- Status texts -------------------------------------------------------------------------------

namespace {
void StoreStatus(const std::string& text) {
    CChessApp& app = App();
    // Longer texts are cut to the buffer, and "%s" keeps a percent sign in a player name from
    // being read as a format.
    std::snprintf(app.m_statusText, sizeof app.m_statusText, "%s", text.c_str());
    SendToView(g_hBoardView, UM_UPDATE_TITLE);
}
std::string Text(UINT id) {
    return core::ResourceText(id);
}
}  // namespace

// Any kind outside 1 to 4 leaves the old text standing.
void ShowGameKindStatus(int kind) {
    CChessApp& app = App();
    if (kind == 1 || kind == 3)
        StoreStatus(std::string(app.m_whiteName) + " " + Text(kTextVersus) + " " + app.m_blackName);
    else if (kind == 2)
        StoreStatus(Text(kTextComputerVsComputer));
    else if (kind == 4)
        StoreStatus(Text(kTextTwoPlayers));
}

void UpdateGameStatus(int thinking) {
    CChessApp& app = App();
    const std::string marker =
        app.m_gameThreadSuspended ? "-- <" + Text(kTextPaused) + ">" : std::string();
    const std::string vs = Text(kTextVersus);
    // The first match wins: thinking hides the paused marker and everything else, and the stored
    // names serve only when no special case fits.
    if (thinking)
        StoreStatus(Text(kTextThinking) + "...");
    else if (IsTwoHumanGame())
        StoreStatus(Text(kTextTwoPlayers) + marker);
    else if (IsEngineModeZero())
        StoreStatus(Text(kTextComputerVsComputer) + marker);
    else if (HasAdaptiveOpponent() && IsWhiteHuman())
        StoreStatus(std::string(app.m_userName) + " " + vs + " " + Text(kTextAdaptiveName) +
                    marker);
    else if (HasAdaptiveOpponent())
        StoreStatus(Text(kTextAdaptiveName) + " " + vs + " " + app.m_userName + marker);
    else
        StoreStatus(std::string(app.m_whiteName) + " " + vs + " " + app.m_blackName + marker);
}

void SetStatusText(const char* text) {
    StoreStatus(text ? text : "");
}

void SetStatusBarText(const char* text) {
    // Unlike SetStatusText, a null text is handed on unchanged.
    if (FlowHooks().setStatusBarText)
        FlowHooks().setStatusBarText(text);
}

BOOL IdleStep() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            // PeekMessage has already removed the quit message, so it is posted again for the
            // outer message loop; FALSE tells the caller to stop.
            PostQuitMessage(int(msg.wParam));
            return FALSE;
        }
        DispatchMessage(&msg);
    }
    return TRUE;
}
