/*
 * A worker thread follows the game ply by ply and turns each move into entries for a spool queue
 * that a second thread empties. It waits for a ply to be published, feeds it from the book line
 * while that lasts, then gives the same ply to the analysis path, which ranks, announces and
 * judges it. Book moves are also sent to the engine, so that it stands in the right position when
 * analysis begins. The wait loops poll g_stop; stopping joins the commentary thread before the
 * spool thread, and starting stops the old pair first and builds a new queue.
 */
#include "commentary/commentary_thread.h"

#include <atomic>
#include <cstring>
#include <ctime>

#include "commentary/commentary_automation.h"
#include "commentary/commentary_level.h"
#include "commentary/judge_tables.h"
#include "commentary/move_announcements.h"
#include "commentary/move_judge.h"
#include "commentary/play_quality.h"
#include "commentary/spool_producers.h"
#include "commentary/spool_queue.h"
#include "commentary/spool_thread.h"
#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/computer_player.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/notation.h"
#include "core/player.h"
#include "platform/win/crt.h"
#include "platform/win/debug.h"
#include "platform/win/kernel.h"
#include "platform/win/window.h"

namespace {

// Set while StopCommentaryThreads waits for the joins and cleared after both. The analysis engine
// is given its address too, so a search can see the stop.
std::atomic<bool> g_stop{false};
// Threads started and not yet joined.
std::atomic<bool> g_threadsOut{false};
// The running commentary thread's id, 0 when there is none. It lets StopCommentaryThreads
// recognise a call from that thread, which would otherwise wait for its own end.
std::atomic<DWORD> g_threadId{0};

constexpr DWORD kPlyPollMs = 200;
constexpr DWORD kEndPauseMs = 1500;
constexpr std::uint16_t kEndFlags = 0x1f90;
// A ply with one of these flags is scored 0.0 without using the engine's figure.
constexpr std::uint16_t kScorelessEnds =
    kFlagDraw | kFlagFiftyMoves | kFlagStalemate | kFlagInsufficient | 0x100;

CChessApp& Application() {
    return TheApp();
}

// Null when there is no analysis engine and also when the engine is of another class.
QueenEngine* Analyser() {
    return dynamic_cast<QueenEngine*>(Application().m_pAnalysisEngine);
}

int LineCount() {
    return Application().m_trees.Line().line.Count();
}

int TypeOfPlayer(Player* p) {
    return p ? p->GetType() : -1;
}

// Sleeps `ms` in short steps; false when a stop came.
bool Nap(DWORD ms) {
    for (DWORD slept = 0; slept < ms; slept += 20) {
        if (g_stop)
            return false;
        // The last step is cut to what is left, and a stop is noticed after about one step.
        Sleep(std::min<DWORD>(20, ms - slept));
    }
    return !g_stop;
}

// Polls the engine every 100 ms until its buffer answers `word` (FindReply); false when the
// engine ended first or a stop came.
bool AwaitReply(Engine& e, const char* word) {
    for (;;) {
        if (!Nap(kEnginePollMs))
            return false;
        // The end is noted before the buffer is read, so text the engine wrote just before ending
        // is still searched once.
        const bool ended = e.HasEnded();
        e.Peek();
        if (std::strcmp(word, "Promote") == 0 ? std::strstr(e.GetReply(), "Promote") != nullptr
                                              : e.FindReply(word) != 0)
            return true;
        if (ended)
            return false;
    }
}

// The promotion letter and its zero, once the engine asks for it.
bool AnswerPromotion(Engine& e, const MoveRecord& gameNode) {
    if (!AwaitReply(e, "Promote"))
        return false;
    const char letter[2] = {gameNode.GetExtraText()[0], 0};
    e.WriteRaw(letter);
    Sleep(kEnginePollMs);
    return true;
}

void PostClip(std::uint32_t code, std::uint16_t id) {
    // An id of 0 means that there is no clip, and nothing is posted.
    if (id)
        PostSpoolValue(code, id);
}

void PostMoveText(const MoveRecord& node) {
    // The copy fills four of five zeroed bytes, which leaves the terminator in place.
    char move[5] = {};
    std::memcpy(move, node.GetMoveText(), 4);
    PostSpoolText(kSpoolMove, move);
}

// Part of the game-end table: the clip (204) and the 3000 ms pause (210).
void CommentGameEnd(const MoveRecord& N) {
    const std::uint16_t f = N.GetFlags();
    const ClipList* list = nullptr;
    // The first matching flag wins when several are set. A mate matches none of them and leaves
    // without clip or pause; stalemate alone posts a clip and a short pause ahead of the common
    // pair.
    if (f & 0x100) {
        list = &clips::kEnd100;
    } else if (f & kFlagDraw) {
        list = &clips::kEndDraw;
    } else if (f & kFlagFiftyMoves) {
        list = &clips::kEndFifty;
    } else if (f & kFlagStalemate) {
        PostSpoolValue(kSpoolClip + kUnlessBrief, clips::kStalemateFirst);
        PostSpoolValue(kSpoolPause + kUnlessBrief, 600);
        list = &clips::kEndStalemate;
    } else if (f & kFlagInsufficient) {
        list = &clips::kEndInsufficient;
    }
    if (!list)
        return;
    PostClip(kSpoolClip + kUnlessBrief, list->Pick());
    PostSpoolValue(kSpoolPause + kUnlessBrief, 3000);
}

// The best line's notation from the engine's move and its variation's first word (which holds
// the check, mate and promotion marks).
void SetBestMoveTexts(const EngineMove& best, const MoveRecord& P) {
    std::memcpy(BestMoveText, best.move, 4);
    BestMoveText[4] = '\0';
    char word[9] = {};
    // The word stops at the first space, at the end of the variation or after eight characters, so
    // its ninth byte stays zero.
    for (int i = 0; i < 8 && best.pv[i] && best.pv[i] != ' '; ++i)
        word[i] = best.pv[i];
    char reply[64];
    std::snprintf(reply, sizeof reply, "%s", word);
    // The buffer carries the first word in and the notation out. P is the position before the
    // move, because the best move is an alternative to the one played.
    FormatEngineMoveSan(BestMoveText, reply, sizeof reply, P);
    reply[kNotationChars] = '\0';
    std::memcpy(BestMoveSan, reply, std::strlen(reply) + 1);
}

// Whether ply n (node N) is ranked at level L.
bool RankThisPly(int n, int L, const MoveRecord& N) {
    const std::uint16_t f = N.GetFlags();
    const bool quiet = !(f & (kEndFlags | kFlagTimeLoss));
    // A user's ply is skipped only at level 10, when it ends nothing and the line is more than 7
    // ahead. The computer's plies are given up sooner: quiet ones from level 8 on, and about half
    // of them at level 7.
    if (IsUserPly(n))
        return !(L >= 10 && quiet && LineCount() - n > 7);
    if (L >= 8 && quiet)
        return false;
    static const WeightedEntry half[] = {{0, 50}, {1, 50}};
    const int pick = WeightedPick(2, half);
    return !(L >= 7 && pick == 0 && !(f & kEndFlags));
}

// The analysed ply's scoring and judging; false when the score could not be read.
void ScoreAndJudge(int n, int r, MoveRecord& N, MoveRecord& P) {
    // Relies on AnalysePly having checked the engine and already sent the move. The score is from
    // the mover's side throughout, so a mate is 1000 whoever gives it.
    QueenEngine* q = Analyser();
    const std::uint16_t f = N.GetFlags();
    float score;
    if (f & kFlagMate) {
        score = 1000.0f;
    } else if (f & kScorelessEnds) {
        score = 0.0f;
    } else if (r == -1) {
        // The move was not found by the ranking, so the position after it is searched. That score
        // belongs to the side now to move, hence the change of sign.
        const float s = ReadAnalyserScore();
        if (s == kNoScore)
            return;  // unscored: no score, verdict or quality entry
        score = -s;
    } else {
        score = q->Alternative(r).score;
    }
    N.score = score;
    // The ranked line gets the final score as well, so a mate or draw replaces the engine's figure
    // there before the judging.
    if (r != -1)
        q->Alternative(r).score = score;
    SetBestMoveTexts(q->Alternative(IsSecondLineBetter()), P);
    const bool user = IsUserPly(n);
    if (user) {
        // A mating move skips the judging and enters the play quality with an error of 0.
        float error = 0.0f;
        if (f & kFlagMate)
            PostClip(kSpoolClip, clips::kUserMates.Pick());
        else
            error = JudgeUserMove(n, r, &N, &P);
        UpdatePlayQuality(error);
    } else if (!(f & kFlagMate)) {
        JudgeOpponentMove(n, r, &N, &P);
    }
    // Kept from the computer's side: a user's move scored 1.5 is stored as -1.5, a computer's move
    // scored 1.5 as it is. The pacing reads this value for the next ply.
    LastCommentScore = user ? -score : score;
    SetLastScore(n, LastCommentScore);
}

// After an abandoned search the engine may still be thinking: a new game stops it, so that no
// late reply reaches the engine's next user (who sets its game up afresh anyway).
void SettleAbandonedEngine() {
    if (Engine* e = Application().m_pAnalysisEngine; e && !e->HasEnded()) {
        e->WriteRaw("n\r\n");
        e->Drain();
    }
}

bool GameHasEnded() {
    MoveRecord* current = GetCurrentNode();
    return Application().m_boardGameOver ||
           (current && (current->GetFlags() & (kEndFlags | kFlagTimeLoss)));
}

// Waits for a thread's end; the GUI thread keeps handling the messages sent to it meanwhile
// (the spool thread's box is sent there).
void Join(HANDLE& thread) {
    if (!thread)
        return;
    while (WaitForSingleObject(thread, 20) != WAIT_OBJECT_0)
        if (win::IsGuiThread())
            win::HandleSentMessages();
    CloseHandle(thread);
    // The handle is a reference to the application's field, so clearing it makes a second join
    // return at once.
    thread = nullptr;
}

void SetCommentaryMode() {
    // An adaptive player decides before type 3, and type 3 before type 2, on either side. With
    // none of them the mode keeps its earlier value.
    const int white = TypeOfPlayer(Application().m_pWhite);
    const int black = TypeOfPlayer(Application().m_pBlack);
    if (white == kTypeAdaptive || black == kTypeAdaptive)
        CommentaryMode = 1;
    else if (white == 3 || black == 3)
        CommentaryMode = 3;
    else if (white == 2 || black == 2)
        CommentaryMode = 2;
}

void StopCommentaryThreads() {
    if (!g_threadsOut || GetCurrentThreadId() == g_threadId)
        return;  // nothing to stop, or asked from the commentary itself
    CChessApp& app = Application();
    g_stop = true;
    // This thread must go first: it posts to the queue and may be waiting on the spool thread's
    // handle, which the second join closes.
    Join(app.m_commentaryThread);
    // The queue still hands out what it holds, then tells the spool thread to stop.
    if (app.m_pSpoolQueue)
        app.m_pSpoolQueue->SignalStop();
    Join(app.m_spoolThread);
    // Cleared only when both threads are gone; left set, it would end the next commentary at its
    // first wait.
    g_stop = false;
    CommentaryRunning = false;
    g_threadsOut = false;
}

void StartCommentaryThreads() {
    CChessApp& app = Application();
    // The old threads use the queue, so they have to end before it is deleted.
    StopCommentaryThreads();
    app.DeleteSpoolQueue();
    app.m_pSpoolQueue = new SpoolQueue();
    SetLastScore(0, 0.0f);
    g_threadsOut = true;
    app.m_spoolThread = CreateThread(nullptr, 0, SpoolThreadProc, app.m_pSpoolQueue, 0, nullptr);
    // Set before the thread exists because the thread clears it at its end; set afterwards, it
    // could overwrite the false of a thread that has already finished.
    CommentaryRunning = true;
    app.m_commentaryThread = CreateThread(nullptr, 0, CommentaryThreadProc, nullptr, 0, nullptr);
}

}  // namespace

