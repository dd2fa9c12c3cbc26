// The adaptive and personality opponents.
#include "core/computer_player.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/adaptive_play.h"
#include "core/adaptive_timing.h"
#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/view_handles.h"
#include "core/weighted_pick.h"
#include "platform/win/crt.h"
#include "platform/win/kernel.h"

// Slots are reused every 100 plies, so a long game overwrites its early plans. The adaptive
// player's constructor fills the table with -1, which marks a slot that has no plan yet.
std::atomic<int> AdaptiveLevelByPly[100];
std::atomic<int> AdaptiveGamesPlayed{0};
std::atomic<int> AdaptiveUserRating{0};
std::atomic<int> AdaptiveStrengthState{1};
std::atomic<int> AdaptiveMoveBudget{1};
std::atomic<int> AdaptiveLevelCap{240};
std::atomic<int> BookDelayChoice{0};

OpeningPauses& OpeningPauseTimes() {
    static OpeningPauses pauses;
    return pauses;
}

OpponentProfileHooks& OpponentProfile() {
    static OpponentProfileHooks hooks;
    return hooks;
}

std::string& ChosenOpponentName() {
    static std::string name;
    return name;
}

namespace {

// A damaged book must not keep a walk over siblings going for ever.
constexpr int kMaxSiblings = 4096;

CChessApp& App() {
    return TheApp();
}
Engine* MainEngine() {
    return App().m_pEngine;
}
NodeLine& BookLine() {
    return App().m_trees.Line().bookLine;
}
int PlyCount() {
    return App().m_trees.Line().line.Count();
}
// Zeroes the slot but leaves the line's count alone. BookNode takes index 0 as no node, so a later
// lookup that starts from this slot finds no children.
void ClearBookEntry(int i) {
    if (i >= 0 && i < NodeLine::kCapacity)
        BookLine().SetEntry(i, 0);
}

int ComputerRating() {
    return OpponentProfile().computerRating ? OpponentProfile().computerRating() : 1200;
}
int ScriptVariable(int index) {
    return OpponentProfile().scriptVariable ? OpponentProfile().scriptVariable(index) : 0;
}

ClockReading ReadClock() {
    return FlowHooks().readClock ? FlowHooks().readClock() : ClockReading{};
}
int OwnSeconds(const ClockReading& c, int side) {
    return int(side == 0 ? c.whiteSeconds : c.blackSeconds);
}
bool CurrentIsCheck() {
    MoveRecord* node = GetCurrentNode();
    return node && (node->GetFlags() & kFlagCheck);
}
bool CurrentEndsGame() {
    MoveRecord* node = GetCurrentNode();
    return node && (node->GetFlags() & kGameOverMask);
}
// The engine's score of the latest of the computer's moves (`side` 0 White, plies odd) that
// carries one. The commentary scores the user's plies too, from the user's view: they are
// skipped.
float LastEngineScore(int side) {
    // White's moves stand at odd indices and Black's at even ones, so with 7 entries White's
    // search tries 5, 3, 1 and Black's 6, 4, 2. Index 0 is never read, and a score of 0.0 counts
    // as no score.
    for (int i = PlyCount() - 1; i > 0; --i)
        if (MoveRecord* node = GetLineNode(i);
            node && (i % 2 == 1) == (side == 0) && node->GetScore() != 0.0f)
            return node->GetScore();
    return 0.0f;
}

// Index 0, no book and a closed book all give null, which lets the child and sibling walks end by
// themselves.
MoveRecord* BookNode(std::uint32_t index) {
    GameTreeFile* book = CurrentBook();
    return index && book && App().m_trees.IsBookOpen() ? book->Node(index) : nullptr;
}
// The stored index is read as signed: 0xFFFFFFFF becomes -1 and, like 0, means that there is no
// child.
std::uint32_t FirstBookChild(std::uint32_t index) {
    MoveRecord* node = BookNode(index);
    const std::int32_t child = node ? std::int32_t(node->GetFirstChildIndex()) : 0;
    return child < 1 ? 0 : std::uint32_t(child);
}
std::uint32_t NextBookSibling(std::uint32_t index) {
    MoveRecord* node = BookNode(index);
    const std::int32_t next = node ? std::int32_t(node->GetNextSiblingIndex()) : 0;
    return next < 1 ? 0 : std::uint32_t(next);
}

// Both comparisons are strict: with a condition value of 3, a variable of 3 meets neither 'W' nor
// 'w'. A node with any other condition letter can always be chosen.
bool ConditionHolds(const MoveRecord& node) {
    switch (node.GetCondition()) {
        case 'W':
            return ScriptVariable(node.GetConditionVar()) > node.GetConditionValue();
        case 'w':
            return ScriptVariable(node.GetConditionVar()) < node.GetConditionValue();
        default:
            return true;
    }
}

// Waits up to `ms` for a user-interface command; its code when one came, else 0.
int WaitForCommand(DWORD ms) {
    CChessApp& app = App();
    // A timeout and a failed wait both count as no command, so callers simply carry on with their
    // pause.
    if (WaitForSingleObject(app.m_fanMailEvent, ms) != WAIT_OBJECT_0)
        return 0;
    // The block is copied whole under the lock that guards it, and the code is then read from the
    // private copy, which a newer command in the block cannot change.
    EnterCriticalSection(&app.m_commandLock);
    std::memcpy(GameCommandCopy(), app.m_commandBlock, kCommandBlockSize);
    LeaveCriticalSection(&app.m_commandLock);
    return GameCommandCopy()[0];
}

bool WhiteIsType1() {
    return App().m_pWhite && App().m_pWhite->GetType() == kTypeAdaptive;
}

void LeaveBookOnEngine() {
    if (Engine* engine = MainEngine()) {
        engine->SetMode(3);
        engine->WriteRaw("g\r\n");
    }
}

void Send(const std::vector<std::string>& lines) {
    if (Engine* engine = MainEngine())
        for (const std::string& line : lines)
            engine->SendCommand(line.c_str());
}

}  // namespace

