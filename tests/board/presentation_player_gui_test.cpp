// The presentation player on the board view's real sprites: byte code written by the code's
// writer, loaded from files, run instruction by instruction on the step timer's tick; its
// step table, replay controls, clips and spoken moves, bad operands, and the review hand-over.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "board/board_geometry.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "commentary/spool_thread.h"
#include "common/temp_tree.h"
#include "core/board.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/presentation_code.h"
#include "core/spoken_numbers.h"
#include "platform/afx/cstring.h"
#include "platform/afx/msgbox.h"
#include "support/board_fixtures.h"

namespace {

namespace fs = std::filesystem;

class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "presentation_player_gui_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance())
            new QApplication(argc, argv);
    }
};
[[maybe_unused]] auto* const g_qt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

static_assert(::kReviewNotWritten == 1, "the board reads the spool thread's mark");

using board_test::FlatGeometry;
using board_test::Piece;

int g_profileGames = 0;

std::string Text(UINT id) {
    CString text;
    text.LoadString(id);
    return LPCSTR(text);
}

class Presentation : public ::testing::Test {
  protected:
    void SetUp() override {
        folderName = folder.Root() + "/";
        app.m_installFolder = folderName.data();
        app.m_trees.SetInstallFolder(folderName);
        app.m_trees.Activate();
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        app.m_settings.values[core::kSetSpeech] = 1;
        ResetSpokenNumbers();
        pcode::PresentationDetail = 1;
        pcode::PresentationSpeed = 1;
        g_userPaused = 0;
        win::SetMessageBoxResponder([this](const std::string& text, UINT) {
            boxes.push_back(text);
            if (onBox)
                onBox();
            return IDOK;
        });
        geometry.Lay(&view);
        view.m_pGeometry = &geometry;
        std::ofstream(folder.Path("vars.txt")) << "5 first\n-3 second\n0 third\n";
        StartFrom({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}});
    }
    void TearDown() override {
        view.StopPresentation();
        g_presentationRunning = 0;
        view.m_pGeometry = nullptr;
        for (CChessPiece*& piece : view.m_pieces) {
            if (piece)
                view.m_pieceList.Remove(piece);
            delete piece;
            piece = nullptr;
        }
        win::SetMessageBoxResponder(nullptr);
        PlayHooks().profileGameCount = nullptr;
        app.m_installFolder = nullptr;
        app.m_trees.CloseTree();
    }

    void StartFrom(std::initializer_list<Piece> pieces) {
        board_test::StartFrom(view, geometry, pieces);
    }
    std::string KindOn(const char* square) {
        CChessPiece* p = view.FindPieceOn(square[1], square[0]);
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
    static Board BoardOf(std::initializer_list<Piece> pieces) {
        Board board;
        std::memset(board.sq, kEmpty, sizeof board.sq);
        for (const Piece& p : pieces)
            board[SquareIndex(p.file, p.rank)] = std::int8_t(p.code);
        return board;
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder.Path(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Loads `bytes` as a presentation and starts it.
    void Start(const std::string& bytes) {
        ASSERT_TRUE(view.LoadPresentation(Write("test.pre", bytes).c_str()));
        view.OnReplayPlay();
        ASSERT_TRUE(view.m_presentationPlaying);
    }
    // Ticks until the presentation ends (at most `limit` ticks); the ticks taken.
    int PlayToEnd(int limit = 1000) {
        int ticks = 0;
        while (view.m_presentationPlaying && ticks < limit) {
            view.m_waitLength = 0;  // pauses are timed elsewhere
            view.OnStepTimer();
            ++ticks;
        }
        return ticks;
    }
    std::vector<int> Clips() {
        std::vector<int> clips = view.m_clipLog;
        view.m_clipLog.clear();
        return clips;
    }

    testing_support::TempTree folder;
    std::string folderName;
    CChessApp app;
    FlatGeometry geometry;
    CChessBdView view;
    std::vector<std::string> boxes;
    std::function<void()> onBox;
};

using pcode::Writer;

// Moves of every kind: en passant only after 239, promotion to a queen, castling with its rook.
TEST_F(Presentation, MovesCaptureEnPassantPromoteAndCastle) {
    StartFrom({{'e', '1', kWhiteKing},
               {'h', '1', kWhiteRook},
               {'e', '8', kBlackKing},
               {'h', '8', kBlackRook},
               {'e', '5', kWhitePawn},
               {'d', '5', kBlackPawn},
               {'b', '7', kWhitePawn},
               {'f', '4', kWhitePawn},
               {'g', '5', kBlackPawn}});
    Writer w;
    w.Code(pcode::kEnPassant).Code('M').Chars("e5d6", 4);  // takes d5
    w.Code('M').Chars("f4g5", 4);                          // an ordinary capture
    w.Code('C').Chars("b7b8", 4);                          // a queen
    w.Code(200).Chars("e8g8", 4);                          // the rook too
    w.Code('M').Chars("e1e2", 4);                          // the king alone
    w.Code(pcode::kEnd);
    Start(w.Bytes());
    PlayToEnd();
    EXPECT_EQ(Occupied(), (std::set<std::string>{"d6", "g5", "b8", "g8", "f8", "e2", "h1"}));
    EXPECT_EQ(KindOn("b8"), "wq");
    EXPECT_EQ(KindOn("f8"), "br");
    EXPECT_EQ(KindOn("g5"), "wp");
    EXPECT_FALSE(view.m_presentationPlaying);
    EXPECT_EQ(g_presentationRunning, 0);
    EXPECT_EQ(view.m_presentationsDone, 1);
}

TEST_F(Presentation, EnPassantNeedsItsMark) {
    StartFrom({{'e', '1', kWhiteKing},
               {'e', '8', kBlackKing},
               {'e', '5', kWhitePawn},
               {'d', '5', kBlackPawn}});
    Start(Writer().Code('M').Chars("e5d6", 4).Code(pcode::kEnd).Bytes());
    PlayToEnd();
    EXPECT_EQ(KindOn("d5"), "bp");
    EXPECT_EQ(KindOn("d6"), "wp");
}

// Variables from "vars.txt" (5, -3, 0), tests and blocks, as the byte code's edge cases have them.
TEST_F(Presentation, VariablesTestsAndSkippedBlocks) {
    struct Case {
        const char* what;
        std::string script;
        std::set<std::string> occupied;
    };
    auto takeOff = [](Writer& w, const char* sq) { w.Code('N').Chars(sq, 2); };
    std::vector<Case> cases;
    {  // 'A' with FF FE adds -2: 5 - 2 = 3 > 2 runs the block.
        Writer w;
        w.Code('A').Byte(0xFF).Byte(0xFE).Word(0).Code('I').Word(0).Word(2);
        takeOff(w, "e1");
        w.Code('}').Code(pcode::kEnd);
        cases.push_back({"delta -2", w.Bytes(), {"e8"}});
    }
    {  // 00 05 adds 5 to variable 1: -3 + 5 = 2, equal: 'I' skips, 'i' runs.
        Writer w;
        w.Code('A').Byte(0).Byte(5).Word(1).Code('I').Word(1).Word(2);
        takeOff(w, "e1");
        w.Code('}').Code('i').Word(1).Word(2);
        takeOff(w, "e8");
        w.Code('}').Code(pcode::kEnd);
        cases.push_back({"equal", w.Bytes(), {"e1"}});
    }
    {  // A skipped 's' on the a-file is skipped whole ('a' is also an opcode).
        Writer w;
        w.Code('I').Word(0).Word(100).Code('s').Chars("a3", 2).Word(kWhiteQueen);
        w.Code('}');
        takeOff(w, "e1");
        w.Code(pcode::kEnd);
        cases.push_back({"skipped put", w.Bytes(), {"e8"}});
    }
    {  // A nested block ends the skip at its '}'; after the outer '}' play goes on.
        Writer w;
        w.Code('I').Word(0).Word(100).Code('I').Word(0).Word(0);
        takeOff(w, "e1");
        w.Code('}');
        takeOff(w, "e8");
        w.Code('}').Code(pcode::kEnd);
        cases.push_back({"nested", w.Bytes(), {"e1"}});
    }
    {  // A variable past the table: 'A' is ignored and the test fails.
        Writer w;
        w.Code('A').Byte(0).Byte(9).Word(3).Code('i').Word(3).Word(30000);
        takeOff(w, "e1");
        w.Code('}').Code(pcode::kEnd);
        cases.push_back({"past the table", w.Bytes(), {"e1", "e8"}});
    }
    for (const Case& c : cases) {
        StartFrom({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}});
        Start(c.script);
        PlayToEnd();
        EXPECT_EQ(Occupied(), c.occupied) << c.what;
        EXPECT_TRUE(view.GetScriptVars().empty()) << c.what << ": the table goes at the end";
    }
}

// Operands from a file that name no square or no piece do nothing; an over-long string is cut
// and consumed whole, so the instruction after it still runs.
TEST_F(Presentation, BadOperandsDoNothing) {
    Writer w;
    w.Code('N').Chars("i1", 2).Code('N').Chars("e9", 2).Code('G').Chars("`1", 2);
    w.Code('s').Chars("d4", 2).Word(4);  // 4 is no piece
    w.Code('s').Chars("z4", 2).Word(kWhiteQueen);
    w.Code('M').Chars("e1x9", 4);
    w.Code('a').String(std::string(300, 'q').c_str());
    w.Code('s').Chars("d4", 2).Word(kBlackKnight);
    w.Code(pcode::kEnd);
    Start(w.Bytes());
    PlayToEnd();
    EXPECT_EQ(Occupied(), (std::set<std::string>{"e1", "e8", "d4"}));
    EXPECT_EQ(KindOn("d4"), "bn");
    ASSERT_EQ(boxes.size(), 2u);  // the annotation stub, then the end
    EXPECT_EQ(boxes[0], "annotate-- " + std::string(254, 'q'));
}

TEST_F(Presentation, StringsReadUnderscoresAsBlanks) {
    Start(Writer().Code('a').String("Nxe5_ep").Code(pcode::kEnd).Bytes());
    PlayToEnd();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes[0], "annotate-- Nxe5 ep");
}

