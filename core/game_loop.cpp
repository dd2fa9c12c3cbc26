// The game-loop thread, the roster and the engine control of the game thread.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/chess_app.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/network_play.h"
#include "core/player.h"
#include "core/ui_hooks.h"
#include "core/view_handles.h"
#include "platform/win/kernel.h"

namespace {

// The turn and idle handlers take their arguments from this copy: byte 0 is the command code and
// the bytes after it are its arguments. ExecuteCommand refills it under the command lock, so a
// handler sees one whole command even if the shared block is rewritten meanwhile.
BYTE g_commandCopy[kCommandBlockSize];
// Both are null until the first turn, then set again from the side to move at the top of each
// turn. The command handlers use them to tell who was on move when the command arrived.
Player* g_mover = nullptr;
Player* g_opponent = nullptr;

CChessApp& App() {
    return TheApp();
}
Engine* MainEngine() {
    return App().m_pEngine;
}
NodeLine& Line() {
    return App().m_trees.Line().line;
}
// An empty seat reads as -1, so callers can compare types without testing for null first.
int TypeOf(Player* p) {
    return p ? p->GetType() : -1;
}
bool EitherType(int type) {
    return TypeOf(App().m_pWhite) == type || TypeOf(App().m_pBlack) == type;
}
// Any nonzero value sends the thread from the playing loop back to the waiting loop; 0 lets play
// go on once both seats are filled.
void Stop(int value) {
    App().m_gameLoopStop = value;
}
// Takes the seat by reference, so DeletePlayer works on the app's own pointer. The commentary is
// stopped first when the adaptive player goes, before that player is deleted.
void DeleteSide(Player*& p) {
    if (TypeOf(p) == kTypeAdaptive)
        StopCommentary();
    App().DeletePlayer(p);
}

}  // namespace

BYTE* GameCommandCopy() {
    return g_commandCopy;
}

// These two codes end the thread. RunPendingCommand turns them into -1 for the waiting loop, while
// the playing loop tests the result of the turn directly.
bool IsThreadExitCode(int code) {
    return code == kCmdEnd || code == kCmdClose;
}

bool IsNetworkSessionActive() {
    return BothPlayersExist() && IsNetworkGame();
}

// ---- The thread ---------------------------------------------------------------------------------

namespace {
// The idle step of a connected network session: once the component knows the names, this side's
// colour decides the players and the game starts; meanwhile commands are served. A link that
// fails before that ends the session as a lost link. 1 when the thread must end.
int NetworkIdleStep() {
    CChessApp& app = App();
    // Once the game has started the names are not asked for again: -1 skips the set-up below,
    // which would otherwise replace both players a second time.
    const int number = NetGameStarted() ? -1 : GetNetPlayerNames();
    if (number == 0 || number == 1) {
        MarkNetGameStarted();
        // The number is this side's own colour. With 1 the peer is 0, so the white seat gets the
        // NetworkPlayer, the black seat the LocalPlayer, and the view is told 0 in the first
        // argument; with 0 it is the reverse and the view is told 1.
        const int peer = 1 - number;
        Player*& remote = peer == 0 ? app.m_pWhite : app.m_pBlack;
        Player*& local = peer == 0 ? app.m_pBlack : app.m_pWhite;
        DeleteSide(remote);
        remote = new NetworkPlayer(peer);
        DeleteSide(local);
        local = new LocalPlayer(number);
        // With both seats filled and the flag cleared, the waiting loop's condition fails on the
        // next test and the thread goes on to play.
        Stop(0);
        PostToView(g_hBoardView, UM_GAME_STARTED, number == 0 ? 1 : 0, 1);  // the game starts
        return 0;
    }
    if (GetNetConnectStatus() < 0) {
        // Before the game: the connection failed, say so. After it: the game is over and its
        // link closed.
        app.m_networkSession = 0;
        Stop(1);
        CloseNetworkLibrary();
        if (!NetGameStarted())
            core::ShowMessage(core::ResourceText(kTextNetConnectFailed).c_str());
        return 0;
    }
    // The wait is limited to half a second so that the names and the link status are looked at
    // again even when no command comes.
    if (WaitForSingleObject(app.m_fanMailEvent, 500) == WAIT_OBJECT_0 && RunPendingCommand() < 0)
        return 1;
    // Keeps the thread in the waiting loop whatever the command just served did to the flag; the
    // branch above clears it when the names are known.
    Stop(1);
    return 0;
}
}  // namespace

