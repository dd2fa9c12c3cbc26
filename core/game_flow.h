// The game flow: the command channel between the user interface and the game-loop thread, the
// game loop itself, the player roster, the engine control of the game thread and the game
// control of the user interface.
//
// The GUI writes a command into the application's command block and signals "FanMailEvent";
// the game thread copies the block, acts and answers: a user move with a MoveReply and
// "JunkMailEvent", any other command that has an answer with a GameReply and "AckEvent". Before
// its final answer it may send notifications (codes 29 to 46) over the same GameReply; the GUI
// handles each and acknowledges it with "Ack2Event", which the game thread waits for.
#pragma once

#include <cstdint>
#include <string>

#include "core/board.h"
#include "platform/win/types.h"
#include "resources/string_ids.h"

class Engine;
class Player;
class SpoolQueue;
struct MoveRecord;

// ---- Codes ------------------------------------------------------------------------------------

enum GameCommand : int {
    kCmdUserMove = 1,
    kCmdSetPlayer = 2,
    kCmdNewGame = 4,
    kCmdEnd = 5,
    kCmdSwap = 8,
    kCmdTakeBack = 9,
    kCmdClose = 10,
    kCmdBookStart = 11,
    kCmdBookEnd = 12,
    kCmdResign = 14,
    kCmdSetUp = 15,
    kCmdOpenGame = 18,
    kCmdComment = 19,
    kCmdChat = 21,
    kCmdHint = 23,
    kCmdTwoTakeBacks = 28,
    kCmdTimeLoss = 48,
    kCmdEngineGone = 49,  // a player's result: the engine ended during its turn; no answer
    kCmdPeerEnded = 51,
    kCmdLinkLost = 52,
    kCmdHalt = 97,
    kCmdGo = 98,
};

// MoveReply statuses.
constexpr WORD kMoveRefused = 0;
constexpr WORD kMovePlayed = 1;
constexpr WORD kMoveEngineStopped = 2;  // refused: the engine has ended (it says so in a box)
constexpr WORD kMoveNeedsPiece = 64;

constexpr int kCommandBlockSize = 261;

// Roster codes with a fixed meaning.
constexpr int kRosterEngine = 0;
constexpr int kRosterAdaptive = 1;
constexpr int kRosterCustom = 4;
constexpr int kRosterLocal = 5;
constexpr int kRosterNetwork = 6;
constexpr int kRosterNone = 7;
constexpr int kFirstCharacter = 8;
constexpr int kLastCharacter = 27;
// The character's file stem for a roster code of 8 to 27, else null.
const char* CharacterStem(int code);

// ---- Operations of other parts of the program ---------------------------------------------------
// The clock, the computer opponents, network play, the commentary, the profile and the frame
// install these when they start; until then each does nothing (or answers as noted).
struct ClockReading {
    int mode = 0;
    long whiteSeconds = 0, blackSeconds = 0;
    long increment = 0;
    int whiteMovesLeft = 0, blackMovesLeft = 0;
    long whiteStart = 0, blackStart = 0;
};
struct GameFlowHooks {
    // The clock (ChessClock): reading, set-ups, pause and resume, the clock command block.
    ClockReading (*readClock)() = nullptr;
    void (*clockSetUpForGame)() = nullptr;
    void (*clockSetUpNone)() = nullptr;
    void (*pauseClock)() = nullptr;
    void (*resumeClock)() = nullptr;
    void (*clockCommand)(int code) = nullptr;  // 2 White to move, 3 Black to move
    // The computer opponents: a player of type 1, 2, 3 or 7 for the roster code and side
    // (null when none can be made), its roster code, and the level planning before a move. A
    // character (type 7) is made without its file: loadCharacterFile loads it, and sends its
    // lines to the main engine, once the roster has set that engine up.
    Player* (*makeComputerPlayer)(int code, int side) = nullptr;
    void (*loadCharacterFile)(Player* player, int code) = nullptr;
    int (*computerCode)(Player* player) = nullptr;
    void (*planComputerLevel)(Player* player) = nullptr;
    void (*characterEngineMove)(Player* player) = nullptr;
    // Network play.
    int (*startNetworkSession)() = nullptr;  // -1 failed, -2 the lobby took over
    int (*waitForNetConnection)() = nullptr;
    // The commentary, the spool and the profile.
    void (*startCommentary)() = nullptr;
    void (*postSpoolStop)() = nullptr;
    // Stops and joins the commentary and spool threads (nothing when none runs).
    void (*stopCommentary)() = nullptr;
    void (*deleteSpoolQueue)(SpoolQueue* queue) = nullptr;  // frees it and its leftover records
    void (*recordGame)() = nullptr;
    int (*recordedGames)() = nullptr;
    // The captures view's step at a new game, before the capture log is emptied.
    void (*capturesNewGame)() = nullptr;
    // The user interface: wait cursor, main window repaint, status bar.
    void (*beginWaitCursor)() = nullptr;
    void (*endWaitCursor)() = nullptr;
    void (*repaintMainWindow)() = nullptr;
    void (*setStatusBarText)(const char* text) = nullptr;
};
GameFlowHooks& FlowHooks();

