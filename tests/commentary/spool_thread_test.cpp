// The spool thread: records through a real queue into "spool.tmp", node scripts expanded
// against a real tree and book pool, and a spool file that cannot be made.
#include "commentary/spool_thread.h"
#include "commentary/spool_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "common/real_resources.h"
#include "common/temp_tree.h"
#include "core/board.h"
#include "core/chess_app.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/presentation_code.h"
#include "core/script_vars.h"
#include "platform/afx/msgbox.h"

namespace {

using pcode::Writer;

// A variable table held in memory. GetVar and SetVar index the array unchecked, so GetVarCount is
// the limit callers must respect: 0 to 299 are valid.
class TableVars : public core::ScriptVars {
  public:
    int GetVarCount() const override { return 300; }
    std::int16_t GetVar(int i) const override { return values[i]; }
    void SetVar(int i, std::int16_t v) override { values[i] = v; }
    std::int16_t values[300] = {};
};

// Each number becomes one byte, and since std::string counts its length, a 0 in the list is kept
// like the rest: Bytes({211, 7, 0}) is three bytes long.
std::string Bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += char(b);
    return s;
}

// The book node's child with that move (links are word indexes into the book).
MoveRecord* BookChild(const MoveRecord& parent, const char* move) {
    // A link with kParentLinkBit set is no sibling, so it ends the list just as 0 does. The bit
    // must be tested before BookPtr gets the link.
    for (std::uint32_t i = parent.firstChild; i && !(i & kParentLinkBit);) {
        MoveRecord* child = BookPtr(i);
        if (std::strcmp(child->GetMoveText(), move) == 0)
            return child;
        i = child->nextSibling;
    }
    return nullptr;
}

// The board is encoded without an opcode in front; the rows add 82, 114, 213 and so on themselves.
std::string BoardBytes(const MoveRecord* node) {
    return Writer().Board(node->board).Bytes();
}

// Gives each test a temporary install folder, an open working tree with e2e4 below its root, and a
// variable table. The thread tests build their queue on app.m_commandLock, so the lock must exist
// before any queue and outlive it.
class SpoolTest : public ::testing::Test {
  protected:
    void SetUp() override {
        InitializeCriticalSection(&app.m_commandLock);
        folderText = folder.Root() + "/";
        // Allocated with strdup because TearDown releases it with std::free.
        app.m_installFolder = strdup(folderText.c_str());
        app.m_trees.SetInstallFolder(folderText);
        app.m_trees.Activate();
        ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
        root = app.m_trees.GetLineNode(0);
        e4 = FindOrAddChild(*root, "e2e4", 0);
        ASSERT_NE(e4, nullptr);
        // The starting comment lets tests tell appending from replacing: text added later must
        // follow "King's pawn" after two blanks.
        e4->SetComment(CurrentTree()->AllocText("King's pawn"));
        core::SetCurrentScriptVars(&vars);
    }
    void TearDown() override {
        // The global pointer refers to a member of this fixture, so it is cleared before the
        // fixture goes away.
        core::SetCurrentScriptVars(nullptr);
        app.m_trees.CloseBook();
        app.m_trees.CloseTree();
        std::free(app.m_installFolder);
        app.m_installFolder = nullptr;
        DeleteCriticalSection(&app.m_commandLock);
    }

    // Expands `script` (instructions, framed here) with node A the root and node B e2e4; the
    // spool file's bytes without the closing 237.
    std::string Expand(const std::string& script, MoveRecord* a = nullptr) {
        // A new writer for each call, so no mode or comment node carries over from an earlier
        // script.
        SpoolWriter w;
        EXPECT_TRUE(w.OpenSpoolFile(folder.Path("spool.tmp")));
        w.nodeA = a ? a : root;
        w.nodeB = e4;
        w.commentNode = e4;
        const std::string framed = pcode::FrameNodeScript(script);
        w.ExpandNodeScript(reinterpret_cast<const std::uint8_t*>(framed.data()), framed.size());
        // Read after the expansion, because a 'V' that adds a move makes the new node the comment
        // node.
        lastComment = w.commentNode;
        // Closing comes before reading: it writes the final 237, which is checked and cut off
        // below.
        w.CloseSpoolFile();
        const std::string file = folder.Read("spool.tmp");
        EXPECT_FALSE(file.empty());
        EXPECT_EQ(file.back(), char(237));
        return file.substr(0, file.size() - 1);
    }

