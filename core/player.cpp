// Player base, the local user's player and the engine's player.
#include "core/player.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "core/chess_app.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/network_play.h"
#include "core/ui_hooks.h"
#include "core/view_handles.h"
#include "platform/win/kernel.h"

IMPLEMENT_DYNCREATE(Player, CObject)

int g_hintFlag = 1;

namespace {

// Resignation is not among these bits: PlayUserMove tests for it beside them, while
// ParseEngineMove posts no UM_GAME_OVER for a node that carries just that flag.
constexpr std::uint16_t kEndsGame =
    kFlagMate | 0x0100 | kFlagDraw | kFlagFiftyMoves | kFlagInsufficient | kFlagStalemate;

Engine* MainEngine() {
    return TheApp().m_pEngine;
}

// Both words are written under the lock, so a reader that takes it sees a status with its own ply.
// The event is set after the lock is released, so the thread it wakes does not run straight into a
// held lock.
void SetMoveReply(WORD status, WORD ply) {
    CChessApp& app = TheApp();
    EnterCriticalSection(&app.m_commandLock);
    app.m_moveReply[0] = status;
    app.m_moveReply[1] = ply;
    LeaveCriticalSection(&app.m_commandLock);
    SetEvent(app.m_junkMailEvent);
}

// Takes a snapshot of the shared block under the lock. The turn loops then read the copy, which a
// later write to the block cannot change while a command is being handled.
void CopyCommandBlock() {
    CChessApp& app = TheApp();
    EnterCriticalSection(&app.m_commandLock);
    std::memcpy(GameCommandCopy(), app.m_commandBlock, kCommandBlockSize);
    LeaveCriticalSection(&app.m_commandLock);
}

void ShowEngineStopped() {
    core::ShowMessage(core::ResourceText(kTextEngineStopped).c_str());
}

// Line `n` (0-based) of a reply, without its line break.
std::string ReplyLine(const char* reply, int n) {
    const char* p = reply;
    for (; n > 0 && p; --n) {
        p = std::strchr(p, '\n');
        if (p)
            ++p;
    }
    if (!p)
        return {};
    const char* end = p + std::strcspn(p, "\r\n");
    return std::string(p, end);
}

// Polls the engine every `stepMs` until the reply to `word` is complete; its count, or
// kEngineGone when the engine ended first. The reply stays in the pipe.
int PollReply(Engine* engine, const char* word, DWORD stepMs) {
    for (;;) {
        // The end is sampled before the pipe is read. An engine may write its last reply and exit
        // between two polls; this order still finds that reply, and kEngineGone is returned only
        // when a Peek made after the end brought nothing.
        const bool ended = engine->HasEnded();
        engine->Peek();
        if (int n = engine->FindReply(word))
            return n;
        if (ended)
            return kEngineGone;
        Sleep(stepMs);
    }
}

// A node for `move` from a reply's move line and status line, as the last child of `parent`.
MoveRecord* AddReplyNode(MoveRecord& parent, const char* move, const std::string& moveLine,
                         const std::string& statusLine) {
    // The node is filled before it is linked, so the parent does not gain a half-built child.
    // ParseStatus gets the five characters of the move as the reply shows them, a space and the
    // status line; when the move line holds no readable move, that step is left out and the node
    // is still linked.
    MoveRecord* node = AllocMoveRecord();
    if (!node)
        return nullptr;
    node->InitFromReply(move, moveLine.c_str(), parent);
    char shown[5];
    if (ReadReplyMove(moveLine.c_str(), shown)) {
        const char* m = FindReplyMove(moveLine.c_str());
        node->ParseStatus((std::string(m, 5) + " " + statusLine).c_str(), parent.board);
    }
    node->LinkToParent(parent);
    return node;
}

}  // namespace

// ---- Player -------------------------------------------------------------------------------------

Player::Player() = default;

Player::Player(int side, int type) : m_side(std::int8_t(side)), m_type(type) {}

// The main engine is shared by both sides and goes with the last player. A player that sits in
// neither application pointer takes its side to decide which one is "other". The first pointer
// must be null by the time the second player is deleted: a stale one would look like a living
// opponent and keep the engine.
Player::~Player() {
    CChessApp& app = TheApp();
    Player* other;
    if (app.m_pWhite == this)
        other = app.m_pBlack;
    else if (app.m_pBlack == this)
        other = app.m_pWhite;
    else
        other = m_side == 0 ? app.m_pBlack : app.m_pWhite;
    if (!other)
        app.DeleteEngine(app.m_pEngine);
}

void Player::SetOpponentName(const char*) {}

int Player::GetMove(Player*) {
    return 0;
}

