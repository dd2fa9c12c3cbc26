// Network play: the session, the network player and the local player's peer exchanges.
#include "core/network_play.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/ui_hooks.h"
#include "core/view_handles.h"
#include "platform/win/debug.h"
#include "platform/win/kernel.h"
#include "platform/win/library.h"
#include "platform/win/paths.h"

namespace {

// The board view's yes/no questions for the peer's requests (answer in g_questionAnswer).
constexpr UINT kAskTakeBack = 0x438;
constexpr UINT kAskRequest = 0x43b;
constexpr int kAnswerNo = 7;  // IDNO

// Upper bounds for clock values from the peer; 360000 seconds is 100 hours.
constexpr int kMaxPeerTime = 360000;
constexpr int kMaxPeerMoves = 500;
// What the peer may add to this game's tree in comments, so a flood cannot fill the pool.
constexpr std::size_t kPeerCommentBudget = 64 * 1024;
// A longer comment is cut to this length before it is charged to the budget.
constexpr std::size_t kPeerCommentMaxChars = 255;
constexpr std::size_t kMaxQueuedChat = 64;

std::mutex g_libraryLock;  // around loading, closing and freeing the component
// The status that ended the last WaitForNetConnection; -1 also when the program quit during the
// wait or no component was loaded.
int g_lastStatus = 0;
// Stays true after the library is closed; only a later StartNetworkSession that gets past its
// internet check clears it.
std::atomic<bool> g_gameStarted{false};
// Pool bytes spent on the peer's comments in this session, terminators included. It only grows
// until the next session resets it.
std::size_t g_peerCommentBytes = 0;

// A line from the peer on its way from ShowPeerChat, which queues it, to TakeReceivedChat, which
// hands it out.
struct ChatLine {
    std::string text;
    int remark;
};
std::deque<ChatLine> g_chat;  // under the command lock

CChessApp& App() {
    return TheApp();
}

NetFunctions& Net() {
    return App().m_net;
}

// Holds the program's command lock for one scope, so early returns release it too. Senders close
// the scope before they call Send, which keeps the lock free during the network call.
struct CommandLock {
    CommandLock() { EnterCriticalSection(&TheApp().m_commandLock); }
    ~CommandLock() { LeaveCriticalSection(&TheApp().m_commandLock); }
    CommandLock(const CommandLock&) = delete;
    CommandLock& operator=(const CommandLock&) = delete;
};

// One less than the line's node count: three nodes give 2. The polls use it to recognise the
// opening moves, when the peer's clock set-up may still be taken.
int Moves() {
    return App().m_trees.Line().line.Count() - 1;
}

// Takes the whole command block under the lock, so the code that follows reads one consistent
// command even if the shared block is written again meanwhile.
void CopyCommandBlock() {
    CommandLock hold;
    std::memcpy(GameCommandCopy(), App().m_commandBlock, kCommandBlockSize);
}

// Gives -1 without a loaded component, which AskPeer treats like any other negative result: the
// link is lost.
int Send(const NetMessage& m) {
    if (!Net().send)
        return -1;
    std::uint8_t bytes[NetMessage::kSize];
    m.Write(bytes);
    return Net().send(bytes, int(sizeof bytes));
}

// The next record from the peer into `m`: its size, -2 when none waits, -1 when the link is down.
int Receive(NetMessage* m, int side) {
    if (!Net().peek || !Net().recv)
        return -1;
    std::uint8_t bytes[NetMessage::kSize];
    // Only a peek that reports a full record leads to recv. A peek of 1000, for example, gives -1
    // at once, since part of a record cannot be decoded.
    const int peek = Net().peek(bytes, int(sizeof bytes), side);
    if (peek == -2)
        return -2;
    if (peek != int(NetMessage::kSize))
        return -1;
    const int got = Net().recv(bytes, peek, side);
    if (got != int(NetMessage::kSize))
        return -1;
    // `m` is written only here, so after -2 or -1 it still holds the record from before.
    m->Read(bytes);
    return got;
}

// Builds a record whose meaning lies in its type and clock alone. The letters are fixed filler,
// and they fail IsWellFormedMove because 'v' lies past 'h'. The argument and the text keep
// whatever the message held before.
void FillFiller(NetMessage* m, int type) {
    std::memcpy(m->move, "vix", 4);
    std::memcpy(m->promotion, "mu", 2);  // "murn" runs from the promotion field into the spare
    std::memcpy(m->spare, "rn", 3);
    m->type = std::uint16_t(type);
    FillClock(m);
}

// A comment (19) or chat line (21) of this side for the peer: index and text from the command's
// fields.
int SendText(NetMessage* m, int code) {
    {
        CommandLock hold;
        // Write copies the full text field, so the tail of a longer earlier text would otherwise
        // go out behind the new terminator.
        std::memset(m->text, 0, sizeof m->text);
        std::snprintf(m->text, sizeof m->text, "%s", App().m_commentText);
        m->argument = App().m_commentIndex;
        m->type = code == kCmdComment ? kNetComment : kNetChat;
        FillClock(m);
    }
    return Send(*m);
}

void ShowPeerMoveRefused() {
    win::DebugPrintf("network: the peer's move was refused");
    core::ShowMessage(core::ResourceText(kTextPeerMoveRefused).c_str());
}

// Record types on which AskPeer and GetMove give up with kCmdPeerEnded. ReceivePeerMessage tests a
// shorter list of its own, without 2 and 128, so a change here does not reach it.
bool EndsGameFromPeer(int type) {
    return type == 2 || type == kNetResign || type == kCmdPeerEnded || type == kCmdLinkLost ||
           type == 128;
}

// Waits for the user's answer to the peer's question `message`: true for yes. Chat lines and
// comments typed meanwhile go to the peer; any other command is kept for after the answer.
bool AskUser(UINT message, NetMessage* m) {
    CChessApp& app = App();
    // Must come before the question is posted: clearing it afterwards could wipe out a quick
    // answer and leave the loop waiting.
    g_questionAnswer = 0;
    // Without a board view nobody could answer, so the request is declined instead of waiting for
    // ever.
    if (!g_hBoardView.load())
        return false;
    PostToView(g_hBoardView, message);
    bool keep = false;
    for (;;) {
        // The same event announces both the answer and new commands. The answer is looked at only
        // after a wake-up, so whoever stores it must set the event afterwards.
        WaitForSingleObject(app.m_fanMailEvent, INFINITE);
        if (g_questionAnswer != 0)
            break;
        CopyCommandBlock();
        const int code = GameCommandCopy()[0];
        if (code == kCmdComment || code == kCmdChat)
            SendText(m, code);
        else
            keep = true;
    }
    // The wait used up the signal, so it is given again; otherwise the kept command would lie
    // unnoticed until the next one.
    if (keep)
        SetEvent(app.m_fanMailEvent);
    return g_questionAnswer != kAnswerNo;
}

bool InRange(int v, int lo, int hi) {
    return v >= lo && v <= hi;
}

// Callers pass the type of the field to be filled, so the cast follows the declaration in
// NetFunctions. The result is null when the library lacks the name.
template <class F>
F Find(HINSTANCE lib, const char* name) {
    return reinterpret_cast<F>(GetProcAddress(lib, name));
}

// A full path makes the loader take the file from the system folder instead of searching for a
// bare name.
std::string SystemFile(const char* name) {
    char folder[260] = {};
    GetSystemDirectory(folder, sizeof folder);
    return std::string(folder) + "\\" + name;
}

// Callers hold g_libraryLock. The function pointers are cleared together with the library, because
// they point into its code; Send, Receive and the status calls then find null and report -1.
// Calling it with nothing loaded does no harm.
void FreeNetLibrary() {
    CChessApp& app = App();
    if (app.m_networkLibrary)
        FreeLibrary(app.m_networkLibrary);
    app.m_networkLibrary = nullptr;
    app.m_net = NetFunctions{};
}

}  // namespace