bool CommentaryStopAsked() {
    return g_stop;
}

bool IsUserPly(int n) {
    const bool blackIsUser = TypeOfPlayer(Application().m_pBlack) == kTypeLocal;
    // Ply 1 is White's. With a local Black the user has the even plies, otherwise the odd ones, so
    // ply 6 is the user's only in the first case.
    return blackIsUser ? n % 2 == 0 : n % 2 == 1;
}

int WaitForNextPly(int p) {
    CChessApp& app = Application();
    const int n = p + 1;
    for (;;) {
        EnterCriticalSection(&app.m_commandLock);
        const int count = app.m_publishedLineCount;
        LeaveCriticalSection(&app.m_commandLock);
        // The count includes the root, so ply 1 needs a count of 2. The wait also ends on a
        // finished game or a stop, and the return value does not tell which, so callers test
        // g_stop and look for the node themselves.
        if (n < count || GameEndedAtPly(n) || !Nap(kPlyPollMs))
            break;
    }
    EnterCriticalSection(&app.m_commandLock);
    app.m_analysedPly = n;
    LeaveCriticalSection(&app.m_commandLock);
    return n;
}

bool GameEndedAtPly(int n) {
    // The test looks at the game's current node, not at ply n; n only decides whether the user's
    // book move is pushed.
    MoveRecord* current = GetCurrentNode();
    if (!current || !(current->GetFlags() & kEndFlags))
        return false;
    // A game that ends on the user's book move still has that ply in the book line.
    if (IsUserPly(n))
        PushUserBookMove();
    return true;
}