// ---- Book choices -------------------------------------------------------------------------------

std::uint32_t FindBookSibling(std::uint32_t index, const char* move) {
    // Four characters cover the from and to squares, so a promotion letter after them plays no
    // part: "e7e8q" matches "e7e8".
    for (int n = 0; index && n < kMaxSiblings; index = NextBookSibling(index), ++n) {
        MoveRecord* node = BookNode(index);
        if (node && std::strncmp(node->GetMoveText(), move, 4) == 0)
            return index;
    }
    return 0;
}

// Sibling order is priority: the first child whose condition holds wins, so an unconditional child
// hides all those after it.
std::uint32_t ChooseConditionalChild(std::uint32_t parent) {
    std::uint32_t child = FirstBookChild(parent);
    for (int n = 0; child && n < kMaxSiblings; child = NextBookSibling(child), ++n)
        if (ConditionHolds(*BookNode(child)))
            return child;
    return 0;
}

int BookWeight(const char* comment) {
    if (!comment)
        return -1;
    // Everything before the first digit is skipped, a minus sign included, so "x-30" weighs 30.
    // "250" weighs 100, and a comment without digits gives -1, which ChooseWeightedChild takes at
    // once.
    while (*comment && !std::isdigit(static_cast<unsigned char>(*comment)))
        ++comment;
    if (!*comment)
        return -1;
    // A running sum of 100 always takes the child, so a larger weight is the same as 100; the
    // cap keeps the sum of a long sibling list inside an int.
    return int(std::min(std::strtol(comment, nullptr, 10), 100L));
}

// Each child gets a new random draw against the sum so far. With weights 30 and 70 and a first
// draw of 45, the first child is passed over; the sum is then 100, and with `takeAtHundred` the
// second is taken without a draw. Weights that add up to less than 100 can end with no child, and
// the caller then leaves the book.
std::uint32_t ChooseWeightedChild(std::uint32_t parent, bool takeAtHundred) {
    int sum = 0;
    std::uint32_t child = FirstBookChild(parent);
    for (int n = 0; child && n < kMaxSiblings; child = NextBookSibling(child), ++n) {
        const int weight = BookWeight(BookNode(child)->GetBookComment());
        if (weight < 0)
            return child;
        sum += weight;
        if ((takeAtHundred && sum >= 100) || RandomPercent() <= sum)
            return child;
    }
    return 0;
}