// ---- The record's clock
// ---------------------------------------------------------------------------

void FillClock(NetMessage* m) {
    // Touches only the time, mode and move-count fields, so callers may set the type, move or text
    // before or after it.
    const ChessClock& c = TheClock();
    m->whiteTime = std::int32_t(c.GetWhiteTime().GetTotalSeconds());
    m->blackTime = std::int32_t(c.GetBlackTime().GetTotalSeconds());
    m->period1 = std::int32_t(c.GetPeriodTime(1).GetTotalSeconds());
    m->period2 = std::int32_t(c.GetPeriodTime(2).GetTotalSeconds());
    m->period3 = std::int32_t(c.GetPeriodTime(3).GetTotalSeconds());
    m->increment = std::int32_t(c.GetIncrement().GetTotalSeconds());
    m->mode = c.GetMode();
    m->moves1 = c.GetPeriodMoves(1);
    m->moves2 = c.GetPeriodMoves(2);
    m->moves3 = c.GetPeriodMoves(3);
}

// Applies the clock values of a record, judging each part by itself: a set-up with one bad value
// is dropped whole, yet the remaining times can still be taken. A white time of 400000 is skipped
// while a black time of 300 in the same record is sent on. `setUp` asks for the time control as
// well as the remaining times.
void TakePeerClock(const NetMessage& m, bool setUp) {
    ChessClock& clock = TheClock();
    if (setUp) {
        // moves3 has no test because SetUp is not given it. The move counts may be -1, the times
        // may not.
        const bool good =
            InRange(m.mode, 0, 6) && InRange(m.period1, 0, kMaxPeerTime) &&
            InRange(m.period2, 0, kMaxPeerTime) && InRange(m.period3, 0, kMaxPeerTime) &&
            InRange(m.increment, 0, kMaxPeerTime) && InRange(m.moves1, -1, kMaxPeerMoves) &&
            InRange(m.moves2, -1, kMaxPeerMoves);
        if (good)
            clock.SetUp(m.mode, m.moves1, CTimeSpan(m.period1), CTimeSpan(m.period2), m.moves2,
                        CTimeSpan(m.period3), CTimeSpan(m.increment));
        else
            win::DebugPrintf("network: the peer's clock set-up is out of range, ignored");
    }
    // Remaining times go through the clock's channel, not straight into the clock object; 0 stands
    // for White and 1 for Black.
    ClockChannel& channel = App().m_clockChannel;
    if (InRange(m.whiteTime, 0, kMaxPeerTime))
        ChessClock::SendSetTime(channel, 0, CTimeSpan(m.whiteTime));
    if (InRange(m.blackTime, 0, kMaxPeerTime))
        ChessClock::SendSetTime(channel, 1, CTimeSpan(m.blackTime));
}

