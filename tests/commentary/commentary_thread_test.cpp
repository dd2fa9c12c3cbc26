// The commentary's move analysis through a real queue: what each kind of ply posts, with a
// scripted analysis engine (a device that answers the protocol's words) and real trees and
// books; and the whole thread ending on a refused search with its stop record.
#include "commentary/commentary_thread.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "commentary/judge_tables.h"
#include "commentary/spool_producers.h"
#include "commentary/spool_queue.h"
#include "common/temp_tree.h"
#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/engine.h"
#include "core/engine_device.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"

// The sound forwarding lives above the core.
void CChessApp::ResetSoundState() {}
void CChessApp::DeleteSound() {}

namespace {

// The analysis engine's side of the pipe: a move gets "HUM" (or the scripted refusal), "g" and
// "m" the next scripted search answer, every other line ")".
class ScriptedQueen : public EngineDevice {
  public:
    std::deque<std::string> searches;  // answers to "g" and "m", in order
    std::string moveAnswer;            // empty: "HUM <move>\n...)"
    std::string output, written;
    bool ended = false;

    bool Write(const void* bytes, DWORD count) override {
        if (ended)
            return false;
        std::string text(static_cast<const char*>(bytes), count);
        written += text;
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        if (text == "g\r\n" || text == "m\r\n" || text == "g") {
            if (searches.empty()) {
                output += "No more alt\n)";
            } else {
                output += searches.front();
                searches.pop_front();
            }
        } else if (text.size() == 4 && text[1] >= '1' && text[1] <= '8') {
            output += moveAnswer.empty()
                          ? "HUM " + text.substr(0, 2) + "-" + text.substr(2) + "\nWhite to move\n)"
                          : moveAnswer;
        } else {
            output += ")";
        }
        return true;
    }
    DWORD Peek(char* buffer, DWORD size) override {
        const DWORD n = std::min<DWORD>(size, DWORD(output.size()));
        if (buffer && n)
            std::memcpy(buffer, output.data(), n);
        return n;
    }
    DWORD Read(char* buffer, DWORD size, DWORD) override {
        const DWORD n = std::min<DWORD>(size, DWORD(output.size()));
        std::memcpy(buffer, output.data(), n);
        output.erase(0, n);
        return n;
    }
    bool HasEnded() override { return ended; }
    bool WaitForExit(DWORD) override { return ended; }
    void Kill() override { ended = true; }
};

// A "COMP" answer with its score line.
std::string Comp(const char* move, const char* score, const char* pv) {
    std::string m(move);
    return "COMP " + m.substr(0, 2) + "-" + m.substr(2) + "\n#It 5 " + score + " t1 n100 s1000 " +
           pv + "\nWhite to move\n)";
}

struct Rec {
    std::uint32_t kind, code;
    std::string text;
    std::uint16_t value;
    MoveRecord *a, *b, *node;
};

class Commentary : public ::testing::Test {
  protected:
    void SetUp() override {
        InitializeCriticalSection(&app.m_commandLock);
        app.m_sharedBoard.SetLock(&app.m_commandLock);
        app.m_sharedBoard.Reset();  // the roots hold the starting position
        folderText = folder.Root() + "/";
        app.m_installFolder = strdup(folderText.c_str());
        app.m_trees.SetInstallFolder(folderText);
        app.m_trees.Activate();
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        auto device = std::make_unique<ScriptedQueen>();
        queen = device.get();
        app.m_pAnalysisEngine = new QueenEngine(2, std::move(device));
        app.m_pSpoolQueue = new SpoolQueue(&app.m_commandLock);
        app.m_pWhite = &user;
        computer.SetType(kTypeAdaptive);
        app.m_pBlack = &computer;
        CommentaryMode = 1;
        PlayQualityCount = PlayQualitySum = 0.0f;
        PlayQualityFactor = 1.75f;
    }
    void TearDown() override {
        CommentaryMode = 0;
        app.m_pWhite = app.m_pBlack = nullptr;
        delete app.m_pSpoolQueue;
        app.m_pSpoolQueue = nullptr;
        app.DeleteEngine(app.m_pAnalysisEngine);
        app.m_trees.CloseBook();
        app.m_trees.CloseTree();
        std::free(app.m_installFolder);
        app.m_installFolder = nullptr;
        DeleteCriticalSection(&app.m_commandLock);
    }