// ---- ComputerPlayer -----------------------------------------------------------------------------

ComputerPlayer::ComputerPlayer(int side, int type) : EnginePlayer(side, type), m_code(type) {}

// Sends the four letters, then reads the engine's text until "HUM" shows that the move was taken.
// "Illegal" ends the attempt with 0 and "Promote" is answered on the way. The tree and the line
// are touched only at the very end, so a refusal leaves both as they were.
int ComputerPlayer::PlayBookMoveOnEngine(const char* move) {
    Engine* engine = MainEngine();
    if (!engine)
        return kCmdEngineGone;
    char text[5] = {};
    std::memcpy(text, move, 4);
    engine->WriteRaw(text);
    auto waitForOutput = [engine] {
        for (;;) {
            // The end is sampled before the peek. An engine that writes its last text and then
            // exits is still heard, because the text is looked for after the exit was noticed.
            const bool ended = engine->HasEnded();
            if (engine->Peek() > 0)
                return true;
            if (ended)
                return false;
            Sleep(kEnginePollMs);
        }
    };
    if (!waitForOutput())
        return kCmdEngineGone;
    // Five rounds of 50 ms give at least a quarter of a second for more of the reply to gather
    // before it is first searched.
    for (int i = 0; i < 5; ++i) {
        Sleep(50);
        for (int j = 0; j < 10; ++j)
            Sleep(0);
    }
    engine->Peek();
    while (!std::strstr(engine->GetReply(), "HUM")) {
        if (std::strstr(engine->GetReply(), "Illegal")) {
            // Take the refusal off the pipe so the engine's next reply is read cleanly.
            engine->Drain();
            return 0;
        }
        const bool ended = engine->HasEnded();
        if (std::strstr(engine->GetReply(), "Promote")) {
            // The prompt is drained before the answer goes out; left in place, it would be found
            // again on the next pass and answered twice. The answer is always "q", whatever the
            // book had in mind.
            engine->Drain();
            engine->WriteRaw("q");
            if (!waitForOutput())
                return kCmdEngineGone;
            continue;
        }
        if (ended)
            return kCmdEngineGone;
        Sleep(kEnginePollMs);
        engine->Peek();
    }
    if (engine->HasTextAfterStart("HUM"))
        engine->ReadUpTo("HUM");
    // Here too the end is sampled before the peek, so a "HUM" written just before the engine exits
    // still counts as acceptance.
    for (;;) {
        const bool ended = engine->HasEnded();
        engine->Peek();
        if (engine->FindReply("HUM"))
            break;
        if (ended)
            return kCmdEngineGone;
        Sleep(kEnginePollMs);
    }
    return ApplyEngineMove(text) ? 1 : 0;
}

// The engine must accept the move before anything else changes: only on 1 are the command copy,
// the book line and the board brought up to date. A refusal or a lost engine is passed straight
// back.
int ComputerPlayer::PlayBookNode(std::uint32_t bookIndex) {
    MoveRecord* bookNode = BookNode(bookIndex);
    if (!bookNode)
        return 0;
    // The buffer starts zeroed and takes four letters, so the fifth byte ends the string. The
    // five-byte copies below rely on that.
    char move[5] = {};
    std::memcpy(move, bookNode->GetMoveText(), 4);
    const int r = PlayBookMoveOnEngine(move);
    if (r != 1)
        return r;
    std::memcpy(GameCommandCopy(), move, 5);
    // Keeps the book line level with the game line. PushUserBookMove compares the two counts and
    // finds nothing once the book line has fallen more than one move behind.
    App().m_trees.PushBookNode(bookIndex);
    MoveRecord* current = GetCurrentNode();
    const std::uint16_t flags = current ? current->GetFlags() : 0;
    // A move that gives check keeps the side to move for the game loop: flip it here, with or
    // without a board to show it, or this side would move again.
    if (flags & kFlagCheck)
        ToggleSideToMove();
    if (g_hBoardView.load()) {
        // Static, so the pointer carried by the message stays valid after this method returns. The
        // next book move overwrites it.
        static char shownMove[5];
        std::memcpy(shownMove, move, 5);
        SendToView(g_hBoardView, UM_OPPONENT_MOVE, flags, LPARAM(shownMove));
    }
    return 1;
}