// Tests the form only: "e2e9" fails on its last digit, while "e2e2" passes and is left to the
// engine. The zero at index 4 lets the caller use the bytes as a C string.
bool IsWellFormedMove(const char move[5]) {
    return move[0] >= 'a' && move[0] <= 'h' && move[1] >= '1' && move[1] <= '8' && move[2] >= 'a' &&
           move[2] <= 'h' && move[3] >= '1' && move[3] <= '8' && move[4] == 0;
}

// ---- The session
// ------------------------------------------------------------------------------------

int StartNetworkSession() {
    // The order is fixed: free the old component, reset the session's state, get address, port and
    // role from the lobby, then load and initialize the component. m_net is filled last, so the
    // rest of the program finds either no functions or the full set. Each exit that starts nothing
    // clears m_networkGame, except the one where the lobby took over.
    CChessApp& app = App();
    {
        // Held for the freeing alone, so NetGameClose and CloseNetworkLibrary need not wait while
        // the lobby's call runs.
        std::lock_guard<std::mutex> hold(g_libraryLock);
        FreeNetLibrary();
    }
    if (!app.m_internetReady) {
        app.m_networkGame = 0;
        return kNetUnavailable;
    }
    g_peerCommentBytes = 0;
    g_gameStarted = false;
    ClearReceivedChat();
    HINSTANCE lobby = LoadLibrary(SystemFile("ONWValid.dll").c_str());
    using Validate = int (*)(const char*, char*, int*, int*, const char*, const char*);
    auto validate = lobby ? Find<Validate>(lobby, "ONWValidate") : nullptr;
    if (!validate) {
        if (lobby)
            FreeLibrary(lobby);
        app.m_netValidationRunning = 0;
        app.m_networkGame = 0;
        return kNetFailed;
    }
    app.m_netValidationRunning = 1;
    const char* install = app.m_installFolder ? app.m_installFolder : "";
    const std::string restart = std::string(install) + "Kestrix.exe -startnet";
    const int answer = validate("Kestrix", app.m_netAddress, &app.m_netPort, &app.m_netRole,
                                install, restart.c_str());
    // `validate` points into this library and must not be called from here on; its results are
    // already in the program's own fields.
    FreeLibrary(lobby);
    // Leaves m_netValidationRunning at 1 and m_networkGame as it was; every other answer marks the
    // validation as finished.
    if (answer == kNetLobbyTookOver)
        return kNetLobbyTookOver;
    app.m_netValidationRunning = 0;
    if (answer == -1) {
        core::ShowMessage(core::ResourceText(kTextLobbyFailed).c_str());
        app.m_networkGame = 0;
        return kNetFailed;
    }
    if (answer != 0) {
        app.m_networkGame = 0;
        return kNetNothingMore;
    }
    // The lobby filled this buffer, so its end is fixed before the component reads it as a string.
    app.m_netAddress[sizeof app.m_netAddress - 1] = 0;
    // Held to the end of the function, which covers the load, the initialization and
    // FreeNetLibrary on the failing exits.
    std::lock_guard<std::mutex> hold(g_libraryLock);
    app.m_networkLibrary = LoadLibrary(SystemFile("OrvaneNW.dll").c_str());
    // Gathered in a local set and copied to m_net only after initialize has answered 1.
    NetFunctions f;
    if (HINSTANCE lib = app.m_networkLibrary) {
        f.initialize = Find<decltype(f.initialize)>(lib, "InitializeDLL");
        f.gameStatus = Find<decltype(f.gameStatus)>(lib, "CheckGameConnectStatus");
        f.playerStatus = Find<decltype(f.playerStatus)>(lib, "CheckPlayerConnectStatus");
        f.myNumber = Find<decltype(f.myNumber)>(lib, "GetMyPlayerNumber");
        f.playerName = Find<decltype(f.playerName)>(lib, "GetPlayerXName");
        f.send = Find<decltype(f.send)>(lib, "SendTCPMessage");
        f.peek = Find<decltype(f.peek)>(lib, "PeekForTCPMessage");
        f.recv = Find<decltype(f.recv)>(lib, "RecvTCPMessage");
        f.gameClose = Find<decltype(f.gameClose)>(lib, "GameClose");
        f.closeDll = Find<decltype(f.closeDll)>(lib, "CloseDLL");
    }
    // One missing function refuses the whole library. A failed load ends here too, since all the
    // pointers are then still null.
    if (!f.initialize || !f.gameStatus || !f.playerStatus || !f.myNumber || !f.playerName ||
        !f.send || !f.peek || !f.recv || !f.gameClose || !f.closeDll) {
        FreeNetLibrary();
        core::ShowMessage(core::ResourceText(kTextNetComponentMissing).c_str());
        app.m_networkGame = 0;
        return kNetFailed;
    }
    if (f.initialize(app.m_netAddress, app.m_netPort, app.m_netRole) != 1) {
        FreeNetLibrary();
        core::ShowMessage(core::ResourceText(kTextNetComponentFailed).c_str());
        app.m_networkGame = 0;
        return kNetFailed;
    }
    app.m_net = f;
    return kNetStarted;
}