// Loading: a missing file is boxed with its path; one byte is refused silently; a script
// without a 237 ends at its data's end; one over 65,533 bytes plays to its last instruction.
TEST_F(Presentation, LoadingAndTheEndOfTheData) {
    const std::string missing = folder.Path("none.pre");
    EXPECT_FALSE(view.LoadPresentation(missing.c_str()));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], missing);
    EXPECT_FALSE(view.LoadPresentation(Write("one.pre", "R").c_str()));
    EXPECT_EQ(boxes.size(), 1u);

    Start(Writer().Code('N').Chars("e1", 2).Bytes());  // no 237
    PlayToEnd();
    EXPECT_FALSE(view.m_presentationPlaying);
    EXPECT_EQ(Occupied(), (std::set<std::string>{"e8"}));

    StartFrom({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}});
    std::string longScript(70000, '\0');  // opcodes without effect
    longScript += Writer().Code('N').Chars("e8", 2).Code(pcode::kEnd).Bytes();
    Start(longScript);
    PlayToEnd(80000);
    EXPECT_FALSE(view.m_presentationPlaying);
    EXPECT_EQ(Occupied(), (std::set<std::string>{"e1"}));
    EXPECT_GT(view.m_bytesRead, 70000u);
}

// The step table holds every 238 up to the 237, also those after a conditional block; the
// replay controls walk it, and a jump while paused shows the step's board and stays paused.
TEST_F(Presentation, StepsAndTheReplayControls) {
    const Board one =
        BoardOf({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}, {'a', '1', kWhiteRook}});
    const Board two =
        BoardOf({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}, {'b', '2', kWhiteRook}});
    const Board three =
        BoardOf({{'e', '1', kWhiteKing}, {'e', '8', kBlackKing}, {'c', '3', kWhiteRook}});
    Writer w;
    w.Code(pcode::kStep).Code('R').Board(one);
    w.Code('I').Word(0).Word(100).Code('S').Word(3000).Code('}');
    w.Code(pcode::kStep).Code('R').Board(two);
    w.Code(pcode::kStep).Code('R').Board(three).Code(pcode::kEnd);
    Start(w.Bytes());
    ASSERT_EQ(view.GetStepTable().size(), 3u);
    EXPECT_EQ(view.m_stepIndex, 0);
    view.OnStepTimer();  // the board of step 0
    EXPECT_EQ(KindOn("a1"), "wr");

    view.OnReplayPause();
    EXPECT_TRUE(view.m_paused);
    view.OnReplayForward();  // step 1, shown, still paused
    view.OnStepTimer();
    EXPECT_EQ(view.m_stepIndex, 1);
    EXPECT_EQ(KindOn("b2"), "wr");
    EXPECT_TRUE(view.m_paused);
    view.OnStepTimer();  // nothing runs while paused
    EXPECT_EQ(KindOn("b2"), "wr");

    view.OnReplayForward();
    view.OnReplayForward();  // past the last step: the last is shown, the index grows
    view.OnStepTimer();
    EXPECT_EQ(view.m_stepIndex, 3);
    EXPECT_EQ(KindOn("c3"), "wr");
    view.OnReplayReverse();  // index 2: still the last step
    view.OnStepTimer();
    EXPECT_EQ(KindOn("c3"), "wr");
    view.OnReplayReverse();
    view.OnStepTimer();
    EXPECT_EQ(KindOn("b2"), "wr");

    view.OnReplayPlay();  // resumes
    EXPECT_FALSE(view.m_paused);
    EXPECT_EQ(g_userPaused, 0);
    PlayToEnd();
    EXPECT_EQ(KindOn("c3"), "wr");
    EXPECT_EQ(view.m_stepIndex, 2) << "the executed markers keep the table's index";
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), Text(kTextPresentationEnded));
}