// Shows the wait cursor (through the hooks) for its lifetime.
struct FlowWaitCursor {
    FlowWaitCursor() {
        if (FlowHooks().beginWaitCursor)
            FlowHooks().beginWaitCursor();
    }
    ~FlowWaitCursor() {
        if (FlowHooks().endWaitCursor)
            FlowHooks().endWaitCursor();
    }
    FlowWaitCursor(const FlowWaitCursor&) = delete;
    FlowWaitCursor& operator=(const FlowWaitCursor&) = delete;
};

// ---- The command channel, GUI side (every one runs on the GUI thread) --------------------------

// A one-byte command and the wait for its answer.
void PostGameCommand(int code);
// The command (byte 1 the side, byte 2 the roster code) and the wait.
void PostSetPlayer(int side, int code);
// The GUI's wait for the answer to `sent`, handling the notifications meanwhile.
void WaitForGameReply(int sent);
void AckGameReply(int code);
// The handlers of the notifications.
void NotifyFullRefresh();
void NotifyMoveListReset();
void NotifyListsChanged();
void NotifyBoardPly();
void NotifyListsReset();
void NotifySideChanged();
void NotifyClockSetUp();
void NotifyChatLine();
void NotifyNoMoreAlternatives();
// The answer of the last yes/no question (IDYES, IDNO), read by the network player.
extern std::int32_t g_questionAnswer;

// ---- The command channel, game-thread side ------------------------------------------------------

void PostGameReply(int code);
void PostNotification(int code);
void WaitForAck();

// ---- The game-loop thread -----------------------------------------------------------------------

UINT GameLoopThread(LPVOID);
void HandleTurnResult(int code);
int RunPendingCommand();
int ExecuteCommand();
void UpdateStopFlag(int code);
bool IsThreadExitCode(int code);
void AppendResignation(Player* player);
void AppendTimeLoss(Player* player);
void Resign();
void DeletePlayers();
void RebuildComputerPlayer();
void SwapColours();
void StartBookBuilding(int colour);
void EndBookBuilding();
void LoadGameFromCommand();
void StartCommentary();
// Ends a running commentary and its spool thread and waits until both have ended. Called before
// the tree they read closes, before the analysis engine changes hands, when an adaptive player
// goes and at exit.
void StopCommentary();
bool IsNetworkSessionActive();
// The game thread's copy of the command block.
BYTE* GameCommandCopy();

// ---- The roster ---------------------------------------------------------------------------------

void SetBlackPlayer(int code, bool forced);
void SetWhitePlayer(int code, bool forced);

// ---- Engine control (game thread) ---------------------------------------------------------------

void StartHumanEngine();
void StartAutoEngine();
void StartCharacterEngine();
void StartRefereeEngine();
void StartAnalysisEngine();
void ResetEngine();
void ResetEngineGame();
void ResetGameTree();
void StartFromSetUpPosition(int side);
void TakeBack();
// True when the engine's board after the take-back matches line node `ply`.
bool EngineTakeBack(int ply);
bool ParseBoardDump(Board& board, const char* text);
bool BoardsEqual(const Board& a, const Board& b);
// Brings the engine to the position of the current line: a new game (or the set-up root
// through "zuzuza.epd"), then every move of the line. Runs on the thread that drives the engine.
void ResyncEngineToLine();
// Writes `board` with `side` (0 White) to move as the engine's position file.
bool WritePositionFile(const Board& board, int side);
// Sends "{" until the engine has read the position file (re-sent while it says "No more
// positions") and returns its answer, read 300 ms after "VRAK SAYS". Gives up when the engine
// has ended.
std::string LoadPositionFile(Engine* e);

// ---- Game control (GUI side) --------------------------------------------------------------------

void SetUpGame(int kind, int choice, int white, int black, int fresh);
void StartNewGame(int kind, int choice, int white, int black);
void StartDefaultGame();
void StartTwoPlayerGame();
void StartGameVsEngine();
void JumpToNode(MoveRecord* node);
void ReplayLineToEngine(MoveRecord* node);
void ReplayMoveToEngine(const char* text, const char* extra);
void PauseGame();
void ResumeGame();
void SuspendGameThread();
void ResumeGameThread();
void PauseClock();
void ResumeClock();
int GetSideToMove();
void SetSideToMove(int side);
void ToggleSideToMove();
// The first-move flag beside the side to move (set by every switch and by the engine reset).
bool TakeFirstMoveFlag();
void ShowSideToMove();
void ShowGameKindStatus(int kind);
void UpdateGameStatus(int thinking);
void SetStatusText(const char* text);
void SetStatusBarText(const char* text);
BOOL IdleStep();
int ClampPlyIndex();

// Predicates (each false when a player is missing).
bool BothPlayersExist();
bool IsTwoHumanGame();
bool IsNetworkGame();
bool IsHumanVsComputer();
bool IsHumanVsComputerGame();
bool HasAdaptiveOpponent();
bool HasBookEngineOpponent();
bool HasType3Player();
bool HasType2Player();
bool HasCharacterOpponent();
bool IsWhiteHuman();
bool IsBlackHuman();
bool IsWhiteEngine();
bool IsBlackEngine();
bool IsHumanToMove();
bool IsVsComputerKind();
bool IsEngineModeZero();
bool IsLastMoverHuman();
// 0 won, 1 lost, 2 drawn, from the current node's flags.
int GetUserResult();
int GetGameOverFlags();
int GetAverageMoveSeconds(int n);

// Kept-orientation state of a jump.
extern int g_keptOrientation;
extern int g_keptWhiteBottom;