// Three results steer the thread: kPlyDone asks for the next book ply, kPlyNotInBook passes this
// same ply to AnalysePly, and kCommentaryEnds finishes.
int FeedOpeningPly(int n) {
    CChessApp& app = Application();
    const NodeLine& book = app.m_trees.Line().bookLine;
    // Index 0 stands for no book node, so a line that is too short and an empty entry take the
    // same path below.
    const std::uint32_t bookIndex = n < book.Count() ? book.Entry(n) : 0;
    MoveRecord* B = bookIndex ? BookPtr(bookIndex) : nullptr;
    MoveRecord* game = GetLineNode(n);
    if (!B || !game) {
        MoveRecord* before = GetLineNode(n - 1);
        if (game && (game->GetFlags() & kFlagResignation)) {
            CommentResignation(n);
            return kCommentaryEnds;
        }
        if (game && (game->GetFlags() & kFlagTimeLoss)) {
            CommentTimeLoss(n);
            return kCommentaryEnds;
        }
        // The wait can return for a ply that was never played because the game ended. The
        // resignation then sits on the ply before, and n - 1 keeps the right side's clip.
        if (before && n > 1 && (before->GetFlags() & kFlagResignation)) {
            CommentResignation(n - 1);
            return kCommentaryEnds;
        }
        return kPlyNotInBook;
    }
    MoveRecord* A = BookPtr(book.Entry(n - 1));
    if (!A)
        return kCommentaryEnds;
    // The board step is queued ahead of the words that belong to it.
    PostSpoolBoards(kSpoolStep, A, B);
    char san[kNotationChars + 1];
    FormatMoveSan(*B, *A, san);
    if (n == 1) {
        PostClip(kSpoolClip + kUnlessBrief, clips::kFirstPlyLeadIn.Pick());
        PostSpoolText(kSpoolSayText + kUnlessBrief, san);
    } else if (game->GetFlags() & (kFlagShortCastle | kFlagLongCastle)) {
        AnnounceCastling(game, n);
    } else {
        // A first pick decides between the lead-ins shared by both sides and those for the side
        // that moved, odd for White and even for Black.
        const std::uint16_t id = clips::kLeadInChoice.Pick() == 1
                                     ? clips::kLeadInShared.Pick()
                                     : (n % 2 ? clips::kLeadInOdd : clips::kLeadInEven).Pick();
        PostClip(kSpoolClip + kUnlessBrief, id);
        PostSpoolText(kSpoolSayText + kUnlessBrief, san);
    }
    PostMoveText(*B);
    if (B->GetBookComment())
        PostSpoolNodeScript(GetLineNode(n - 1), B, game);

    // The analysis engine follows the book move.
    Engine* e = app.m_pAnalysisEngine;
    if (!e)
        return kCommentaryEnds;
    // Old output is dropped before the move is written, so that the search for "HUM" cannot match
    // an earlier reply.
    e->Drain();
    char move[5] = {};
    std::memcpy(move, B->GetMoveText(), 4);
    e->WriteRaw(move);
    if (!AwaitReply(*e, "HUM") || std::strstr(e->GetReply(), "Illegal"))
        return kCommentaryEnds;
    // The book node says that there is a promotion, but the letter comes from the game's node.
    if ((B->GetFlags() & kFlagPromotion) && !AnswerPromotion(*e, *game))
        return kCommentaryEnds;
    e->Drain();
    return (B->GetFlags() & kEndFlags) ? kCommentaryEnds : kPlyDone;
}

