// The judge's arithmetic and its word handling: the verdict bands and thresholds, the user's
// play quality, the pacing level and the analysis engine's level commands, and the better line
// read from the engine's words into side lines of a real tree.
#include "commentary/move_judge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "commentary/commentary_level.h"
#include "commentary/judge_tables.h"
#include "commentary/play_quality.h"
#include "commentary/spool_producers.h"
#include "commentary/spool_queue.h"
#include "common/temp_tree.h"
#include "core/adaptive_timing.h"
#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "platform/win/crt.h"

namespace {

// Ply 1 checks the wide early limits and ply 20 the point where they stop shrinking. Ply 21
// repeats the ply 20 figures, so a formula that kept narrowing past 20 would fail here.
TEST(JudgeBands, ThresholdsNarrowUntilPly20) {
    struct Row {
        int ply;
        float t1, t2, opponentT2;
    } rows[] = {{1, 1.4025f, 1.56f, 1.4075f}, {20, 0.5f, 0.8f, 0.6f}, {21, 0.5f, 0.8f, 0.6f}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.ply);
        EXPECT_NEAR(UserT1At(r.ply), r.t1, 1e-5);
        EXPECT_NEAR(UserT2At(r.ply), r.t2, 1e-5);
        EXPECT_NEAR(OpponentT2At(r.ply), r.opponentT2, 1e-5);
    }
}

// Each row gives two scores, `score` after the move played and `b` for the better move, and the
// verdict depends on their difference as well as on where they lie. A large error gets no remark
// when the user stays far ahead or was already lost: 3.0 pawns thrown away from 7.7 to 4.7 is a
// big mistake, from 7.8 to 4.8 it is nothing.
TEST(JudgeBands, UserMovesByErrorAndHowClearThePositionIs) {
    using V = UserVerdict;
    struct Row {
        const char* name;
        int ply;
        float score, b;
        V expected;
    } rows[] = {
        {"small difference early: nothing", 10, 0.0f, 0.4f, V::kNone},
        {"small difference late: the position", 25, 0.0f, 0.4f, V::kGeneralPosition},
        {"small mistake", 25, 0.0f, 0.6f, V::kSmallMistake},
        {"small mistake, but 4 ahead anyway", 25, 4.0f, 4.6f, V::kNone},
        {"small mistake, but lost anyway", 25, -4.6f, -4.0f, V::kNone},
        {"mistake", 25, 0.0f, 1.5f, V::kMistake},
        {"big mistake", 25, 0.0f, 3.0f, V::kBigMistake},
        {"big mistake 4.7 ahead", 25, 4.7f, 7.7f, V::kBigMistake},
        {"big mistake 4.8 ahead: nothing", 25, 4.8f, 7.8f, V::kNone},
        {"big mistake from -5.1", 25, -8.1f, -5.1f, V::kBigMistake},
        {"blunder", 25, -3.0f, 2.0f, V::kBlunder},
        {"blunder, still 4.8 ahead: nothing", 25, 4.8f, 10.0f, V::kNone},
        {"into a mate from -19", 25, -100.0f, -19.0f, V::kBlunder},
        {"into a mate from -21: nothing", 25, -100.0f, -21.0f, V::kNone},
        {"early, T1 wider: nothing", 1, 0.0f, 1.3f, V::kNone},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The error is derived from the two scores, so a row can't contradict itself. In "small
        // mistake" it is 0.6 - 0.0 = 0.6, which at ply 25 lies between T1 0.5 and T2 0.8. In the
        // last row 1.3 stays below the ply 1 limit of 1.4025, so nothing is said.
        EXPECT_EQ(
            UserVerdictFor(r.ply, r.b - r.score, r.score, r.b, UserT1At(r.ply), UserT2At(r.ply)),
            r.expected);
    }
}