int ComputerPlayer::BookMoveDelay() const {
    const ClockReading clock = ReadClock();
    BookDelayFacts facts;
    facts.plyCount = PlyCount();
    facts.analysedPly = PacingAnalysedPly(PlyCount(), App().m_analysedPly);
    facts.ownSeconds = OwnSeconds(clock, m_side);
    facts.incrementSeconds = int(clock.increment);
    facts.check = CurrentIsCheck();
    facts.levelCap = AdaptiveLevelCap;
    // The shared choice is atomic, so a plain copy is handed to the planner and written back
    // afterwards. The leading :: is needed, since the bare name would mean this member, which
    // takes no arguments.
    int choice = BookDelayChoice;
    const int ms = ::BookMoveDelay(facts, choice);
    BookDelayChoice = choice;
    return ms;
}

// ---- AdaptivePlayer -----------------------------------------------------------------------------

AdaptivePlayer::AdaptivePlayer(int side) : ComputerPlayer(side, kTypeAdaptive) {
    ResetCommentaryStateForAdaptivePlayer();
    for (auto& seconds : AdaptiveLevelByPly)
        seconds = -1;
    AdaptiveGamesPlayed = OpponentProfile().gamesPlayed ? OpponentProfile().gamesPlayed() : 0;
    AdaptiveUserRating = OpponentProfile().userRating ? OpponentProfile().userRating() : 1200;
    AdaptiveStrengthState = 1;
    AdaptiveMoveBudget = 1;
    BookDelayChoice = 0;
    // All slots are zeroed, not only those in use, because SetCount can raise the count again and
    // would otherwise bring back indices of an earlier game.
    for (int i = 0; i < NodeLine::kCapacity; ++i)
        BookLine().SetEntry(i, 0);
    BookLine().Clear();
    m_thinkTime = 0;
    // White has to open by itself, while Black's first turn already has a user move to look up.
    if (side == 0)
        SetStrategy(&AdaptivePlayer::OpenAsWhite);
    else
        SetStrategy(&AdaptivePlayer::FollowBook);
}

AdaptivePlayer2::AdaptivePlayer2(int side) : AdaptivePlayer(side) {
    // The base constructor set type 1. Changing the type as well as the code matters, because
    // WhiteIsType1 tests the type and decides how long the pauses last.
    SetType(kTypeAdaptive2);
    SetCode(kTypeAdaptive2);
}

AdaptivePlayer3::AdaptivePlayer3(int side) : AdaptivePlayer(side) {
    SetType(kTypeAdaptive3);
    SetCode(kTypeAdaptive3);
}

// Runs the current strategy, which may replace itself for the next turn. The line count is
// published only afterwards and under the lock, so that it includes the move just played; the
// strategy's result is returned unchanged.
int AdaptivePlayer::GetMove(Player* opponent) {
    const int r = CallStrategy(opponent);
    CChessApp& app = App();
    if (CurrentEndsGame())
        app.DeleteEngine(app.m_pEngine);
    EnterCriticalSection(&app.m_commandLock);
    app.m_publishedLineCount = PlyCount();
    LeaveCriticalSection(&app.m_commandLock);
    return r;
}

std::uint32_t PushUserBookMove() {
    CChessApp& app = App();
    EnterCriticalSection(&app.m_commandLock);
    std::uint32_t found = 0;
    MoveRecord* current = GetCurrentNode();
    // The empty branch keeps a single way out, so the lock is released in every case. With 4 moves
    // in the game line, a book line of 4 returns its top, one of 3 searches the top's children,
    // and any other count gives 0.
    if (!app.m_trees.IsBookOpen() || !current) {
    } else if (BookLine().Count() == PlyCount()) {
        found = BookLine().Top();
    } else if (BookLine().Count() + 1 == PlyCount()) {
        found = FindBookSibling(FirstBookChild(BookLine().Top()), current->GetMoveText());
        if (found)
            app.m_trees.PushBookNode(found);
    }
    LeaveCriticalSection(&app.m_commandLock);
    return found;
}

