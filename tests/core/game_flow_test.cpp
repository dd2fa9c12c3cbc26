// The game flow end to end without a window system: the real engine process, the real
// game-loop thread, and a driver window on the test thread standing where the board view stands.
#include <gtest/gtest.h>

#include <signal.h>
#include <atomic>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "common/real_resources.h"
#include "core/chess_app.h"
#include "core/computer_player.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"
#include "core/ui_hooks.h"
#include "core/view_handles.h"
#include "platform/win/window.h"
#include "support/engine_support.h"
#include "support/fake_engine.h"
#include "support/positions.h"

// The sound forwarding lives above the core, in the program's own folder.
void CChessApp::ResetSoundState() {}
void CChessApp::DeleteSound() {}

namespace {

constexpr long long kWaitMs = 15000;

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Records what the game flow sends or posts to the board view.
class BoardDriver : public win::WindowObject {
  public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(message);
        if (message == UM_OPPONENT_MOVE)
            opponentMoves.push_back(std::string(reinterpret_cast<const char*>(lParam), 4));
        if (message == UM_GAME_OVER)
            gameOverFlags = int(wParam);
        if (message == UM_ASK_PROMOTION)
            return 'q';
        return 0;
    }
    int Count(UINT message) const {
        int n = 0;
        for (UINT m : messages)
            n += m == message;
        return n;
    }
    std::vector<UINT> messages;
    std::vector<std::string> opponentMoves;
    int gameOverFlags = -1;
};

class GameFlow : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("KESTRIX_RUNTIME_DIR", (run.Path() + "/run").c_str(), 1);
        LinkStagedPrograms(install.Path());
        PrepareInstall();
        EngineSettings s;
        s.installFolder = install.Path();
        s.mainWindowClass = "KestrixFlowTest";
        s.physicalMemory = 0x40000000;
        Engine::SetSettings(s);

        InitializeCriticalSection(&app.m_commandLock);
        InitializeCriticalSection(&app.m_sideToMoveLock);
        app.m_sharedBoard.SetLock(&app.m_commandLock);
        app.m_fanMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_junkMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_ackEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_ack2Event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_trees.SetInstallFolder(install.Path() + "/");
        app.m_trees.Activate();
        app.m_trees.CreateWorkingTree("unnamed.tre");
        g_hBoardView = win::AttachWindow(&board);

        app.m_pBlack = new LocalPlayer(1);
        app.m_pWhite = new EngineOpponent(0);
        app.m_pEngine = new QueenEngine(4);
        ASSERT_TRUE(app.m_pEngine->IsStarted());
        app.StartGameLoopThread();
    }
    void TearDown() override {
        EnterCriticalSection(&app.m_commandLock);
        app.m_commandBlock[0] = kCmdClose;
        LeaveCriticalSection(&app.m_commandLock);
        SetEvent(app.m_fanMailEvent);
        // The thread may be sending the board a move: keep pumping until it has ended.
        const long long until = NowMs() + kWaitMs;
        while (WaitForSingleObject(app.m_gameThread, 10) == WAIT_TIMEOUT && NowMs() < until)
            Pump();
        CloseHandle(app.m_gameThread);
        app.m_gameThread = nullptr;
        app.DeleteEngine(app.m_pEngine);
        g_hBoardView = nullptr;
        win::DetachWindow(board.Handle());
        app.m_trees.CloseTree();
        EXPECT_TRUE(NoChildLeft(3000)) << "left running: " << ChildProcesses();
        ::unsetenv("KESTRIX_RUNTIME_DIR");
    }
    // Before the first engine starts: a fixture may put fake engine programs in the folder.
    virtual void PrepareInstall() {}
    static void Pump() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    template <class Cond>
    bool PumpUntil(Cond cond) {
        const long long until = NowMs() + kWaitMs;
        while (!cond()) {
            if (NowMs() > until)
                return false;
            Pump();
            Sleep(10);
        }
        return true;
    }
    static WORD Status() { return TheApp().m_moveReply[0]; }
    int LineCount() { return app.m_trees.Line().line.Count(); }
    void Play(std::initializer_list<const char*> moves) {
        for (const char* m : moves) {
            CChessDoc::SendMove(m);
            ASSERT_EQ(Status(), kMovePlayed) << m;
        }
    }
    // A command with its byte 1, as the frames send it.
    void PostCommandWith(int code, const char* text) {
        EnterCriticalSection(&app.m_commandLock);
        app.m_commandBlock[0] = BYTE(code);
        std::snprintf(reinterpret_cast<char*>(app.m_commandBlock + 1),
                      sizeof app.m_commandBlock - 1, "%s", text);
        LeaveCriticalSection(&app.m_commandLock);
        SetEvent(app.m_fanMailEvent);
        WaitForGameReply(code);
    }
    // Halts the loop (so the game thread leaves the engine alone) and asks the engine to take
    // back its last move: its board dump must equal the tree's position before that move.
    bool EngineMatchesTreeBeforeLastMove() {
        PostGameCommand(kCmdHalt);
        return LineCount() > 1 && EngineTakeBack(LineCount() - 2);
    }

    TempFolder install, run;
    CChessApp app;
    BoardDriver board;
};

