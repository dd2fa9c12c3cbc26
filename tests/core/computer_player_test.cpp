// The computer opponents: book choices over a real book file, leaving the book, the level and
// pacing arithmetic, the personality's engine settings, and a short game against the real
// engine.
#include <gtest/gtest.h>

#include <signal.h>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/adaptive_timing.h"
#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/computer_player.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"
#include "core/view_handles.h"
#include "core/weighted_pick.h"
#include "platform/win/crt.h"
#include "platform/win/window.h"
#include "support/engine_support.h"

// The sound forwarding lives above the core, in the program's own folder.
void CChessApp::ResetSoundState() {}
void CChessApp::DeleteSound() {}

namespace {

struct BookMove {
    const char* parent;  // move text of the parent among the earlier entries, "" the root
    const char* move;
    char condition = 0;
    int variable = 0, value = 0;
    const char* comment = nullptr;
};

// The lines the engine was sent, without their line ends.
std::vector<std::string> SentLines(const std::string& written) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : written) {
        if (c == '\0') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r' && c != '\n') {
            line += c;
        }
    }
    return lines;
}

int g_variables[8];
int Variable(int i) {
    return i >= 0 && i < 8 ? g_variables[i] : 0;
}
int g_rating = 1200, g_games = 0, g_userRating = 1200;
ClockReading g_clock;

class Opponents : public ::testing::Test {
  protected:
    void SetUp() override {
        InitializeCriticalSection(&app.m_commandLock);
        InitializeCriticalSection(&app.m_sideToMoveLock);
        app.m_sharedBoard.SetLock(&app.m_commandLock);
        app.m_fanMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_junkMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_trees.SetInstallFolder(folder.Path() + "/");
        app.m_trees.Activate();
        app.m_trees.CreateWorkingTree("unnamed.tre");
        state = ScriptDevice::State{};
        app.m_pEngine = new QueenEngine(1, std::make_unique<ScriptDevice>(&state));
        OpponentProfile() = {[] { return g_rating; }, [] { return g_games; },
                             [] { return g_userRating; }, Variable};
        FlowHooks().readClock = [] { return g_clock; };
        OpeningPauseTimes() = {0, 0};
        // A player deletes the engine when it is the last one: keep someone on both sides.
        app.m_pWhite = app.m_pBlack = &keeper;
        std::memset(g_variables, 0, sizeof g_variables);
        g_rating = 1200, g_games = 0, g_userRating = 1200;
        g_clock = ClockReading{};
    }
    void TearDown() override {
        app.m_pWhite = app.m_pBlack = nullptr;
        app.DeleteEngine(app.m_pEngine);
        app.m_trees.CloseBook();
        app.m_trees.CloseTree();
        FlowHooks() = GameFlowHooks{};
        OpponentProfile() = OpponentProfileHooks{};
    }

    // Writes the moves as the book "test.bk" and opens it.
    void MakeBook(const std::vector<BookMove>& moves) {
        ASSERT_TRUE(app.m_trees.CreateBook("test.bk"));
        GameTreeFile* tree = CurrentTree();
        std::vector<std::pair<std::string, MoveRecord*>> made;
        MoveRecord* root = tree->Node(tree->Root());
        for (const BookMove& m : moves) {
            MoveRecord* parent = root;
            for (auto& [text, node] : made)
                if (text == m.parent)
                    parent = node;
            MoveRecord* node = AllocMoveRecord();
            ASSERT_TRUE(node->InitFromMove(m.move, *parent, kCodeNone));
            node->conditionCode = m.condition;
            node->conditionVar = std::int16_t(m.variable);
            node->conditionValue = std::int16_t(m.value);
            if (m.comment)
                node->SetComment(tree->AllocText(m.comment));
            node->LinkToParent(*parent);
            made.push_back({m.move, node});
        }
        app.m_trees.CloseTree();
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        ASSERT_TRUE(app.m_trees.OpenBookIn((folder.Path() + "/").c_str(), "test.bk"));
    }
    std::string BookMoveText(std::uint32_t index) {
        return index ? CurrentBook()->Node(index)->GetMoveText() : "";
    }
    std::uint32_t Root() { return app.m_trees.Line().bookLine.Entry(0); }

