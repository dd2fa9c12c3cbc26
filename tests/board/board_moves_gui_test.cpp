// Playing moves on the board view: the opponent's moves as the game thread sends them, the
// user's drops answered by a stand-in game thread, and take-back of every kind, all over real
// records on the current line.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "board/board_geometry.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/capture_log.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/resource.h"
#include "platform/win/library.h"
#include "support/board_fixtures.h"

namespace {

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "board_moves_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

std::string g_status;

using board_test::FlatGeometry;
using board_test::Piece;

class BoardMoves : public ::testing::Test {
  protected:
    void SetUp() override {
        InitializeCriticalSection(&app.m_commandLock);
        InitializeCriticalSection(&app.m_sideToMoveLock);
        app.m_sharedBoard.SetLock(&app.m_commandLock);
        app.m_fanMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_junkMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_trees.SetInstallFolder(folder.Root() + "/");
        app.m_trees.Activate();
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        app.m_pWhite = new LocalPlayer(0);
        app.m_pBlack = new LocalPlayer(1);
        app.m_gameReady = 1;
        FlowHooks().setStatusBarText = [](const char* text) { g_status = text; };
        g_status.clear();
        g_refusedMoves = 0;
        ResetCaptureLog();
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            boxes.push_back(text);
            return IDOK;
        });
        geometry.Lay(&view);
        view.m_pGeometry = &geometry;
    }
    void TearDown() override {
        StopGameThread();
        view.m_pGeometry = nullptr;
        for (CChessPiece*& piece : view.m_pieces) {
            if (piece)
                view.m_pieceList.Remove(piece);
            delete piece;
            piece = nullptr;
        }
        win::SetMessageBoxResponder(nullptr);
        FlowHooks().setStatusBarText = nullptr;
        app.DeletePlayer(app.m_pWhite);
        app.DeletePlayer(app.m_pBlack);
        app.m_trees.CloseTree();
    }

    void StartFrom(std::initializer_list<Piece> pieces) {
        board_test::StartFrom(view, geometry, pieces);
    }
    // Appends the move to the line as the game thread does, giving its flags.
    WORD Record(const char* text, int code = kCodeNone) {
        MoveRecord* previous = GetCurrentNode();
        MoveRecord* node = AllocMoveRecord();
        EXPECT_TRUE(node->InitFromMove(text, *previous, code)) << text;
        node->LinkToParent(*previous);
        app.m_trees.PushLineNode(node);
        return node->GetFlags();
    }
    void Opponent(const char* text, int code = kCodeNone) {
        view.OnEngineMoveDone(Record(text, code), text);
    }
    // The game thread's take-back: the board hears the count before the line is cut.
    void TakeBack() {
        const int count = LineCount();
        app.m_trees.Line().line.SetCount(count - 1);
        view.OnTakeBack(count);
    }
    int LineCount() const { return app.m_trees.Line().line.Count(); }

    CChessPiece* On(const char* square) { return view.FindPieceOn(square[1], square[0]); }
    std::string KindOn(const char* square) {
        CChessPiece* p = On(square);
        if (!p)
            return "-";
        return std::string(1, p->IsBlack() ? 'b' : 'w') + "prbqkn"[p->GetKind()];
    }
    std::set<std::string> Occupied() {
        std::set<std::string> squares;
        for (CChessPiece* p : view.m_pieces)
            if (p && p->IsOnBoard())
                squares.insert(std::string{p->GetFile(), p->GetRank()});
        return squares;
    }

    // A stand-in for the game thread: it answers each user move, accepting the moves of
    // `legal` (appended to the line) and refusing the rest with `refusal`.
    void StartGameThread(std::set<std::string> legal) {
        gameThread = std::thread([this, legal] {
            while (WaitForSingleObject(app.m_fanMailEvent, INFINITE) == WAIT_OBJECT_0) {
                EnterCriticalSection(&app.m_commandLock);
                const std::string move(reinterpret_cast<const char*>(app.m_commandBlock + 1), 4);
                const BYTE command = app.m_commandBlock[0];
                LeaveCriticalSection(&app.m_commandLock);
                if (command != kCmdUserMove)
                    return;
                submitted.push_back(move);
                WORD status = refusal;
                if (legal.count(move)) {
                    Record(move.c_str(), replyCodes.count(move) ? replyCodes.at(move) : kCodeNone);
                    status = kMovePlayed;
                }
                EnterCriticalSection(&app.m_commandLock);
                app.m_moveReply[0] = status;
                app.m_moveReply[1] = WORD(LineCount() - 1);
                LeaveCriticalSection(&app.m_commandLock);
                SetEvent(app.m_junkMailEvent);
            }
        });
    }
    void StopGameThread() {
        if (!gameThread.joinable())
            return;
        EnterCriticalSection(&app.m_commandLock);
        app.m_commandBlock[0] = kCmdClose;
        LeaveCriticalSection(&app.m_commandLock);
        SetEvent(app.m_fanMailEvent);
        gameThread.join();
    }
    // Drags the piece on `from` and lets go at the client point.
    void Drag(const char* from, POINT drop) {
        int x = 0, y = 0;
        geometry.SquareToPoint(from[1], from[0], &x, &y, nullptr);
        view.WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, At(POINT{x + 5, y + 5}));
        view.WindowProc(WM_MOUSEMOVE, MK_LBUTTON, At(drop));
        view.WindowProc(WM_LBUTTONUP, 0, At(drop));
    }
    static LPARAM At(POINT p) { return LPARAM(MAKELONG(WORD(p.x), WORD(p.y))); }
    POINT CentreOf(const char* square) {
        int x = 0, y = 0;
        geometry.SquareToPoint(square[1], square[0], &x, &y, nullptr);
        return POINT{x + 5, y + 5};
    }

    testing_support::TempTree folder;
    CChessApp app;
    FlatGeometry geometry;
    CChessBdView view;
    std::thread gameThread;
    std::vector<std::string> submitted;
    // The engine's verdict on a legal move (check, mate), as the stand-in records it.
    std::map<std::string, int> replyCodes;
    WORD refusal = kMoveRefused;
    std::vector<std::string> boxes;
};