std::uint32_t ComputerPlayer::FollowOpponentInBook() {
    return PushUserBookMove();
}

int AdaptivePlayer::OpenAsWhite(Player* opponent) {
    Sleep(DWORD(OpeningPauseTimes().whiteStartMs));
    const std::uint32_t root = App().m_trees.IsBookOpen() ? BookLine().Entry(0) : 0;
    if (std::uint32_t child = ChooseConditionalChild(root)) {
        // Set before the move is played, so the next turn follows the book whatever PlayBookNode
        // returns.
        SetStrategy(&AdaptivePlayer::FollowBook);
        return PlayBookNode(child);
    }
    ClearBookEntry(0);
    ClearBookEntry(1);
    // The engine waits in its no-reply mode: it must be told to move.
    return LeaveBook(opponent);
}

// Looks up the user's move, pauses, then answers from the book. Each way out of the book goes
// through LeaveBook, and a command that arrives during the pause ends the turn with its code.
int AdaptivePlayer::FollowBook(Player* opponent) {
    const std::uint32_t found = FollowOpponentInBook();
    if (!found)
        return LeaveBook(opponent);
    // The user's move finished the game, so no answer is due.
    if (CurrentEndsGame())
        return 1;
    // Tested before the pause, so the engine is not kept waiting for a book answer that cannot
    // come.
    if (!FirstBookChild(found))
        return LeaveBook(opponent);
    int rest = BookMoveDelay();
    // The pause is cut into slices of 6 seconds: 15000 ms becomes 6000, 6000 and 3000. Unless
    // White is a type 1 player, it ends after the first slice.
    while (rest > 6000) {
        if (int code = WaitForCommand(6000))
            return code;
        rest -= 6000;
        if (!WhiteIsType1())
            rest = 0;
    }
    if (rest > 0)
        if (int code = WaitForCommand(DWORD(rest)))
            return code;
    // Conditions are checked after the pause, so they see the script variables as they stand at
    // the moment of moving.
    if (std::uint32_t child = ChooseConditionalChild(found))
        return PlayBookNode(child);
    return LeaveBook(opponent);
}

// The engine is told to move before its answer is read. This turn calls the engine's GetMove
// directly, so the planned pause in EngineTurn first applies on the next turn.
int AdaptivePlayer::LeaveBook(Player* opponent) {
    ClearBookEntry(PlyCount());
    LeaveBookOnEngine();
    SetStrategy(&AdaptivePlayer::EngineTurn);
    return EnginePlayer::GetMove(opponent);
}

// Holds back the engine's answer for the planned pause, in slices that a command can interrupt,
// then fetches the move. The position facts are read once, before the pause, and do not change
// during it.
int AdaptivePlayer::EngineTurn(Player* opponent) {
    CChessApp& app = App();
    const int white = GetWhiteMaterial();
    const int black = GetBlackMaterial();
    const bool a = std::abs(int(LastCommentScore.load())) < 9;
    const bool b = white == 0 || black == 0;
    const bool c = white < 9 || black < 9;
    const bool check = CurrentIsCheck();
    const int lag = PlyCount() - PacingAnalysedPly(PlyCount(), app.m_analysedPly) - 1;
    const int level = PacingCommentaryLevel();
    if (m_thinkTime >= 0) {
        m_thinkTime = std::min(m_thinkTime, 240);
        int t = m_thinkTime;
        if (t >= 6) {
            // Six seconds come off first, then each slice takes six more: a pause of 20 becomes 14
            // and runs three slices, at 14, 8 and 2.
            t -= 6;
            while (t > 0) {
                if (Engine* engine = MainEngine())
                    engine->WriteRaw("j\r\n");
                if (int code = WaitForCommand(6000))
                    return code;
                if (!WhiteIsType1())
                    t = 0;
                // The pause is shortened only when the analysis is close behind: at ply 12 with
                // ply 10 analysed the lag is 1 and the cuts apply.
                if (lag < 2) {
                    if (level <= 5) {
                        // A cap of 6 makes this slice the last, because 6 is subtracted below. A
                        // cap of 12 allows one more.
                        if (check || b)
                            t = std::min(t, 6);
                        if (c && a)
                            t = std::min(t, 6);
                        if (c || a)
                            t = std::min(t, 12);
                    } else {
                        // Above level 5 both cuts end the pause with this slice, since neither 0
                        // nor 6 leaves anything after the subtraction.
                        if (check || b || (c && a))
                            t = 0;
                        if (c || a)
                            t = std::min(t, 6);
                    }
                }
                t -= 6;
            }
        }
        // Reached with time left only for pauses under 6 seconds; the sliced loop always runs down
        // to zero or below.
        if (t > 0)
            if (int code = WaitForCommand(DWORD(t) * 1000))
                return code;
    }
    const int r = EnginePlayer::GetMove(opponent);
    // PlanMoveTime reads this score when it next adapts the strength and plans the seconds.
    if (MoveRecord* node = GetCurrentNode())
        AdaptiveStoredScore = node->GetScore();
    return r;
}