TEST_F(GameFlow, TwoUsersPlayFoolsMateThroughTheCommandBlock) {
    StartTwoPlayerGame();
    ASSERT_TRUE(IsTwoHumanGame());
    EXPECT_EQ(app.m_pEngine->GetMode(), 2);

    CChessDoc::SendMove("e2e5");
    EXPECT_EQ(Status(), kMoveRefused);
    EXPECT_EQ(LineCount(), 1);

    const char* moves[] = {"f2f3", "e7e5", "g2g4", "d8h4"};
    for (int i = 0; i < 4; ++i) {
        CChessDoc::SendMove(moves[i]);
        ASSERT_EQ(Status(), kMovePlayed) << moves[i];
        EXPECT_EQ(TheApp().m_moveReply[1], i + 1);
        // The reply lets the board take the next press at once: by then the other side is to
        // move (the mate ends the game with the side as it was).
        if (i < 3) {
            EXPECT_EQ(GetSideToMove(), (i + 1) % 2) << "right after " << moves[i];
        }
    }
    MoveRecord* mate = GetCurrentNode();
    ASSERT_NE(mate, nullptr);
    EXPECT_STREQ(mate->GetMoveText(), "d8h4");
    EXPECT_TRUE(mate->GetFlags() & kFlagMate) << mate->GetFlags();
    EXPECT_EQ(GetGameOverFlags() & kFlagMate, kFlagMate);
    EXPECT_EQ(GetUserResult(), 0);  // the last mover, a local user, mated
}

TEST_F(GameFlow, PromotionNeedsThePieceAndCompletes) {
    StartTwoPlayerGame();
    const char* moves[] = {"a2a4", "b7b5", "a4b5", "a7a6", "b5a6", "c8b7", "a6b7", "h7h6"};
    for (const char* m : moves) {
        CChessDoc::SendMove(m);
        ASSERT_EQ(Status(), kMovePlayed) << m;
    }
    char promote[6] = "b7a8";  // no letter: the board view is asked
    CChessDoc::SendMove(promote);
    EXPECT_EQ(Status(), kMovePlayed);
    EXPECT_EQ(board.Count(UM_ASK_PROMOTION), 1);
    MoveRecord* node = GetCurrentNode();
    EXPECT_TRUE(node->GetFlags() & kFlagPromotion);
    EXPECT_EQ(node->board[SquareIndex('a', '8')], kWhiteQueen);
}

TEST_F(GameFlow, TheEngineAnswersAndTakeBackReturnsToTheUsersMove) {
    StartDefaultGame();  // White the engine, Black the user
    ASSERT_TRUE(PumpUntil([&] { return board.opponentMoves.size() == 1; }));
    EXPECT_EQ(LineCount(), 2);
    CChessDoc::SendMove("e7e6");
    ASSERT_EQ(Status(), kMovePlayed);
    ASSERT_TRUE(PumpUntil([&] { return board.opponentMoves.size() == 2; }));
    EXPECT_EQ(LineCount(), 4);
    EXPECT_STREQ(GetCurrentNode()->GetMoveText(), board.opponentMoves[1].c_str());

    PostGameCommand(kCmdTakeBack);
    EXPECT_EQ(LineCount(), 2);
    EXPECT_EQ(GetSideToMove(), 1);
    // The engine's game follows: the same move is accepted again.
    CChessDoc::SendMove("e7e6");
    EXPECT_EQ(Status(), kMovePlayed);
    ASSERT_TRUE(PumpUntil([&] { return board.opponentMoves.size() == 3; }));
}