// The first argument of each call equals the third minus the second, and the last is the
// opponent's T2 from ply 20 on. The calls must keep that relation by hand, since nothing here
// derives the error as the user's test does.
TEST(JudgeBands, ComputerMoves) {
    using V = OpponentVerdict;
    // 0.5 stays under the threshold of 0.6, so the smallest error goes without a verdict.
    EXPECT_EQ(OpponentVerdictFor(0.5f, 0.0f, 0.5f, 0.6f), V::kNone);
    EXPECT_EQ(OpponentVerdictFor(1.5f, 0.0f, 1.5f, 0.6f), V::kMistake);
    EXPECT_EQ(OpponentVerdictFor(3.0f, 0.0f, 3.0f, 0.6f), V::kBlunder);
    // The same error of 3.0 that was a blunder from an even position is passed over here, once
    // with the score still at 4.5 and once with the better score already down at -4.0.
    EXPECT_EQ(OpponentVerdictFor(3.0f, 4.5f, 7.5f, 0.6f), V::kNone);
    EXPECT_EQ(OpponentVerdictFor(3.0f, -7.0f, -4.0f, 0.6f), V::kNone);
}

// The expected sums move in fiftieths: one pawn adds 1/50 = 0.02, two add 3/50 = 0.06, and the
// largest step is 50/50 = 1.0. A positive average is added to 1.75, so 0.6 gives 2.35. A negative
// one counts fifty times, so -0.01 gives 1.75 - 0.5 = 1.25. The last two rows leave that interval,
// with (1.4 + 1.0) / 2 = 1.2 and 50 * (-0.04 / 2) = -1.0, so count and sum advance while the
// factor stays at 2.0.
TEST(PlayQuality, RunningAverageMovesGOnlyInsideItsInterval) {
    struct Row {
        const char* name;
        PlayQuality before;
        float error;
        int material;
        float count, sum, factor;
    } rows[] = {
        {"within a quarter pawn on a full board", {}, 0.1f, 78, 1, -0.01f, 1.25f},
        {"within a quarter pawn in the ending", {}, 0.25f, 10, 1, 0.0f, 1.75f},
        {"one pawn", {}, 1.0f, 78, 1, 0.02f, 1.77f},
        {"two pawns count three", {}, 2.0f, 78, 1, 0.06f, 1.81f},
        {"five pawns count thirty", {}, 5.0f, 78, 1, 0.6f, 2.35f},
        {"forty pawns count fifty", {}, 40.0f, 78, 1, 1.0f, 2.75f},
        {"average 1.2: G kept", {1, 1.4f, 2.0f}, 50.0f, 78, 2, 2.4f, 2.0f},
        {"average below -0.6: G kept", {1, -0.03f, 2.0f}, 0.0f, 78, 2, -0.04f, 2.0f},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The step updates its argument in place, so it works on a copy of the row's starting
        // state.
        PlayQuality q = r.before;
        PlayQualityStep(q, r.error, r.material);
        EXPECT_FLOAT_EQ(q.count, r.count);
        EXPECT_NEAR(q.sum, r.sum, 1e-6);
        EXPECT_NEAR(q.factor, r.factor, 1e-5);
    }
    // Each step in single precision, as the ratings read it: 0.1 at a time never drifts off.
    PlayQuality q;
    // Forty equal steps leave the average at -0.01, so the factor must end where the first row's
    // single step put it.
    for (int i = 0; i < 40; ++i)
        PlayQualityStep(q, 0.1f, 78);
    EXPECT_NEAR(q.factor, 1.25f, 1e-5);
}