// Works in a fixed order: strength first, then engine seconds, then the level, then the total
// wait. Each step uses values stored by the one before, so they cannot be swapped freely.
void AdaptivePlayer::PlanMoveTime() {
    const ClockReading clock = ReadClock();
    const int increment = int(clock.increment);
    const int own = OwnSeconds(clock, m_side);
    // Increments of 30, 45 and 60 seconds give caps of 120, 180 and 240. Shorter ones give 90.
    AdaptiveLevelCap = increment < 30 ? 90 : std::min(4 * increment, 240);
    const int games = AdaptiveGamesPlayed;
    const int userRating = AdaptiveUserRating;
    const int computerRating = ComputerRating();
    int rating = computerRating;
    // The bonus goes into the strength and level choices only; the facts for the engine's seconds
    // keep the plain computer rating.
    if (games == 1 && userRating > 1200)
        rating += 300;
    const StrengthStep step = AdaptStrength(rating, AdaptiveStoredScore, AdaptiveStrengthState,
                                            games, userRating, m_side);
    Send(step.lines);
    // Stored before the facts are filled, because both the seconds and the wait are planned with
    // the new state.
    AdaptiveStrengthState = step.state;

    EngineSecondsFacts facts;
    facts.ownSeconds = own;
    facts.incrementSeconds = increment;
    facts.fullMoves = PlyCount() / 2;
    facts.lastEngineScore = LastEngineScore(m_side);
    facts.userMaterial = m_side == 0 ? GetBlackMaterial() : GetWhiteMaterial();
    facts.computerRating = computerRating;
    facts.gamesPlayed = games;
    facts.userRating = userRating;
    facts.storedScore = AdaptiveStoredScore;
    facts.strengthState = AdaptiveStrengthState;
    facts.nodesPerSecond =
        App().m_pAnalysisEngine ? App().m_pAnalysisEngine->GetNodesPerSecond() : 0.0;
    facts.levelCap = AdaptiveLevelCap;
    const EngineSecondsPlan plan = PlanEngineSeconds(facts);
    AdaptiveMoveBudget = plan.moveBudget;

    const LevelChoice level = ChooseAdaptiveLevel(rating, plan.seconds);
    Send(level.lines);
    // The level may not offer exactly the planned seconds, so everything below counts with what it
    // really gives.
    const int s = level.seconds;

    WaitFacts wait;
    wait.ownSeconds = own;
    wait.incrementSeconds = increment;
    wait.moveBudget = AdaptiveMoveBudget;
    wait.commentaryLevel = PacingCommentaryLevel();
    wait.strengthState = AdaptiveStrengthState;
    wait.check = CurrentIsCheck();
    wait.gamesPlayed = games;
    wait.levelCap = AdaptiveLevelCap;
    const int w = PlanTotalWait(s, wait);
    // The wait planner can change the budget in `wait`, so it is read back.
    AdaptiveMoveBudget = wait.moveBudget;
    // The slot belongs to the ply after the current count: 12 plies use slot 13 and 99 wrap to
    // slot 0.
    AdaptiveLevelByPly[(PlyCount() + 1) % 100] = s;
    // The pause is what the total wait leaves after the engine's own time: 25 less 10 gives 15,
    // and a wait shorter than the engine's time gives 0.
    m_thinkTime = std::max(w - s, 0);
}