// Alternates between two inner loops. The first waits and serves commands while the game is
// stopped or a seat is empty; the second plays turns until the stop flag is set or a seat empties.
// The thread ends from either loop when an exit code comes back.
UINT GameLoopThread(LPVOID) {
    CChessApp& app = App();
    SetSideToMove(0);
    Stop(0);
    for (;;) {
        while (app.m_gameLoopStop || !app.m_pWhite || !app.m_pBlack) {
            if (app.m_networkSession && EitherType(kTypeNetwork)) {
                if (const int r = NetworkIdleStep(); r != 0)
                    return 1;
                continue;
            }
            // The seat of a network game that ended waits for the session flag too: the idle
            // step then closes its link.
            const DWORD wait = EitherType(kTypeNetwork) ? 500 : INFINITE;
            if (WaitForSingleObject(app.m_fanMailEvent, wait) != WAIT_OBJECT_0)
                continue;
            if (RunPendingCommand() < 0)
                return 1;
        }
        while (!app.m_gameLoopStop && app.m_pWhite && app.m_pBlack) {
            MoveRecord* node = GetCurrentNode();
            // A finished game stops before another move is asked for. This is also where a game
            // ended by an ordinary move gets stopped, since HandleTurnResult leaves the flag alone
            // there. Imports and games between two humans pass through, so the turn goes on to
            // GetMove.
            if (!app.m_importRunning && !IsTwoHumanGame() && node &&
                (node->GetFlags() & kGameOverMask)) {
                Stop(1);
                break;
            }
            // The seats are read afresh each turn, because a command handled in the previous turn
            // may have replaced or swapped the players.
            const int side = GetSideToMove();
            g_mover = side == 0 ? app.m_pWhite : app.m_pBlack;
            g_opponent = side == 0 ? app.m_pBlack : app.m_pWhite;
            if (FlowHooks().clockCommand)
                FlowHooks().clockCommand(side == 0 ? 2 : 3);
            // GetMove returns 1 for a move made, or the code of a command that interrupted the
            // turn; HandleTurnResult sorts them out.
            const int r = g_mover->GetMove(g_opponent);
            HandleTurnResult(r);
            // Tested after HandleTurnResult, which deletes both players for these codes before the
            // thread returns.
            if (IsThreadExitCode(r))
                return 1;
        }
    }
}

// The waiting loop's way to serve a command. The stop flag is settled before the reply is posted,
// so whoever receives the reply finds the new state in place. Exit codes return -1 and get no
// reply.
int RunPendingCommand() {
    const int code = ExecuteCommand();
    UpdateStopFlag(code);
    if (IsThreadExitCode(code))
        return -1;
    PostGameReply(code);
    return 0;
}

namespace {
// Command 2: side in byte 1, roster code in byte 2.
void SetPlayerFromCommand() {
    int side = g_commandCopy[1];
    const int code = g_commandCopy[2];
    CChessApp& app = App();
    if (code == kRosterNetwork) {
        if (EitherType(kTypeNetwork))
            return;
        if (!NetLibraryLoaded()) {
            app.m_networkGame = 0;
            return;
        }
        // Until the peer's colour is known as 0 or 1 there is no seat to give the network player,
        // and the command is dropped.
        if (app.m_netPeerSide != 0 && app.m_netPeerSide != 1)
            return;
        side = app.m_netPeerSide;  // the network player takes the peer's colour
    } else if (TypeOf(g_opponent) == kTypeNetwork && g_mover && app.m_networkSession) {
        // Leaving a network game for another player: the peer is told of the resignation.
        AppendResignation(g_mover);
        static_cast<NetworkPlayer*>(g_opponent)->SendMove();
        CloseNetworkLibrary();
    }
    // The adaptive player's colour alternates with the number of recorded games and overrides the
    // side in the command. With no games recorded, (0 + 1) % 2 gives 1, Black; after one game it
    // gives 0, White.
    if (code == kRosterAdaptive)
        side = ((FlowHooks().recordedGames ? FlowHooks().recordedGames() : 0) + 1) % 2;
    if (side == 0)
        SetWhitePlayer(code, false);
    else
        SetBlackPlayer(code, false);
}
}  // namespace