TEST_F(Presentation, CloseEndsWithoutTheEndMessage) {
    Start(Writer().Code('P').Word(60000).Code('N').Chars("e1", 2).Code(pcode::kEnd).Bytes());
    view.OnStepTimer();
    view.OnReplayClose();
    PlayToEnd();
    EXPECT_EQ(Occupied(), (std::set<std::string>{"e1", "e8"}));
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(view.m_presentationsDone, 1);
}

TEST_F(Presentation, PlayWithoutAScriptSaysSo) {
    view.OnReplayPlay();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], Text(kTextNoPresentation));
    EXPECT_FALSE(view.m_presentationPlaying);
}

// A stub's box delivers the step timer again while it is open: no second box.
TEST_F(Presentation, AStubBoxDoesNotStack) {
    onBox = [this] {
        for (int i = 0; i < 3; ++i)
            view.OnStepTimer();
    };
    Start(Writer().Code('B').Word(7).Code('X').Byte(9).Code('F').Code(pcode::kEnd).Bytes());
    PlayToEnd();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0], "backup not implemented7");
    EXPECT_EQ(boxes[1], "external not implemented -- 9");
    EXPECT_EQ(boxes[2], "firstmove not implemented");
}

// Pauses last their value times the speed; the detail gates and clip ranges decide speech.
TEST_F(Presentation, PausesGatesAndClipRanges) {
    for (const auto& [speed, length] : {std::pair{2, 1000}, {1, 500}, {0, 0}}) {
        pcode::PresentationSpeed = speed;
        Start(Writer().Code('P').Word(500).Code(pcode::kEnd).Bytes());
        view.OnStepTimer();
        EXPECT_EQ(view.m_waitLength, length) << speed;
        view.StopPresentation();
        g_presentationRunning = 0;
    }
    pcode::PresentationSpeed = 1;
    struct Case {
        int detail;
        std::vector<int> spoken;
    };
    Writer w;
    w.Code('S').Word(40012).Code('S').Word(30013).Code('S').Word(9999).Code('S').Word(50014);
    w.Code(204).Word(15).Code(205).Word(16).Code('z').Word(1925).Code(pcode::kEnd);
    const int h = int(HundredsClip(1925)), t = int(TensClip(1925)), u = int(UnitsClip(1925));
    for (const Case& c : {Case{2, {13, h, t, u}}, Case{1, {12, 13, 15, h, t, u}},
                          Case{0, {12, 13, 14, 15, 16, h, t, u}}}) {
        pcode::PresentationDetail = c.detail;
        Clips();
        Start(w.Bytes());
        PlayToEnd();
        EXPECT_EQ(Clips(), c.spoken) << c.detail;
    }
    app.m_settings.values[core::kSetSpeech] = 0;
    Start(w.Bytes());
    PlayToEnd();
    EXPECT_TRUE(Clips().empty());
}