TEST_F(BoardMoves, OpponentCaptureSlidesInOntoTheStackAndTheLog) {
    StartFrom({{'e', '1', kWhiteKing},
               {'e', '8', kBlackKing},
               {'e', '4', kWhitePawn},
               {'d', '5', kBlackPawn}});
    Opponent("e4d5");
    EXPECT_EQ(KindOn("d5"), "wp");
    EXPECT_EQ(Occupied(), (std::set<std::string>{"e1", "e8", "d5"}));
    ASSERT_EQ(view.GetCapturedCount(), 1);
    const CapturedPiece& taken = view.GetCaptured(0);
    EXPECT_EQ(taken.colour, 1);
    EXPECT_EQ(taken.kind, kPawnKind);
    EXPECT_EQ(std::string({taken.file, taken.rank}), "d5");
    ASSERT_EQ(CaptureLogCount(), 1);
    EXPECT_EQ(CaptureLogEntry(0), kBlackPawn);

    TakeBack();
    EXPECT_EQ(KindOn("e4"), "wp");
    EXPECT_EQ(KindOn("d5"), "bp");
    EXPECT_EQ(view.GetCapturedCount(), 0);
    EXPECT_EQ(CaptureLogCount(), 0);
}

TEST_F(BoardMoves, CastlingMovesTheRookAndTakesBackBoth) {
    StartFrom({{'e', '1', kWhiteKing}, {'h', '1', kWhiteRook}, {'e', '8', kBlackKing}});
    const WORD flags = Record("e1g1");
    ASSERT_TRUE(flags & kFlagShortCastle);
    view.OnEngineMoveDone(flags, "e1g1");
    EXPECT_EQ(KindOn("g1"), "wk");
    EXPECT_EQ(KindOn("f1"), "wr");
    EXPECT_EQ(Occupied(), (std::set<std::string>{"g1", "f1", "e8"}));
    TakeBack();
    EXPECT_EQ(KindOn("e1"), "wk");
    EXPECT_EQ(KindOn("h1"), "wr");
    EXPECT_EQ(view.GetCapturedCount(), 0);
}