// Runs a command that arrived while no turn was in progress and returns its code. Codes without a
// case do no work here, but RunPendingCommand still passes them to UpdateStopFlag and answers
// them.
int ExecuteCommand() {
    CChessApp& app = App();
    // The lock covers just the copying. Commands run after it is released, so a long one does not
    // hold up whoever writes the next.
    EnterCriticalSection(&app.m_commandLock);
    std::memcpy(g_commandCopy, app.m_commandBlock, kCommandBlockSize);
    LeaveCriticalSection(&app.m_commandLock);
    const int code = g_commandCopy[0];
    if (IsThreadExitCode(code))
        return code;
    // With no main engine left, the analysis engine takes its place. Commentary stops before the
    // handover, and the old pointer is cleared so that one engine is not held in both places.
    if (!app.m_pEngine && app.m_pAnalysisEngine) {
        StopCommentary();
        app.m_pEngine = app.m_pAnalysisEngine;
        app.m_pAnalysisEngine = nullptr;
        app.m_pEngine->WriteRaw("p1\r\n");
        StartRefereeEngine();
        ResetEngine();
    }
    if (code == kCmdSetPlayer && EitherType(kTypeNetwork))
        CloseNetworkLibrary();  // the network game ends without a resignation
    switch (code) {
        case kCmdUserMove: {
            // No game runs: the move is refused. Without a live engine nothing could have
            // checked it either; say so, so the user knows why.
            const bool engineGone = !app.m_pEngine || app.m_pEngine->HasEnded();
            RejectUserMove(engineGone ? kMoveEngineStopped : kMoveRefused);
            if (engineGone)
                core::ShowMessage(core::ResourceText(kTextEngineStopped).c_str());
            break;
        }
        case kCmdSetPlayer:
            SetPlayerFromCommand();
            PostNotification(35);
            break;
        case kCmdNewGame:
            // Rebuilding the computer player can replace the engine, so ResetEngine comes last and
            // reaches the one that will play. A network game has no computer player to rebuild.
            if (!IsNetworkGame())
                RebuildComputerPlayer();
            ResetGameTree();
            ResetEngine();
            break;
        default:
            break;
    }
    return code;
}

// Decides whether a command served in the waiting loop starts or stops play. Codes outside these
// four leave the flag as it was; a refused user move, for example, does not start a game.
void UpdateStopFlag(int code) {
    if (code == kCmdSetPlayer || code == kCmdHalt)
        Stop(1);
    else if (code == kCmdNewGame || code == kCmdGo)
        // A network player moves only in its session, which the idle step starts: after its game
        // ended, the local turn would find the link closed and end the new game at once.
        Stop(App().m_networkSession || EitherType(kTypeNetwork) ? 1 : 0);
}