TEST_F(Presentation, SpokenMovesSquaresAndLetters) {
    struct Case {
        const char* text;
        std::vector<int> clips;  // 0: one clip of the check picks
    };
    const std::vector<Case> cases = {
        {"e4", {3064, 2240 + 8 * 4 + 4}},
        {"Nf3", {3063, 2240 + 8 * 5 + 3}},
        {"Nxf3", {3063, 3742 + 3}},
        {"exd5", {3237, 3680 + 5}},
        {"Nbd2", {3063, 3234, 2240 + 8 * 3 + 2}},
        {"R1e2", {3066, int(UnitsClip(1)), 2240 + 8 * 4 + 2}},
        {"Nbxd2", {3063, 3234, 3680 + 2}},
        {"Ng1f3", {3063, 3400, 2240 + 8 * 5 + 3}},
        {"Ra1a2", {3066, 5042, 2240 + 2}},
        {"exd6ep", {3237, 3686, 3542}},
        {"Ng1xf3", {3063, 3400, 3745}},
        {"e8=Q", {3064, 2280, 3159, 3065}},
        {"Qe8+", {3065, 2280, 0}},
        {"Qe8++", {3065, 2280, 0}},
        // Nothing for what is not a move: too short, castling, bad squares and letters.
        {"+", {}},
        {"e", {}},
        {"O-O-O", {}},
        {"O-O", {}},
        {"Zf3", {}},
        {"Ni9", {}},
        {"Nxz3", {}},
        {"e8=X", {}},
    };
    for (const Case& c : cases) {
        Clips();
        view.SpeakMove(c.text);
        const std::vector<int> got = Clips();
        ASSERT_EQ(got.size(), c.clips.size()) << c.text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (c.clips[i])
                EXPECT_EQ(got[i], c.clips[i]) << c.text << " #" << i;
            else
                EXPECT_TRUE(std::set<int>({2648, 2880, 5903, 5904, 2881, 2882, 2949}).count(got[i]))
                    << c.text;
        }
    }
    view.SpeakSquare('1', 'a');
    view.SpeakSquare('8', 'h');
    view.SpeakSquare('9', 'h');
    view.SpeakPieceLetter(5);
    view.SpeakPieceLetter(6);
    EXPECT_EQ(Clips(), (std::vector<int>{2241, 2304, 3063}));
}