TEST_F(GameFlow, ResignAndHaltGo) {
    StartTwoPlayerGame();
    CChessDoc::SendMove("e2e4");
    PostGameCommand(kCmdHalt);
    CChessDoc::SendMove("e7e5");  // no game runs while halted
    EXPECT_EQ(Status(), kMoveRefused);
    PostGameCommand(kCmdGo);
    CChessDoc::SendMove("e7e5");
    EXPECT_EQ(Status(), kMovePlayed);
    PostGameCommand(kCmdResign);  // White, a local user, resigns
    EXPECT_STREQ(GetCurrentNode()->GetMoveText(), "rrrr");
    EXPECT_TRUE(PumpUntil([&] { return board.gameOverFlags >= 0; }));
    EXPECT_TRUE(board.gameOverFlags & kFlagResignation);
}

// The refusal says why (its own status, not an illegal move) and the box shows the library's
// text, while the game runs and once it has been halted.
TEST_F(GameFlow, AUserMoveWithTheEngineGoneIsRefused) {
    testing_support::RealResources resources;
    ASSERT_TRUE(resources.Loaded());
    const std::string stopped = resources.Text(kTextEngineStopped);
    ASSERT_FALSE(stopped.empty());
    // The game thread answers first and shows its message after: wait for the message.
    static std::mutex lock;
    static std::vector<std::string> shown;
    shown.clear();
    core::SetMessageHandler([](const char* t) {
        std::lock_guard<std::mutex> g(lock);
        shown.push_back(t ? t : "");
    });
    auto waitForBox = [&] {
        for (int i = 0; i < 500; ++i) {
            {
                std::lock_guard<std::mutex> g(lock);
                if (!shown.empty())
                    return shown.front();
            }
            Sleep(10);
        }
        return std::string("no message said the engine had stopped");
    };
    StartTwoPlayerGame();
    ::kill(pid_t(app.m_pEngine->GetProcessId()), SIGKILL);
    CChessDoc::SendMove("e2e4");
    EXPECT_EQ(Status(), kMoveEngineStopped);
    EXPECT_EQ(waitForBox(), stopped);
    {
        std::lock_guard<std::mutex> g(lock);
        shown.clear();
    }
    PostGameCommand(kCmdHalt);
    CChessDoc::SendMove("e2e4");
    EXPECT_EQ(Status(), kMoveEngineStopped);
    EXPECT_EQ(waitForBox(), stopped);
    core::SetMessageHandler(nullptr);
}

TEST_F(GameFlow, NewGameResetsTheTreeAndTheEngine) {
    StartTwoPlayerGame();
    Play({"e2e4", "e7e5"});
    PostGameCommand(kCmdNewGame);
    EXPECT_EQ(LineCount(), 1);
    EXPECT_EQ(GetSideToMove(), 0);
    Play({"d2d4"});
    EXPECT_TRUE(EngineMatchesTreeBeforeLastMove());
    EXPECT_EQ(GetLineNode(0)->board, StartingBoard());
}

TEST_F(GameFlow, SwapGivesTheEngineTheSideToMove) {
    StartDefaultGame();  // White the engine, Black the user
    ASSERT_TRUE(PumpUntil([&] { return board.opponentMoves.size() == 1; }));
    PostGameCommand(kCmdSwap);
    EXPECT_TRUE(IsWhiteHuman());
    EXPECT_TRUE(IsBlackEngine());
    // The engine now plays Black, the side to move, and answers at once.
    ASSERT_TRUE(PumpUntil([&] { return board.opponentMoves.size() == 2; }));
    EXPECT_EQ(LineCount(), 3);
    EXPECT_TRUE(PumpUntil([&] { return GetSideToMove() == 0; }));
    Play({"g1f3"});
    ASSERT_TRUE(PumpUntil([&] { return board.opponentMoves.size() == 3; }));
    EXPECT_TRUE(EngineMatchesTreeBeforeLastMove());
}