// Here kPlyNotInBook means that the analysis goes on with the next ply; the other results end the
// caller's loop.
int AnalysePly(int n) {
    MoveRecord* N = GetLineNode(n);
    MoveRecord* P = GetLineNode(n - 1);
    QueenEngine* q = Analyser();
    if (!N || !P || !q)
        return kCommentaryEnds;
    q->ClearAlternatives();
    // Emptied for each ply, so one that is not ranked does not show the previous ply's moves.
    PlayedMoveSan[0] = BestMoveText[0] = BestMoveSan[0] = '\0';
    if (N->GetFlags() & kFlagResignation) {
        CommentResignation(n);
        return kPlyResigned;
    }
    if (N->GetFlags() & kFlagTimeLoss) {
        CommentTimeLoss(n);
        return kPlyTimeLost;
    }
    PostSpoolBoards(kSpoolStep, P, N);
    if (N->GetFlags() & kFlagEnPassant)
        PostSpoolCode(kSpoolEnPassant);
    FormatMoveSan(*N, *P, PlayedMoveSan);
    try {
        UpdateCommentaryLevel(n);
        // One copy serves the whole ply, so the choice to rank and the search command rest on the
        // same level.
        const int L = CommentaryLevel;
        const bool rank = RankThisPly(n, L, *N);
        int r = -1;
        if (rank) {
            if (IsUserPly(n))
                SetAnalyserLevelForUserPly(n, L);
            else
                SetAnalyserLevelForOpponentPly(n, L);
            // Ranking needs the position before the move and therefore comes before the move is
            // sent. A result of -1 means that the move has no ranked line.
            r = q->RankMove(N);
        }
        SendMoveToAnalyser(N);
        // A stop leaves through the exception, so it shares the path that settles the engine.
        if (CommentaryStopAsked())
            throw EngineEscape("the commentary was stopped");
        if (N->GetFlags() & (kFlagShortCastle | kFlagLongCastle))
            AnnounceCastling(N, n);
        else
            AnnounceMove(N, n);
        if (rank)
            ScoreAndJudge(n, r, *N, *P);
        if (CommentaryStopAsked())
            throw EngineEscape("the commentary was stopped");
    } catch (const EngineEscape& escape) {
        win::DebugPrintf("commentary: %s\n", escape.what());
        SettleAbandonedEngine();
        return kCommentaryEnds;
    }
    // Comes after the judging, so the closing clip follows the verdict on the last move.
    CommentGameEnd(*N);
    return (N->GetFlags() & kEndFlags) ? kCommentaryEnds : kPlyNotInBook;
}