    testing_support::TempTree folder;
    std::string folderText;
    CChessApp app;
    TableVars vars;
    MoveRecord* root = nullptr;
    MoveRecord* e4 = nullptr;
    MoveRecord* lastComment = nullptr;
};

// Every kind-1 code against the bytes it writes, through a real queue and the thread.
TEST_F(SpoolTest, RecordsBecomeTheirBytesInTheSpoolFile) {
    // The inputs of one record and the bytes it should add to the file; an empty string means it
    // writes nothing.
    struct Row {
        int code;
        const char* text;
        int value;
        MoveRecord* a;
        MoveRecord* b;
        std::string bytes;
    };
    const std::string start = BoardBytes(root), after = BoardBytes(e4);
    // Two-byte values go low byte first: 500 is 0x01F4 and gives F4 01, and 45000 is 0xAFC8 and
    // gives C8 AF. Codes 82 and 213 take the board of node A, 114 and 216 that of node B. 'A'
    // writes nothing here, although it is an instruction inside a node script.
    const Row rows[] = {
        {238, nullptr, 0, root, e4, Bytes({238, 82}) + start},
        {97, "a fine move", 0, nullptr, nullptr, ""},
        {77, "e2e4", 0, nullptr, nullptr, "Me2e4"},
        {200, "e2e4", 0, nullptr, nullptr, Bytes({200}) + "e2e4" + Bytes({0})},
        {201, "g1f3", 0, nullptr, nullptr, Bytes({201}) + "g1f3" + Bytes({0})},
        {202, "b1c3", 0, nullptr, nullptr, Bytes({202}) + "b1c3" + Bytes({0})},
        {78, "e4", 0, nullptr, nullptr, Bytes({78}) + "e4" + Bytes({0})},
        {90, "Nf3", 0, nullptr, nullptr, Bytes({90}) + "Nf3" + Bytes({0})},
        {207, "Nc3", 0, nullptr, nullptr, Bytes({207}) + "Nc3" + Bytes({0})},
        {80, nullptr, 500, nullptr, nullptr, Bytes({80, 0xF4, 0x01})},
        {83, nullptr, 0x1234, nullptr, nullptr, Bytes({83, 0x34, 0x12})},
        {122, nullptr, 1850, nullptr, nullptr, Bytes({122, 0x3A, 0x07})},
        {204, nullptr, 45000, nullptr, nullptr, Bytes({204, 0xC8, 0xAF})},
        {211, nullptr, 7, nullptr, nullptr, Bytes({211, 7, 0})},
        {82, nullptr, 0, e4, nullptr, Bytes({82}) + after},
        {213, nullptr, 0, root, nullptr, Bytes({213}) + start},
        {114, nullptr, 0, nullptr, root, Bytes({114}) + start},
        {216, nullptr, 0, nullptr, e4, Bytes({216}) + after},
        {115, "e4", 0x13, nullptr, nullptr, Bytes({115, 'e', '4', 0x13, 0})},
        {239, nullptr, 0, nullptr, nullptr, Bytes({239})},
        {1, "nothing", 9, nullptr, nullptr, ""},
        {'A', nullptr, 9, nullptr, nullptr, ""},
    };
    SpoolQueue queue(&app.m_commandLock);
    std::thread spool([&] { EXPECT_EQ(SpoolThreadProc(&queue), 1u); });
    std::string expected;
    for (const Row& row : rows) {
        auto r = std::make_unique<SpoolRecord>();
        r->kind = SpoolRecord::kEvent;
        r->code = std::uint32_t(row.code);
        r->SetText(row.text);
        r->value = std::uint16_t(row.value);
        r->nodeA = row.a;
        r->nodeB = row.b;
        // Code 97 leaves no bytes in the file; its text goes to this node's comment, which is
        // checked at the end.
        r->commentNode = row.code == 97 ? e4 : nullptr;
        ASSERT_EQ(queue.Put(std::move(r)), SpoolStatus::kOk);
        expected += row.bytes;
    }
    // The stop record travels through the queue behind the rows, so all of them are handled before
    // the thread ends.
    auto stop = std::make_unique<SpoolRecord>();
    stop->kind = SpoolRecord::kStop;
    ASSERT_EQ(queue.Put(std::move(stop)), SpoolStatus::kOk);
    // File and comment belong to the spool thread until it has been joined.
    spool.join();
    EXPECT_EQ(folder.Read("spool.tmp"), expected + Bytes({237}));
    EXPECT_STREQ(e4->GetComment(), "King's pawn  a fine move");
}