// Acts on the result of one turn. Cases that break end with a reply to the GUI; those that return,
// a made move and the exit codes, post none.
void HandleTurnResult(int r) {
    CChessApp& app = App();
    // Read before anything is changed, so the time-loss and lost-link cases below flag the move
    // that was current when the turn ended, not a node appended afterwards.
    MoveRecord* node = GetCurrentNode();
    // The network player's answers to the peer's requests: no GUI command waits for them.
    if (TypeOf(g_mover) == kTypeNetwork && (r == 0 || r == kNetRequestYes))
        return;
    switch (r) {
        case 1: {
            if (!node)
                return;
            const std::uint16_t flags = node->GetFlags();
            if (flags & kGameOverMask) {
                if (TypeOf(g_opponent) == kTypeNetwork || TypeOf(g_mover) == kTypeNetwork) {
                    Stop(1);
                    app.m_networkSession = 0;
                    if (TypeOf(g_mover) == kTypeNetwork)
                        PostToView(g_hBoardView, UM_GAME_OVER, flags);
                } else if (app.m_profileGame && FlowHooks().recordGame) {
                    FlowHooks().recordGame();
                }
            } else if (!(flags & kFlagCheck) && (flags & kFlagMove) &&
                       TypeOf(g_mover) != kTypeLocal) {
                ToggleSideToMove();  // a local player's move has changed it already
            }
            return;
        }
        case kCmdSetPlayer:
            SetPlayerFromCommand();
            PostNotification(35);
            PostNotification(30);
            Stop(1);
            break;
        case kCmdNewGame:
            ResetGameTree();
            RebuildComputerPlayer();
            ResetEngine();
            break;
        case kCmdEnd:
        case kCmdClose:
            DeletePlayers();
            return;
        case kCmdSwap:
            SwapColours();
            break;
        case kCmdTakeBack: {
            const int side = GetSideToMove();
            // One move is taken back when the computer is on move, since the human's move is then
            // the last one; otherwise the computer's answer goes too. With White human, Black to
            // move removes one move and White to move removes two.
            const bool once = (IsBlackHuman() && side == 0) || (IsWhiteHuman() && side == 1);
            TakeBack();
            if (!once)
                TakeBack();
            break;
        }
        case kCmdBookStart:
            StartBookBuilding(g_commandCopy[1]);
            break;
        case kCmdBookEnd:
            EndBookBuilding();
            break;
        case kCmdResign:
            Resign();
            break;
        case kCmdSetUp:
            StartFromSetUpPosition(g_commandCopy[1]);
            break;
        case kCmdOpenGame:
            LoadGameFromCommand();
            break;
        case kCmdTwoTakeBacks:
            TakeBack();
            TakeBack();
            break;
        case kCmdTimeLoss:
            if (node)
                node->flags |= kFlagTimeLoss;
            Stop(1);
            app.m_networkSession = 0;
            // Appended before the count below is taken, so the count includes the ending.
            AppendTimeLoss(g_mover);
            if (HasAdaptiveOpponent() && FlowHooks().recordGame) {
                const int count = Line().Count();
                // Count includes the root. With Black human, a root and one further node make 2
                // and the game is not recorded; a third node makes it count.
                if ((IsWhiteHuman() && count > 1) || (IsBlackHuman() && count > 2))
                    FlowHooks().recordGame();
            }
            break;
        case kCmdEngineGone:
            Stop(1);
            break;
        case kCmdPeerEnded:
        case kCmdLinkLost:
            if (node)
                node->flags |= kFlagResignation;
            Stop(1);
            app.m_networkSession = 0;
            // The view gets 0 when there is no current node, otherwise the flags with the
            // resignation bit just added.
            PostToView(g_hBoardView, UM_GAME_OVER, node ? node->GetFlags() : 0);
            if (r == kCmdLinkLost)
                PostToView(g_hBoardView, UM_REQUEST_NEW_GAME);
            break;
        case kCmdHalt:
            Stop(1);
            break;
        case kCmdGo:
            Stop(0);
            break;
        default:
            break;
    }
    PostGameReply(r);
}

namespace {
// Adds the ending as a pseudo-move under the current node and moves the line on to it. Without a
// current node or a player nothing happens. The text is the key for FindChild, so ending the same
// position the same way twice reuses the first node.
void AppendEnding(Player* player, const char* text, bool resignation) {
    MoveRecord* current = GetCurrentNode();
    if (!current || !player)
        return;
    MoveRecord* child = current->FindChild(text);
    if (!child) {
        child = AllocMoveRecord();
        if (!child)
            return;
        if (resignation)
            child->InitResignation(player->GetSide() == 1, *current);
        else
            child->InitTimeLoss(player->GetSide() == 1, *current);
        // Linked after it has been filled in, so a walk through the parent's moves does not meet a
        // half-made node.
        child->LinkToParent(*current);
    }
    App().m_trees.PushLineNode(child);
    // The published count is shared under the command lock; StartCommentary resets it under the
    // same lock.
    EnterCriticalSection(&App().m_commandLock);
    App().m_publishedLineCount = Line().Count();
    LeaveCriticalSection(&App().m_commandLock);
}

void RecordResignationIfCounted() {
    if (!HasAdaptiveOpponent() || !FlowHooks().recordGame)
        return;
    const int count = Line().Count();
    MoveRecord* first = GetLineNode(1);
    if ((IsWhiteHuman() && ((first && (first->GetFlags() & kFlagResignation)) || count > 1)) ||
        (IsBlackHuman() && count > 2))
        FlowHooks().recordGame();
}
}  // namespace