void SendMoveToAnalyser(MoveRecord* node) {
    Engine* e = Application().m_pAnalysisEngine;
    // A stop during this pause leaves the move unsent; callers find that out from the stop flag.
    if (!e || !node || !Nap(kEnginePollMs))
        return;
    e->Drain();
    char move[5] = {};
    std::memcpy(move, node->GetMoveText(), 4);
    e->WriteRaw(move);
    if (node->GetFlags() & kFlagPromotion)
        AnswerPromotion(*e, *node);
    e->Peek();
    e->Drain();
}

float ReadAnalyserScore() {
    QueenEngine* q = Analyser();
    if (!q)
        return kNoScore;
    EngineMove m;
    // Without an engine, or when the search fails, the caller gets kNoScore and the two commands
    // below are not sent.
    if (!q->Search("g", m))
        return kNoScore;
    q->SendCommand("r");
    q->SendCommand("t");
    return m.score;
}

void CommentResignation(int n) {
    PostClip(kSpoolClip + kUnlessBrief, (n % 2 ? clips::kResignOdd : clips::kResignEven).Pick());
}

void CommentTimeLoss(int n) {
    // Nothing is said about a loss on time while the count of games played is 1.
    if (AdaptiveGamesPlayed == 1)
        return;
    std::uint16_t id;
    // One pick decides whether the clip goes by colour, from the parity of n, or by whether the
    // user or the computer made the ply.
    if (clips::kTimeLossChoice.Pick() == 1)
        id = n % 2 ? clips::kTimeLossOdd : clips::kTimeLossEven;
    else
        id = IsUserPly(n) ? clips::kTimeLossUser : clips::kTimeLossComputer;
    PostClip(kSpoolClip + kUnlessBrief, id);
}