TEST_F(SpoolTest, AStoppedQueueEndsTheThreadWithTheFileClosed) {
    SpoolQueue queue(&app.m_commandLock);
    std::thread spool([&] { SpoolThreadProc(&queue); });
    auto r = std::make_unique<SpoolRecord>();
    r->kind = SpoolRecord::kEvent;
    r->code = 239;
    ASSERT_EQ(queue.Put(std::move(r)), SpoolStatus::kOk);
    // A stopped queue still hands out what it holds before it reports the stop, so 239 is written
    // whether or not the thread had taken it by now.
    queue.SignalStop();
    spool.join();
    EXPECT_EQ(folder.Read("spool.tmp"), Bytes({239, 237}));
}

// The node-script cases: what is evaluated, what is copied, what is skipped.
TEST_F(SpoolTest, NodeScriptsEvaluateTheirTestsAndCopyTheRest) {
    struct Row {
        const char* what;
        std::string script;
        std::string written;
    };
    // Variable 5 is the one the tests below compare: 'I' runs its block when 7 is greater than the
    // operand, 'i' when it is less.
    vars.values[5] = 7;
    const std::string start = BoardBytes(root), after = BoardBytes(e4);
    // Placed after a block, this shows where writing resumes: it must appear whether the block ran
    // or was skipped.
    const std::string s2 = Bytes({'S', 2, 0});
    // Variable numbers and compared values are low byte first, so C4 00 is variable 196. FF FF is
    // -1, and 7 > -1 runs the block, where an unsigned 65535 would skip it. In the nested row the
    // skip passes over the inner 'I' and stops at the first 125, so S 3 is written and the second
    // 125 does nothing.
    const Row rows[] = {
        {"add 3 to 196", Bytes({'A', 0x00, 0x03, 0xC4, 0x00}), ""},
        {"I equal skips", Bytes({'I', 5, 0, 7, 0, 'S', 1, 0, 125}) + s2, s2},
        {"i equal skips", Bytes({'i', 5, 0, 7, 0, 'S', 1, 0, 125}) + s2, s2},
        {"I greater runs", Bytes({'I', 5, 0, 6, 0, 'S', 1, 0, 125}) + s2, Bytes({'S', 1, 0}) + s2},
        {"i less runs (signed)", Bytes({'i', 5, 0, 8, 0, 'S', 1, 0, 125}) + s2,
         Bytes({'S', 1, 0}) + s2},
        {"signed compare", Bytes({'I', 5, 0, 0xFF, 0xFF, 'S', 1, 0, 125}), Bytes({'S', 1, 0})},
        {"an 's' on the a-file is skipped whole",
         Bytes({'I', 5, 0, 7, 0, 's', 'a', '1', 0x13, 0, 'S', 1, 0, 125}) + s2, s2},
        {"a nested block ends the skip at its '}'",
         Bytes({'I', 5, 0, 7, 0, 'I', 5, 0, 0, 0, 'S', 1, 0, 125, 'S', 3, 0, 125}) + s2,
         Bytes({'S', 3, 0}) + s2},
        {"237 ends a skip", Bytes({'I', 5, 0, 7, 0, 'S', 1, 0, 237}) + s2, ""},
        {"237 ends the script", Bytes({'S', 1, 0, 237}) + s2, Bytes({'S', 1, 0})},
        {"boards come from the nodes", Bytes({'R', 'r', 213, 217}),
         Bytes({82}) + start + Bytes({114}) + after + Bytes({213}) + start + Bytes({217}) + after},
        {"strings read '_' as a blank", Bytes({'Z'}) + "Nxe5_ep" + Bytes({0}),
         Bytes({'Z'}) + "Nxe5 ep" + Bytes({0})},
        {"moves, squares and bytes are copied",
         Bytes({'C', 'e', '2', 'e', '4', 'H', 'e', '4', 'X', 9, 'F', 239, 202}) + "d2d4",
         Bytes({'C', 'e', '2', 'e', '4', 'H', 'e', '4', 'X', 9, 'F', 239, 202}) + "d2d4"},
        {"B and z are dropped with their words", Bytes({'B', 1, 2, 'z', 3, 4}) + s2, s2},
        {"unknown opcodes have no operands", Bytes({1, 238, 125, 0}) + s2, s2},
        {"a string without its 0 is cut at the end", Bytes({'Z', 'N', 'f', '3'}),
         Bytes({'Z', 'N', 'f', '3', 0})},
        {"an operand cut short reads 237", Bytes({'S', 1}), Bytes({'S', 1, 237})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Reset before each row, so the addition in the first row does not show after the loop. It
        // is run again below: 10 + 3 = 13, then 13 - 2 = 11.
        vars.values[196] = 10;
        EXPECT_EQ(Expand(row.script), row.written);
    }
    EXPECT_EQ(vars.values[196], 10);
    Expand(rows[0].script);
    EXPECT_EQ(vars.values[196], 13);
    // The delta is signed and high byte first: 0xFF 0xFE adds -2.
    Expand(Bytes({'A', 0xFF, 0xFE, 0xC4, 0x00}));
    EXPECT_EQ(vars.values[196], 11);
}

TEST_F(SpoolTest, TreeMovesAddSideLinesWithTheirModeAndComments) {
    // White pawn on e7, kings on e1 and a8: e7e8 is a promotion.
    MoveRecord* before = FindOrAddChild(*root, "d2d4", 0);
    // The board is replaced after the node exists, so the expander finds these three pieces there
    // and not the position after d2d4.
    Board b = EmptyBoard();
    b[SquareIndex('e', '7')] = kWhitePawn;
    b[SquareIndex('e', '1')] = kWhiteKing;
    b[SquareIndex('a', '8')] = kBlackKing;
    before->board = b;
    // Each 'V' has four operand bytes. 'p' with 'q' at the end sets promotion to a queen for the
    // next move, and 'x' marks the next move as a check. The 'a' text lands on the node just
    // added, with '_' turned into blanks.
    const std::string script = Bytes({'V', 'p', 0, 0, 'q', 'V', 'e', '7', 'e', '8', 'a'}) +
                               "promotes_at_once" + Bytes({0}) +
                               Bytes({'V', 'x', 0, 0, 0, 'V', 'e', '1', 'e', '2'});
    // Moves and comments change the tree, not the spool file, hence no bytes.
    EXPECT_EQ(Expand(script, before), "");
    MoveRecord* queen = before->FindChild("e7e8");
    ASSERT_NE(queen, nullptr);
    EXPECT_TRUE(queen->GetFlags() & kFlagPromotion);
    EXPECT_EQ(queen->board[SquareIndex('e', '8')], kWhiteQueen);
    EXPECT_STREQ(queen->GetComment(), "promotes at once");
    MoveRecord* king = before->FindChild("e1e2");
    ASSERT_NE(king, nullptr);
    EXPECT_TRUE(king->GetFlags() & kFlagCheck);
    EXPECT_EQ(lastComment, king);

    // A move that names no squares adds nothing and leaves the comment node.
    const std::uint32_t used = CurrentTree()->UsedWords();
    EXPECT_EQ(Expand(Bytes({'V', 'z', '9', 'z', '9', 'a'}) + "on e2e4" + Bytes({0})), "");
    // Only the joined text may be allocated, no node. It has 20 characters, 21 bytes with its 0,
    // and (20 + 4) / 4 rounds that up to 6 words of 4 bytes.
    EXPECT_EQ(CurrentTree()->UsedWords() - used, (std::strlen("King's pawn  on e2e4") + 4) / 4);
    EXPECT_EQ(lastComment, e4);
    EXPECT_STREQ(e4->GetComment(), "King's pawn  on e2e4");
}

TEST_F(SpoolTest, BadScriptsAreRefusedAndNothingIsLost) {
    // A string of 300 characters is cut to 255; what follows still runs.
    const std::string longText(300, 'x');
    // Without a comment to append to, the result is the cut text alone, with no separator.
    e4->SetComment(nullptr);
    // The 45 characters beyond the limit are still consumed up to the 0; otherwise they would be
    // read as instructions before the 'S'.
    EXPECT_EQ(Expand(Bytes({'a'}) + longText + Bytes({0, 'S', 4, 0})), Bytes({'S', 4, 0}));
    EXPECT_EQ(std::string(e4->GetComment()), std::string(255, 'x'));
    // A variable beyond the table: 'A' is ignored, a test fails.
    vars.values[5] = 7;
    // E8 03 is variable 1000, past the 300 in the table. The operand 0x8000 is -32768, so even a
    // value of 0 would pass the 'I' test: the empty result shows that the test fails outright.
    EXPECT_EQ(Expand(Bytes({'A', 0, 1, 0xE8, 0x03, 'I', 0xE8, 0x03, 0x00, 0x80, 'S', 1, 0, 125})),
              "");
    // No profile: the same, never a null use.
    core::SetCurrentScriptVars(nullptr);
    // Here 'i' asks for less than 100, which both 7 and 0 would satisfy, yet the block is skipped.
    // Expansion then goes on with S 2.
    EXPECT_EQ(Expand(Bytes({'A', 0, 1, 5, 0, 'i', 5, 0, 100, 0, 'S', 1, 0, 125, 'S', 2, 0})),
              Bytes({'S', 2, 0}));
    core::SetCurrentScriptVars(&vars);
    EXPECT_EQ(vars.values[5], 7);

    // A length past the bytes there is no script.
    SpoolWriter w;
    ASSERT_TRUE(w.OpenSpoolFile(folder.Path("spool.tmp")));
    // The length comes first, high byte first: it claims 5 bytes where 4 follow. The second call
    // passes one byte, too few even for the length.
    const std::uint8_t blob[] = {0x00, 0x05, 'S', 1, 0, 'S'};
    w.ExpandNodeScript(blob, sizeof blob);
    w.ExpandNodeScript(blob, 1);
    w.CloseSpoolFile();
    EXPECT_EQ(folder.Read("spool.tmp"), Bytes({237}));
}

// A book node's script, read from the mapped book and bounded by the book's words in use.
TEST_F(SpoolTest, BookScriptsAreBoundedByTheBookPool) {
    // With the working tree closed, the new book becomes the current tree, so the ordinary node
    // functions can fill it.
    app.m_trees.CloseTree();
    ASSERT_TRUE(app.m_trees.CreateBook("test.bk"));
    GameTreeFile* book = CurrentTree();
    MoveRecord* bookRoot = book->Node(book->Root());
    MoveRecord* good = FindOrAddChild(*bookRoot, "e2e4", 0);
    MoveRecord* bad = FindOrAddChild(*bookRoot, "d2d4", 0);
    const std::string framed =
        pcode::FrameNodeScript(Bytes({'S', 0x21, 0x1C, 'a'}) + "Open game" + Bytes({0}));
    auto* room = static_cast<char*>(book->Alloc(framed.size() + 1));
    std::memcpy(room, framed.data(), framed.size());
    // The node stores an index into the pool, not an address, so the link still holds when the
    // book is opened again elsewhere in memory.
    good->comment = book->IndexOf(room);
    // Claims 0x7FFF bytes; the 0 after it makes it a text the book's check accepts.
    auto* tail = static_cast<std::uint8_t*>(book->Alloc(5));
    tail[0] = 0x7F, tail[1] = 0xFF, tail[2] = 'S', tail[3] = 1;
    bad->comment = book->IndexOf(tail);
    // From here on the book is used through OpenBookIn, beside a new working tree. The node
    // pointers taken above are not used again.
    app.m_trees.CloseTree();
    ASSERT_TRUE(app.m_trees.CreateWorkingTree("unnamed.tre"));
    ASSERT_TRUE(app.m_trees.OpenBookIn(folderText.c_str(), "test.bk"));
    // The root from SetUp belonged to the tree closed above, so it is fetched anew.
    root = app.m_trees.GetLineNode(0);
    MoveRecord* played = FindOrAddChild(*root, "e2e4", 0);
    MoveRecord* bookRootNow = CurrentBook()->Node(CurrentBook()->Root());

    SpoolQueue queue(&app.m_commandLock);
    std::thread spool([&] { SpoolThreadProc(&queue); });
    // The good script comes first, then the one with the false length; the second must add neither
    // bytes nor comment text.
    for (const char* move : {"e2e4", "d2d4"}) {
        auto r = std::make_unique<SpoolRecord>();
        r->kind = SpoolRecord::kNodeScript;
        r->nodeA = root;
        // Node B carries the script in the book, while the comment goes to a node of the working
        // tree.
        r->nodeB = BookChild(*bookRootNow, move);
        r->commentNode = played;
        ASSERT_NE(r->nodeB, nullptr);
        ASSERT_EQ(queue.Put(std::move(r)), SpoolStatus::kOk);
    }
    auto stop = std::make_unique<SpoolRecord>();
    stop->kind = SpoolRecord::kStop;
    ASSERT_EQ(queue.Put(std::move(stop)), SpoolStatus::kOk);
    spool.join();
    EXPECT_EQ(folder.Read("spool.tmp"), Bytes({'S', 0x21, 0x1C, 237}));
    EXPECT_STREQ(played->GetComment(), "Open game");
}

// The generator's compiled script in the staged book, read back by the expander: the Ruy
// Lopez speaks its name, writes its comment and adds the Italian Game beside it.
TEST_F(SpoolTest, TheStagedBooksScriptsExpand) {
    const char* stage = std::getenv("KESTRIX_STAGE");
    ASSERT_NE(stage, nullptr);
    ASSERT_TRUE(app.m_trees.OpenBookIn((std::string(stage) + "/kestrix/").c_str(), "wopen.bk"));
    const MoveRecord* book = CurrentBook()->Node(CurrentBook()->Root());
    MoveRecord* game = root;
    MoveRecord* beforeBb5 = nullptr;
    for (const char* move : {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5"}) {
        // Set before the move is added, so after the loop it holds the position after b8c6, from
        // which both f1b5 and f1c4 start.
        beforeBb5 = game;
        book = BookChild(*book, move);
        ASSERT_NE(book, nullptr) << move;
        game = FindOrAddChild(*game, move, 0);
    }
    SpoolWriter w;
    ASSERT_TRUE(w.OpenSpoolFile(folder.Path("spool.tmp")));
    SpoolRecord r;
    r.kind = SpoolRecord::kNodeScript;
    r.nodeA = beforeBb5;
    r.nodeB = const_cast<MoveRecord*>(book);
    r.commentNode = game;
    // Called directly on this thread, with no queue between.
    w.Handle(r);
    w.CloseSpoolFile();
    // 7200 is 0x1C20, so the bytes are 0x20 and then 0x1C.
    EXPECT_EQ(folder.Read("spool.tmp"), Bytes({'S', 7200 & 0xFF, 7200 >> 8, 237}));
    EXPECT_STREQ(game->GetComment(), "Ruy Lopez");
    MoveRecord* italian = beforeBb5->FindChild("f1c4");
    ASSERT_NE(italian, nullptr);
    EXPECT_STREQ(italian->GetComment(), "Italian Game, the other main road");
}

// Comments appended by the spool thread while the game thread adds nodes: both allocate in the
// pool under its lock, so the tree stays sound and every text arrives whole.
TEST_F(SpoolTest, CommentsAndNodesAddedAtOnceKeepTheTreeSound) {
    constexpr int kEach = 400;
    SpoolQueue queue(&app.m_commandLock);
    std::thread spool([&] { SpoolThreadProc(&queue); });
    // Each new node hangs below the last one, so this builds a single chain of 400 nodes under e4
    // while the comments go to the root.
    std::thread game([&] {
        MoveRecord* last = e4;
        for (int i = 0; i < kEach; ++i)
            last = FindOrAddChild(*last, i % 2 ? "e7e5" : "e2e4", 0);
    });
    for (int i = 0; i < kEach; ++i) {
        auto r = std::make_unique<SpoolRecord>();
        r->kind = SpoolRecord::kEvent;
        r->code = 97;
        r->commentNode = root;
        r->SetText("ok");
        ASSERT_EQ(queue.Put(std::move(r)), SpoolStatus::kOk);
    }
    auto stop = std::make_unique<SpoolRecord>();
    stop->kind = SpoolRecord::kStop;
    ASSERT_EQ(queue.Put(std::move(stop)), SpoolStatus::kOk);
    game.join();
    spool.join();
    // The root starts without a comment, so the first text has no separator: 2 + 399 * 4 = 1598
    // characters in all.
    std::string expected = "ok";
    for (int i = 1; i < kEach; ++i)
        expected += "  ok";
    EXPECT_EQ(root->GetComment(), expected);
    const std::string copy = folder.Path("copy.tre");
    ASSERT_TRUE(CurrentTree()->WriteTo(copy.c_str()));
    const std::string bytes = folder.Read("copy.tre");
    // An empty answer means the check found nothing to report in the written image.
    EXPECT_EQ(CheckTreeImage(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
              "");
    // Following first children alone counts the whole chain; a lost or misplaced node would make
    // it shorter than 400.
    int depth = 0;
    for (MoveRecord* n = e4->GetFirstChild(); n; n = n->GetFirstChild())
        ++depth;
    EXPECT_EQ(depth, kEach);
}

// The install folder cannot take "spool.tmp": one box, every record still taken.
TEST_F(SpoolTest, AnUnwritableSpoolFileShowsOneBoxAndProducersNeverBlock) {
    testing_support::RealResources resources;
    ASSERT_TRUE(resources.Loaded());
    folder.MakeFolder("spool.tmp");  // a folder of that name: not even root can create the file
    // Counted on the spool thread. The plain string beside it is read only after the join.
    std::atomic<int> boxes{0};
    std::string text;
    win::SetMessageBoxResponder([&](const std::string& t, UINT) {
        ++boxes;
        text = t;
        return IDOK;
    });
    SpoolQueue queue(&app.m_commandLock);
    std::thread spool([&] { SpoolThreadProc(&queue); });
    // Far more than the 128 records the queue holds: if the thread stopped taking them after the
    // failure, Put would block here for good.
    for (int i = 0; i < 1000; ++i) {
        auto r = std::make_unique<SpoolRecord>();
        r->kind = SpoolRecord::kEvent;
        r->code = 83;
        r->value = std::uint16_t(i);
        ASSERT_EQ(queue.Put(std::move(r)), SpoolStatus::kOk);
    }
    auto stop = std::make_unique<SpoolRecord>();
    stop->kind = SpoolRecord::kStop;
    ASSERT_EQ(queue.Put(std::move(stop)), SpoolStatus::kOk);
    spool.join();
    // The responder refers to local variables of this test, so it is removed before they go.
    win::SetMessageBoxResponder(nullptr);
    EXPECT_EQ(boxes.load(), 1);
    EXPECT_EQ(text, resources.Text(kTextSpoolNotWritable));
    EXPECT_EQ(queue.GetCount(), 0u);
}

}  // namespace