// `move` must have at least four readable characters; a promotion letter is not sent here but
// later, when the engine asks for it.
int Player::SendMoveToEngine(const char* move) {
    Engine* engine = MainEngine();
    if (!engine)
        return kEngineGone;
    // Text left over from earlier commands goes first, otherwise an old "HUM" could be taken for
    // the verdict on this move.
    engine->Drain();
    char text[5] = {};
    std::memcpy(text, move, 4);
    engine->WriteRaw(text);
    return PollReply(engine, "HUM", kEnginePollMs);
}

// Second half of a user's move: SendMoveToEngine left the verdict in the pipe, and here it is
// taken off and turned into a node. Null means there was no engine, no current node or no node to
// be had, and then the current line is unchanged.
MoveRecord* Player::ApplyEngineMove(const char* move) {
    Engine* engine = MainEngine();
    MoveRecord* current = GetCurrentNode();
    if (!engine || !current)
        return nullptr;
    if (engine->HasTextAfterStart("HUM"))
        engine->ReadUpTo("HUM");
    if (int n = engine->FindReply("HUM"))
        engine->ReadBytes(n);
    const std::string reply = engine->GetReply();
    char text[5] = {};
    std::memcpy(text, move, 4);
    // A move already in the tree reuses its node, so replaying a known line adds no duplicate
    // variation and keeps what hangs below that node.
    MoveRecord* node = current->FindChild(text);
    if (!node)
        node =
            AddReplyNode(*current, text, ReplyLine(reply.c_str(), 0), ReplyLine(reply.c_str(), 1));
    if (node)
        TheApp().m_trees.PushLineNode(node);
    return node;
}

// Works like SendMoveToEngine: old text is drained first, and the verdict stays in the pipe for
// ApplyEngineMove.
int Player::SendPromotionToEngine(char letter) {
    Engine* engine = MainEngine();
    if (!engine)
        return kEngineGone;
    engine->Drain();
    const char text[2] = {letter, 0};
    engine->WriteRaw(text);
    return PollReply(engine, "HUM", 250);
}

// Chooses between a fixed level line and a clock line built from the seconds left. Where the flag
// is set, the level stays "ls1" and `seconds` goes out with it; otherwise the caller ignores
// `seconds`. The bands have exclusive lower limits: 30 seconds is "la4", 31 is "la5".
ClockLevel LevelForClock(int mode, long t, int g, long increment) {
    bool flag = false;
    auto bands = [](long p) {
        return p > 120  ? "la7"
               : p > 60 ? "la6"
               : p > 30 ? "la5"
               : p > 15 ? "la4"
               : p > 10 ? "la3"
               : p > 5  ? "la2"
                        : "la1";
    };
    const char* level = "ls1";
    switch (mode) {
        case 1:
            if (t < 120) {
                level = "la1";
            } else if (t < 180) {
                level = "la2";
            } else {
                flag = true;
                // A tenth of the time, at most 60 seconds, is held back from the engine: 300
                // seconds become 270, and 1200 become 1140.
                t -= std::min(t / 10, 60L);
            }
            break;
        case 2:
            // The order of the tests matters. Under 30 seconds gives "lu1" however large the
            // increment is; from 30 to 120 seconds the increment decides, so 60 seconds with an
            // increment of 15 gives "la3".
            if (t > 120)
                flag = true;
            else if (t < 30)
                level = "lu1";
            else if (increment > 20)
                flag = true;
            else if (increment > 10)
                level = "la3";
            else if (increment >= 3)
                level = "la2";
            else
                level = "la1";
            break;
        case 3:
        case 4:
        case 5:
            // Seconds per move still to make: 600 seconds for 20 moves is 30, hence "la4". The max
            // guards the division when no moves are left in the period.
            level = bands(t / std::max(g, 1));
            break;
        case 6:
            level = bands(t);
            break;
        default:
            flag = true;
            break;
    }
    return {level, flag, t};
}

// Without a clock hook the default ClockReading is used. The level line is sent before the clock
// line that goes with it.
void Player::SetLevelForClock() {
    Engine* engine = MainEngine();
    if (!engine)
        return;
    ClockReading clock;
    if (FlowHooks().readClock)
        clock = FlowHooks().readClock();
    const long t = m_side == 0 ? clock.whiteSeconds : clock.blackSeconds;
    const int g = m_side == 0 ? clock.whiteMovesLeft : clock.blackMovesLeft;
    const ClockLevel level = LevelForClock(clock.mode, t, g, clock.increment);
    engine->SendCommand(level.line);
    if (level.clockLine) {
        // The clock line takes White's seconds first. The side that is not the engine's gets the
        // fixed 9000, so its real clock is not passed on.
        if (m_side == 0)
            engine->SendClockLine(level.seconds, 9000);
        else
            engine->SendClockLine(9000, level.seconds);
    }
}