// The review hand-over: the copy is made once, after both the scene and the spool thread are
// done, under the new game count; a failure mark or an unrecorded game makes none.
TEST_F(Presentation, ReviewHandOver) {
    std::snprintf(app.m_userName, sizeof app.m_userName, "Ann");
    PlayHooks().profileGameCount = [] { return g_profileGames; };
    const std::string review = Writer().Code('N').Chars("e1", 2).Code(pcode::kEnd).Bytes();
    Write("spool.tmp", review);
    const std::string copy = folder.Path("Ann-3.pre");

    // 0x423 before the scene is over: nothing yet; the scene's end hands over.
    g_profileGames = 3;
    view.m_sceneFinished = FALSE;
    view.WindowProc(UM_REVIEW_READY, 0, 0);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_TRUE(view.m_reviewDeferred);
    view.m_sceneFinished = TRUE;
    view.OnReviewReady();
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(view.m_presentationPlaying);
    EXPECT_TRUE(view.m_replayShowSpeed && view.m_replayShowDetail);
    PlayToEnd();
    EXPECT_EQ(view.m_reviewCopies, 1);
    // A second notice for the same game copies nothing again.
    view.m_sceneFinished = TRUE;
    view.WindowProc(UM_REVIEW_READY, 0, 0);
    EXPECT_EQ(view.m_reviewCopies, 1);

    // The scene first, then 0x423: one copy.
    g_profileGames = 4;
    view.m_sceneFinished = TRUE;
    view.WindowProc(UM_REVIEW_READY, 0, 0);
    EXPECT_TRUE(fs::exists(folder.Path("Ann-4.pre")));
    EXPECT_EQ(view.m_reviewCopies, 2);
    PlayToEnd();

    // The failure mark: the stale "spool.tmp" does not become game 5's review.
    g_profileGames = 5;
    view.m_sceneFinished = TRUE;
    view.WindowProc(UM_REVIEW_READY, ::kReviewNotWritten, 0);
    EXPECT_FALSE(fs::exists(folder.Path("Ann-5.pre")));
    // An unrecorded game (the count did not move) leaves the earlier review alone.
    std::ofstream(copy, std::ios::binary) << "kept";
    g_profileGames = 3;
    view.m_reviewGameCount = 3;
    view.m_sceneFinished = TRUE;
    view.WindowProc(UM_REVIEW_READY, 0, 0);
    std::ifstream in(copy, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    EXPECT_EQ(view.m_reviewCopies, 2);
}

// A node script's framing as the player's script: its length high byte first, 237 appended.
TEST_F(Presentation, NodeScriptAsTheScript) {
    const std::string framed =
        pcode::FrameNodeScript(Writer().Code(pcode::kStep).Code('N').Chars("e1", 2).Bytes());
    ASSERT_TRUE(view.LoadNodeScript(reinterpret_cast<const BYTE*>(framed.data()), framed.size()));
    EXPECT_EQ(view.GetStepTable().size(), 1u);
    view.OnReplayPlay();
    PlayToEnd();
    EXPECT_EQ(Occupied(), (std::set<std::string>{"e8"}));
    EXPECT_FALSE(view.LoadNodeScript(reinterpret_cast<const BYTE*>(framed.data()), 1));
}

}  // namespace

namespace {

// A shipped great game played on the sprites from its first step to its last move.
TEST_F(Presentation, TheGameOfTheCenturyPlaysToItsMate) {
    const char* stage = std::getenv("KESTRIX_STAGE");
    const std::string path = std::string(stage ? stage : "") + "/disc1/game4.pre";
    ASSERT_TRUE(fs::exists(path)) << "run kestrix-data first";
    StartFrom({});  // the sprites come from the presentation's boards
    for (int i = 0; i < 32; ++i)
        view.m_pieces[i]->TakeOffBoard();
    ASSERT_TRUE(view.LoadPresentation(path.c_str()));
    EXPECT_EQ(view.GetStepTable().size(), 83u);  // the start and 82 plies
    view.OnReplayPlay();
    PlayToEnd(100000);
    EXPECT_FALSE(view.m_presentationPlaying);
    EXPECT_EQ(KindOn("c2"), "br");
    EXPECT_EQ(KindOn("c3"), "bn");
    EXPECT_EQ(KindOn("c1"), "wk");
    EXPECT_EQ(KindOn("b3"), "bb");
    EXPECT_EQ(KindOn("e5"), "wn");
    EXPECT_EQ(Occupied().size(), 15u);  // five White, ten Black
}

}  // namespace