int WaitForNetConnection() {
    CChessApp& app = App();
    // Stands when no component is loaded, so that case takes the same failure path as a broken
    // connection.
    int status = -1;
    if (Net().gameStatus) {
        // Asks about every 50 ms until the status is no longer 0, with IdleStep in each round so
        // the program can notice that it is quitting.
        for (;;) {
            if (!IdleStep()) {
                status = -1;  // the program is quitting
                break;
            }
            status = Net().gameStatus(0);
            if (status != 0)
                break;
            Sleep(50);
        }
    }
    g_lastStatus = status;
    int result = -1;
    if (status > 0 && Net().myNumber) {
        // The result is the peer's side, the opposite of this program's number: player 0, whose
        // name goes to White, gives 1, player 1 gives 0, and any other number counts as a failure.
        const int number = Net().myNumber();
        result = number == 0 ? 1 : number == 1 ? 0 : -1;
    }
    // closeDll has to run before FreeNetLibrary, which unloads its code and clears the pointer.
    if (result < 0) {
        std::lock_guard<std::mutex> hold(g_libraryLock);
        if (Net().closeDll)
            Net().closeDll();
        FreeNetLibrary();
        app.m_networkGame = 0;
    }
    app.m_netPeerSide = result;
    return result;
}

int LastNetConnectStatus() {
    return g_lastStatus;
}