    // Plays the moves into the game line.
    MoveRecord* Play(const std::vector<const char*>& moves) {
        MoveRecord* node = app.m_trees.GetCurrentNode();
        for (const char* m : moves) {
            node = FindOrAddChild(*node, m, 0);
            EXPECT_NE(node, nullptr) << m;
            app.m_trees.PushLineNode(node);
        }
        return node;
    }
    // Writes the moves as one line of the book "test.bk", opens it and follows it in the book
    // line as far as the game does.
    void MakeBook(const std::vector<const char*>& moves) {
        ASSERT_TRUE(app.m_trees.CreateBook("test.bk"));
        MoveRecord* node = CurrentTree()->Node(CurrentTree()->Root());
        for (const char* m : moves)
            node = FindOrAddChild(*node, m, 0);
        app.m_trees.CloseTree();
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        ASSERT_TRUE(app.m_trees.OpenBookIn(folderText.c_str(), "test.bk"));
        GameTreeFile* book = CurrentBook();
        std::uint32_t at = book->Root();
        for (const char* m : moves) {
            std::uint32_t child = book->Node(at)->GetFirstChildIndex();
            while (child && std::strncmp(book->Node(child)->GetMoveText(), m, 4) != 0)
                child = book->Node(child)->GetNextSiblingIndex();
            ASSERT_NE(child, 0u) << m;
            app.m_trees.PushBookNode(at = child);
        }
    }
    std::vector<Rec> Take() {
        std::vector<Rec> out;
        for (std::uint32_t n = app.m_pSpoolQueue->GetCount(); n > 0; --n) {
            std::unique_ptr<SpoolRecord> r;
            app.m_pSpoolQueue->Get(r);
            out.push_back({r->kind, r->code, r->text ? r->text : "", r->value, r->nodeA, r->nodeB,
                           r->commentNode});
        }
        return out;
    }
    static std::vector<std::uint32_t> Codes(const std::vector<Rec>& recs) {
        std::vector<std::uint32_t> codes;
        for (const Rec& r : recs)
            codes.push_back(r.code);
        return codes;
    }