UINT CommentaryThreadProc(LPVOID) {
    g_threadId = GetCurrentThreadId();
    win::srand(unsigned(std::time(nullptr)));
    SetCommentaryMode();
    LastCommentScore = 0.0f;
    CommentaryLevel = 5;
    // Lets a search running inside the engine notice the stop; the pointer is withdrawn before the
    // thread ends.
    if (QueenEngine* q = Analyser())
        q->SetStopFlag(&g_stop);

    int p = WaitForNextPly(0);
    int r = g_stop ? kCommentaryEnds : FeedOpeningPly(p);
    while (r == kPlyDone && !g_stop) {
        p = WaitForNextPly(p);
        r = g_stop ? kCommentaryEnds : FeedOpeningPly(p);
    }
    // The ply that left the book is analysed first, and only then is the next one awaited.
    if (r == kPlyNotInBook)
        while (!g_stop && AnalysePly(p) == kPlyNotInBook)
            p = WaitForNextPly(p);

    Nap(kEndPauseMs);
    // Posted on every way out, a stop included, so the spool thread learns that no more entries
    // follow.
    PostSpoolStop();
    if (QueenEngine* q = Analyser())
        q->SetStopFlag(nullptr);
    // The spool thread expands book scripts from the book's pool: the book closes only at a
    // game's end, once the spool thread is done with it; an early end leaves it to the opponent.
    CChessApp& app = Application();
    if (!g_stop && GameHasEnded()) {
        while (app.m_spoolThread && WaitForSingleObject(app.m_spoolThread, 20) != WAIT_OBJECT_0)
            if (g_stop)
                break;
        if (!g_stop)
            app.m_trees.CloseBook();
    }
    CommentaryRunning = false;
    // The id is cleared last, so a stop asked from this thread is recognised until then.
    g_threadId = 0;
    return 0;
}

// Only fills in the hooks and registers the commands; no thread exists until the game flow calls
// startCommentary.
void InstallCommentaryHooks() {
    GameFlowHooks& hooks = FlowHooks();
    hooks.startCommentary = StartCommentaryThreads;
    hooks.postSpoolStop = PostSpoolStop;
    hooks.stopCommentary = StopCommentaryThreads;
    RegisterCommentaryAutomation();
}