TEST_F(BoardMoves, EnPassantTakesThePawnBesideTheDestination) {
    StartFrom({{'e', '1', kWhiteKing},
               {'e', '8', kBlackKing},
               {'e', '5', kWhitePawn},
               {'d', '7', kBlackPawn}});
    Opponent("d7d5");
    const WORD flags = Record("e5d6");
    ASSERT_TRUE(flags & kFlagEnPassant);
    view.OnEngineMoveDone(flags, "e5d6");
    EXPECT_EQ(KindOn("d6"), "wp");
    EXPECT_EQ(KindOn("d5"), "-");
    ASSERT_EQ(view.GetCapturedCount(), 1);
    TakeBack();
    EXPECT_EQ(KindOn("e5"), "wp");
    EXPECT_EQ(KindOn("d5"), "bp");
    EXPECT_EQ(KindOn("d6"), "-");
    EXPECT_EQ(CaptureLogCount(), 0);
}

TEST_F(BoardMoves, OpponentPromotionChangesTheImageAndMovesNoSecondPiece) {
    StartFrom({{'e', '1', kWhiteKing},
               {'a', '8', kBlackKing},
               {'b', '2', kBlackPawn},
               {'c', '1', kWhiteRook}});
    const WORD flags = Record("b2c1", kCodePromoteQueen);
    ASSERT_TRUE(flags & kFlagPromotion);
    view.OnEngineMoveDone(flags, "b2c1");
    EXPECT_EQ(KindOn("c1"), "bq");
    EXPECT_EQ(Occupied(), (std::set<std::string>{"e1", "a8", "c1"}));

    // Take-back of a promotion with capture: the pawn returns and so does the rook.
    TakeBack();
    EXPECT_EQ(KindOn("b2"), "bp");
    EXPECT_EQ(KindOn("c1"), "wr");
    EXPECT_EQ(view.GetCapturedCount(), 0);
}

TEST_F(BoardMoves, TakeBackOfTheRootOrAResignationChangesNothing) {
    StartFrom({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}});
    view.OnTakeBack(1);
    EXPECT_EQ(Occupied(), (std::set<std::string>{"e1", "e8"}));
    MoveRecord* node = AllocMoveRecord();
    node->InitResignation(false, *GetCurrentNode());
    node->LinkToParent(*GetCurrentNode());
    app.m_trees.PushLineNode(node);
    TakeBack();
    EXPECT_EQ(Occupied(), (std::set<std::string>{"e1", "e8"}));
}

TEST_F(BoardMoves, RefusedDropSlidesBackAndReturnsTheCapturedPiece) {
    StartFrom({{'e', '1', kWhiteKing},
               {'e', '8', kBlackKing},
               {'a', '1', kWhiteRook},
               {'a', '8', kBlackRook}});
    StartGameThread({});
    Drag("a1", CentreOf("a8"));
    ASSERT_EQ(submitted, (std::vector<std::string>{"a1a8"}));
    EXPECT_EQ(g_status, "Illegal move!");
    EXPECT_EQ(KindOn("a1"), "wr");
    EXPECT_EQ(KindOn("a8"), "br");
    EXPECT_EQ(view.GetCapturedCount(), 0);
    EXPECT_EQ(CaptureLogCount(), 0);
    EXPECT_FALSE(view.IsDragging());
    EXPECT_EQ(g_refusedMoves, 1);
}

// A script's move that the game thread refuses is said in a box, and the board is put back as
// for a refused drop: the captured piece returns to its square and leaves the stack.
TEST_F(BoardMoves, ARefusedScriptCaptureIsBoxedAndTheBoardPutBack) {
    StartFrom({{'e', '1', kWhiteKing},
               {'e', '8', kBlackKing},
               {'a', '1', kWhiteRook},
               {'a', '8', kBlackRook}});
    StartGameThread({});
    view.m_importRunning = TRUE;
    EXPECT_EQ(view.PlayScriptMove("a1a8"), 0);
    view.m_importRunning = FALSE;
    ASSERT_EQ(submitted, (std::vector<std::string>{"a1a8"}));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "illegal move!:a1a8");
    EXPECT_EQ(KindOn("a1"), "wr");
    EXPECT_EQ(KindOn("a8"), "br");
    EXPECT_EQ(view.GetCapturedCount(), 0);
    EXPECT_EQ(CaptureLogCount(), 0);
}