TEST_F(GameFlow, SetUpPositionBecomesTheRootOfTreeAndEngine) {
    StartTwoPlayerGame();
    Play({"e2e4"});
    const Board setup = BoardOf("Ke1 Ra1 ke8 pd5");
    ASSERT_TRUE(WritePositionFile(setup, 1));
    CChessDoc::SendPosition(1, &setup);
    EXPECT_EQ(LineCount(), 1);
    EXPECT_EQ(GetLineNode(0)->board, setup);
    EXPECT_EQ(GetSideToMove(), 1);
    CChessDoc::SendMove("a1a8");  // White is not to move
    EXPECT_EQ(Status(), kMoveRefused);
    Play({"d5d4", "a1a8"});
    EXPECT_TRUE(GetCurrentNode()->GetFlags() & kFlagCheck);
    EXPECT_TRUE(EngineMatchesTreeBeforeLastMove());
}

TEST_F(GameFlow, OpeningAGameFileBringsTreeAndEngineToItsLine) {
    StartTwoPlayerGame();
    Play({"e2e4", "e7e5", "g1f3"});
    PostGameCommand(kCmdHalt);
    const std::string path = install.Path() + "/three.gam";
    ASSERT_TRUE(app.WriteTreeFile(path.c_str()));
    PostGameCommand(kCmdGo);
    PostGameCommand(kCmdNewGame);
    ASSERT_EQ(LineCount(), 1);

    PostCommandWith(kCmdOpenGame, path.c_str());
    ASSERT_EQ(LineCount(), 4);
    EXPECT_STREQ(GetCurrentNode()->GetMoveText(), "g1f3");
    EXPECT_EQ(GetSideToMove(), 1);
    Play({"b8c6"});  // the engine checks it in the loaded game's position
    EXPECT_TRUE(EngineMatchesTreeBeforeLastMove());
}

TEST_F(GameFlow, AnEngineToMoveInAnOpenedGamePlaysOnFromItsLine) {
    StartTwoPlayerGame();
    Play({"e2e4", "e7e5", "g1f3"});
    PostGameCommand(kCmdHalt);
    const std::string path = install.Path() + "/three.gam";
    ASSERT_TRUE(app.WriteTreeFile(path.c_str()));
    PostGameCommand(kCmdGo);
    StartGameVsEngine();  // White the user, Black the engine
    ASSERT_TRUE(IsBlackEngine());

    PostCommandWith(kCmdOpenGame, path.c_str());
    ASSERT_TRUE(PumpUntil([&] { return board.opponentMoves.size() == 1; }));
    ASSERT_EQ(LineCount(), 5);
    EXPECT_STREQ(GetLineNode(3)->GetMoveText(), "g1f3");
    EXPECT_STREQ(GetCurrentNode()->GetMoveText(), board.opponentMoves[0].c_str());
    EXPECT_TRUE(PumpUntil([&] { return GetSideToMove() == 0; }));
    EXPECT_TRUE(EngineMatchesTreeBeforeLastMove());
}

// A set-up position with Black to move and no moves yet, saved, and opened after a new game.
TEST_F(GameFlow, ASavedSetUpWithoutMovesReopensAtItsPositionWithItsSide) {
    StartTwoPlayerGame();
    const Board setup = BoardOf("Ke1 Ra1 ke8 pd5");
    ASSERT_TRUE(WritePositionFile(setup, 1));
    CChessDoc::SendPosition(1, &setup);
    PostGameCommand(kCmdHalt);
    const std::string path = install.Path() + "/setup.gam";
    ASSERT_TRUE(app.WriteTreeFile(path.c_str()));
    PostGameCommand(kCmdGo);
    PostGameCommand(kCmdNewGame);
    ASSERT_EQ(GetLineNode(0)->board, StartingBoard());

    PostCommandWith(kCmdOpenGame, path.c_str());
    ASSERT_EQ(LineCount(), 1);
    EXPECT_EQ(GetLineNode(0)->board, setup);
    EXPECT_EQ(GetSideToMove(), 1);
    CChessDoc::SendMove("e2e4");  // the engine must not be at the starting position
    EXPECT_EQ(Status(), kMoveRefused);
    CChessDoc::SendMove("a1a8");  // nor White to move
    EXPECT_EQ(Status(), kMoveRefused);
    Play({"d5d4", "a1a8"});
    EXPECT_TRUE(EngineMatchesTreeBeforeLastMove());
}