    TempFolder folder;
    CChessApp app;
    ScriptDevice::State state;
    LocalPlayer keeper{0};
};

TEST_F(Opponents, ConditionsOnScriptVariablesPickTheBookMove) {
    MakeBook({{"", "d2d4", 'W', 3, 5}, {"", "e2e4", 'w', 3, 2}, {"", "c2c4"}});
    struct Case {
        int variable;
        const char* expected;
    } cases[] = {{6, "d2d4"}, {5, "c2c4"}, {1, "e2e4"}, {3, "c2c4"}};
    for (const Case& c : cases) {
        g_variables[3] = c.variable;
        EXPECT_EQ(BookMoveText(ChooseConditionalChild(Root())), c.expected) << c.variable;
    }
    // Only the first child is conditional and it fails: nothing else stands.
    EXPECT_EQ(FindBookSibling(CurrentBook()->Node(Root())->GetFirstChildIndex(), "c2c4"),
              ChooseConditionalChild(Root()));
    EXPECT_EQ(FindBookSibling(CurrentBook()->Node(Root())->GetFirstChildIndex(), "g1f3"), 0u);
}

TEST_F(Opponents, WeightsAreDrawnAgainstARunningSum) {
    MakeBook({{"", "e2e4", 0, 0, 0, "30"},
              {"", "d2d4", 0, 0, 0, "weight 50"},
              {"", "c2c4", 0, 0, 0, "20"},
              {"e2e4", "e7e5", 0, 0, 0, "1"},
              {"e2e4", "c7c5", 0, 0, 0, "no weight"},
              {"d2d4", "d7d5", 0, 0, 0, "1"},
              {"d2d4", "g8f6", 0, 0, 0, "1"}});
    const std::uint32_t e4 =
        FindBookSibling(CurrentBook()->Node(Root())->GetFirstChildIndex(), "e2e4");
    const std::uint32_t d4 = FindBookSibling(e4, "d2d4");
    const int sums[] = {30, 80, 100};
    const char* moves[] = {"e2e4", "d2d4", "c2c4"};
    for (unsigned seed = 1; seed <= 30; ++seed) {
        // What the rolls of this seed are, drawn once per weighted child.
        win::srand(seed);
        std::vector<int> rolls;
        for (int i = 0; i < 3; ++i)
            rolls.push_back(RandomPercent());
        std::string expected;
        for (int i = 0; i < 3 && expected.empty(); ++i)
            if (rolls[i] <= sums[i])
                expected = moves[i];
        win::srand(seed);
        EXPECT_EQ(BookMoveText(ChooseWeightedChild(Root(), false)), expected) << seed;
        // Following the book, a sum of 100 takes the child without a roll.
        win::srand(seed);
        const std::string following = BookMoveText(ChooseWeightedChild(Root(), true));
        EXPECT_EQ(following, expected.empty() ? "c2c4" : expected) << seed;
        // A child without a weight is taken once it is reached.
        win::srand(seed);
        EXPECT_EQ(BookMoveText(ChooseWeightedChild(e4, false)), rolls[0] <= 1 ? "e7e5" : "c7c5");
    }
    // Weights adding up to less than the rolls: no move.
    win::srand(7);
    const int a = RandomPercent(), b = RandomPercent();
    win::srand(7);
    EXPECT_EQ(ChooseWeightedChild(d4, false) == 0, a > 1 && b > 2);
    EXPECT_EQ(BookWeight(nullptr), -1);
    EXPECT_EQ(BookWeight("12 of 100"), 12);
}