int GetNetConnectStatus() {
    return Net().gameStatus ? Net().gameStatus(0) : -1;
}

int GetNetPlayerStatus(int side) {
    return Net().playerStatus ? Net().playerStatus(side) : -1;
}

int GetNetPlayerNames() {
    CChessApp& app = App();
    if (GetNetConnectStatus() != 1 || !Net().myNumber || !Net().playerName)
        return -1;
    const int number = Net().myNumber();
    // The component writes into 16-byte buffers. The zero at index 14 keeps at most 14 characters,
    // and a name it cannot give becomes empty.
    char names[2][16] = {};
    for (int p = 0; p < 2; ++p) {
        if (Net().playerName(p, names[p]) < 0)
            names[p][0] = 0;
        names[p][14] = 0;
    }
    {
        // Both names change under one lock, so a reader that holds it never sees a new name beside
        // an old one.
        CommandLock hold;
        std::snprintf(app.m_whiteName, sizeof app.m_whiteName, "%s", names[0]);
        std::snprintf(app.m_blackName, sizeof app.m_blackName, "%s", names[1]);
    }
    return number == 0 || number == 1 ? number : -1;
}

bool NetLibraryLoaded() {
    return App().m_networkLibrary != nullptr;
}

// Ends the game but leaves the component loaded and m_net filled; CloseNetworkLibrary is the call
// that also unloads it.
void NetGameClose() {
    std::lock_guard<std::mutex> hold(g_libraryLock);
    if (App().m_networkLibrary && Net().gameClose)
        Net().gameClose();
}

void CloseNetworkLibrary() {
    std::lock_guard<std::mutex> hold(g_libraryLock);
    CChessApp& app = App();
    // The game is closed before the component, and both before the library is freed. A second call
    // finds nothing loaded and skips them.
    if (app.m_networkLibrary) {
        if (Net().gameClose)
            Net().gameClose();
        if (Net().closeDll)
            Net().closeDll();
    }
    FreeNetLibrary();
    app.m_networkGame = 0;
}

int SendNetRequest(int type) {
    // Nothing writes this record's argument or text, so both stay zero in each request. Answers
    // sent from here also leave the players' own messages untouched.
    static NetMessage request;
    FillFiller(&request, type);
    return Send(request);
}

bool NetGameStarted() {
    return g_gameStarted;
}

void MarkNetGameStarted() {
    g_gameStarted = true;
}

void InstallNetworkHooks() {
    FlowHooks().startNetworkSession = StartNetworkSession;
    FlowHooks().waitForNetConnection = WaitForNetConnection;
}

// ---- Chat
// ---------------------------------------------------------------------------------------------

bool TakeReceivedChat(std::string* text, int* remark) {
    // Hands out one line per call, oldest first. On false the two outputs are left as they were.
    CommandLock hold;
    if (g_chat.empty())
        return false;
    *text = g_chat.front().text;
    *remark = g_chat.front().remark;
    g_chat.pop_front();
    return true;
}

void ClearReceivedChat() {
    CommandLock hold;
    g_chat.clear();
}

// ---- Player's peer operations
// -----------------------------------------------------------------------