void AppendResignation(Player* player) {
    AppendEnding(player, "rrrr", true);
}

void AppendTimeLoss(Player* player) {
    AppendEnding(player, "time", false);
}

// What a resignation leaves behind depends on who is on move. A local player gets a node of its
// own in the line; for the other kinds the current node is flagged instead, and nothing is
// appended. Play stops in each case.
void Resign() {
    CChessApp& app = App();
    MoveRecord* node = GetCurrentNode();
    switch (TypeOf(g_mover)) {
        case kTypeLocal:
            AppendResignation(g_mover);
            // The peer has to hear of it, so the new node is sent before the session flag is
            // dropped. The game is not offered for recording on this path.
            if (TypeOf(g_opponent) == kTypeNetwork) {
                static_cast<NetworkPlayer*>(g_opponent)->SendMove();
                app.m_networkSession = 0;
                Stop(1);
                break;
            }
            RecordResignationIfCounted();
            Stop(1);
            break;
        case kTypeNetwork:
            if (node)
                node->flags |= kFlagResignation;
            app.m_networkSession = 0;
            Stop(1);
            break;
        case kTypeAdaptive:
            if (node)
                node->flags |= kFlagResignation;
            Stop(1);
            RecordResignationIfCounted();
            break;
        default:
            if (node)
                node->flags |= kFlagResignation;
            Stop(1);
            break;
    }
}

void DeletePlayers() {
    CChessApp& app = App();
    // Walks the addresses of the seats, not copies of the pointers, so that DeleteSide acts on the
    // app's own members. The spooler hook runs while the adaptive player still exists.
    for (Player** p : {&app.m_pWhite, &app.m_pBlack}) {
        if (TypeOf(*p) == kTypeAdaptive && FlowHooks().postSpoolStop)
            FlowHooks().postSpoolStop();
        DeleteSide(*p);
    }
}

// Makes the computer opponent anew for a new game, with the same roster code and in the same seat.
// The adaptive player is left as it is, and without a computer player of the three listed types
// nothing happens.
void RebuildComputerPlayer() {
    if (EitherType(kTypeAdaptive))
        return;
    CChessApp& app = App();
    for (int type : {kTypeAdaptive2, kTypeAdaptive3, kTypePersonality}) {
        if (!EitherType(type))
            continue;
        const bool black = IsWhiteHuman();
        Player* computer = black ? app.m_pBlack : app.m_pWhite;
        // Asked while the old player still exists, since SetPlayer deletes it. Without the hook
        // the type itself serves as the code.
        const int code = FlowHooks().computerCode ? FlowHooks().computerCode(computer) : type;
        if (black)
            SetBlackPlayer(code, true);
        else
            SetWhitePlayer(code, true);
        return;
    }
}