// ---- PersonalityPlayer --------------------------------------------------------------------------

PersonalityPlayer::PersonalityPlayer(int side, int rosterCode)
    : ComputerPlayer(side, kTypePersonality) {
    // The base constructor used the type as the code; the roster code replaces it so that
    // ComputerCode can tell the characters apart.
    SetCode(std::uint8_t(rosterCode));
    if (side == 0)
        SetStrategy(&PersonalityPlayer::OpenAsWhite);
    else
        SetStrategy(&PersonalityPlayer::FollowBook);
}

void PersonalityPlayer::LoadOpponent(const char* name) {
    CChessApp& app = App();
    LoadOpponentFiles(app.m_paths, app.m_trees, name ? name : "", m_side, &m_record);
    m_bookMoves = OpponentBookMoves(m_record.bookDepth);
    if (Engine* engine = MainEngine())
        engine->SendCommand(OpponentZLine(m_record.zLevel));
}

int PersonalityPlayer::LeaveBook(Player* opponent) {
    // With no plies the index is -1, which ClearBookEntry ignores.
    ClearBookEntry(PlyCount() - 1);
    LeaveBookOnEngine();
    SetStrategy(&PersonalityPlayer::EngineTurn);
    return EngineTurn(opponent);
}

int PersonalityPlayer::OpenAsWhite(Player* opponent) {
    const std::uint32_t root = App().m_trees.IsBookOpen() ? BookLine().Entry(0) : 0;
    // With false, a sum of 100 still has to pass a random draw.
    if (std::uint32_t child = ChooseWeightedChild(root, false)) {
        SetStrategy(&PersonalityPlayer::FollowBook);
        return PlayBookNode(child);
    }
    ClearBookEntry(0);
    ClearBookEntry(1);
    // The engine waits in its no-reply mode: it must be told to move.
    return LeaveBook(opponent);
}

int PersonalityPlayer::FollowBook(Player* opponent) {
    const std::uint32_t found = FollowOpponentInBook();
    if (!found)
        return LeaveBook(opponent);
    // Two plies make one move: a depth of 5 stays in the book up to 10 plies and leaves it at 11.
    if (PlyCount() > 2 * m_bookMoves)
        return LeaveBook(opponent);
    if (CurrentEndsGame())
        return 1;
    Sleep(DWORD(OpeningPauseTimes().personalityMs));
    if (std::uint32_t child = ChooseWeightedChild(found, true))
        return PlayBookNode(child);
    return LeaveBook(opponent);
}