TEST_F(BoardMoves, ThirdRefusalShowsTheExplanationOnlyWhenItIsOn) {
    StartFrom({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}, {'a', '1', kWhiteRook}});
    StartGameThread({});
    for (int setting : {0, 1}) {
        SCOPED_TRACE(setting);
        app.m_settings[core::kSetExplanations] = setting;
        g_refusedMoves = 0;
        boxes.clear();
        for (int i = 0; i < 3; ++i)
            Drag("a1", CentreOf("b2"));
        EXPECT_EQ(g_status, "Illegal move!");
        EXPECT_EQ(boxes.size(), size_t(setting));
        if (setting) {
            EXPECT_NE(boxes[0].find("ILLEGAL MOVE:"), std::string::npos);
        }
    }
}

// A move refused because the engine has ended is no illegal move: the piece goes back, the
// status bar tells the engine's end and the refusals in a row do not grow.
TEST_F(BoardMoves, ARefusalBecauseTheEngineStoppedSaysSo) {
    testing_support::RealResources resources;
    ASSERT_TRUE(resources.Loaded());
    StartFrom({{'e', '1', kWhiteKing},
               {'e', '8', kBlackKing},
               {'a', '1', kWhiteRook},
               {'a', '8', kBlackRook}});
    refusal = kMoveEngineStopped;
    StartGameThread({});
    Drag("a1", CentreOf("a8"));
    ASSERT_EQ(submitted, (std::vector<std::string>{"a1a8"}));
    EXPECT_EQ(g_status, resources.Text(kTextEngineStopped));
    EXPECT_EQ(KindOn("a1"), "wr");
    EXPECT_EQ(KindOn("a8"), "br");
    EXPECT_EQ(view.GetCapturedCount(), 0);
    EXPECT_EQ(g_refusedMoves, 0);
}

// An import script's move whose first square is empty: the box names the move after its text,
// and nothing is submitted.
TEST_F(BoardMoves, AScriptMoveFromAnEmptySquareIsBoxedWithItsText) {
    testing_support::RealResources resources;
    ASSERT_TRUE(resources.Loaded());
    StartFrom({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}});
    StartGameThread({});
    EXPECT_EQ(view.PlayScriptMove("d2d4"), 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], resources.Text(kTextScriptNoPiece) + " d2d4");
    EXPECT_TRUE(submitted.empty());
}

TEST_F(BoardMoves, AcceptedDropCapturesAndIsNotUndone) {
    StartFrom({{'e', '1', kWhiteKing},
               {'e', '8', kBlackKing},
               {'a', '1', kWhiteRook},
               {'a', '8', kBlackRook}});
    StartGameThread({"a1a8"});
    Drag("a1", CentreOf("a8"));
    EXPECT_EQ(KindOn("a8"), "wr");
    EXPECT_EQ(view.GetCapturedCount(), 1);
    EXPECT_EQ(CaptureLogEntry(0), kBlackRook);
    EXPECT_EQ(g_refusedMoves, 0);
    EXPECT_EQ(LineCount(), 2);
}

TEST_F(BoardMoves, DropOffTheBoardOrOnItsOwnSquareSubmitsNothing) {
    StartFrom({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}, {'a', '1', kWhiteRook}});
    StartGameThread({});
    Drag("a1", POINT{1000, 1000});
    Drag("a1", CentreOf("a1"));
    EXPECT_TRUE(submitted.empty());
    EXPECT_EQ(KindOn("a1"), "wr");
    EXPECT_EQ(g_refusedMoves, 0);
}

TEST_F(BoardMoves, RefusedReshownMoveWithNothingDraggedPutsThePieceBack) {
    StartFrom({{'e', '1', kWhiteKing},
               {'e', '8', kBlackKing},
               {'a', '1', kWhiteRook},
               {'a', '8', kBlackRook}});
    // The line's next record (past the count) is re-shown; the game thread refuses it.
    Record("a1a8");
    app.m_trees.Line().line.SetCount(1);
    StartGameThread({});
    EXPECT_EQ(view.OnReshowMove(), 1);
    EXPECT_EQ(submitted, (std::vector<std::string>{"a1a8"}));
    EXPECT_EQ(KindOn("a1"), "wr");
    EXPECT_EQ(KindOn("a8"), "br");
    // And with no move buffer at all.
    view.CancelDrop();
}

