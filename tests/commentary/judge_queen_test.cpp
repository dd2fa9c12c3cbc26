// The judge with the real queen as analysis engine: a user who hangs the queen gets the
// blunder verdict, its text on the node and the engine's better line as marked side lines.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commentary/commentary_thread.h"
#include "commentary/judge_tables.h"
#include "commentary/spool_producers.h"
#include "commentary/spool_queue.h"
#include "commentary/spool_thread.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/engine.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"

// Plays a fixed game into a real CChessApp's tree, feeds its earlier moves to a live queen engine
// and has AnalysePly judge the last one while a second thread runs the spool. The verdict is then
// read back from the tree itself: the score and comment on the judged node, and the side line
// added beside it. The app, its lock, the engine and the install folder must all be in place
// before the first move is sent, and the spool thread must be joined before the nodes are read.
void CChessApp::ResetSoundState() {}
void CChessApp::DeleteSound() {}

namespace {

// A comment passes if it contains one of these, so other text may stand around the verdict.
const char* const kBlunderTexts[] = {"A very bad choice.", "A blunder.", "A very serious error.",
                                     "Very bad.", "A very big mistake."};

TEST(JudgeWithTheQueen, AHungQueenIsABlunderWithItsBetterLineBeside) {
    testing_support::TempTree folder;
    const std::string install = folder.Root() + "/";
    const char* stage = std::getenv("KESTRIX_STAGE");
    ASSERT_NE(stage, nullptr);
    for (const char* name : {"run386", "king", "queen", "tavrel"})
        std::filesystem::create_symlink(std::string(stage) + "/kestrix/" + name, install + name);

    CChessApp app;
    // The board and the spool queue both keep to this one lock by address, so it is set up before
    // either gets it and deleted last.
    InitializeCriticalSection(&app.m_commandLock);
    app.m_sharedBoard.SetLock(&app.m_commandLock);
    app.m_sharedBoard.Reset();
    app.m_installFolder = strdup(install.c_str());
    app.m_trees.SetInstallFolder(install);
    app.m_trees.Activate();
    ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
    EngineSettings settings;
    settings.installFolder = install;
    // The settings are static and carry the install folder, so they are set before the engine is
    // constructed.
    Engine::SetSettings(settings);
    auto* queen = new QueenEngine(2);
    ASSERT_TRUE(queen->IsStarted());
    app.m_pAnalysisEngine = queen;
    LocalPlayer user(0), computer(1);
    computer.SetType(kTypeAdaptive);
    app.m_pWhite = &user;
    app.m_pBlack = &computer;
    CommentaryMode = 1;

    // Seventeen plies; the last, White's queen to g5, hangs it to the h-pawn.
    const std::vector<const char*> moves = {"e2e4", "e7e5", "b1c3", "b8c6", "d2d3", "d7d6",
                                            "f1e2", "f8e7", "g1f3", "g8f6", "e1g1", "e8g8",
                                            "a2a3", "a7a6", "d1d2", "h7h6", "d2g5"};
    MoveRecord* node = app.m_trees.GetCurrentNode();
    // Each move becomes a child of the one before and is pushed on the line, so a line index
    // equals its ply: "d2g5" is number 17, an odd ply and so White's, the user's.
    for (const char* m : moves) {
        node = FindOrAddChild(*node, m, 0);
        ASSERT_NE(node, nullptr);
        app.m_trees.PushLineNode(node);
    }
    // Stops at ply 16; the blunder itself is left for AnalysePly(17).
    for (int ply = 1; ply < 17; ++ply)
        SendMoveToAnalyser(app.m_trees.GetLineNode(ply));

    app.m_pSpoolQueue = new SpoolQueue(&app.m_commandLock);
    std::thread spool([&] { SpoolThreadProc(app.m_pSpoolQueue); });
    EXPECT_EQ(AnalysePly(17), kPlyNotInBook);
    // Posted only after the analysis returns; the join then ensures that nothing on the spool
    // thread still uses the queue or the nodes.
    PostSpoolStop();
    spool.join();

    MoveRecord* N = app.m_trees.GetLineNode(17);
    MoveRecord* P = app.m_trees.GetLineNode(16);
    EXPECT_LT(N->GetScore(), -4.0f) << "the queen is lost";
    const char* comment = N->GetComment();
    ASSERT_NE(comment, nullptr);
    bool verdict = false;
    for (const char* t : kBlunderTexts)
        verdict = verdict || std::strstr(comment, t);
    EXPECT_TRUE(verdict) << comment;
    // The better line is a side line beside the blunder, with the better-move text on its
    // first node, and every node's marks taken from the engine's words.
    MoveRecord* better = P->GetFirstChild()->GetNextSibling();
    ASSERT_NE(better, nullptr);
    // Only the first four characters, the from and to squares, are compared.
    EXPECT_STREQ(std::string(better->GetMoveText(), 4).c_str(), BestMoveText);
    ASSERT_NE(better->GetComment(), nullptr);
    int depth = 0;
    for (MoveRecord* n = better; n; n = n->GetFirstChild()) {
        ++depth;
        EXPECT_TRUE(n->GetFlags() & kFlagMove);
    }
    EXPECT_GE(depth, 2) << "the line is played out from ply 14 on";
    EXPECT_FLOAT_EQ(PlayQualityCount, 1.0f);

    delete app.m_pSpoolQueue;
    app.m_pSpoolQueue = nullptr;
    // The players are locals declared after the app and so are destroyed before it; its pointers
    // to them are cleared first.
    app.m_pWhite = app.m_pBlack = nullptr;
    CommentaryMode = 0;
    app.DeleteEngine(app.m_pAnalysisEngine);
    app.m_trees.CloseTree();
    // Pairs with the strdup above, hence free and not delete.
    std::free(app.m_installFolder);
    app.m_installFolder = nullptr;
    DeleteCriticalSection(&app.m_commandLock);
}

}  // namespace