void PersonalityPlayer::ConfigurePersonality() {
    Engine* engine = MainEngine();
    if (!engine)
        return;
    const bool white = m_side == 0;
    engine->SendCommand(OpponentVLine(m_record.vLevel));
    m_bookMoves = OpponentBookMoves(m_record.bookDepth);
    engine->SendCommand(OpponentZLine(m_record.zLevel));
    const int iLevel = m_record.iLevel;
    // Levels go in threes, with Black's setting one above White's. A level outside 1 to 9 sends
    // nothing, so the engine keeps what it had.
    if (iLevel >= 1 && iLevel <= 3)
        engine->SendCommand(white ? "i2" : "i3");
    else if (iLevel >= 4 && iLevel <= 6)
        engine->SendCommand(white ? "i4" : "i5");
    else if (iLevel >= 7 && iLevel <= 9)
        engine->SendCommand(white ? "i6" : "i7");

    const ClockReading clock = ReadClock();
    const int ply = PlyCount();
    long t = OwnSeconds(clock, m_side);
    int d = 0;
    // Makes the tempo swing with the ply: style 7 adds -2 to 2 over five plies and style 8 adds -1
    // to 1 over three. At ply 13, style 7 adds 1.
    if (m_record.style == 7)
        d = ply % 5 - 2;
    else if (m_record.style == 8)
        d = ply % 3 - 1;
    // The tempo comes from the opponent file: bounded before the step is added.
    const int e = std::clamp(std::clamp(m_record.tempo, -2, 11) + d, 0, 9);
    // Low tempos stretch the early clock and high ones shrink it. Tempo 2 gives four times the
    // seconds before ply 40 if more than 240 remain; tempo 8 gives a quarter before ply 40. Tempos
    // 0 and 5 change nothing.
    if (e >= 1 && e <= 4 && ply < (4 - e) * 15 + 10 && t > 120 * e)
        t = (6 - e) * t;
    if (e >= 6 && e <= 9 && ply < (e - 6) * 15 + 10)
        t = t / (e - 4);

    ClockLevel level{"ln1", false, t};
    // Styles 1 to 6 use a fixed level line and send no clock line, so the seconds worked out above
    // matter only in the default case.
    switch (m_record.style) {
        case 1:
            engine->SendCommand("v63");
            break;
        case 2:
            break;
        case 3:
            level.line = "ln2";
            break;
        case 4:
            level.line = "ln3";
            break;
        case 5:
            level.line = "ln6";
            break;
        case 6:
            level.line = "ln8";
            break;
        default:  // 7, 8, 9 and any other style play to the clock
            level = LevelForClock(clock.mode, t,
                                  std::max(white ? clock.whiteMovesLeft : clock.blackMovesLeft, 1),
                                  clock.increment);
            break;
    }
    engine->SendCommand(level.line);
    if (level.clockLine) {
        // Only this side's clock carries the planned seconds; the other side gets a fixed 9000.
        if (white)
            engine->SendClockLine(level.seconds, 9000);
        else
            engine->SendClockLine(9000, level.seconds);
    }
}

// ---- The game flow's hooks ----------------------------------------------------------------------

namespace {

Player* MakeComputerPlayer(int code, int side) {
    switch (code) {
        case kTypeAdaptive:
            return new AdaptivePlayer(side);
        case kTypeAdaptive2:
            return new AdaptivePlayer2(side);
        case kTypeAdaptive3:
            return new AdaptivePlayer3(side);
        default:
            break;
    }
    // A custom opponent has no stem, because its name comes from ChosenOpponentName. Any other
    // code without a stem makes no player.
    if (code != kRosterCustom && !CharacterStem(code))
        return nullptr;
    return new PersonalityPlayer(side, code);
}

void LoadCharacterFile(Player* player, int code) {
    // The cast gives null for a null player and for adaptive ones, which have no opponent file.
    if (auto* personality = dynamic_cast<PersonalityPlayer*>(player))
        personality->LoadOpponent(code == kRosterCustom ? ChosenOpponentName().c_str()
                                                        : CharacterStem(code));
}

int ComputerCode(Player* player) {
    auto* computer = dynamic_cast<ComputerPlayer*>(player);
    // A player that is not a ComputerPlayer reports its type instead, and null gives 0.
    return computer ? computer->GetCode() : player ? player->GetType() : 0;
}

void PlanComputerLevel(Player* player) {
    // This cast also matches adaptive types 2 and 3, which derive from the first.
    if (auto* adaptive = dynamic_cast<AdaptivePlayer*>(player))
        adaptive->PlanMoveTime();
    else if (auto* personality = dynamic_cast<PersonalityPlayer*>(player))
        personality->ConfigurePersonality();
}

void CharacterEngineMove(Player* player) {
    // The strategy points at a virtual method, so the next turn runs the player's own EngineTurn.
    if (auto* computer = dynamic_cast<ComputerPlayer*>(player))
        computer->UseEngineTurn();
}

}  // namespace

// Has to run before the game flow first asks for a computer player. The clock hook read by
// ReadClock is not set here.
void InstallComputerOpponents() {
    GameFlowHooks& hooks = FlowHooks();
    hooks.makeComputerPlayer = MakeComputerPlayer;
    hooks.loadCharacterFile = LoadCharacterFile;
    hooks.computerCode = ComputerCode;
    hooks.planComputerLevel = PlanComputerLevel;
    hooks.characterEngineMove = CharacterEngineMove;
}