TEST_F(BoardMoves, TheOpponentMovesStatusTextCarriesTheCutScore) {
    struct Case {
        float score;
        const char* text;
    } cases[] = {
        {0.05f, "0.05"}, {-0.05f, "-0.05"}, {1.257f, "1.25"}, {-12.999f, "-12.99"}, {0.0f, "0.00"}};
    for (const Case& c : cases) {
        char text[32];
        CChessBdView::FormatEval(c.score, text, sizeof text);
        EXPECT_STREQ(text, c.text) << c.score;
    }
    // Against a type-0 engine the status bar shows it after the opponent's move.
    app.DeletePlayer(app.m_pWhite);
    app.m_pWhite = new EngineOpponent(0);
    StartFrom({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}, {'a', '1', kWhiteRook}});
    const WORD flags = Record("a1a2");
    GetCurrentNode()->score = -0.05f;
    view.OnEngineMoveDone(flags, "a1a2");
    EXPECT_NE(g_status.find(".  Eval: -0.05"), std::string::npos) << g_status;
}

}  // namespace

// With the staged resource library the check notice's template and the texts are there.
TEST_F(BoardMoves, CheckIsHeardAndNoticedAndTheUsersMateEndsTheGame) {
    const std::string stage = board_test::StageFolder();
    if (stage.empty())
        GTEST_SKIP() << "no staged data";
    HINSTANCE library = LoadLibrary((stage + "/kestrix/kestrix.so").c_str());
    ASSERT_NE(library, nullptr);
    AfxSetResourceHandle(library);
    auto* sound = new board_test::RecordingSound;
    app.m_pSound = sound;  // the application deletes it
    app.m_settings[core::kSetCheckNotice] = 1;

    // The opponent's rook gives check: its sound on channel 7 and the notice.
    StartFrom({{'e', '1', kWhiteKing},
               {'e', '8', kBlackKing},
               {'a', '1', kWhiteRook},
               {'h', '7', kBlackPawn}});
    const WORD checking = Record("a1a8", kCodeCheck);
    ASSERT_TRUE(checking & kFlagCheck);
    view.OnEngineMoveDone(checking, "a1a8");
    EXPECT_NE(
        std::find(sound->calls.begin(), sound->calls.end(), std::pair<std::string, int>("clip", 7)),
        sound->calls.end());
    ASSERT_NE(g_pCheckNotice, nullptr) << "no check notice";
    // The next move shown closes it.
    Opponent("e8e7");
    EXPECT_EQ(g_pCheckNotice, nullptr);

    // The user's mating move: mate message at once, no new-game question between two people.
    StartFrom({{'g', '1', kWhiteKing},
               {'h', '8', kBlackKing},
               {'a', '1', kWhiteRook},
               {'g', '7', kBlackPawn},
               {'h', '7', kBlackPawn},
               {'f', '7', kBlackPawn}});
    replyCodes["a1a8"] = kCodeMate;
    StartGameThread({"a1a8"});
    boxes.clear();
    Drag("a1", CentreOf("a8"));
    EXPECT_EQ(KindOn("a8"), "wr");
    ASSERT_FALSE(boxes.empty()) << "no message at the mate";
    EXPECT_NE(boxes[0].find("Checkmate"), std::string::npos) << boxes[0];
    EXPECT_EQ(boxes.size(), size_t(1)) << boxes.back();
    AfxSetResourceHandle(nullptr);
    FreeLibrary(library);
}

// A new game (or any reset of the board) says whose turn it is: the engine thinking when it
// is to move, never the last move's "Your move" text.
TEST_F(BoardMoves, AResetSaysWhoseTurnItIs) {
    const std::string stage = board_test::StageFolder();
    if (stage.empty())
        GTEST_SKIP() << "no staged data";
    HINSTANCE library = LoadLibrary((stage + "/kestrix/kestrix.so").c_str());
    ASSERT_NE(library, nullptr);
    AfxSetResourceHandle(library);
    auto text = [](UINT id) {
        std::string s;
        win::LoadResourceString(id, &s);
        return s;
    };
    StartFrom({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}});
    app.DeletePlayer(app.m_pWhite);
    app.m_pWhite = new EngineOpponent(0);
    const struct {
        int side;
        UINT text;
    } cases[] = {{0, kTextThinking}, {1, kTextYourMove}};
    for (const auto& c : cases) {
        g_status = text(kTextYourMove) + ".  Eval: 0.25";
        SetSideToMove(c.side);
        view.OnBoardReset();
        EXPECT_EQ(g_status, text(c.text)) << "side to move " << c.side;
    }
    app.DeletePlayer(app.m_pWhite);
    app.m_pWhite = new LocalPlayer(0);
    view.OnBoardReset();
    EXPECT_EQ(g_status, text(kTextMovePiece)) << "two people at the board";
    AfxSetResourceHandle(nullptr);
    FreeLibrary(library);
}

