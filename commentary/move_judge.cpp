/*
 * Compares the score of a played move with the better of the analyser's two alternatives and turns
 * the loss into a verdict, which is posted to the spool as clips, texts, boards and pauses.
 * JudgeUserMove and JudgeOpponentMove pick the verdict; the Comment functions voice it, and the
 * mistake verdicts and the opponent's blunder also hand the engine's variation to PostBetterLine.
 * That reads the variation word by word through a shared cursor, building a chain of move records
 * as it speaks them. Everything relies on shared state (thresholds, cursor, last connector) and on
 * posting order, which is the order of the spoken comment.
 */
#include "commentary/move_judge.h"

#include <cctype>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include "commentary/judge_tables.h"
#include "commentary/position_remarks.h"
#include "commentary/spool_producers.h"
#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/engine.h"
#include "core/game_tree_file.h"
#include "core/move_record.h"
#include "core/notation.h"
#include "core/player.h"
#include "platform/win/crt.h"

// The starting values equal what UserT1At and UserT2At give past p = 20. JudgeOpponentMove
// rewrites only JudgeT2, so JudgeT1 keeps the value of the last judged user move. WithRemarks
// hands both to the position remarks.
float JudgeT1 = 0.5f;
float JudgeT2 = 0.8f;

namespace {

// The variation being read: the cursor (null at the end) into its own copy.
std::string g_variation;
// Points into g_variation's buffer, so the string must not change without the cursor being set
// again, as SetPvCursor does.
const char* g_cursor = nullptr;
char g_word[9] = {};
bool g_replyFlag = false;
// Kept from one line to the next, so a new line does not open with the connector that ended the
// previous one.
std::uint16_t g_lastConnector = 65535;

// Null when there is no analysis engine or it is of another type; Alt covers that case for its
// callers.
QueenEngine* Analyser() {
    return dynamic_cast<QueenEngine*>(TheApp().m_pAnalysisEngine);
}

// Returns a shared placeholder when there is no analyser, so callers can read fields without a
// null check. They must not write to it, as it is the same object for every index.
EngineMove& Alt(int i) {
    static EngineMove none;
    QueenEngine* q = Analyser();
    return q ? q->Alternative(i) : none;
}

bool ComputerPlaysWhite() {
    Player* white = TheApp().m_pWhite;
    return white && white->GetType() == kTypeAdaptive;
}

// Clip lists may yield 0 for silence; filtering it here lets callers pass a Pick straight in.
void Clip(std::uint32_t code, std::uint16_t id) {
    if (id)
        PostSpoolValue(code, id);
}

void Pause(std::uint32_t code, std::uint16_t ms) {
    PostSpoolValue(code, ms);
}

// The spoken move of a side-line node: castlings by their clips, else the notation.
void SpeakLineMove(MoveRecord* node, MoveRecord* previous) {
    const std::uint16_t f = node->GetFlags();
    if (f & (kFlagLongCastle | kFlagShortCastle)) {
        Clip(kSpoolClip + kThoroughOnly,
             (f & kFlagLongCastle) ? clips::kSayLongCastle : clips::kSayShortCastle);
        if (f & kFlagMate)
            Clip(kSpoolClip + kThoroughOnly, clips::kMateMark);
        else if (f & kFlagCheck)
            Clip(kSpoolClip + kThoroughOnly, clips::kCheckMark);
    } else {
        char san[kNotationChars + 1];
        FormatMoveSan(*node, *previous, san);
        PostSpoolText(kSpoolSayText + kThoroughOnly, san);
    }
    if (f & kFlagEnPassant)
        PostSpoolCode(kSpoolEnPassant);
    char move[5] = {};
    std::memcpy(move, node->GetMoveText(), 4);
    PostSpoolText(kSpoolPlayMove + kThoroughOnly, move);
}

void ShowBest(std::uint32_t gate) {
    struct Castling {
        const char* san;
        std::uint16_t first, second;
    };
    // The whole string is compared, so "O-O" does not match "O-O+", and at most one entry applies.
    // A second clip of 0 is dropped by Clip.
    static const Castling castlings[] = {
        {"O-O-O", clips::kSayLongCastle, 0},
        {"O-O", clips::kSayShortCastle, 0},
        {"O-O-O+", clips::kSayLongCastle, clips::kCheckMark},
        {"O-O-O++", clips::kSayLongCastle, clips::kMateMark},
        {"O-O+", clips::kSayShortCastle, clips::kCheckMark},
        {"O-O++", clips::kSayShortCastle, clips::kMateMark},
    };
    bool spoken = false;
    for (const Castling& c : castlings)
        if (std::strcmp(BestMoveSan, c.san) == 0) {
            Clip(kSpoolClip + gate, c.first);
            Clip(kSpoolClip + gate, c.second);
            spoken = true;
        }
    if (!spoken)
        PostSpoolText(kSpoolSayText + gate, BestMoveSan);
    // Posted for castlings too: the clips replace only the spoken notation, not the move shown on
    // the board.
    PostSpoolText(kSpoolPlayMove + gate, BestMoveText);
}

// The follow-up of an X1 remark clip.
void FollowUpOfX1(std::uint16_t x1, const ClipList& forA, const ClipList& forB) {
    if (clips::kFollowX1A.Contains(x1))
        Clip(kSpoolClip + kThoroughOnly, forA.Pick());
    else if (clips::kFollowX1B.Contains(x1))
        Clip(kSpoolClip + kThoroughOnly, forB.Pick());
}

// Gives 1 to 10, so a test "Roll10() >= k" passes in 11 - k cases of ten: k = 4 passes in seven.
int Roll10() {
    return win::rand() % 10 + 1;
}

// The four user mistake verdicts.
void CommentUserMistake(const clips::Verdict& v, int p, MoveRecord* N, MoveRecord* P) {
    const std::uint16_t opener = v.opener.Pick();
    Clip(kSpoolClip, opener);
    // The better move is shown from the position before the mistake, so that board is queued
    // first; the board after N is restored at the end.
    PostSpoolBoard(kSpoolBoardBefore, P);
    if (Roll10() >= v.k) {
        if (!v.small)
            Clip(kSpoolClip, v.leadIn.Pick());
        ShowBestMove();
        Clip(kSpoolClip, v.after.Pick());
        Pause(kSpoolPause, 500);
    } else if (v.skip.Contains(opener)) {
        // These openers lead straight into the better move, without a middle clip.
        ShowBestMove();
        Pause(kSpoolPause, 500);
    } else {
        const std::uint16_t middle = v.middle.Pick();
        // The middle clip is drawn before this one is posted, because its id decides whether the
        // extra clip goes ahead of it.
        if (v.small && v.beforeWhen.Contains(middle))
            Clip(kSpoolClip, v.beforeMiddle.Pick());
        Clip(kSpoolClip, middle);
        if (!v.small && middle == 5222)
            Clip(kSpoolClip, v.afterMiddle.Pick());
        ShowBestMove();
        Pause(kSpoolPause, 500);
    }
    const char* verdict = v.verdictText->Pick();
    const char* better = v.betterText->Pick();
    const EngineMove& best = Alt(IsSecondLineBetter());
    // A result of 1 means the line was spoken through to its closing clip; only then is there
    // something to assess. For p below 14 this block is always skipped.
    if (PostBetterLine(p, best.pv, P, N, verdict, better) == 1) {
        if (Roll10() >= 4) {
            AssessBetterLine();
        } else {
            std::uint16_t x1 = v.x1.Pick();
            // A small mistake never leaves the remark out by drawing 0: it draws again from a list
            // chosen by the computer's colour.
            if (v.small && x1 == 0) {
                x1 = (ComputerPlaysWhite() ? clips::kSmallX1White : clips::kSmallX1Black).Pick();
                Clip(kSpoolClip + kThoroughOnly, x1);
                Clip(kSpoolClip + kThoroughOnly, v.x2.Pick());
                Clip(kSpoolClip + kThoroughOnly,
                     (clips::kFollowX1A.Contains(x1) ? clips::kFollowUpA : clips::kFollowUpB)
                         .Pick());
            } else {
                Clip(kSpoolClip + kThoroughOnly, x1);
                Clip(kSpoolClip + kThoroughOnly, v.x2.Pick());
                // Small mistakes use list B whenever x1 is not in list A, while the other verdicts
                // stay silent if x1 is in neither list.
                if (v.small)
                    Clip(kSpoolClip + kThoroughOnly,
                         (clips::kFollowX1A.Contains(x1) ? clips::kFollowUpA : clips::kFollowUpB)
                             .Pick());
                else
                    FollowUpOfX1(x1, clips::kFollowUpA, clips::kFollowUpB);
            }
            if (!v.blunder) {
                Pause(kSpoolPause + kThoroughOnly, 1000);
                Clip(kSpoolClip + kThoroughOnly, v.z.Pick());
            }
        }
    }
    Pause(kSpoolPause, 500);
    // Kept for a blunder that throws away an advantage: best 0.5 and played -2.5 qualifies, best
    // -0.5 and played -4.5 does not.
    if (v.blunder && best.score > 0.0f && N->GetScore() < -2.0f)
        Clip(kSpoolClip, clips::kBlunderSting.Pick());
    PostSpoolBoard(kSpoolBoardAfter, N);
}

// s2 of the best-move verdicts: the other alternative's score, -1000 without a second move.
float SecondScore() {
    // IsFirstLineBetter serves as the index of the weaker move: with scores 1.5 and 0.3 it gives
    // 1, hence 0.3. The -1000 makes a lone alternative pass the "only move" test for any ordinary
    // score.
    return Alt(1).move[0] ? Alt(IsFirstLineBetter()).score : -1000.0f;
}

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

// ---- Bands ------------------------------------------------------------------------------------

float UserT1At(int p) {
    // Falls in a straight line from 1.45 at p = 0 through 0.975 at p = 10 to 0.5 at p = 20, where
    // it meets the constant, so early moves are judged more leniently.
    return p <= 20 ? 1.45f - 0.0475f * float(p) : 0.5f;
}

float UserT2At(int p) {
    return p <= 20 ? 1.6f - 0.04f * float(p) : 0.8f;
}

float OpponentT2At(int p) {
    return p <= 20 ? 1.45f - 0.0425f * float(p) : 0.6f;
}

// e is the loss b - score. Each band also needs the move to have mattered: nothing is said if the
// player still stands clearly better or was already lost. With p = 30, b = 0.7 and score = -0.5, e
// is 1.2, above t2 = 0.8 and below 2, so it is a mistake.
UserVerdict UserVerdictFor(int p, float e, float score, float b, float t1, float t2) {
    if (e < t1)
        return p > 20 ? UserVerdict::kGeneralPosition : UserVerdict::kNone;
    if (e < t2)
        return score < 4.0f && b > -4.0f ? UserVerdict::kSmallMistake : UserVerdict::kNone;
    if (e < 2.0f)
        return score < 4.0f && b > -4.0f ? UserVerdict::kMistake : UserVerdict::kNone;
    if (e < 4.0f)
        return score < 4.0f * 1.2f && b > 4.0f * -1.3f ? UserVerdict::kBigMistake
                                                       : UserVerdict::kNone;
    const bool clear = score < 4.0f * 1.2f && b > 4.0f * -1.5f;
    // Lets a collapse to -100 or lower count even from a bad position: b = -10 fails the -6 limit
    // of "clear" but passes the -20 limit here.
    const bool intoMate = score <= -100.0f && b > 4.0f * -5.0f;
    return clear || intoMate ? UserVerdict::kBlunder : UserVerdict::kNone;
}

OpponentVerdict OpponentVerdictFor(float e, float score, float b, float t2) {
    if (e < t2)
        return OpponentVerdict::kNone;
    // One pair of limits serves both verdicts, unlike the user's bands, which widen with the loss.
    if (!(score < 4.0f && b > -4.0f))
        return OpponentVerdict::kNone;
    return e < 2.0f ? OpponentVerdict::kMistake : OpponentVerdict::kBlunder;
}

// ---- Judges -----------------------------------------------------------------------------------

int IsSecondLineBetter() {
    // Doubles as the index of the best alternative, which is how callers use it. A tie goes to the
    // second line. It is not the opposite of IsFirstLineBetter: without a second alternative both
    // return 0.
    return Alt(1).pv[0] && Alt(0).score <= Alt(1).score ? 1 : 0;
}

int IsFirstLineBetter() {
    return Alt(1).move[0] && Alt(0).score > Alt(1).score ? 1 : 0;
}

// r is compared with the index of the better alternative; a match counts as the best move and
// returns 0. Otherwise the loss e is returned, even when no verdict is voiced.
float JudgeUserMove(int p, int r, MoveRecord* N, MoveRecord* P) {
    if (IsSecondLineBetter() == r) {
        CommentBestMove(N);
        return 0.0f;
    }
    const float b = Alt(IsSecondLineBetter()).score;
    const float score = N->GetScore();
    const float e = b - score;
    // Must be set before the verdict is voiced, since the general-position remarks read these
    // globals through WithRemarks.
    JudgeT1 = UserT1At(p);
    JudgeT2 = UserT2At(p);
    switch (UserVerdictFor(p, e, score, b, JudgeT1, JudgeT2)) {
        case UserVerdict::kGeneralPosition:
            CommentGeneralPosition(N, P);
            break;
        case UserVerdict::kSmallMistake:
            CommentSmallMistake(p, N, P);
            break;
        case UserVerdict::kMistake:
            CommentMistake(p, N, P);
            break;
        case UserVerdict::kBigMistake:
            CommentBigMistake(p, N, P);
            break;
        case UserVerdict::kBlunder:
            CommentBlunder(p, N, P);
            break;
        case UserVerdict::kNone:
            break;
    }
    return e;
}

void JudgeOpponentMove(int p, int r, MoveRecord* N, MoveRecord* P) {
    if (IsSecondLineBetter() == r) {
        CommentOpponentBestMove();
        return;
    }
    const float b = Alt(IsSecondLineBetter()).score;
    const float e = b - N->GetScore();
    JudgeT2 = OpponentT2At(p);
    switch (OpponentVerdictFor(e, N->GetScore(), b, JudgeT2)) {
        case OpponentVerdict::kMistake:
            CommentOpponentMistake(N, P);
            break;
        case OpponentVerdict::kBlunder:
            CommentOpponentBlunder(p, N, P);
            break;
        case OpponentVerdict::kNone:
            break;
    }
}

void CommentSmallMistake(int p, MoveRecord* N, MoveRecord* P) {
    CommentUserMistake(clips::kSmallMistake, p, N, P);
}
void CommentMistake(int p, MoveRecord* N, MoveRecord* P) {
    CommentUserMistake(clips::kMistake, p, N, P);
}
void CommentBigMistake(int p, MoveRecord* N, MoveRecord* P) {
    CommentUserMistake(clips::kBigMistake, p, N, P);
}
void CommentBlunder(int p, MoveRecord* N, MoveRecord* P) {
    CommentUserMistake(clips::kBlunder, p, N, P);
}

void CommentBestMove(MoveRecord* N) {
    const float b = Alt(IsSecondLineBetter()).score;
    const float s2 = SecondScore();
    // An only move needs both a gap above 2 and a losing alternative: 0.5 against -2.0 qualifies,
    // 3.0 against 0.4 does not, as the other move is still good.
    if (b - s2 > 2.0f && s2 < 0.0f) {
        Clip(kSpoolClip, clips::kOnlyMove.Pick());
        PostSpoolTextNode(kSpoolComment, phrases::kOnlyMove.Pick(), N);
    } else {
        Clip(kSpoolClip, clips::kBestMove.Pick());
        PostSpoolTextNode(kSpoolComment, phrases::kBestMove.Pick(), N);
    }
    Pause(kSpoolPause + kUnlessBrief, 500);
    RemarkUserBestMove(b);
    Pause(kSpoolPause + kUnlessBrief, 500);
}

void CommentOpponentMistake(MoveRecord* N, MoveRecord* P) {
    Clip(kSpoolClip + kUnlessBrief, clips::kOppMistakeOpener.Pick());
    PostSpoolBoard(kSpoolBoardBefore + kUnlessBrief, P);
    Clip(kSpoolClip + kUnlessBrief, clips::kOppMistakeMiddle.Pick());
    ShowBestMoveUnlessBrief();
    // No variation follows a plain mistake, so this longer pause leaves the better move on view
    // before the board returns to N.
    Pause(kSpoolPause + kUnlessBrief, 2000);
    PostSpoolBoard(kSpoolBoardAfter + kUnlessBrief, N);
}

void CommentOpponentBlunder(int p, MoveRecord* N, MoveRecord* P) {
    Clip(kSpoolClip + kUnlessBrief, clips::kOppBlunderOpener.Pick());
    PostSpoolBoard(kSpoolBoardBefore + kUnlessBrief, P);
    Clip(kSpoolClip + kUnlessBrief, clips::kOppBlunderMiddle.Pick());
    ShowBestMoveUnlessBrief();
    const EngineMove& best = Alt(IsSecondLineBetter());
    if (best.score > 2.0f)
        Clip(kSpoolClip + kUnlessBrief,
             ComputerPlaysWhite() ? clips::kOppBlunderWhite : clips::kOppBlunderBlack);
    Pause(kSpoolPause + kUnlessBrief, 1000);
    const char* verdict = phrases::kComputerBlunder.Pick();
    const char* better = phrases::kBigBetter.Pick();
    if (PostBetterLine(p, best.pv, P, N, verdict, better) == 1) {
        // The remark clips are borrowed from the user's mistake verdict; only the follow-up lists
        // are the opponent's own.
        const std::uint16_t x1 = clips::kMistake.x1.Pick();
        Clip(kSpoolClip + kThoroughOnly, x1);
        Clip(kSpoolClip + kThoroughOnly, clips::kMistake.x2.Pick());
        FollowUpOfX1(x1, clips::kOppBlunderFollowA, clips::kOppBlunderFollowB);
    }
    Pause(kSpoolPause + kUnlessBrief, 1000);
    PostSpoolBoard(kSpoolBoardAfter + kUnlessBrief, N);
}

void CommentOpponentBestMove() {
    const float b = Alt(IsSecondLineBetter()).score;
    const float s2 = SecondScore();
    if (b - s2 > 2.0f && s2 < 0.0f) {
        std::uint16_t id = clips::kOppOnlyMove.Pick();
        if (!id && !ComputerPlaysWhite())
            id = clips::kOppOnlyMoveBlack.Pick();
        Clip(kSpoolClip + kUnlessBrief, id);
        return;
    }
    const std::uint16_t id = clips::kOppBestMove.Pick();
    // Drawing silence also drops the remark on the position, so not every good reply is commented.
    if (!id)
        return;
    Clip(kSpoolClip + kUnlessBrief, id);
    RemarkOpponentBestMove(b);
}

void ShowBestMove() {
    ShowBest(kAlways);
}

void ShowBestMoveUnlessBrief() {
    ShowBest(kUnlessBrief);
}

// ---- The better line --------------------------------------------------------------------------

void SetPvCursor(const char* text) {
    // The text is copied because the caller's buffer may be short-lived, as PostBetterLine's local
    // string is. Null or blank text leaves the cursor null, which NextPvMove reads as the end.
    g_variation = text ? text : "";
    g_cursor = g_variation.c_str();
    while (Blank(*g_cursor))
        ++g_cursor;
    if (!*g_cursor)
        g_cursor = nullptr;
}

const char* PvWord() {
    return g_word;
}

// Takes one word off the variation, finds its two squares and returns a new record linked under
// parent, which the caller passes back as the next parent. Null means the end or an unreadable
// word; the latter also clears the cursor, so later calls return null too.
MoveRecord* NextPvMove(MoveRecord* parent) {
    if (!g_cursor || !parent)
        return nullptr;
    int n = 0;
    // Stops at eight characters to leave room for the terminator in g_word; the rest of a longer
    // word is skipped with it.
    while (n < 8 && g_cursor[n] && !Blank(g_cursor[n]))
        g_word[n] = g_cursor[n], ++n;
    g_word[n] = '\0';
    // The next word, or none.
    const char* next = std::strchr(g_cursor, ' ');
    g_cursor = next ? next + 1 : nullptr;
    while (g_cursor && Blank(*g_cursor))
        ++g_cursor;
    if (g_cursor && !*g_cursor)
        g_cursor = nullptr;

    // A word from outside: both squares must lie inside it, or the line ends here.
    auto square = [n](int at) {
        return at >= 0 && at + 1 < n && g_word[at] >= 'a' && g_word[at] <= 'h' &&
               g_word[at + 1] >= '1' && g_word[at + 1] <= '8';
    };
    int from = 0;
    const char* sep = std::strpbrk(g_word, "-x");
    // A separator at index 3 means a piece letter comes first: in "Ng1-f3" the origin starts at 1,
    // in "e2-e4" at 0.
    if (sep && sep - g_word == 3)
        from = 1;
    int to = -1;
    // The first digit past the origin square is the target's rank, and the file stands just before
    // it: in "Ng1-f3" the digit is at 5, so to is 4.
    for (int i = from + 2; i < n; ++i)
        if (std::isdigit(static_cast<unsigned char>(g_word[i]))) {
            to = i - 1;
            break;
        }
    if (to >= 0) {
        int len = 0;
        while (to + len < n && !std::strchr(" =+(/", g_word[to + len]))
            ++len;
        // Keeps at most the last three characters of the tail. "e7-e8Q" has the tail "e8Q" and
        // stays as it is; a tail of four moves the target on by one.
        if (len > 3)
            to += len - 3;
    }
    // Also catches a missing target, since square rejects to = -1.
    if (!square(from) || !square(to)) {
        g_cursor = nullptr;
        return nullptr;
    }
    char move[5] = {g_word[from], g_word[from + 1], g_word[to], g_word[to + 1], 0};
    GameTreeFile* tree = CurrentTree();
    if (!tree)
        return nullptr;
    // Held until the function returns, so allocating, filling and linking the record happen under
    // one lock of the tree.
    std::lock_guard<std::recursive_mutex> pool(tree->Lock());
    MoveRecord* node = AllocMoveRecord();
    if (!node)
        return nullptr;
    if (!node->InitFromReply(move, g_word, *parent)) {
        g_cursor = nullptr;
        return nullptr;
    }
    node->LinkToParent(*parent);
    return node;
}

// P comes before N here, the reverse of the Comment functions. Returns 1 only when the reply was
// read and the line closed; on 0 the verdict text, and perhaps the better move's text, are already
// queued.
int PostBetterLine(int p, const char* variation, MoveRecord* P, MoveRecord* N,
                   const char* verdictText, const char* betterText) {
    std::string line;
    for (const char* c = variation ? variation : ""; *c; ++c)
        if (*c != '\r' && *c != '\n')
            line += *c;
    std::size_t end = line.find_last_not_of(" \t");
    if (end != std::string::npos) {
        // Drops the last move of the line unless it carries "++": "e2-e4 e7-e5 g1-f3" is cut to
        // "e2-e4 e7-e5". A line of a single word has no blank to cut at and stays whole.
        const std::size_t cut = line.find_last_of(" \t", end);
        if (cut != std::string::npos && line.find("++", cut) == std::string::npos)
            line.resize(cut);
    }
    PostSpoolTextNode(kSpoolComment, verdictText, N);
    SetPvCursor(line.c_str());
    MoveRecord* first = NextPvMove(P);
    if (!first)
        return 0;
    PostSpoolTextNode(kSpoolComment, betterText, first);
    // Early in the game the better move gets its text, but the rest of the line is neither built
    // nor spoken.
    if (p < 14)
        return 0;
    MoveRecord* second = NextPvMove(first);
    if (!second)
        return 0;
    SpeakPvReply(second, first);
    MoveRecord* previous = second;
    for (int i = 0;; ++i) {
        MoveRecord* node = NextPvMove(previous);
        if (!node)
            break;
        // p + i changes parity with each move, so the odd and even connector lists alternate along
        // the line.
        SpeakPvContinuation(p + i, node, previous);
        previous = node;
    }
    Clip(kSpoolClip + kThoroughOnly, clips::kLineClosing.Pick());
    return 1;
}

void SpeakPvReply(MoveRecord* node, MoveRecord* previous) {
    const std::uint16_t id = clips::kPvReply.Pick();
    // Remembered for the whole line: after a flagged reply clip the continuations draw from their
    // own connector list.
    g_replyFlag = clips::kPvReplyFlags.Contains(id);
    Clip(kSpoolClip + kThoroughOnly, id);
    SpeakLineMove(node, previous);
}

void SpeakPvContinuation(int q, MoveRecord* node, MoveRecord* previous) {
    std::uint16_t id = 0;
    // Draws again until the clip is neither silent nor the one used last. The limit keeps a list
    // with no other choice from looping forever; the final draw is then used as it is.
    for (int tries = 0; tries < 1000 && (id == 0 || id == g_lastConnector); ++tries) {
        if (g_replyFlag) {
            id = clips::kConnectorAfterReply.Pick();
        } else {
            id = clips::kConnector.Pick();
            if (!id)
                id = (q % 2 ? clips::kConnectorOdd : clips::kConnectorEven).Pick();
        }
    }
    g_lastConnector = id;
    Clip(kSpoolClip + kThoroughOnly, id);
    SpeakLineMove(node, previous);
}

std::uint16_t LastConnectorClip() {
    return g_lastConnector;
}

bool PvReplyFlag() {
    return g_replyFlag;
}

// ---- Remarks on the position ------------------------------------------------------------------

namespace {

// The position remarks post their clips, texts and boards to the queue; the engine's move they
// show is the judge's.
class JudgeRemarkOutput : public SpoolRemarkOutput {
  public:
    JudgeRemarkOutput() : SpoolRemarkOutput(TheApp().m_pSpoolQueue) {}
    // The leading :: reaches the free function; without it the method would call itself.
    void ShowBestMoveUnlessBrief() override { ::ShowBestMoveUnlessBrief(); }
};

// Builds the remarks afresh for each call, so they see the current thresholds and colours. The
// callback runs before this returns, which is why the callers' lambdas may capture locals by
// reference.
void WithRemarks(const std::function<void(PositionRemarks&)>& say) {
    if (CommentaryMode != 1)
        return;
    JudgeRemarkOutput out;
    PositionRemarks remarks(out, JudgeT1, JudgeT2, ComputerPlaysWhite());
    say(remarks);
}

}  // namespace

void CommentGeneralPosition(MoveRecord* N, MoveRecord* P) {
    WithRemarks([&](PositionRemarks& r) { r.CommentGeneralPosition(N, P, N->GetScore()); });
}

void AssessBetterLine() {
    // Rates the position the better line leads to by the best alternative's score, not by that of
    // the move played.
    const float b = Alt(IsSecondLineBetter()).score;
    WithRemarks([&](PositionRemarks& r) { r.AssessBetterLine(b); });
}

void RemarkUserBestMove(float b) {
    WithRemarks([&](PositionRemarks& r) { r.RemarkOnUserBestMove(b); });
}

void RemarkOpponentBestMove(float b) {
    WithRemarks([&](PositionRemarks& r) { r.RemarkOnComputerBestMove(b); });
}
