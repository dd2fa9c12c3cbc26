// Opening sources compiled into game trees, read back through the program's own tree file
// (which checks every file it opens).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "content/generator.h"
#include "content/openings.h"
#include "core/game_tree_file.h"
#include "core/move_record.h"

namespace fs = std::filesystem;
using namespace content;

namespace {

// Each test writes a small source, has Compile turn it into a tree on disk and open it in tree_ as
// the current book, then inspects the nodes. Walk finds a node by its from-and-to move texts,
// Children lists the replies in stored order, and Comment reads a node's text. All of them read
// tree_, so Compile must have succeeded first, and a test that compiles repeatedly closes the tree
// in between. The last test leaves the fixture aside and compiles the shipped sources into one
// folder.
class OpeningsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kestrix-open-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // The tree is closed and no longer the current book before its folder is removed, so
        // nothing global points at this fixture once it is gone.
        tree_.Close();
        SetCurrentBook(nullptr);
        fs::remove_all(dir_);
    }

    // Compiles `text` and opens the result as the current book; "" or the error.
    std::string Compile(const std::string& text) {
        OpeningSource source;
        std::string error;
        if (!ParseOpenings("output t.gam\n" + text, "test.txt", &source, &error))
            return error;
        const std::string out = (dir_ / "t.gam").string();
        // The path given here decides where the tree is written; the name in the source's output
        // line only has to parse.
        if (!CompileOpenings(source, (dir_ / "pool").string(), {out}, &error))
            return error;
        std::string why;
        if (!tree_.OpenReadOnly(out.c_str(), &why))
            return "unreadable: " + why;
        SetCurrentBook(&tree_);
        return "";
    }
    // The node reached by the move texts from the root, or null.
    const MoveRecord* Walk(std::initializer_list<const char*> moves) {
        // An empty list of moves gives the root itself.
        const MoveRecord* node = tree_.Node(tree_.Root());
        for (const char* m : moves) {
            const MoveRecord* next = nullptr;
            for (std::uint32_t i = node->GetFirstChildIndex(); i;) {
                const MoveRecord* c = tree_.Node(i);
                if (std::strcmp(c->moveText, m) == 0) {
                    next = c;
                    break;
                }
                const std::uint32_t s = c->GetNextSiblingIndex();
                // The last child's link carries kParentLinkBit instead of naming another sibling.
                // Following it would leave this list, so it counts as the end, just as index 0
                // does.
                i = (s & kParentLinkBit) ? 0 : s;
            }
            if (!next)
                return nullptr;
            node = next;
        }
        return node;
    }
    // The node must not be null, so a doubtful result of Walk has to be checked before it is
    // passed on.
    std::vector<std::string> Children(const MoveRecord* node) {
        std::vector<std::string> out;
        for (std::uint32_t i = node->GetFirstChildIndex(); i;) {
            const MoveRecord* c = tree_.Node(i);
            // The text is copied into a string, so the list does not depend on the tree staying
            // open.
            out.push_back(c->moveText);
            const std::uint32_t s = c->GetNextSiblingIndex();
            i = (s & kParentLinkBit) ? 0 : s;
        }
        return out;
    }
    const char* Comment(const MoveRecord* node) {
        // A comment of 0 means that the node has none, and it must not be looked up as a text.
        return node->comment ? tree_.Text(node->comment) : nullptr;
    }

    fs::path dir_;
    GameTreeFile tree_;
};

TEST_F(OpeningsTest, LinesShareTheirStartAndKeepTheOrderOfFirstAppearance) {
    // The third line returns to e4 after d4 has come between. Its c5 joins the existing e4 node
    // behind e5, and the root still has two children. It also shows that "1.e4" is read without a
    // blank.
    ASSERT_EQ(Compile("1. e4 e5 2. Nf3 Nc6\n1. d4 d5\n1.e4 c5 2. Nf3\n"), "");
    EXPECT_EQ(Children(tree_.Node(tree_.Root())), (std::vector<std::string>{"e2e4", "d2d4"}));
    EXPECT_EQ(Children(Walk({"e2e4"})), (std::vector<std::string>{"e7e5", "c7c5"}));
    const MoveRecord* nc6 = Walk({"e2e4", "e7e5", "g1f3", "b8c6"});
    ASSERT_NE(nc6, nullptr);
    EXPECT_EQ(std::string(nc6->notation), "Nc6");
    // A record's board is the position after its own move, here with the knight already on c6.
    EXPECT_EQ(nc6->board[SquareIndex('c', '6')], kBlackKnight);
    EXPECT_EQ(nc6->board[SquareIndex('e', '4')], kWhitePawn);
}