// What the engine still had to say about the refused move is discarded, so it cannot be read as
// the answer to the next one. The reply is then set, which releases whoever waits for the verdict.
void RejectUserMove(WORD status) {
    if (Engine* engine = MainEngine())
        engine->Drain();
    SetMoveReply(status, 0);
}

// ---- LocalPlayer --------------------------------------------------------------------------------

LocalPlayer::LocalPlayer(int side) : Player(side, kTypeLocal) {}

// Serves user interface commands until one ends the turn. A refused move, a comment or a chat line
// keeps the loop going, while other commands go back to the game loop as their code. Against a
// network peer the wait is replaced by ReceivePeerMessage, which returns kPollCommand when a
// command is there to read.
int LocalPlayer::RunTurnLoop(Player* opponent) {
    CChessApp& app = TheApp();
    const bool peer = opponent && opponent->GetType() == kTypeNetwork;
    for (;;) {
        if (peer) {
            // The peer's comments and chat arrive while the user thinks.
            const int polled = ReceivePeerMessage(opponent);
            if (polled == kCmdPeerEnded)
                return kCmdPeerEnded;
            if (polled != kPollCommand)
                continue;
        } else {
            WaitForSingleObject(app.m_fanMailEvent, INFINITE);
        }
        CopyCommandBlock();
        const BYTE* command = GameCommandCopy();
        const int code = command[0];
        switch (code) {
            case kCmdUserMove: {
                char move[5] = {};
                // The move follows the code byte and need not be terminated in the block; the
                // zeroed fifth byte ends it.
                std::memcpy(move, command + 1, 4);
                if (PlayUserMove(opponent, move))
                    return 1;
                break;  // refused: wait for the next command
            }
            case kCmdNewGame:
                g_hintFlag = 1;
                return kCmdNewGame;
            case kCmdTakeBack:
            case 17: {
                // Against a local or engine opponent a take-back needs nobody's consent and goes
                // straight to the game loop.
                if (!peer) {
                    if (code == kCmdTakeBack)
                        return kCmdTakeBack;
                    break;  // a network question; nothing to ask here
                }
                const bool takeBack = code == kCmdTakeBack;
                // The peer must agree first. A lost link or an ended game is passed up before the
                // board is told anything, since neither is an answer to the question.
                const int answer = AskPeer(takeBack ? kNetTakeBack : kNetRequest, opponent);
                if (answer == kCmdPeerEnded || answer == kCmdLinkLost)
                    return answer;
                PostToView(g_hBoardView, takeBack ? UM_NOTICE_A : UM_NOTICE_B, answer ? 1 : 0);
                // A refusal ends this call with 0 instead of waiting here for the next command.
                if (!answer)
                    return 0;
                return takeBack ? kCmdTakeBack : int(kNetRequestYes);
            }
            case kCmdComment:
            case kCmdChat:
                if (peer) {
                    NetMessage& m = m_message;
                    // The text and its index are shared with the user interface, so the record is
                    // filled under the lock. The send comes after the lock is released, so a slow
                    // connection does not hold up the interface.
                    EnterCriticalSection(&app.m_commandLock);
                    // The record is reused between messages and goes out at its full fixed size.
                    // Without the clearing, the tail of an earlier, longer text would travel with
                    // a shorter one.
                    std::memset(m.text, 0, sizeof m.text);
                    std::snprintf(m.text, sizeof m.text, "%s", app.m_commentText);
                    m.argument = app.m_commentIndex;
                    m.type = code == kCmdComment ? kNetComment : kNetChat;
                    FillClock(&m);
                    LeaveCriticalSection(&app.m_commandLock);
                    std::uint8_t bytes[NetMessage::kSize];
                    m.Write(bytes);
                    if (app.m_net.send)
                        app.m_net.send(bytes, int(sizeof bytes));
                }
                break;  // only a network game sends these to its peer
            case kCmdHint:
                if (g_hBoardView.load())
                    SuggestMove();
                return kCmdHint;
            default:
                return code;
        }
    }
}