int g_waitCursorDepth = 0;

// A jump replays the line under the wait cursor and takes the side to move from the root's side.
TEST_F(GameFlow, AJumpInASetUpGameWithBlackToMoveKeepsTheSides) {
    FlowHooks().beginWaitCursor = [] { ++g_waitCursorDepth; };
    FlowHooks().endWaitCursor = [] { --g_waitCursorDepth; };
    struct DepthAtReplay : BoardDriver {
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == UM_CLEAR_CAPTURED)
                depths.push_back(g_waitCursorDepth);
            return BoardDriver::WindowProc(message, wParam, lParam);
        }
        std::vector<int> depths;
    } replay;
    StartTwoPlayerGame();
    const Board setup = BoardOf("Ke1 Ra1 ke8 pd5");
    ASSERT_TRUE(WritePositionFile(setup, 1));
    CChessDoc::SendPosition(1, &setup);
    Play({"d5d4", "e1d2", "e8e7", "d2d3"});
    HWND driver = win::AttachWindow(&replay);
    g_hBoardView = driver;

    JumpToNode(GetLineNode(2));
    EXPECT_EQ(LineCount(), 3);
    EXPECT_EQ(GetSideToMove(), 1);
    ASSERT_EQ(replay.depths.size(), 1u);
    EXPECT_GT(replay.depths[0], 0) << "the replay ran without the wait cursor";
    EXPECT_EQ(g_waitCursorDepth, 0);
    CChessDoc::SendMove("d2c3");  // White is not to move
    EXPECT_EQ(Status(), kMoveRefused);
    Play({"e8d7"});
    EXPECT_TRUE(EngineMatchesTreeBeforeLastMove());

    g_hBoardView = board.Handle();
    win::DetachWindow(driver);
    FlowHooks().beginWaitCursor = nullptr;
    FlowHooks().endWaitCursor = nullptr;
}

// A loss on time ends the line and is no move: a jump to it (as after the game's review) leaves
// the side that ran out of time to move, as the game left it.
TEST_F(GameFlow, AJumpToALossOnTimeKeepsTheSideThatLost) {
    StartTwoPlayerGame();
    Play({"e2e4", "e7e5"});
    ASSERT_EQ(GetSideToMove(), 0);
    PostGameCommand(kCmdHalt);
    MoveRecord* current = GetCurrentNode();
    ASSERT_NE(current, nullptr);
    MoveRecord* ending = AllocMoveRecord();
    ASSERT_NE(ending, nullptr);
    ending->InitTimeLoss(false, *current);
    ending->LinkToParent(*current);
    ASSERT_TRUE(app.m_trees.PushLineNode(ending));
    ASSERT_EQ(LineCount(), 4);

    JumpToNode(GetLineNode(3));
    EXPECT_EQ(LineCount(), 4);
    EXPECT_EQ(GetSideToMove(), 0) << "the ending was counted as a move";
}

TEST_F(GameFlow, BookBuildingWritesTheMovesIntoTheBook) {
    StartDefaultGame();
    ASSERT_TRUE(PumpUntil([&] { return board.opponentMoves.size() == 1; }));
    PostCommandWith(kCmdBookStart, "");  // byte 1 zero: the white book
    EXPECT_TRUE(IsTwoHumanGame());
    EXPECT_EQ(app.m_bookBuilding, 1);
    EXPECT_EQ(LineCount(), 1);
    Play({"d2d4", "d7d5"});
    PostGameCommand(kCmdBookEnd);
    EXPECT_EQ(app.m_bookBuilding, 0);
    EXPECT_EQ(LineCount(), 1);

    GameTrees books;
    ASSERT_TRUE(books.OpenBookIn((install.Path() + "/").c_str(), "wopen.bk"));
    MoveRecord* root = books.GetBookLineNode(0);
    ASSERT_NE(root, nullptr);
    EXPECT_GT(root->GetFirstChildIndex(), 0u);  // the moves went into the book
    books.CloseBook();
    Play({"e2e4"});
    EXPECT_TRUE(EngineMatchesTreeBeforeLastMove());
}