// Script lines by kind, with what each leaves for its step; the values and the token blobs land
// on the current record, each blob where the one before stopped; bad lines are refused.
TEST_F(BoardMoves, ScriptLinesByKindAndTheirValuesAndBlobsOnTheRecord) {
    StartFrom({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}});
    const std::string path = folder.Root() + "/kinds.imp";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs(
            "D e2e4;\n; a remark\na hello there;\ns 3;\ns 2;\nw x W12 300;\nT;\nq;\nd e2;\n"
            "w x;\ns 9;\n; total bytes 5\nd e7e5;\n",
            f);
        std::fclose(f);
    }
    view.m_scriptFile = std::fopen(path.c_str(), "rb");
    view.m_scriptMemory = {'A', 'B', 'C', 'D', 'E'};
    view.m_scriptHasTokens = true;
    view.m_importRunning = TRUE;
    const struct {
        int kind;
        const char* text;
    } expected[] = {{0, "e2e4"},  {6, nullptr},     {2, "hello there"}, {3, nullptr},
                    {3, nullptr}, {4, "x W12 300"}, {5, nullptr},       {6, nullptr},
                    {6, nullptr}, {6, nullptr},     {6, nullptr},       {7, nullptr}};
    int blobs[2] = {};
    int blob = 0;
    for (const auto& e : expected) {
        const int kind = view.ReadScriptLine();
        ASSERT_EQ(kind, e.kind) << view.m_scriptLineCount;
        if (e.text) {
            EXPECT_STREQ(view.m_lineText, e.text);
        }
        if (kind == 3)
            blobs[blob++] = view.m_blobCount;
    }
    EXPECT_EQ(blobs[0], 3);
    EXPECT_EQ(blobs[1], 2);
    // The end line closed the script: nothing more is read.
    EXPECT_FALSE(view.m_importRunning);
    EXPECT_EQ(view.m_scriptFile, nullptr);
    EXPECT_EQ(view.ReadScriptLine(), 6);
    // "d e2", "w x" and "s 9" (past the five token bytes) were refused by their numbers.
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_NE(boxes[0].find(" 9"), std::string::npos) << boxes[0];
    EXPECT_NE(boxes[1].find(" 10"), std::string::npos) << boxes[1];
    EXPECT_NE(boxes[2].find(" 11"), std::string::npos) << boxes[2];

    // Values: code at [2], the variable at [3], the value after the next character.
    view.ScriptSetValues("x W12 300");
    MoveRecord* root = GetCurrentNode();
    EXPECT_EQ(root->GetCondition(), 'W');
    EXPECT_EQ(root->GetConditionVar(), 12);
    EXPECT_EQ(root->GetConditionValue(), 300);
    // Two blobs in a row: the second starts where the first stopped.
    Record("e2e4");
    view.ScriptAttachBlob(3);
    const auto* first = reinterpret_cast<const unsigned char*>(GetCurrentNode()->GetComment());
    Record("e7e5");
    view.ScriptAttachBlob(2);
    const auto* second = reinterpret_cast<const unsigned char*>(GetCurrentNode()->GetComment());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(first), 5), std::string("\0\3ABC", 5));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(second), 4), std::string("\0\2DE", 4));
    // A second comment on a record is refused and the first stays.
    view.ScriptAttachText("again");
    EXPECT_EQ(boxes.size(), 4u);

    // Two moves below the root: three DEFINE lines and four closing pairs, in CR LF lines.
    const std::string out = folder.Root() + "/tree.txt";
    std::FILE* f = std::fopen(out.c_str(), "wb");
    WriteMoveTreeScript(f, GetLineNode(0));
    std::fclose(f);
    std::ifstream in(out, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    auto count = [&](const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos;
             at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("DEFINE "), 3);
    EXPECT_EQ(count("TAKEBACK;\r\n/***********/;\r\n"), 4);
    EXPECT_EQ(text.rfind("DEFINE ;\r\nDEFINE e2e4;\r\n", 0), 0u) << text;
}