// Takes the user's move from check to board: clear a pending suggestion, set the opponent's level,
// let the engine judge the move, ask for a promotion piece, enter the node, then answer the user
// interface. The early exits for a refused move set a move reply too, because the interface is
// waiting for one.
int LocalPlayer::PlayUserMove(Player* opponent, const char* move) {
    CChessApp& app = TheApp();
    Engine* engine = MainEngine();
    if (!engine || engine->HasEnded()) {
        // Nothing can check the move: refuse it and say why, rather than wait for ever.
        RejectUserMove(kMoveEngineStopped);
        ShowEngineStopped();
        return 0;
    }
    // A suggestion still stands in the engine's game. These commands go ahead of the move, which
    // must be judged against the position the user sees.
    if (g_hintFlag == 0) {
        if (engine->GetMode() == 1 || engine->GetMode() == 2)
            engine->SendCommand("r");
        engine->SendCommand("t");
    }
    // The level is set before the move is sent, as it governs the opponent's answer to that move.
    switch (opponent ? opponent->GetType() : kTypeLocal) {
        case kTypeEngine:
            opponent->SetLevelForClock();
            break;
        case kTypeAdaptive:
        case kTypeAdaptive2:
        case kTypeAdaptive3:
        case kTypePersonality:
            if (FlowHooks().planComputerLevel)
                FlowHooks().planComputerLevel(opponent);
            break;
        default:
            break;
    }
    if (SendMoveToEngine(move) == kEngineGone) {
        RejectUserMove(kMoveEngineStopped);
        ShowEngineStopped();
        return 0;
    }
    if (std::strstr(engine->GetReply(), "Illegal")) {
        g_hintFlag = 1;
        RejectUserMove();
        return 0;
    }
    if (std::strstr(engine->GetReply(), "Promote") && !AskPromotion()) {
        RejectUserMove(kMoveEngineStopped);
        ShowEngineStopped();
        return 0;
    }
    MoveRecord* node = ApplyEngineMove(move);
    if (!node) {
        RejectUserMove();
        return 0;
    }
    // The side to move changes before the reply: the board takes the next press as soon as the
    // reply lets it go, and checks it against the side to move. The game loop does not change
    // it again for a local player's move.
    const std::uint16_t flags = node->GetFlags();
    if ((flags & kFlagCheck) || (!(flags & kGameOverMask) && (flags & kFlagMove)))
        ToggleSideToMove();
    // ApplyEngineMove has already pushed the node, so the last index is this move's ply: a line of
    // 3 entries gives ply 2.
    SetMoveReply(kMovePlayed, WORD(app.m_trees.Line().line.Count() - 1));
    // The mode is read before the engine may be deleted; `engine` must not be used after that
    // call.
    const int mode = engine->GetMode();
    if ((mode == 1 || mode == 3) && (node->GetFlags() & (kEndsGame | kFlagResignation)))
        app.DeleteEngine(app.m_pEngine);
    else if (opponent && opponent->GetType() == kTypeNetwork)
        static_cast<NetworkPlayer*>(opponent)->SendMove();
    g_hintFlag = 1;
    return 1;
}

// The move reply asks the user interface for a piece, and the next command event then carries the
// letter in byte 0, where a command code usually stands. Returns the letter, or 0 when the engine
// ended. The caller must have made sure that there is an engine.
char LocalPlayer::AskPromotion() {
    CChessApp& app = TheApp();
    Engine* engine = MainEngine();
    engine->Drain();
    SetMoveReply(kMoveNeedsPiece, 0);
    WaitForSingleObject(app.m_fanMailEvent, INFINITE);
    EnterCriticalSection(&app.m_commandLock);
    char letter = char(app.m_commandBlock[0]);
    LeaveCriticalSection(&app.m_commandLock);
    // strchr also matches the terminating zero of its string, so a zero letter needs its own test.
    // Anything but a piece letter becomes a queen, because the engine is waiting for some answer.
    if (!std::strchr("BNQRbnqr", letter) || !letter)
        letter = 'q';
    const char text[2] = {letter, 0};
    engine->WriteRaw(text);
    if (PollReply(engine, "HUM", 250) == kEngineGone)
        return 0;
    return letter;
}