    testing_support::TempTree folder;
    std::string folderText;
    CChessApp app;
    ScriptedQueen* queen = nullptr;
    LocalPlayer user{0};
    LocalPlayer computer{1};
};

TEST_F(Commentary, ABookPlyIsAnnouncedAndReplayedToTheEngine) {
    MakeBook({"e2e4"});
    Play({"e2e4"});
    EXPECT_EQ(FeedOpeningPly(1), kPlyDone);
    const std::vector<Rec> recs = Take();
    ASSERT_EQ(Codes(recs), (std::vector<std::uint32_t>{238, 204, 207, 77}));
    EXPECT_EQ(recs[0].a, CurrentBook()->Node(CurrentBook()->Root()));
    EXPECT_TRUE(clips::kFirstPlyLeadIn.Contains(recs[1].value));
    EXPECT_EQ(recs[2].text, "e4");
    EXPECT_EQ(recs[3].text, "e2e4");
    EXPECT_NE(queen->written.find(std::string("e2e4\0", 5)), std::string::npos);
}

TEST_F(Commentary, ACastlingBookPlyPostsTheMoveTwice) {
    const std::vector<const char*> line = {"e2e4", "e7e5", "g1f3", "b8c6", "f1c4", "f8c5", "e1g1"};
    MakeBook(line);
    Play(line);
    EXPECT_EQ(FeedOpeningPly(7), kPlyDone);
    const std::vector<Rec> recs = Take();
    ASSERT_EQ(Codes(recs), (std::vector<std::uint32_t>{238, 204, 77, 77}));
    EXPECT_EQ(recs[1].value, clips::kShortCastleOdd);
    EXPECT_EQ(recs[2].text, "e1g1");
    EXPECT_EQ(recs[3].text, "e1g1");
}

TEST_F(Commentary, IllegalAfterABookMoveEndsTheCommentary) {
    MakeBook({"e2e4"});
    Play({"e2e4"});
    queen->moveAnswer = "Illegal\n)";
    EXPECT_EQ(FeedOpeningPly(1), kCommentaryEnds);
}

TEST_F(Commentary, EndsOfTheGamePostTheirComments) {
    struct Row {
        const char* name;
        std::uint16_t flag;
        int result;
        std::vector<std::uint32_t> tail;  // the last codes
    } rows[] = {
        {"resignation", kFlagResignation, kPlyResigned, {204}},
        {"stalemate", kFlagStalemate, kCommentaryEnds, {204, 210, 204, 210}},
        {"insufficient material", kFlagInsufficient, kCommentaryEnds, {204, 210}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        MoveRecord* N = Play({"e2e4", "e7e5"});
        N->flags |= r.flag;
        queen->searches = {Comp("e7e5", "+ 0.00", "e7e5 g1f3")};
        EXPECT_EQ(AnalysePly(2), r.result);
        const std::vector<Rec> recs = Take();
        ASSERT_GE(recs.size(), r.tail.size());
        const std::vector<std::uint32_t> codes = Codes(recs);
        EXPECT_EQ(std::vector<std::uint32_t>(codes.end() - r.tail.size(), codes.end()), r.tail);
        if (r.flag == kFlagStalemate) {
            const Rec* end = &recs[recs.size() - 4];
            EXPECT_EQ(end[0].value, clips::kStalemateFirst);
            EXPECT_EQ(end[1].value, 600);
            EXPECT_TRUE(clips::kEndStalemate.Contains(end[2].value));
            EXPECT_EQ(end[3].value, 3000);
        }
        if (r.flag == kFlagResignation) {
            EXPECT_EQ(recs.size(), 1u);  // nothing analysed
            EXPECT_TRUE(clips::kResignEven.Contains(recs[0].value));
        }
    }
}

TEST_F(Commentary, TheUsersMateGetsAMateClipAndNoError) {
    MoveRecord* N = Play({"f2f3", "e7e5", "g2g4", "d8h4"});
    N = Play({});
    // The user (White) to mate is simulated on a user ply: ply 5.
    MoveRecord* mate = Play({"a2a3"});
    mate->flags |= kFlagMate;
    queen->searches = {Comp("a2a3", "+mate 1", "a2a3++")};
    EXPECT_EQ(AnalysePly(5), kCommentaryEnds);
    const std::vector<Rec> recs = Take();
    int mateClips = 0;
    for (const Rec& r : recs) {
        EXPECT_NE(r.code, kSpoolComment) << "a verdict text";
        mateClips += r.code == kSpoolClip && clips::kUserMates.Contains(r.value);
    }
    EXPECT_EQ(mateClips, 1);
    EXPECT_FLOAT_EQ(mate->GetScore(), 1000.0f);
    EXPECT_FLOAT_EQ(PlayQualityCount, 1.0f);  // error 0 counted
    EXPECT_FLOAT_EQ(LastCommentScore, -1000.0f);
    (void)N;
}

// The played move is not among the alternatives, so its score is read afresh: a failed read
// leaves the ply unscored.
TEST_F(Commentary, AFailedScoreReadLeavesThePlyUnscored) {
    struct Row {
        const char* name;
        std::deque<std::string> searches;
        bool scored;
    } rows[] = {
        {"no answer to the score search", {Comp("d2d4", "+ 0.40", "d2d4 d7d5 c2c4")}, false},
        {"COMP without a score line: score 0, no side line",
         {Comp("d2d4", "+ 0.40", "d2d4 d7d5 c2c4"), "COMP e7-e5\nWhite to move\n)"},
         true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        MoveRecord* N = Play({"a2a3"});
        N->score = 0.0f;
        LastCommentScore = 5.0f;
        SetLastScore(7, 5.0f);
        PlayQualityCount = 0.0f;
        queen->searches = r.searches;
        EXPECT_EQ(AnalysePly(1), kPlyNotInBook);
        for (const Rec& rec : Take())
            EXPECT_NE(rec.code, kSpoolComment);
        EXPECT_EQ(app.m_trees.GetLineNode(0)->GetFirstChild()->GetNextSibling(), nullptr)
            << "no side line";
        if (r.scored) {
            EXPECT_FLOAT_EQ(PlayQualityCount, 1.0f);
            EXPECT_EQ(GetLastScore().ply, 1);
        } else {
            EXPECT_FLOAT_EQ(PlayQualityCount, 0.0f);
            EXPECT_FLOAT_EQ(LastCommentScore, 5.0f);
            EXPECT_EQ(GetLastScore().ply, 7);
        }
    }
}

// A refused search ends the commentary: the thread posts its stop record and clears the flag.
TEST_F(Commentary, ARefusedSearchEndsTheThreadWithItsStopRecord) {
    Play({"a2a3"});
    app.m_publishedLineCount = 2;
    queen->searches = {"Illegal\n)"};
    CommentaryRunning = true;
    std::thread thread([] { CommentaryThreadProc(nullptr); });
    std::vector<Rec> recs;
    for (;;) {
        std::unique_ptr<SpoolRecord> r;
        ASSERT_EQ(app.m_pSpoolQueue->Get(r), SpoolStatus::kOk);
        recs.push_back({r->kind, r->code, "", r->value, nullptr, nullptr, nullptr});
        if (r->kind == SpoolRecord::kStop)
            break;
    }
    thread.join();
    EXPECT_FALSE(CommentaryRunning);
    ASSERT_GE(recs.size(), 2u);
    EXPECT_EQ(recs[0].code, kSpoolStep);
    for (const Rec& r : recs)
        EXPECT_NE(r.code, kSpoolComment);
    // The abandoned search is settled: a new game stops whatever the engine still does.
    EXPECT_NE(queen->written.find(std::string("n\r\n\0", 4)), std::string::npos);
}

// A game that ends on the user's book move still has that ply in the book line, pushed once
// however many look.
TEST_F(Commentary, AGameEndingOnTheUsersBookMoveFeedsItAsABookPly) {
    MakeBook({"e2e4", "e7e5", "d1h5"});
    app.m_trees.Line().bookLine.SetCount(3);  // the game has not followed the book to ply 3 yet
    MoveRecord* last = Play({"e2e4", "e7e5", "d1h5"});
    last->flags |= kFlagDraw;
    EXPECT_TRUE(GameEndedAtPly(3));
    EXPECT_TRUE(GameEndedAtPly(3));
    EXPECT_EQ(app.m_trees.Line().bookLine.Count(), 4);
    EXPECT_EQ(FeedOpeningPly(3), kPlyDone);
    const std::vector<Rec> recs = Take();
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs[0].code, kSpoolStep);
    EXPECT_EQ(recs.back().text, "d1h5");
}

// Stopping a commentary in the middle of a search that never ends, or losing the engine there:
// both threads end and are joined, and the engine is left searching nothing.
TEST_F(Commentary, AStopOrALostEngineDuringAPlyEndsBothThreads) {
    InstallCommentaryHooks();
    for (bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "engine lost" : "stopped");
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        Play({"a2a3"});
        app.m_publishedLineCount = 2;
        queen->searches = {""};  // the search gets no answer
        queen->written.clear();
        FlowHooks().startCommentary();
        EXPECT_TRUE(CommentaryRunning);
        // Wait until the search is out.
        for (int i = 0; i < 400 && queen->written.find("g\r\n") == std::string::npos; ++i)
            Sleep(25);
        ASSERT_NE(queen->written.find("g\r\n"), std::string::npos);
        if (killed) {
            queen->ended = true;
            for (int i = 0; i < 400 && CommentaryRunning; ++i)
                Sleep(25);
            EXPECT_FALSE(CommentaryRunning) << "the commentary noticed the lost engine";
        }
        FlowHooks().stopCommentary();
        EXPECT_FALSE(CommentaryRunning);
        EXPECT_EQ(app.m_commentaryThread, nullptr);
        EXPECT_EQ(app.m_spoolThread, nullptr);
        if (!killed) {
            EXPECT_NE(queen->written.find(std::string("n\r\n\0", 4)), std::string::npos);
        }
        queen->ended = false;
    }
    FlowHooks() = GameFlowHooks{};
}

}  // namespace