void Player::AttachPeerComment(const NetMessage& m) {
    CChessApp& app = App();
    MoveRecord* node = nullptr;
    const int count = app.m_trees.Line().line.Count();
    // The ply comes from the peer, so it is checked against the line: with five nodes, 0 to 4 are
    // accepted and -1 or 5 is dropped.
    if (m.argument >= 0 && m.argument < count)
        node = GetLineNode(m.argument);
    if (!node) {
        win::DebugPrintf("network: a comment on ply %d outside the line (%d) is dropped",
                         int(m.argument), count);
        return;
    }
    // strlen stops inside the field because Read has forced its last byte to zero.
    const std::size_t length = std::min(std::strlen(m.text), kPeerCommentMaxChars);
    // The terminator counts as well: a comment of 255 characters costs 256 bytes, so 65536 / 256 =
    // 256 of them fit.
    if (g_peerCommentBytes + length + 1 > kPeerCommentBudget) {
        win::DebugPrintf("network: the peer's comments passed their budget; dropped");
        return;
    }
    // The copy must live in the tree's pool because SetComment stores an index into it. A later
    // comment on the same ply takes new space and is charged again.
    auto* copy = static_cast<char*>(TreeAlloc(length + 1));
    if (!copy)
        return;
    g_peerCommentBytes += length + 1;
    std::memcpy(copy, m.text, length);
    copy[length] = 0;
    node->SetComment(copy);
    PostToView(g_hMoveListView, UM_MOVELIST_STATUS);
    PostToView(g_hMoveListView, UM_MOVELIST_REFILL);
    PostToView(g_hVarListView, UM_VARLIST_REBUILD);
}

void Player::ShowPeerChat(const NetMessage& m) {
    HWND dialog = g_hChatDialog.load();
    if (!dialog)
        return;  // no dialog: the line is dropped
    {
        CommandLock hold;
        // With 64 lines waiting the new one is dropped and no message is posted, so the older
        // lines keep their place and each posted message matches a queued line.
        if (g_chat.size() >= kMaxQueuedChat) {
            win::DebugPrintf("network: the chat queue is full; a line is dropped");
            return;
        }
        g_chat.push_back({m.text, int(m.argument)});
    }
    // Posted after the line is queued and the lock released, so the dialog can fetch it at once
    // with TakeReceivedChat.
    PostToView(g_hChatDialog, UM_CHAT_LINE, IsWhiteHuman() ? 1 : 0);
}

int Player::AskPeer(int type, Player* opponent) {
    CChessApp& app = App();
    // Sends a request and waits for its answer: 1 for yes, 0 for no, or a code when the game or
    // link ends. Comments and chat are served both ways meanwhile. A yes must match the question:
    // kNetRequestYes during a take-back request is passed over and the wait goes on, while kNetNo
    // answers either.
    FillFiller(&m_message, type);
    if (Send(m_message) < 0)
        return kCmdLinkLost;
    // Without an opponent object the peer is taken to be the other colour: for side 0, 1 - 0 = 1.
    const int side = opponent ? opponent->GetSide() : 1 - m_side;
    // A command other than a comment or a chat line that comes meanwhile is served after the
    // answer: its event is set again on the way out.
    struct KeepCommand {
        bool keep = false;
        ~KeepCommand() {
            if (keep)
                SetEvent(TheApp().m_fanMailEvent);
        }
    } kept;
    for (;;) {
        Sleep(250);
        // Once a command is kept the event is no longer tested, so the loop goes straight on to
        // the peer's records and cannot overwrite the kept command's copy.
        if (!kept.keep && WaitForSingleObject(app.m_fanMailEvent, 100) == WAIT_OBJECT_0) {
            CopyCommandBlock();
            const int code = GameCommandCopy()[0];
            if (code == kCmdComment || code == kCmdChat)
                SendText(&m_message, code);
            else
                kept.keep = true;
            continue;
        }
        // A lost link shows only once every record has been taken: nothing more will come.
        const int got = Receive(&m_message, side);
        if (got == -2)
            continue;
        if (got < 0)
            return kCmdLinkLost;
        {
            CommandLock hold;
            TakePeerClock(m_message, Moves() == 1 && IsBlackHuman());
        }
        switch (m_message.type) {
            case kNetTakeBackYes:
                if (type == kNetTakeBack)
                    return 1;
                break;
            case kNetRequestYes:
                if (type == kNetRequest)
                    return 1;
                break;
            case kNetNo:
                return 0;
            case kNetComment:
                AttachPeerComment(m_message);
                break;
            case kNetChat:
                ShowPeerChat(m_message);
                break;
            default:
                if (EndsGameFromPeer(m_message.type))
                    return kCmdPeerEnded;
                break;  // anything else is no answer: wait on
        }
    }
}

// ---- The local player's poll
// --------------------------------------------------------------------------