TEST_F(OpeningsTest, SpecialMovesGiveThePositionsTheProgramExpects) {
    // One line for each kind of move: the first holds en passant and castling, the second a
    // capturing promotion, the third a plain check. The "+" marks must be true, since a false one
    // is refused. Bb4+ holds because d4 has emptied d2, which opens the diagonal to e1.
    ASSERT_EQ(Compile("1. e4 Nf6 2. e5 d5 3. exd6 Nc6 4. Nf3 Nb8 5. Be2 Nc6 6. O-O\n"
                      "1. h4 g5 2. hxg5 h6 3. gxh6 Bg7 4. hxg7 Nf6 5. gxh8=Q+\n"
                      "1. d4 e5 2. Qd3 Bb4+\n"),
              "");
    const MoveRecord* ep = Walk({"e2e4", "g8f6", "e4e5", "d7d5", "e5d6"});
    ASSERT_NE(ep, nullptr);
    // The captured pawn stood on d5, not on the target square d6, so an ordinary capture would
    // leave it on the board.
    EXPECT_EQ(ep->board[SquareIndex('d', '5')], kEmpty);
    EXPECT_TRUE(ep->flags & kFlagEnPassant);
    const MoveRecord* castle = Walk(
        {"e2e4", "g8f6", "e4e5", "d7d5", "e5d6", "b8c6", "g1f3", "c6b8", "f1e2", "b8c6", "e1g1"});
    ASSERT_NE(castle, nullptr);
    // Castling is stored as the king's move e1g1, so the rook's jump from h1 to f1 shows only in
    // the board.
    EXPECT_EQ(castle->board[SquareIndex('g', '1')], kWhiteKing);
    EXPECT_EQ(castle->board[SquareIndex('f', '1')], kWhiteRook);
    const MoveRecord* queen =
        Walk({"h2h4", "g7g5", "h4g5", "h7h6", "g5h6", "f8g7", "h6g7", "g8f6", "g7h8"});
    ASSERT_NE(queen, nullptr);
    // The move text g7h8 does not name the new piece; the board and the flag tell of the
    // promotion.
    EXPECT_EQ(queen->board[SquareIndex('h', '8')], kWhiteQueen);
    EXPECT_TRUE(queen->flags & kFlagPromotion);
    const MoveRecord* check = Walk({"d2d4", "e7e5", "d1d3", "f8b4"});
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->flags & kFlagCheck);
}

TEST_F(OpeningsTest, WeightsAndConditionsAreStoredOnTheirNodes) {
    // The weights of the first moves add up to exactly 100, the most allowed. The last line names
    // e4 again without a weight, and the 70 given earlier stays.
    ASSERT_EQ(Compile("1. e4:70 e5 2. Nf3@v3>10\n1. d4:30 d5 2. c4@v12<-5\n1. e4 c5\n"), "");
    EXPECT_STREQ(Comment(Walk({"e2e4"})), "70");
    EXPECT_STREQ(Comment(Walk({"d2d4"})), "30");
    EXPECT_EQ(Comment(Walk({"e2e4", "e7e5"})), nullptr);
    const MoveRecord* nf3 = Walk({"e2e4", "e7e5", "g1f3"});
    // The comparison is held in the letter, 'W' for ">" and 'w' for "<", so "@v12<-5" becomes 'w',
    // 12 and -5 with the sign kept in the value.
    EXPECT_EQ(nf3->conditionCode, 'W');
    EXPECT_EQ(nf3->conditionVar, 3);
    EXPECT_EQ(nf3->conditionValue, 10);
    const MoveRecord* c4 = Walk({"d2d4", "d7d5", "c2c4"});
    EXPECT_EQ(c4->conditionCode, 'w');
    EXPECT_EQ(c4->conditionVar, 12);
    EXPECT_EQ(c4->conditionValue, -5);
}