TEST_F(GameFlow, LossOnTimeEndsTheGameWithItsNode) {
    StartTwoPlayerGame();
    Play({"e2e4"});
    PostGameCommand(kCmdTimeLoss);  // Black, to move, has run out of time
    MoveRecord* node = GetCurrentNode();
    EXPECT_STREQ(node->GetMoveText(), "time");
    EXPECT_TRUE(node->GetFlags() & kFlagTimeLoss);
    EXPECT_TRUE(PumpUntil([&] { return board.gameOverFlags >= 0; }));
    EXPECT_TRUE(board.gameOverFlags & kFlagTimeLoss);
    CChessDoc::SendMove("e7e5");  // the game has ended
    EXPECT_EQ(Status(), kMoveRefused);
}

// ---- Engines that misbehave ------------------------------------------------------------------

// The referee engine is a fake that answers the moves of 1. e4 e5 and, asked to take back, says
// something else and ends.
class GameFlowWithEndingEngine : public GameFlow {
  protected:
    void PrepareInstall() override {
        InstallFakeEngine(install.Path(), "queen",
                          {{"e2e4", "HUM e2-e4\n\n)"},
                           {"e7e5", "HUM e7-e5\n\n)"},
                           {"t", "thinking about it\n", 1, true}});
    }
};

TEST_F(GameFlowWithEndingEngine, TakeBackEndsWhenTheEngineEndsWithoutItsBoard) {
    static std::atomic<int> stopped{0};
    stopped = 0;
    core::SetMessageHandler([](const char* t) {
        if (core::ResourceText(kTextEngineStopped) == t)
            ++stopped;
    });
    StartTwoPlayerGame();
    Play({"e2e4", "e7e5"});
    {
        HangGuard guard(kWaitMs, "the take-back");
        PostGameCommand(kCmdTakeBack);
    }
    EXPECT_TRUE(app.m_pEngine->HasEnded());
    EXPECT_EQ(LineCount(), 2);  // the tree is taken back all the same
    EXPECT_TRUE(PumpUntil([] { return stopped.load() > 0; }));
    EXPECT_EQ(stopped.load(), 1) << "the engine's end is told once";
    core::SetMessageHandler(nullptr);
}

// The character's engine is a fake king that keeps a log of what it is sent.
class GameFlowWithLoggedKing : public GameFlow {
  protected:
    void PrepareInstall() override { InstallFakeEngine(install.Path(), "king", {}); }
    void SetUp() override {
        GameFlow::SetUp();
        InstallComputerOpponents();
    }
    void TearDown() override {
        GameFlow::TearDown();
        FlowHooks() = GameFlowHooks{};
    }
};

TEST_F(GameFlowWithLoggedKing, ACharactersLinesReachTheEngineThatPlaysForIt) {
    PostSetPlayer(1, kFirstCharacter);  // Black: the first character
    ASSERT_TRUE(app.m_pBlack && app.m_pBlack->GetType() == kTypePersonality);
    ASSERT_NE(app.m_pEngine, nullptr);
    EXPECT_EQ(app.m_pEngine->GetMode(), 1);
    const std::vector<std::string> sent = FakeEngineLog(install.Path(), "king");
    auto newGame = std::find(sent.begin(), sent.end(), "n");
    ASSERT_NE(newGame, sent.end()) << "the king never got its new game";
    auto zLine = std::find_if(newGame, sent.end(),
                              [](const std::string& line) { return line.rfind("z ", 0) == 0; });
    EXPECT_NE(zLine, sent.end()) << "the character's \"z\" line went to another engine";
}

}  // namespace