int ReceivePeerMessage(Player* opponent) {
    CChessApp& app = App();
    // The wait also paces the caller's loop. A command goes first: the call returns without
    // reading a record, which stays waiting for the next call.
    if (WaitForSingleObject(app.m_fanMailEvent, 250) == WAIT_OBJECT_0)
        return kPollCommand;
    const int side = opponent ? opponent->GetSide() : 0;
    if (!opponent)
        return kCmdPeerEnded;
    Player* peer = opponent;
    // Records land in the opponent's own message, so each one received replaces what that message
    // held.
    NetMessage& m = peer->Message();
    const int got = Receive(&m, side);
    // The player status is asked only when no record waits, so what the peer sent before leaving
    // is still served.
    if (got == -2)
        return GetNetPlayerStatus(side) < 0 ? kCmdPeerEnded : kPollNothing;
    if (got < 0)
        return kCmdPeerEnded;
    {
        CommandLock hold;
        // A human Black takes the time control too while fewer than two moves are on the line.
        // After White's first move Moves() is 1 and the set-up is taken; from 2 on only the
        // remaining times are.
        TakePeerClock(m, Moves() < 2 && IsBlackHuman());
    }
    if (m.type == kNetResign || m.type == kCmdPeerEnded || m.type == kCmdLinkLost)
        return kCmdPeerEnded;
    if (m.type == kNetComment)
        peer->AttachPeerComment(m);
    else if (m.type == kNetChat)
        peer->ShowPeerChat(m);
    return kPollNothing;
}

// ---- NetworkPlayer
// ----------------------------------------------------------------------------------

NetworkPlayer::NetworkPlayer(int side) : Player(side, kTypeNetwork) {}

void NetworkPlayer::SendMove() {
    {
        // The node and the clock are read under one lock, so the move and the times in the record
        // belong together.
        CommandLock hold;
        MoveRecord* node = GetCurrentNode();
        std::memset(m_message.move, 0, sizeof m_message.move);
        std::memset(m_message.promotion, 0, sizeof m_message.promotion);
        if (node) {
            // Four characters are copied and the cleared fifth byte ends them, as IsWellFormedMove
            // requires at the receiving end.
            std::memcpy(m_message.move, node->GetMoveText(), 4);
            // Sent for any move: castling with "h1f1" as its extra text sends 'h'. That does no
            // harm, because GetMove reads the letter only when the engine asks for a promotion
            // piece.
            m_message.promotion[0] = node->GetExtraText()[0];
        }
        // A resignation needs its own type, because its move text "rrrr" would be refused as a
        // move.
        m_message.type =
            std::uint16_t(node && (node->GetFlags() & kFlagResignation) ? kNetResign : kNetMove);
        FillClock(&m_message);
    }
    Send(m_message);
}

int NetworkPlayer::PollPeer() {
    // Waits through the peer's turn. It returns kPollCommand with the code in
    // GameCommandCopy()[0], or a record's size with the record in m_message. A lost link is
    // written into the command copy, so GetMove handles it like a command.
    CChessApp& app = App();
    for (;;) {
        Sleep(250);
        if (GetNetConnectStatus() < 0) {
            GameCommandCopy()[0] = kCmdLinkLost;
            return kPollCommand;
        }
        if (WaitForSingleObject(app.m_fanMailEvent, 100) == WAIT_OBJECT_0) {
            CopyCommandBlock();
            const int code = GameCommandCopy()[0];
            switch (code) {
                case kCmdTakeBack:
                case 17:
                    // Not now: it is the peer's turn. The final answer follows the notice.
                    PostNotification(38);
                    PostNotification(0);
                    continue;
                // The peer is told here, before the command goes back to the caller. The type
                // alone carries the resignation; the move fields are not refilled.
                case kCmdResign: {
                    {
                        CommandLock hold;
                        m_message.type = kNetResign;
                        FillClock(&m_message);
                    }
                    Send(m_message);
                    return kPollCommand;
                }
                case kCmdComment:
                case kCmdChat:
                    SendText(&m_message, code);
                    continue;
                default:
                    return kPollCommand;
            }
        }
        const int got = Receive(&m_message, m_side);
        if (got == -2)
            continue;
        if (got < 0) {
            GameCommandCopy()[0] = kCmdLinkLost;
            return kPollCommand;
        }
        CommandLock hold;
        TakePeerClock(m_message, Moves() < 2 && IsBlackHuman());
        return got;
    }
}