void SwapColours() {
    CChessApp& app = App();
    if (EitherType(kTypeNetwork) || EitherType(kTypeAdaptive) || IsEngineModeZero() ||
        IsTwoHumanGame() || !BothPlayersExist())
        return;
    std::swap(app.m_pWhite, app.m_pBlack);
    // One size is used for both copies, so the two name buffers must stay equally long.
    char name[sizeof app.m_whiteName];
    std::memcpy(name, app.m_whiteName, sizeof name);
    std::memcpy(app.m_whiteName, app.m_blackName, sizeof name);
    std::memcpy(app.m_blackName, name, sizeof name);
    // Each keeps the colour it now plays, so its clock reading follows the new side.
    app.m_pWhite->SetSide(0);
    app.m_pBlack->SetSide(1);
    const int side = GetSideToMove();
    Player* toMove = side == 0 ? app.m_pWhite : app.m_pBlack;
    Player* other = side == 0 ? app.m_pBlack : app.m_pWhite;
    // If the side not on move is now local, the engine has inherited the move and must be told to
    // play. For example, a human White on move becomes Black, and the engine has to move for White
    // at once. If the human is on move after the swap, nothing is sent.
    if (TypeOf(other) == kTypeLocal && MainEngine()) {
        MainEngine()->WriteRaw("g\r\n");
        if (TypeOf(toMove) == kTypePersonality && FlowHooks().characterEngineMove)
            FlowHooks().characterEngineMove(toMove);
    }
    PostNotification(34);
}

// Turns the game into book entry: both seats become local, and a new book takes the place of the
// open tree. A second call while a book is being built does nothing.
void StartBookBuilding(int colour) {
    CChessApp& app = App();
    if (app.m_bookBuilding)
        return;
    StopCommentary();
    app.m_trees.CloseTree();
    for (int side = 0; side < 2; ++side) {
        Player*& p = side == 0 ? app.m_pWhite : app.m_pBlack;
        if (TypeOf(p) != kTypeLocal) {
            if (p) {
                // Replacing a side must not take the engine with it.
                Player* old = p;
                p = new LocalPlayer(side);
                Player* keep = old;
                (side == 0 ? app.m_pWhite : app.m_pBlack) = p;
                Engine* engine = app.m_pEngine;
                app.m_pEngine = nullptr;
                delete keep;
                app.m_pEngine = engine;
            } else {
                p = new LocalPlayer(side);
            }
        }
    }
    StartRefereeEngine();
    app.m_bookBuilding = 1;
    // The stored colour is the opposite of the argument: 0 stores 1 and creates wopen.bk, any
    // other value stores 0 and creates bopen.bk.
    app.m_bookColour = colour == 0 ? 1 : 0;
    app.m_trees.CreateBook(colour == 0 ? "wopen.bk" : "bopen.bk");
    // The book starts from its fresh root: so must the engine that checks its moves.
    ResetEngine();
}

// Leaves book entry with an empty working tree. The engine is reset last so that it stands at the
// start of that new tree.
void EndBookBuilding() {
    CChessApp& app = App();
    app.m_bookBuilding = 0;
    StopCommentary();
    app.m_trees.CloseTree();
    app.m_trees.CreateWorkingTree("unnamed.tre");
    ResetEngine();
}

void LoadGameFromCommand() {
    StopCommentary();
    ResetEngine();
    // The file name starts at byte 1, right after the code, and must end with a null inside the
    // command block.
    if (!App().m_trees.LoadGameTree(reinterpret_cast<const char*>(g_commandCopy + 1)))
        return;
    // The engine and the side to move follow the loaded line from its root, a set-up position
    // with no moves too: else the next move would be checked against the starting position.
    ResyncEngineToLine();
    MoveRecord* root = GetLineNode(0);
    // Count includes the root, so Count - 1 moves were played. If Black moves first from the root
    // (1) and the line holds 4 nodes, (1 + 4 - 1) % 2 is 0 and White is to move.
    const int side = ((root ? RootSideToMove(*root) : 0) + Line().Count() - 1) % 2;
    SetSideToMove(side);
    // As after a set-up: an engine that plays the side to move is told to move.
    Engine* e = MainEngine();
    // True when the side that is not on move is local, so the user is waiting for the engine.
    const bool userWaits =
        side == 0 ? TypeOf(App().m_pBlack) == kTypeLocal : TypeOf(App().m_pWhite) == kTypeLocal;
    if (e && !IsTwoHumanGame() && userWaits && (e->GetMode() == 4 || e->GetMode() == 3))
        e->WriteRaw("g\r\n");
}

void StopCommentary() {
    if (FlowHooks().stopCommentary)
        FlowHooks().stopCommentary();
}