// Weights beyond 100 act as 100: a running sum past the int range once overflowed.
TEST_F(Opponents, HugeWeightsCountAsAHundred) {
    MakeBook({{"", "e2e4", 0, 0, 0, "1"},
              {"", "d2d4", 0, 0, 0, "2147483647"},
              {"", "c2c4", 0, 0, 0, "99999999999999999999"}});
    for (unsigned seed = 1; seed <= 20; ++seed) {
        win::srand(seed);
        const bool first = RandomPercent() <= 1;
        win::srand(seed);
        EXPECT_EQ(BookMoveText(ChooseWeightedChild(Root(), false)), first ? "e2e4" : "d2d4");
    }
    for (const char* w : {"100", "150", "2147483647", "4294967301", "99999999999999999999"})
        EXPECT_EQ(BookWeight(w), 100) << w;
    EXPECT_EQ(BookWeight("w 0"), 0);
}

// With no book move to play, White's opening turn must set the engine moving ("g" in mode 3),
// or the game waits for ever; then the engine's reply is the move.
TEST_F(Opponents, WhiteWithoutABookMoveTellsTheEngineToMove) {
    state.onWrite = [](ScriptDevice::State& s, const std::string& bytes) {
        if (bytes == std::string("g\r\n", 4))
            s.output += "COMP 1...e2-e4\nabc\n#It 1 +0.2\nMove e2-e4\n(1 ...)";
    };
    struct Case {
        const char* name;
        std::vector<BookMove> book;  // empty: no book open
        bool personality;
    } cases[] = {
        {"adaptive without a book", {}, false},
        {"adaptive, no condition holds", {{"", "e2e4", 'W', 0, 5}}, false},
        {"personality without a book", {}, true},
        {"personality, weights below the rolls", {{"", "e2e4", 0, 0, 0, "0"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.m_trees.CloseBook();
        if (!c.book.empty())
            MakeBook(c.book);
        state.written.clear();
        app.m_pEngine->SetMode(1);
        app.m_trees.Line().line.SetCount(1);
        // A seed whose first roll is above the weights.
        unsigned seed = 1;
        for (;; ++seed) {
            win::srand(seed);
            if (RandomPercent() > 0)
                break;
        }
        win::srand(seed);
        ComputerPlayer* player =
            c.personality ? static_cast<ComputerPlayer*>(new PersonalityPlayer(0, kFirstCharacter))
                          : new AdaptivePlayer(0);
        app.m_pWhite = player;
        EXPECT_EQ(player->GetMove(nullptr), 1);
        EXPECT_EQ(app.m_pEngine->GetMode(), 3);
        const std::vector<std::string> sent = SentLines(state.written);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), "g");
        ASSERT_NE(GetCurrentNode(), nullptr);
        EXPECT_STREQ(GetCurrentNode()->GetMoveText(), "e2e4");
        app.m_pWhite = &keeper;
        delete player;
        app.m_trees.CloseTree();
        app.m_trees.CreateWorkingTree("unnamed.tre");
    }
}

TEST_F(Opponents, StrengthStepsFollowTheScore) {
    struct Case {
        int rating;
        float score;
        int state, side, games, userRating;
        std::vector<std::string> lines;
        int newState;
    } cases[] = {
        {1600, 1.25f, 1, 0, 5, 1200, {}, 1},
        {1600, 1.25f, 0, 0, 5, 1200, {"i5", "i4", "v7", "z 7 700 4"}, 1},
        {1600, 2.0f, 1, 0, 5, 1200, {"i6", "i5", "v3", "z 8 924 7"}, 2},
        {400, 2.0f, 1, 1, 5, 1200, {"i7", "i4", "z 8 924 7"}, 2},
        {1600, 2.0f, 2, 0, 5, 1200, {}, 2},
        {1000, 0.0f, 2, 0, 1, 1400, {"i6", "i5", "v3", "z 8 924 7"}, 2},  // strong first game
        {1900, -2.0f, 1, 1, 5, 1200, {"i3", "i4", "v0", "z 3 280 2"}, 0},
        {2300, -2.0f, 1, 0, 5, 1200, {"i2", "i5", "v0"}, 0},
        {1200, -1.65f, 1, 0, 5, 1200, {}, 1},  // -1.7 is the bar at 1200
    };
    for (const Case& c : cases) {
        const StrengthStep step =
            AdaptStrength(c.rating, c.score, c.state, c.games, c.userRating, c.side);
        EXPECT_EQ(step.lines, c.lines) << c.rating << " " << c.score;
        EXPECT_EQ(step.state, c.newState) << c.rating << " " << c.score;
    }
}

TEST_F(Opponents, LevelAndPacingFromTheRating) {
    struct Case {
        int rating, games, userRating;
        long seconds, increment;
        std::vector<std::string> lines;
        int engineSeconds;
    } cases[] = {
        {1450, 5, 1200, 1800, 0, {"ln8", "v3"}, 2},
        {800, 5, 1200, 1800, 0, {"ln2", "v3"}, 2},
        {300, 5, 1200, 1800, 0, {"ln1", "v31"}, 2},
        {1600, 5, 1200, 1800, 0, {"la1"}, 2},
        {2000, 5, 1200, 1800, 0, {"la4"}, 15},
        {2400, 5, 1200, 1800, 0, {"la5"}, 30},
        {1600, 5, 1200, 300, 0, {"ln7"}, 2},
        {3500, 5, 1200, 300, 0, {"la2"}, 5},   // beyond the time-factor table
        {1300, 1, 1250, 1800, 0, {"la1"}, 2},  // first game of a strong user: 1600
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rating);
        g_rating = c.rating, g_games = c.games, g_userRating = c.userRating;
        g_clock.mode = 2;
        g_clock.whiteSeconds = g_clock.blackSeconds = c.seconds;
        g_clock.increment = c.increment;
        AdaptivePlayer player(1);
        state.written.clear();
        win::srand(3);
        player.PlanMoveTime();
        EXPECT_EQ(SentLines(state.written), c.lines);
        const int ply = app.m_trees.Line().line.Count();
        EXPECT_EQ(AdaptiveLevelByPly[(ply + 1) % 100], c.engineSeconds);
        EXPECT_EQ(AdaptiveLevelCap, 90);
        EXPECT_GE(player.GetThinkTime(), 0);
        EXPECT_LE(player.GetThinkTime() + c.engineSeconds, 90);
    }
    // A long increment lifts the cap of every wait to four increments (at most 240).
    g_clock.increment = 40;
    AdaptivePlayer player(1);
    player.PlanMoveTime();
    EXPECT_EQ(AdaptiveLevelCap, 160);
}