// `n` is the ply being commented and `lineCount` the length of the line, so their distance is the
// lag: n 4 with 12 gives eight plies behind. The first two rows lag by only one ply and still get
// 10 and 9, which shows that a finished game outranks the lag.
TEST(CommentaryPacing, LevelFromTheGameTheClockAndTheScores) {
    // Three games played keeps the first-game case out of the rows; the one row that wants it sets
    // the count back to 1.
    auto facts = [](int lineCount) {
        PacingFacts f;
        f.lineCount = lineCount;
        f.gamesPlayed = 3;
        return f;
    };
    // Rows that need more than a line length build their facts in a lambda called on the spot, so
    // each shows just the fields that differ from the common base.
    struct Row {
        const char* name;
        int n;
        PacingFacts f;
        int level;
    } rows[] = {
        {"game over", 5,
         [&] {
             auto f = facts(6);
             f.gameOver = true;
             return f;
         }(),
         10},
        {"a game-ending node", 5,
         [&] {
             auto f = facts(6);
             f.currentFlags = kFlagMate;
             return f;
         }(),
         9},
        {"ply 1 of a later game", 1, facts(2), 1},
        {"close behind, the computer 3 down", 9,
         [&] {
             auto f = facts(10);
             f.lastCommentScore = -3.0f;
             return f;
         }(),
         0},
        {"eight plies behind", 4, facts(12), 5},
        {"first game, three behind", 4,
         [&] {
             auto f = facts(7);
             f.gamesPlayed = 1;
             return f;
         }(),
         4},
        {"decided: 12 pawns up", 9,
         [&] {
             auto f = facts(9);
             f.lastCommentScore = 12.0f;
             return f;
         }(),
         6},
        {"an ending of 20 points", 40,
         [&] {
             auto f = facts(41);
             f.whiteMaterial = f.blackMaterial = 10;
             return f;
         }(),
         1},
        {"a piece up", 10,
         [&] {
             auto f = facts(11);
             f.blackMaterial = 33;
             return f;
         }(),
         1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(CommentaryLevelFor(r.n, r.f), r.level);
    }
}

// Decided: the two pressure points of a low clock count at every ply, and only while the
// user's clock runs (an untimed game reads 0 seconds left and must not look pressed).
TEST(CommentaryPacing, ClockPressureOnlyWhileTheUsersClockRuns) {
    auto clock = [](long R, long S, long I) {
        PacingFacts f;
        f.userClockRuns = true;
        f.remaining = R, f.start = S, f.increment = I;
        return f;
    };
    struct Row {
        const char* name;
        int n;
        PacingFacts f;
        int pressure;
    } rows[] = {
        {"untimed", 30, PacingFacts{}, 0},
        {"early, plenty of time", 10, clock(800, 900, 10), 0},
        {"early, under two minutes", 10, clock(100, 900, 10), 1},
        {"early, under a tenth and two minutes", 10, clock(80, 900, 0), 2},
        {"fast user after move 8", 30, clock(1000, 900, 10), 2},
        {"very fast user after move 8", 30, clock(1040, 900, 10), 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(ClockPressure(r.n, r.f), r.pressure);
    }
    // Level 0 stays reachable in an untimed game.
    PacingFacts f;
    // These are the facts of the "3 down" row, one ply behind, with the clock fields left at their
    // defaults. Pressure wrongly read from the zero clock would show up as a level above 0.
    f.lineCount = 10;
    f.lastCommentScore = -3.0f;
    EXPECT_EQ(CommentaryLevelFor(9, f), 0);
}

// The opponent rows share one cap, so only `L` and `planned` tell them apart: at level 5 the
// command changes from lu5 to lu21 when `planned` goes from -1 to 10.
TEST(CommentaryPacing, LevelCommandsForTheRanking) {
    struct Opponent {
        int L, planned, cap;
        const char* command;
    } opponent[] = {{5, -1, 240, "lu5"},
                    {5, 10, 240, "lu21"},
                    {2, -1, 240, "lu7"},
                    {5, 200, 240, "lu10"},
                    {0, 0, 240, "lu8"}};
    for (const Opponent& o : opponent) {
        SCOPED_TRACE(o.command);
        EXPECT_EQ(OpponentPlyLevelCommand(o.L, o.planned, o.cap), o.command);
    }
    // Time, line length and `k` are the same in each row, leaving level and increment to decide.
    // With 60 s of increment the number falls from 5 at level 0 through 3, 2 and 1 at levels 7, 8
    // and 9. Level 10 changes the prefix from la to lu as well.
    struct User {
        int L;
        long remaining, increment;
        int lineCount, k;
        const char* command;
    } user[] = {
        {5, 900, 0, 21, 0, "la1"},  {10, 900, 0, 21, 0, "lu1"}, {5, 900, 10, 21, 0, "la3"},
        {0, 900, 60, 21, 0, "la5"}, {7, 900, 60, 21, 0, "la3"}, {8, 900, 60, 21, 0, "la2"},
        {9, 900, 60, 21, 0, "la1"}, {1, 900, 4, 21, 0, "la2"},
    };
    for (const User& u : user) {
        SCOPED_TRACE(std::to_string(u.L) + " " + std::to_string(u.increment));
        EXPECT_EQ(UserPlyLevelCommand(u.L, u.remaining, u.increment, u.lineCount, u.k), u.command);
    }
}

// Games of codes 2 and 3 have no commentary, and a code-1 commentary can end before its game:
// the opponent then paces itself as if every ply had been analysed, at level 5.
TEST(CommentaryPacing, NoRunningCommentaryMeansNoLag) {
    BookDelayFacts facts;
    facts.plyCount = 11;
    facts.ownSeconds = 900;
    facts.incrementSeconds = 10;
    facts.levelCap = 240;
    CommentaryLevel = 9;
    for (bool running : {false, true}) {
        SCOPED_TRACE(running);
        CommentaryRunning = running;
        facts.analysedPly = PacingAnalysedPly(facts.plyCount, 2);
        EXPECT_EQ(facts.analysedPly, running ? 2 : 10);
        EXPECT_EQ(PacingCommentaryLevel(), running ? 9 : 5);
        int choice = 1, caughtUp = 1;
        BookDelayFacts level = facts;
        // This copy has no lag, since ply 10 is the last of 11. Without running commentary both
        // sets of facts are equal and so must the delays be; with it, ply 2 against ply 10 has to
        // change the result.
        level.analysedPly = facts.plyCount - 1;
        const int ms = BookMoveDelay(facts, choice);
        EXPECT_EQ(ms == BookMoveDelay(level, caughtUp), !running) << "the lag adds to the delay";
    }
    // Both settings are globals that outlive the test, so later tests would otherwise inherit
    // level 9 and running commentary.
    CommentaryRunning = false;
    CommentaryLevel = 5;
}

// The better line on a real tree, its records taken from a real queue.
class BetterLine : public ::testing::Test {
  protected:
    void SetUp() override {
        // The lock has to be initialised before the queue that is handed its address, and the
        // install folder set before the trees are activated. TearDown goes the other way round and
        // deletes the queue while the lock still exists.
        InitializeCriticalSection(&app.m_commandLock);
        app.m_trees.SetInstallFolder(folder.Root() + "/");
        app.m_trees.Activate();
        // A fatal failure here leaves SetUp at once, and the test body is then not run, so it
        // never works on a null root.
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        root = app.m_trees.GetLineNode(0);
        e4 = FindOrAddChild(*root, "e2e4", 0);
        app.m_pSpoolQueue = new SpoolQueue(&app.m_commandLock);
        CommentaryMode = 1;
    }
    void TearDown() override {
        CommentaryMode = 0;
        delete app.m_pSpoolQueue;
        app.m_pSpoolQueue = nullptr;
        app.m_trees.CloseTree();
        DeleteCriticalSection(&app.m_commandLock);
    }
    // Holds copies of a record's fields, because the record itself is freed as soon as it has been
    // read. `node` still points into the tree and is valid only until the next CreateWorkingTree.
    struct Rec {
        std::uint32_t code;
        std::string text;
        std::uint16_t value;
        MoveRecord* node;
    };
    // Empties the queue, oldest record first, so each call returns just what was posted since the
    // one before. A record without text gives an empty string.
    std::vector<Rec> Take() {
        std::vector<Rec> out;
        for (std::uint32_t n = app.m_pSpoolQueue->GetCount(); n > 0; --n) {
            std::unique_ptr<SpoolRecord> r;
            app.m_pSpoolQueue->Get(r);
            out.push_back({r->code, r->text ? r->text : "", r->value, r->commentNode});
        }
        return out;
    }
    // The moves of the side line from `parent` down its last children.
    static std::string SideLine(MoveRecord* parent) {
        // Following the last child at every level picks the line added most recently when a node
        // has several. The starting node isn't part of the result, and a node without children
        // gives "".
        std::string moves;
        for (MoveRecord* n = parent; n;) {
            MoveRecord* last = nullptr;
            for (MoveRecord* c = n->GetFirstChild(); c; c = c->GetNextSibling())
                last = c;
            if (!last)
                break;
            // Exactly four characters are taken, the from and to squares, so a move's text must
            // have at least that many.
            moves += (moves.empty() ? "" : " ") + std::string(last->GetMoveText(), 4);
            n = last;
        }
        return moves;
    }

    // Declared before `app`, so it is destroyed after it and the folder outlasts the trees that
    // use it.
    testing_support::TempTree folder;
    CChessApp app;
    MoveRecord* root = nullptr;
    MoveRecord* e4 = nullptr;
};

// One unreadable word ends the line for good: in "e7e5 abcd g1f3" the last word is a proper move
// but is not reached. If the first word is bad, as with "e7e9", no node is made at all.
TEST_F(BetterLine, EngineWordsBecomeMovesAndABadWordEndsTheLine) {
    struct Row {
        const char* name;
        const char* words;
        const char* moves;  // the side line made under e2e4
    } rows[] = {
        {"coordinates", "e7e5 g1f3", "e7e5 g1f3"},
        {"marks", "d7d5 e4d5+ d8d5", "d7d5 e4d5 d8d5"},
        {"dashes and piece letters", "e7-e5 Ng1-f3", "e7e5 g1f3"},
        {"no digit", "e7e5 abcd g1f3", "e7e5"},
        {"cut short", "e7e5 g1", "e7e5"},
        {"off the board", "e7e5 z9z9 g1f3", "e7e5"},
        {"rank 9", "e7e9 g1f3", ""},
        {"a capture's x in the wrong place", "Nxf6 g1f3", ""},
        {"past the word buffer the to-square is junk", "e7e5xxxxxxxxxx g1f3", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh tree per row keeps the moves of the previous one out of SideLine. The old node
        // pointers go with the old tree, so `root` and `e4` are fetched again.
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        root = app.m_trees.GetLineNode(0);
        e4 = FindOrAddChild(*root, "e2e4", 0);
        SetPvCursor(r.words);
        // NextPvMove reads one word from the shared cursor, hangs the move under the node given
        // and returns the new node, or null when the line is over. Passing each result back in
        // makes a chain, not a row of siblings.
        for (MoveRecord* n = e4; n;)
            n = NextPvMove(n);
        EXPECT_EQ(SideLine(e4), r.moves);
    }
    // The marks of a word go onto its node.
    SetPvCursor("d7d5 e4d5+");
    MoveRecord* d5 = NextPvMove(e4);
    // After e4 d5 exd5 Black's king is not in check on the board, so the check flag on this node
    // can only come from the "+" in the word.
    MoveRecord* exd5 = NextPvMove(d5);
    ASSERT_NE(exd5, nullptr);
    EXPECT_TRUE(exd5->GetFlags() & kFlagCheck);
    EXPECT_STREQ(PvWord(), "e4d5+");
}

// The result is 1 just where the line goes on past its first move. Three words lose the last and
// leave two; four words ending in "++" all stay; at ply 13 only the first is used and the result
// is 0.
TEST_F(BetterLine, TheLastWordIsDroppedUnlessItMates) {
    struct Row {
        const char* name;
        int ply;
        const char* variation;
        int result;
        const char* line;  // the side line under e2e4 (the position P)
    } rows[] = {
        {"last word dropped", 20, "e7e5 g1f3 b8c6", 1, "e7e5 g1f3"},
        {"line ends and trailing blanks", 20, "e7e5\r\n g1f3 b8c6  \r\n", 1, "e7e5 g1f3"},
        {"a mate kept", 20, "e7e5 d1h5 b8c6 h5f7++", 1, "e7e5 d1h5 b8c6 h5f7"},
        {"a single word kept", 20, "e7e5", 0, "e7e5"},
        {"before ply 14 the first move only", 13, "e7e5 g1f3 b8c6", 0, "e7e5"},
        {"no variation", 20, "", 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        root = app.m_trees.GetLineNode(0);
        e4 = FindOrAddChild(*root, "e2e4", 0);
        // Stands for the move that was played. It must be added before the better line, because
        // the checks below expect the side line as its next sibling.
        MoveRecord* N = FindOrAddChild(*e4, "a7a6", 0);
        EXPECT_EQ(PostBetterLine(r.ply, r.variation, e4, N, "A blunder.", "Clearly better."),
                  r.result);
        const std::vector<Rec> recs = Take();
        ASSERT_FALSE(recs.empty());
        // The verdict goes onto N whatever follows.
        EXPECT_EQ(recs[0].code, kSpoolComment);
        EXPECT_EQ(recs[0].text, "A blunder.");
        EXPECT_EQ(recs[0].node, N);
        // The side line is beside N (N is the first child).
        MoveRecord* side = e4->GetFirstChild()->GetNextSibling();
        // SideLine leaves out its starting node, so the first move is put in front. For a line of
        // one move that leaves a trailing blank, which the loop below removes.
        std::string line = side ? std::string(side->GetMoveText(), 4) + " " + SideLine(side) : "";
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        EXPECT_EQ(line, r.line);
        if (side) {
            EXPECT_EQ(recs[1].text, "Clearly better.");
            EXPECT_EQ(recs[1].node, side);
        }
        // From ply 14 every move after the first is played out on the board (thorough only).
        int played = 0;
        for (const Rec& rec : recs)
            played += rec.code == kSpoolPlayMove + kThoroughOnly;
        // Blanks plus one gives the number of moves: "e7e5 d1h5 b8c6 h5f7" has three blanks, so
        // four moves and three of them played out. An empty line has to be counted as 0
        // separately.
        const int words = int(std::count(line.begin(), line.end(), ' ')) + (line.empty() ? 0 : 1);
        EXPECT_EQ(played, r.ply >= 14 && words > 1 ? words - 1 : 0);
    }
}

TEST_F(BetterLine, AConnectorNeverComesTwiceInARow) {
    for (unsigned seed : {1u, 7u, 1234u}) {
        SCOPED_TRACE(seed);
        // Fixed seeds make the random picks repeatable, so a failure can be run again with the
        // seed shown in the trace.
        win::srand(seed);
        MoveRecord* a6 = FindOrAddChild(*e4, "a7a6", 0);
        SpeakPvReply(a6, e4);
        std::uint16_t last = LastConnectorClip();
        for (int q = 0; q < 150; ++q) {
            SpeakPvContinuation(q, a6, e4);
            // Clips are compared one after another, within a step and across steps, by carrying
            // `last` along. A step that posts no connector leaves `last` alone, and the check
            // after the loop confirms that the speaker's own memory hasn't moved either.
            for (const Rec& r : Take())
                if (r.code == kSpoolClip + kThoroughOnly) {
                    EXPECT_NE(r.value, last);
                    EXPECT_NE(r.value, 0);
                    last = r.value;
                }
            EXPECT_EQ(LastConnectorClip(), last);
        }
    }
}

}  // namespace