void StartCommentary() {
    CChessApp& app = App();
    // Created once and kept for later calls. It resets itself after releasing one waiter and
    // starts unsignalled.
    if (!app.m_gen2AnalysisEvent)
        app.m_gen2AnalysisEvent = CreateEvent(nullptr, FALSE, FALSE, "gen2analysisEvent");
    // Both counters go back to zero under the lock before the hook runs, so the commentary does
    // not start with the figures of an earlier game.
    EnterCriticalSection(&app.m_commandLock);
    app.m_publishedLineCount = 0;
    app.m_analysedPly = 0;
    LeaveCriticalSection(&app.m_commandLock);
    if (FlowHooks().startCommentary)
        FlowHooks().startCommentary();
}

// ---- The roster ---------------------------------------------------------------------------------

const char* CharacterStem(int code) {
    static const char* const stems[] = {"abbot", "ace",   "alien",   "banker",  "betty",
                                        "boxer", "sally", "patrick", "ape",     "jazman",
                                        "girl",  "bobby", "monster", "mzbizby", "pirate",
                                        "robot", "sam",   "scient",  "seacap",  "street"};
    return code >= kFirstCharacter && code <= kLastCharacter ? stems[code - kFirstCharacter]
                                                             : nullptr;
}

namespace {
// Fills one seat and whatever goes with it: the opposite seat, the book and the engines.
// References to the seats let the same code serve both colours. Unless forced, a seat whose player
// already has this type is left alone, with no notification.
void SetPlayer(int side, int code, bool forced) {
    CChessApp& app = App();
    Player*& self = side == 0 ? app.m_pWhite : app.m_pBlack;
    Player*& other = side == 0 ? app.m_pBlack : app.m_pWhite;
    if (!forced && self && self->GetType() == code)
        return;
    DeleteSide(self);
    // A code past the last character is treated as an empty roster entry, which clears the other
    // seat as well.
    if (code > kLastCharacter)
        code = kRosterNone;
    switch (code) {
        case kRosterEngine:
            self = new EngineOpponent(side);
            // Two engine players need the automatic set-up; against anything else the engine is
            // prepared for one side.
            if (TypeOf(other) == kTypeEngine)
                StartAutoEngine();
            else
                StartHumanEngine();
            break;
        case 1:
        case 2:
        case 3:
            // These players face a local opponent, so whatever sat opposite is replaced. The
            // opening book is chosen by the computer's own colour: wopen.bk when it plays White.
            DeleteSide(other);
            other = new LocalPlayer(1 - side);
            if (FlowHooks().makeComputerPlayer)
                self = FlowHooks().makeComputerPlayer(code, side);
            app.m_trees.OpenBookIn(app.m_installFolder ? app.m_installFolder : "",
                                   side == 0 ? "wopen.bk" : "bopen.bk");
            StartAnalysisEngine();
            StartCharacterEngine();
            if (code == kRosterAdaptive)
                StartCommentary();
            break;
        case kRosterLocal:
            self = new LocalPlayer(side);
            StartRefereeEngine();
            break;
        case kRosterNetwork:
            self = new NetworkPlayer(side);
            DeleteSide(other);
            other = new LocalPlayer(1 - side);
            StartRefereeEngine();
            break;
        case kRosterNone:
            DeleteSide(other);
            break;
        default:  // 4 and the characters
            DeleteSide(other);
            other = new LocalPlayer(1 - side);
            if (FlowHooks().makeComputerPlayer)
                self = FlowHooks().makeComputerPlayer(code, side);
            StartCharacterEngine();
            // Only now: the engine set-up may replace the engine, and the file's lines ("z"
            // and the rest) must reach the one that plays.
            if (self && FlowHooks().loadCharacterFile)
                FlowHooks().loadCharacterFile(self, code);
            break;
    }
    PostNotification(34);
}
}  // namespace

void SetBlackPlayer(int code, bool forced) {
    SetPlayer(1, code, forced);
}

void SetWhitePlayer(int code, bool forced) {
    SetPlayer(0, code, forced);
}