// The first request starts the engine on the shown position and clears g_hintFlag. A further
// request while the flag is 0 sends "m" instead, until the engine answers "No more alt".
// PlayUserMove relies on the flag to clear the suggestion before the next move.
void LocalPlayer::SuggestMove() {
    CChessApp& app = TheApp();
    Engine* engine = MainEngine();
    if (!engine)
        return;
    if (g_hintFlag == 1) {
        g_hintFlag = 0;
        engine->WriteRaw("la1\r\n");
        engine->WriteRaw("g\r\n");
    } else {
        engine->WriteRaw("m\r\n");
    }
    for (;;) {
        const bool ended = engine->HasEnded();
        if (engine->Peek() > 0) {
            // The pause lets the rest of a reply that has just begun to arrive reach the pipe
            // before it is searched.
            Sleep(250);
            engine->Peek();
            if (engine->HasTextAfterStart("COMP"))
                engine->ReadUpTo("COMP");
            if (int n = engine->FindReply("COMP")) {
                engine->ReadBytes(n);
                break;
            }
        }
        if (ended) {
            g_hintFlag = 1;
            ShowEngineStopped();
            return;
        }
        Sleep(kEnginePollMs);
    }
    if (std::strstr(engine->GetReply(), "No more alt")) {
        g_hintFlag = 1;
        PostToView(g_hBoardView, UM_SHOW_HINT, 0);
        return;
    }
    char move[5] = {};
    ReadReplyMove(engine->GetReply(), move);
    // The move is stored with its terminator under the lock before the notification is posted, so
    // the receiver finds this suggestion and not the previous one.
    EnterCriticalSection(&app.m_commandLock);
    std::memcpy(app.m_hintMove, move, 5);
    LeaveCriticalSection(&app.m_commandLock);
    PostNotification(46);
}

// ---- EnginePlayer -------------------------------------------------------------------------------

EnginePlayer::EnginePlayer(int side, int type) : Player(side, type) {}

// Watches two sources in turn: a user interface command, whose code is returned at once, and the
// engine's reply. The 100 ms wait for the command is also the interval between looks at the pipe,
// so no Sleep is needed.
int EnginePlayer::GetMove(Player*) {
    CChessApp& app = TheApp();
    for (;;) {
        if (WaitForSingleObject(app.m_fanMailEvent, 100) == WAIT_OBJECT_0) {
            CopyCommandBlock();
            return GameCommandCopy()[0];
        }
        Engine* engine = MainEngine();
        // Sampled before the Peek, so a move written just before the engine ended is still played.
        const bool ended = !engine || engine->HasEnded();
        if (engine && engine->Peek() > 0) {
            if (engine->HasTextAfterStart("COMP"))
                engine->ReadUpTo("COMP");
            if (int n = engine->FindReply("COMP")) {
                engine->ReadBytes(n);
                return ParseEngineMove();
            }
        }
        if (ended) {
            // The engine cannot move any more: the game ends here.
            ShowEngineStopped();
            return kCmdEngineGone;
        }
    }
}

int EnginePlayer::ParseEngineMove() {
    CChessApp& app = TheApp();
    const std::string reply = MainEngine()->GetReply();
    char move[5] = {};
    ReadReplyMove(reply.c_str(), move);
    std::memcpy(GameCommandCopy(), move, 5);
    const std::string second = ReplyLine(reply.c_str(), 1);
    float score = 0;
    std::string status = second;
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    if (second.rfind("#It", 0) == 0) {
        score = ParseScore(second.c_str());
        status = ReplyLine(reply.c_str(), 2);
    }
    MoveRecord* current = GetCurrentNode();
    if (!current)
        return 1;
    MoveRecord* node = current->FindChild(move);
    if (!node)
        node = AddReplyNode(*current, move, ReplyLine(reply.c_str(), 0), status);
    if (!node)
        return 1;
    // Set on a reused node too, so a replayed move shows the latest score, or 0 when the reply had
    // none.
    node->score = score;
    app.m_trees.PushLineNode(node);
    if (node->GetFlags() & kFlagCheck)
        ToggleSideToMove();
    // Static, so the pointer given to the view stays valid after this function returns; the next
    // engine move overwrites it.
    static char shownMove[5];
    std::memcpy(shownMove, move, 5);
    SendToView(g_hBoardView, UM_OPPONENT_MOVE, node->GetFlags(), LPARAM(shownMove));
    if (node->GetFlags() & kEndsGame)
        PostToView(g_hBoardView, UM_GAME_OVER, node->GetFlags());
    return 1;
}

// Skips "#It" and one word, takes the sign from the first character of the next word, and reads
// the number after that word: "#It 6 - 1.5" gives -1.5. An 'm' right behind the sign gives 100 or
// -100. A line that ends early or has no number gives 0. The line must have at least three
// characters, which the prefix test in ParseEngineMove ensures.
float EnginePlayer::ParseScore(const char* line) {
    const char* p = line + 3;
    while (*p == ' ' || *p == '\t')
        ++p;
    while (*p && *p != ' ' && *p != '\t')
        ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p)
        return 0;
    const float sign = *p == '-' ? -1.0f : 1.0f;
    ++p;
    if (*p == 'm')
        return 100.0f * sign;
    while (*p && *p != ' ' && *p != '\t')
        ++p;
    while (*p == ' ' || *p == '\t')
        ++p;
    float value = 0;
    std::sscanf(p, "%f", &value);
    return value * sign;
}