TEST_F(Opponents, WaitsAndBookDelaysStayInTheirBounds) {
    // The engine's seconds fit the budget: the pause is at least 3 and the whole wait stays
    // inside the reserve and the cap.
    WaitFacts quiet{600, 0, 20, 0, 1, false, 10, 90};
    EXPECT_EQ(PlanTotalWait(10, quiet), 10 + 3);  // level 0: e 2, floor (30-50)<0, so 3
    WaitFacts loud{600, 0, 20, 7, 1, false, 10, 90};
    EXPECT_EQ(PlanTotalWait(5, loud), 5 + 15);  // level 7: e = 20 - 5 plus the increment
    WaitFacts shortOfTime{30, 0, 20, 7, 1, false, 10, 90};
    EXPECT_EQ(PlanTotalWait(5, shortOfTime), 30 - 13 - 1);  // the reserve (30 - 3) / 2
    WaitFacts noBudget{600, 0, 0, 3, 1, false, 10, 240};
    EXPECT_EQ(PlanTotalWait(0, noBudget), 3);
    EXPECT_EQ(noBudget.moveBudget, 1);
    WaitFacts longThink{3000, 40, 10, 10, 1, false, 10, 240};
    EXPECT_EQ(PlanTotalWait(30, longThink), 240);  // level 10 waits the clock, capped

    struct Case {
        BookDelayFacts facts;
        int choice, expectedMs;
    } cases[] = {
        {{6, 6, 600, 0, false, 90}, 1, 2000},      // first table, move 3: 2
        {{6, 6, 600, 0, false, 90}, 2, 7000},      // second table: 7
        {{6, 2, 600, 0, false, 90}, 2, 16000},     // four plies behind the commentary: +9
        {{24, 24, 600, 30, false, 90}, 1, 18000},  // move 12: 9 * 30 / 15
        {{6, 6, 600, 0, true, 90}, 2, 3000},       // check: 3 moves
        {{6, 6, 9, 0, false, 90}, 2, 3000},        // a third of the time left
    };
    for (const Case& c : cases) {
        int choice = c.choice;
        EXPECT_EQ(BookMoveDelay(c.facts, choice), c.expectedMs) << c.facts.plyCount;
        EXPECT_EQ(choice, c.choice);
    }
    int choice = 0;
    BookMoveDelay(cases[0].facts, choice);
    EXPECT_TRUE(choice == 1 || choice == 2);
}