TEST_F(OpeningsTest, FaultsInASourceAreReportedWithTheirLine) {
    // Some cases depend on the whole line: both rooks reach d3 along the third rank, the queen on
    // d2 is pinned to e1 by the bishop on b4, and a king back on e1 has lost the right to castle.
    // Weights of 60 and 50 make 110, over the limit of 100.
    struct Case {
        const char* text;
        const char* says;
    } cases[] = {
        {"1. e4 e5 2. Nc4", "test.txt:2: \"Nc4\" is not a legal move"},
        {"1. a4 a5 2. h4 h5 3. Ra3 Ra6 4. Rh3 Rh6 5. Rd3", "is ambiguous"},
        {"1. d4 e5 2. Qd2 Bb4 3. Qe3", "\"Qe3\" is not a legal move"},  // pinned
        {"1. e4 e5 2. Nxf3", "\"Nxf3\" takes nothing"},
        {"1. e4 d5 2. ed5", "hides a capture"},
        {"1. e4 d5 2. exd5 Qxd5 3. Nc3 Qxa5", "takes nothing"},
        {"1. e4+", "gives no check"},
        {"1. e4 e5 2. Ke2 Ke7 3. Ke1 Ke8 4. Nf3 Nf6 5. Be2 Be7 6. O-O", "not a legal move"},
        {"1. e4:50 e5\n1. d4 d5", "must all have weights or none"},
        {"1. e4:60 e5\n1. d4:50 d5", "weigh more than 100"},
        {"1. e4:50\n1. e4:60", "already has the weight 50"},
        {"1. e4:0", "bad weight"},
        {"1. e4@x3>1", "bad condition"},
        {"1. e4 zz9", "is not a move"},
        {"output /etc/passwd\n1. e4", "below the stage"},
    };
    for (const auto& c : cases) {
        // The refused sources leave the tree closed, but one accepted by mistake would leave it
        // open for the next case.
        tree_.Close();
        // An accepted source gives an empty string, in which the fragment is not found, so it
        // fails here too.
        EXPECT_NE(Compile(c.text).find(c.says), std::string::npos)
            << c.text << " -> " << Compile(c.text);
    }
}

// Every source in content/openings compiles, and each tree it writes opens and holds real play.
TEST(OpeningSources, EveryShippedSourceCompilesIntoSoundTrees) {
    const fs::path folder = fs::path(KESTRIX_CONTENT_SOURCE) / "openings";
    const fs::path out = fs::temp_directory_path() / ("kestrix-src-" + std::to_string(::getpid()));
    // Filled across all the sources, so that two of them writing the same tree is noticed, and
    // compared with the needed trees at the end.
    std::set<std::string> written;
    std::string countersText, countersError;
    ScriptCounters counters;  // the variables the books' scripts count with
    ASSERT_TRUE(
        ReadFile(std::string(KESTRIX_CONTENT_SOURCE) + "/scripts/counters.txt", &countersText));
    ASSERT_TRUE(ParseScriptCounters(countersText, "counters.txt", &counters, &countersError))
        << countersError;
    for (const auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != ".txt")
            continue;
        std::string text, error;
        ASSERT_TRUE(ReadFile(e.path().string(), &text));
        OpeningSource source;
        ASSERT_TRUE(ParseOpenings(text, e.path().filename().string(), &source, &error)) << error;
        std::vector<std::string> outs;
        for (const auto& o : source.outputs) {
            // The file goes below the temporary folder, while the set keeps the relative name, the
            // form in which the needed trees are listed.
            outs.push_back((out / o).string());
            EXPECT_TRUE(written.insert(o).second) << o << " is written by two sources";
        }
        ASSERT_TRUE(CompileOpenings(source, (out / "pool").string(), outs, &error, counters))
            << error;
        for (const auto& o : outs) {
            GameTreeFile tree;
            std::string why;
            ASSERT_TRUE(tree.OpenReadOnly(o.c_str(), &why)) << o << ": " << why;
            // UsedWords counts words, not nodes, so the floor of 20 is multiplied by the size of
            // one record.
            EXPECT_GT(tree.UsedWords(), 20u * kMoveRecordWords) << o;
        }
    }
    // The books of the adaptive opponents, the default trees, and both trees of every character.
    std::vector<std::string> needed = {"kestrix/wopen.bk", "kestrix/bopen.bk",
                                       "disc1/redizuzu/acew.gam", "disc1/redizuzu/aceb.gam"};
    for (const char* stem : {"abbot",   "ace",   "alien",  "banker", "betty",  "boxer",   "sally",
                             "patrick", "ape",   "jazman", "girl",   "bobby",  "monster", "mzbizby",
                             "pirate",  "robot", "sam",    "scient", "seacap", "street"}) {
        // A character needs two trees, told apart by the last letter of the name: "ace" needs
        // acew.gam and aceb.gam.
        needed.push_back(std::string("disc1/commoner/") + stem + "w.gam");
        needed.push_back(std::string("disc1/commoner/") + stem + "b.gam");
    }
    // This asks only that nothing is missing; further trees are allowed.
    for (const auto& n : needed)
        EXPECT_TRUE(written.count(n)) << n << " is made by no source";
    fs::remove_all(out);
}

}  // namespace