int NetworkPlayer::GetMove(Player*) {
    // Polls until something is worth reporting: 1 for a move played, 0 for a declined request,
    // otherwise a command code or record type. Unknown records are logged and the loop goes on.
    CChessApp& app = App();
    for (;;) {
        if (PollPeer() == kPollCommand)
            return GameCommandCopy()[0];
        switch (m_message.type) {
            case kNetMove: {
                char move[5];
                std::memcpy(move, m_message.move, 5);
                // Checked before anything reaches the engine. A refused move ends with
                // kCmdLinkLost, as a broken connection does, because the two programs would no
                // longer hold the same game.
                if (!IsWellFormedMove(move)) {
                    ShowPeerMoveRefused();
                    return kCmdLinkLost;
                }
                // The peer's move is laid out as a user's move command: the code in byte 0, the
                // text with its zero in bytes 1 to 5.
                BYTE* copy = GameCommandCopy();
                copy[0] = kCmdUserMove;
                std::memcpy(copy + 1, move, 5);
                if (SendMoveToEngine(move) == kEngineGone) {
                    core::ShowMessage(core::ResourceText(kTextEngineStopped).c_str());
                    return kCmdEngineGone;
                }
                Engine* engine = app.m_pEngine;
                // The engine judges legality and its reply text is the only sign of it.
                // ApplyEngineMove has not run yet at this point.
                if (!engine || std::strstr(engine->GetReply(), "Illegal")) {
                    if (engine)
                        engine->Drain();
                    ShowPeerMoveRefused();
                    return kCmdLinkLost;
                }
                // The move text has no room for a piece, so for "e7e8" the engine asks and the
                // peer's letter is the answer.
                if (std::strstr(engine->GetReply(), "Promote")) {
                    const char letter = m_message.promotion[0];
                    // The empty letter needs its own test, because strchr also finds the string's
                    // terminating zero and would accept it.
                    if (!letter || !std::strchr("BNQRbnqr", letter)) {
                        engine->Drain();
                        ShowPeerMoveRefused();
                        return kCmdLinkLost;
                    }
                    if (SendPromotionToEngine(letter) == kEngineGone) {
                        core::ShowMessage(core::ResourceText(kTextEngineStopped).c_str());
                        return kCmdEngineGone;
                    }
                }
                MoveRecord* node = ApplyEngineMove(move);
                if (!node) {
                    ShowPeerMoveRefused();
                    return kCmdLinkLost;
                }
                if (node->GetFlags() & kFlagCheck)
                    ToggleSideToMove();
                // Static, so the pointer given to the view stays valid after this function
                // returns.
                static char shown[5];
                std::memcpy(shown, move, 5);
                SendToView(g_hBoardView, UM_OPPONENT_MOVE, node->GetFlags(), LPARAM(shown));
                return 1;
            }
            case kNetRequest: {
                // AskUser may send chat through m_message and overwrite the request, so nothing is
                // read from it afterwards and the answer goes out in SendNetRequest's own record.
                const bool yes = AskUser(kAskRequest, &m_message);
                SendNetRequest(yes ? kNetRequestYes : kNetNo);
                return yes ? kNetRequestYes : 0;
            }
            case kNetTakeBack: {
                // On the peer's turn the last move is this side's, so undoing the peer's own move
                // takes two take-backs.
                const bool yes = AskUser(kAskTakeBack, &m_message);
                SendNetRequest(yes ? kNetTakeBackYes : kNetNo);
                return yes ? kCmdTwoTakeBacks : 0;
            }
            case kNetComment:
                AttachPeerComment(m_message);
                return kNetComment;
            case kNetChat:
                ShowPeerChat(m_message);
                return kNetChat;
            default:
                if (EndsGameFromPeer(m_message.type))
                    return kCmdPeerEnded;
                win::DebugPrintf("network: a record of type %d is ignored", int(m_message.type));
                break;  // unknown: poll on
        }
    }
}
