// The opening sources' node scripts: compiled into the program's framing, the statements and
// their errors, and a book written with them.
#include <gtest/gtest.h>

#include <filesystem>

#include "content/node_scripts.h"
#include "content/openings.h"
#include "core/game_tree_file.h"
#include "core/move_record.h"
#include "core/presentation_code.h"

namespace fs = std::filesystem;
using namespace content;
using pcode::Writer;

namespace {

// Scripts are compiled in two ways: alone through Compiled, and inside an opening source through
// the BookScripts fixture. The statement tests build the wanted bytes by hand with a Writer, put
// them in the same frame and compare whole strings. The fixture parses a source, writes a book
// into its own folder and opens it in book_, where the tests follow child links to a node and read
// its comment. Both ways use these counters, so a script that names another variable is refused.
const ScriptCounters kCounters = {{300, 0}, {301, 5}};

// Gives the framed bytes, or the reason behind "error: ", so that one string comparison covers
// both outcomes. The default position has White to move.
std::string Compiled(const std::string& source, const Position& before = Position{}) {
    std::string framed, error;
    if (!CompileNodeScript(source, before, kCounters, &framed, &error))
        return "error: " + error;
    return framed;
}

std::string Framed(const Writer& w) {
    return pcode::FrameNodeScript(w.Bytes());
}

TEST(NodeScripts, StatementsBecomeTheirByteCode) {
    Position afterE4;  // 1. e4, Black to move
    ResolvedMove e4;
    std::string why;
    // The move is resolved against the position first and played afterwards, because PlayMove
    // changes the position in place.
    ASSERT_TRUE(ResolveSan(afterE4, "e4", &e4, &why));
    PlayMove(&afterE4, e4);
    Position promotion;  // a white pawn on e7: e8=Q+ gives check to the king on e1... of Black
    promotion.board = EmptyBoard();
    // The new queen on e8 checks the king on h8 along the empty squares f8 and g8, so the "+" in
    // "e8=Q+" is true.
    promotion.board[SquareIndex('e', '7')] = kWhitePawn;
    promotion.board[SquareIndex('a', '1')] = kWhiteKing;
    promotion.board[SquareIndex('h', '8')] = kBlackKing;
    promotion.castling = 0;

    struct Row {
        std::string source;
        Position before;
        std::string bytes;
    };
    // The comparison picks the opcode: "v300>2" gives 'I', 300, 2 and "v301<0" gives 'i', 301, 0,
    // with 125 closing either block. The operands of "add" are turned round, the delta before the
    // variable. Blanks around a statement and an empty last statement leave no bytes.
    const Row rows[] = {
        {"say 7201; note Ruy Lopez; if v300>2; say 7251; end",
         {},
         Framed(Writer()
                    .Code('S')
                    .Word(7201)
                    .Code('a')
                    .String("Ruy Lopez")
                    .Code('I')
                    .Word(300)
                    .Word(2)
                    .Code('S')
                    .Word(7251)
                    .Code(125))},
        {"add v301 -2; if v301<0; pause 500; end",
         {},
         Framed(Writer()
                    .Code('A')
                    .Delta(-2)
                    .Word(301)
                    .Code('i')
                    .Word(301)
                    .Word(0)
                    .Code('P')
                    .Word(500)
                    .Code(125))},
        {" board ; after ;", {}, Framed(Writer().Code('R').Code('r'))},
        {"line c5; note a side line", afterE4,
         Framed(Writer().Code('V').Chars("c7c5", 4).Code('a').String("a side line"))},
        // A promotion sets the mode first (the piece outranks the check); a plain move after
        // it resets it.
        {"line e8=Q+; line Kb1", promotion,
         Framed(Writer()
                    .Code('V')
                    .Chars("pxxq", 4)
                    .Code('V')
                    .Chars("e7e8", 4)
                    .Code('V')
                    .Chars("nxxx", 4)
                    .Code('V')
                    .Chars("a1b1", 4))},
        {"line e8=N", promotion,
         Framed(Writer().Code('V').Chars("pxxn", 4).Code('V').Chars("e7e8", 4))},
        {"", {}, std::string("\0\0", 2)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(Compiled(row.source, row.before), row.bytes);
    }
}

TEST(NodeScripts, MistakesAreRefusedWithTheirReason) {
    // Reasons are matched as prefixes, so "side line e5: " may be followed by whatever the move
    // reader says. The two nested blocks balance and are still refused: a second "if" may not open
    // before the first has ended.
    const struct {
        const char* source;
        const char* reason;
    } rows[] = {
        {"say 7201; shout", "cannot read \"shout\""},
        {"say 70000", "cannot read \"say 70000\""},
        {"add v5 1", "variable v5 is not in the counters list"},
        {"if v300>1; if v301<2; end; end", "blocks do not nest: \"end\" the one before"},
        {"if v300>1; say 1", "\"if\" without \"end\""},
        {"end", "\"end\" without \"if\""},
        {"if x3>1", "\"x3\" is not a variable (write v300)"},
        {"line e5", "side line e5: "},  // White to move: e5 is no move of White's
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        EXPECT_EQ(Compiled(row.source).rfind(std::string("error: ") + row.reason, 0), 0u)
            << Compiled(row.source);
    }
}

TEST(NodeScripts, TheCountersListIsRead) {
    ScriptCounters counters;
    std::string error;
    // The "#" line is skipped, and the words after the two numbers do not reach the result.
    ASSERT_TRUE(ParseScriptCounters("# c\n300 0 Sicilian games\n301 -4 gambits\n", "c.txt",
                                    &counters, &error));
    EXPECT_EQ(counters, (ScriptCounters{{300, 0}, {301, -4}}));
    counters.clear();
    EXPECT_FALSE(ParseScriptCounters("300 0 a\n300 1 b\n", "c.txt", &counters, &error));
    EXPECT_EQ(error, "c.txt:2: variable 300 is given twice");
    EXPECT_FALSE(ParseScriptCounters("1000 0 x\n", "c.txt", &counters, &error));
}

class BookScripts : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process number and test name keep tests that run at the same time out of each
        // other's folders.
        dir_ = fs::temp_directory_path() /
               ("kestrix-scripts-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The book is closed before the folder that holds its file is removed.
        book_.Close();
        fs::remove_all(dir_);
    }
    std::string Compile(const std::string& text) {
        OpeningSource source;
        std::string error;
        if (!ParseOpenings("output b.bk\n" + text, "b.txt", &source, &error))
            return error;
        const std::string out = (dir_ / "b.bk").string();
        if (!CompileOpenings(source, (dir_ / "pool").string(), {out}, &error, kCounters))
            return error;
        std::string why;
        return book_.OpenReadOnly(out.c_str(), &why) ? "" : "unreadable: " + why;
    }
    fs::path dir_;
    GameTreeFile book_;
};

TEST_F(BookScripts, AScriptIsTheNodesCommentAndSharedLinesKeepIt) {
    // The first "#" stands inside the braces and belongs to the note; the second, outside them,
    // starts a remark. The second line repeats c5 without a script, which must not clear the one
    // it has.
    ASSERT_EQ(Compile("1. e4 c5{say 7205; note Sicilian # Defence} 2. Nf3 # the main line\n"
                      "1. e4 c5 2. c3\n"),
              "");
    const MoveRecord* root = book_.Node(book_.Root());
    const MoveRecord* e4 = book_.Node(root->GetFirstChildIndex());
    const MoveRecord* c5 = book_.Node(e4->GetFirstChildIndex());
    ASSERT_STREQ(c5->moveText, "c7c5");
    const auto* at = reinterpret_cast<const unsigned char*>(book_.Text(c5->comment));
    ASSERT_NE(at, nullptr);
    const std::string expected =
        Framed(Writer().Code('S').Word(7205).Code('a').String("Sicilian # Defence"));
    // Compared by length, because the framed script holds zero bytes, such as the end of its
    // string, and a C string comparison would stop at the first.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(at), expected.size()), expected);
    EXPECT_EQ(e4->comment, 0u);
}

TEST_F(BookScripts, BadScriptsInASourceAreRefused) {
    EXPECT_EQ(Compile("{say 1} 1. e4\n"), "b.txt:2: a script must follow a move");
    // A weight and a script are both kept as the node's comment, so a move can carry one or the
    // other.
    EXPECT_EQ(Compile("1. e4:50{say 1}\n"), "b.txt:2: e4 has a weight and a script");
    EXPECT_EQ(Compile("1. e4{say 1\n"), "b.txt:2: a script's \"{\" has no \"}\"");
    EXPECT_EQ(Compile("1. e4 say 1}\n"), "b.txt:2: \"}\" without \"{\"");
    EXPECT_EQ(Compile("1. e4{say 1}\n1. e4{say 2}\n"), "b.txt:3: e4 already has another script");
    // Nf6 would be legal after e4. It is refused because a side line replaces the move it is
    // attached to and is read in the position before it, with White to move.
    EXPECT_EQ(Compile("1. e4{line Nf6}\n").rfind("b.txt:2: e4: side line Nf6: ", 0), 0u);
}

}  // namespace