TEST_F(Opponents, PersonalitySettingsFromItsRecord) {
    struct Case {
        int vLevel, style, tempo, iLevel, zLevel, side, ply;
        long seconds;
        std::vector<std::string> lines;
    } cases[] = {
        {9, 9, 2, 5, 1, 0, 20, 600, {"v15", "z 0 0 0", "i4", "ls1", "w 2400 9000"}},
        {1, 7, 5, 8, 9, 1, 12, 600, {"v0", "z 8 924 7", "i7", "ls1", "w 9000 600"}},
        {5, 1, 5, 2, 4, 0, 0, 600, {"v5", "z 4 380 1", "i2", "v63", "ln1"}},
        {5, 6, 5, 0, 4, 1, 0, 600, {"v5", "z 4 380 1", "ln8"}},
        {5, 9, 9, 3, 4, 0, 4, 600, {"v5", "z 4 380 1", "i2", "la1"}},
        // Values of a damaged file: the levels and the tempo clamp without overflowing.
        {INT_MIN, 7, INT_MAX, INT_MIN, INT_MIN, 1, 13, 600, {"v0", "z 0 0 0", "la1"}},
        {INT_MAX,
         8,
         INT_MIN,
         INT_MAX,
         INT_MAX,
         0,
         0,
         600,
         {"v15", "z 8 924 7", "ls1", "w 600 9000"}},
    };
    for (const Case& c : cases) {
        OpponentRecord record;
        record.vLevel = c.vLevel, record.style = c.style, record.tempo = c.tempo;
        record.iLevel = c.iLevel, record.zLevel = c.zLevel, record.bookDepth = 8;
        PersonalityPlayer player(c.side, kFirstCharacter);
        player.SetRecord(record);
        g_clock.mode = 2;
        g_clock.whiteSeconds = g_clock.blackSeconds = c.seconds;
        app.m_trees.Line().line.SetCount(c.ply);
        state.written.clear();
        player.ConfigurePersonality();
        EXPECT_EQ(SentLines(state.written), c.lines) << c.style << " " << c.tempo;
        EXPECT_EQ(player.BookMoves(), 11);
    }
}

// Records the opponent's moves shown on the board.
class BoardDriver : public win::WindowObject {
  public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override {
        if (message == UM_OPPONENT_MOVE)
            moves.push_back(std::string(reinterpret_cast<const char*>(lParam), 4));
        return 0;
    }
    std::vector<std::string> moves;
};

// The real engine and game-loop thread: the adaptive opponent (Black) answers from its book,
// then leaves it when the user's move is not there and lets the engine play.
class OpponentGame : public Opponents {
  protected:
    void SetUp() override {
        ::setenv("KESTRIX_RUNTIME_DIR", (run.Path() + "/run").c_str(), 1);
        LinkStagedPrograms(folder.Path());
        EngineSettings settings;
        settings.installFolder = folder.Path();
        settings.mainWindowClass = "KestrixOpponentTest";
        settings.physicalMemory = 0x40000000;
        Engine::SetSettings(settings);
        Opponents::SetUp();
        app.m_ackEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_ack2Event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        InstallComputerOpponents();
        app.DeleteEngine(app.m_pEngine);
        g_hBoardView = win::AttachWindow(&board);
    }
    void TearDown() override {
        if (app.m_gameThread) {
            EnterCriticalSection(&app.m_commandLock);
            app.m_commandBlock[0] = kCmdClose;
            LeaveCriticalSection(&app.m_commandLock);
            SetEvent(app.m_fanMailEvent);
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (WaitForSingleObject(app.m_gameThread, 10) == WAIT_TIMEOUT &&
                   std::chrono::steady_clock::now() < until)
                Pump();
            CloseHandle(app.m_gameThread);
            app.m_gameThread = nullptr;
        }
        g_hBoardView = nullptr;
        win::DetachWindow(board.Handle());
        Opponents::TearDown();
        EXPECT_TRUE(NoChildLeft(3000)) << "left running: " << ChildProcesses();
        ::unsetenv("KESTRIX_RUNTIME_DIR");
    }
    static void Pump() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    bool PumpUntil(const std::function<bool()>& done) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            Pump();
            Sleep(10);
        }
        return true;
    }
    int LineCount() { return app.m_trees.Line().line.Count(); }

    TempFolder run;
    BoardDriver board;
};

TEST_F(OpponentGame, BookMovesThenTheEngine) {
    MakeBook({{"", "e2e4"},
              {"e2e4", "c7c5", 'W', 1, 5},
              {"e2e4", "e7e5"},
              {"e7e5", "g1f3"},
              {"g1f3", "b8c6"}});
    app.m_pEngine = new KingEngine(1);
    ASSERT_TRUE(app.m_pEngine->IsStarted());
    app.m_pWhite = new LocalPlayer(0);
    app.m_pBlack = new AdaptivePlayer(1);
    // The constructor starts a new book line; the roster opens the book after it.
    ASSERT_TRUE(app.m_trees.OpenBookIn((folder.Path() + "/").c_str(), "test.bk"));
    app.StartGameLoopThread();

    CChessDoc::SendMove("e2e4");
    ASSERT_EQ(app.m_moveReply[0], kMovePlayed);
    ASSERT_TRUE(PumpUntil([&] { return board.moves.size() == 1; }));
    EXPECT_STREQ(GetLineNode(2)->GetMoveText(), "e7e5");  // the condition of c7c5 fails
    CChessDoc::SendMove("g1f3");
    ASSERT_EQ(app.m_moveReply[0], kMovePlayed);
    ASSERT_TRUE(PumpUntil([&] { return board.moves.size() == 2; }));
    EXPECT_STREQ(GetLineNode(4)->GetMoveText(), "b8c6");
    EXPECT_EQ(app.m_pEngine->GetMode(), 1);  // the engine has not been asked to play yet

    // Out of the book: the engine is set playing and answers by itself.
    CChessDoc::SendMove("d2d4");
    ASSERT_EQ(app.m_moveReply[0], kMovePlayed);
    ASSERT_TRUE(PumpUntil([&] { return board.moves.size() == 3; }));
    EXPECT_EQ(app.m_pEngine->GetMode(), 3);
    EXPECT_EQ(LineCount(), 7);
    EXPECT_EQ(board.moves[0], "e7e5");
    EXPECT_EQ(board.moves[1], "b8c6");
    EXPECT_EQ(board.moves[2], GetLineNode(6)->GetMoveText());
}

}  // namespace
