/*
 * Checks how a game tree lives in a word-addressed memory pool, goes to disk, comes back and
 * serves as an opening book. The fixture supplies a temporary folder, a small pool and a handler
 * that keeps the last reported message in lastMessage. A test creates or loads a tree first, since
 * line nodes exist only from then on, and adds moves through FindOrAddChild. Links are word
 * indices into the pool, so a written file is the pool's used words with one header word changed.
 * Closing a tree writes it, after which tests compare raw bytes, load the file again, or patch
 * words and expect a refusal with a reason.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/board.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/ui_hooks.h"

namespace fs = std::filesystem;

namespace {

// The handler receives only the text, so the message is kept at file level where the tests can
// read it. A new message replaces the one before.
std::string lastMessage;
void CaptureMessage(const char* text) {
    lastMessage = text;
}

std::vector<std::uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take the bytes raw, with no skipping of white space. A file that
    // can't be opened gives an empty vector, so a missing file shows up as a size or content
    // mismatch.
    return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Truncation matters because some tests rewrite the same name with images of different
    // lengths; the tail of a longer one must not survive.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t index) {
    std::uint32_t w;
    // The index counts 32-bit words, not bytes: word 3 is bytes 12 to 15. Copying avoids any need
    // for alignment. Nothing checks the range, so the caller must make sure that the word lies
    // inside the vector.
    std::memcpy(&w, bytes.data() + index * 4, 4);
    return w;
}

void PutWord(std::vector<std::uint8_t>& bytes, std::size_t index, std::uint32_t w) {
    std::memcpy(bytes.data() + index * 4, &w, 4);
}

class GameTreeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/kestrix-tree-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and not a string literal.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder_ = pattern;
        trees_.SetInstallFolder(folder_ + "/");
        // 0x40000 bytes are 65536 words, small enough for a test to use up; the expected free
        // counts below rest on this size.
        trees_.SetPoolSize(0x40000);
        trees_.Activate();
        shared_.Reset();
        lastMessage.clear();
        core::SetMessageHandler(&CaptureMessage);
    }
    void TearDown() override {
        // The handler goes first, so nothing reported while closing lands in lastMessage. The
        // folder goes last, because closing the tree still writes its file there.
        core::SetMessageHandler(nullptr);
        trees_.CloseTree();
        trees_.CloseBook();
        fs::remove_all(folder_);
    }
    std::string Path(const char* name) const { return folder_ + "/" + name; }

    // root -> e2e4 ("King's pawn") -> e7e5 -> g1f3, with e2e4 -> c7c5 and root -> d2d4 -> d7d5.
    void BuildGame() {
        // Needs a tree that has been created already. The order of the calls matters: the first
        // child added to a node continues the main line and later ones become its siblings, so
        // e7e5 must come before c7c5.
        MoveRecord* root = trees_.GetLineNode(0);
        MoveRecord* e4 = FindOrAddChild(*root, "e2e4", 0);
        // The text is allocated in the tree's own pool because a record stores its comment as a
        // word index there, and only the pool's words reach the file.
        e4->SetComment(trees_.Tree().AllocText("King's pawn"));
        MoveRecord* e5 = FindOrAddChild(*e4, "e7e5", 0);
        // The knight on f3 attacks no king. The check comes from the code alone, and the round
        // trip test expects it as "Nf3+".
        FindOrAddChild(*e5, "g1f3", kCodeCheck);
        FindOrAddChild(*e4, "c7c5", 0);
        MoveRecord* d4 = FindOrAddChild(*root, "d2d4", 0);
        FindOrAddChild(*d4, "d7d5", 0)->SetComment(trees_.Tree().AllocText("Closed"));
    }

    std::string folder_;
    // Must stay above trees_, which is built with its address and destroyed before it.
    SharedBoard shared_;
    GameTrees trees_{&shared_};
};

}  // namespace

TEST_F(GameTreeTest, FreshPoolAndRoot) {
    GameTreeFile pool;
    ASSERT_TRUE(pool.Create(Path("pool").c_str(), 262144));
    // Three header words are in use before any node exists: the root index, the next free word and
    // the free count. That leaves 65536 - 3 = 65533, and a root index of 0 means that there is no
    // root.
    EXPECT_EQ(pool.UsedWords(), 3u);
    EXPECT_EQ(pool.FreeWords(), 65533u);
    EXPECT_EQ(pool.Root(), 0u);
    pool.Close();

    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));
    // The root takes 116 bytes, which is 29 words, right after the header: words 3 to 31. So 32
    // words are used and 65536 - 32 = 65504 are free.
    EXPECT_EQ(trees_.Tree().UsedWords(), 32u);
    EXPECT_EQ(trees_.Tree().FreeWords(), 65504u);
    EXPECT_EQ(trees_.Tree().Root(), 3u);
    EXPECT_EQ(trees_.Line().line.Count(), 1);
    EXPECT_EQ(GetCurrentNode()->board, StartingBoard());  // the root is the shared board
    // Eight pawns, two knights and two bishops at 3, two rooks at 5 and a queen at 9: 8 + 6 + 6 +
    // 10 + 9 = 39.
    EXPECT_EQ(GetWhiteMaterial(), 39);
    EXPECT_EQ(trees_.TreeName(), Path("unnamed.tre"));
    EXPECT_EQ(trees_.WorkingPath(), Path("Working.trw"));
    EXPECT_FALSE(trees_.IsTreeNamed());
}

TEST(GameTreePool, SizeByPhysicalMemory) {
    constexpr std::uint64_t MB = 1048576;
    // Each limit still belongs to the smaller pool: exactly 13 MB gives 0x40000 bytes, and one
    // byte more gives 0x80000. The steps at 17 and 21 MB work the same way, and above the last one
    // the size stays at 0x200000.
    const struct {
        std::uint64_t memory;
        std::size_t pool;
    } cases[] = {{8 * MB, 0x40000},       {13 * MB, 0x40000},      {13 * MB + 1, 0x80000},
                 {17 * MB, 0x80000},      {17 * MB + 1, 0x100000}, {21 * MB, 0x100000},
                 {21 * MB + 1, 0x200000}, {0x7FFFFFFF, 0x200000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.memory);
        EXPECT_EQ(GameTrees::PoolSizeForMemory(c.memory), c.pool);
    }
}

// The pool grows beneath its base instead of ending the program when its first size is spent,
// and every node handed out before stays where it was.
TEST_F(GameTreeTest, FullPoolGrowsInPlace) {
    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));
    GameTreeFile& pool = trees_.Tree();
    MoveRecord* root = trees_.GetLineNode(0);
    MoveRecord* e4 = FindOrAddChild(*root, "e2e4", 0);
    const std::uint32_t* base = pool.Words();

    // Header, root and e2e4 use 3 + 29 + 29 = 61 words, so this request is for 65475 words, or
    // 261900 bytes. A request that fits exactly must not make the pool grow.
    ASSERT_NE(pool.Alloc(std::size_t(pool.FreeWords()) * 4), nullptr);  // exactly what is left
    EXPECT_EQ(pool.FreeWords(), 0u);
    EXPECT_EQ(pool.UsedWords(), 65536u);
    void* more = pool.Alloc(4);
    ASSERT_NE(more, nullptr);
    // The base must not move, since root, e4 and other callers hold plain pointers into the pool.
    EXPECT_EQ(pool.Words(), base);
    // Words 0 to 65535 were the first size, so the next allocation starts at 65536 with no gap.
    EXPECT_EQ(pool.IndexOf(more), 65536u);
    EXPECT_GT(pool.FreeWords(), 0u);
    EXPECT_EQ(root->GetFirstChild(), e4);
    EXPECT_STREQ(e4->GetMoveText(), "e2e4");
    MoveRecord* e5 = FindOrAddChild(*e4, "e7e5", 0);
    // The new node lies wholly in the grown part, while its parent lies in the old one; the link
    // between them has to work across the boundary.
    EXPECT_GT(TreeIndex(e5), 65536u);
    EXPECT_EQ(e4->GetFirstChild(), e5);
}

TEST_F(GameTreeTest, SpentReservationEndsTheProgram) {
    // The limit equals the starting size, so there is no room to grow into.
    trees_.SetPoolLimit(0x40000);
    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));
    GameTreeFile& pool = trees_.Tree();
    ASSERT_NE(pool.Alloc(std::size_t(pool.FreeWords()) * 4), nullptr);
    // The statement runs in a child process, so neither the environment variable nor the exit
    // affects the tests that follow. The text is matched against what the child prints to stderr.
    EXPECT_DEATH(
        {
            setenv("KESTRIX_DEBUG", "1", 1);
            pool.Alloc(4);
        },
        "Game tree memory pool exhausted");
}

TEST_F(GameTreeTest, WrittenFileHoldsTheUsedWordsWithWordTwoCopied) {
    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));
    BuildGame();
    ASSERT_TRUE(trees_.WriteTreeFile());
    const std::vector<std::uint8_t> file = ReadAll(Path("unnamed.tre"));
    const std::uint32_t used = trees_.Tree().UsedWords();
    ASSERT_EQ(file.size(), used * 4u);
    EXPECT_EQ(WordAt(file, 1), used);
    // Word 2 holds the free count in memory but the used count in the file. It is the one word in
    // which the two differ.
    EXPECT_EQ(WordAt(file, 2), used);
    EXPECT_NE(trees_.Tree().FreeWords(), used);  // the pool itself keeps its free count
    // Starts at byte 12, the first byte after the three header words, and compares up to the last
    // used word.
    EXPECT_EQ(std::memcmp(file.data() + 12, trees_.Tree().Words() + 3, file.size() - 12), 0);
}

TEST_F(GameTreeTest, LoadedTreeGetsThePoolsFreeWords) {
    GameTreeFile small;
    ASSERT_TRUE(small.Create(Path("small.pool").c_str(), 0x40000));
    MoveRecord* root = small.AllocMoveRecord();
    root->Init(StartingBoard());
    // A bare pool has root 0, so the index, here 3, has to be set by hand before the tree is
    // written.
    small.SetRoot(small.IndexOf(root));
    small.AllocText("a comment of thirty-one chars..");  // 32 bytes: 8 words
    ASSERT_EQ(small.UsedWords(), 40u);
    ASSERT_TRUE(WriteGameTree(small, Path("forty.gam").c_str()));
    small.Close();

    // Deliberately larger than the pool that wrote the file. The file's word 2 says 40, so the
    // free count must be worked out from the loading pool: 524288 / 4 - 40 = 131032.
    trees_.SetPoolSize(524288);
    ASSERT_TRUE(trees_.LoadGameTree(Path("forty.gam").c_str()));
    EXPECT_EQ(trees_.Tree().FreeWords(), 131032u);
    EXPECT_TRUE(trees_.IsTreeNamed());
    EXPECT_EQ(trees_.Line().line.Count(), 1);
}

TEST_F(GameTreeTest, RoundTripWithVariationsAndComments) {
    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));
    BuildGame();
    const std::uint32_t used = trees_.Tree().UsedWords();
    // The image is taken before closing, while the pool can still be read. Word 2 is then changed
    // to the used count, as the writer does, so the whole file can be compared.
    std::vector<std::uint8_t> image(used * 4u);
    std::memcpy(image.data(), trees_.Tree().Words(), image.size());
    PutWord(image, 2, used);
    trees_.CloseTree();
    EXPECT_EQ(ReadAll(Path("unnamed.tre")), image);

    // Copied under another name, so that the load and the later write back work on a file that the
    // program did not create itself.
    fs::copy_file(Path("unnamed.tre"), Path("game.gam"));
    ASSERT_TRUE(trees_.LoadGameTree(Path("game.gam").c_str()));
    // The main line follows the first children: e2e4 e7e5 g1f3.
    ASSERT_EQ(trees_.Line().line.Count(), 4);
    const char* mainLine[] = {"e2e4", "e7e5", "g1f3"};
    const char* notation[] = {"e4", "e5", "Nf3+"};
    for (int i = 1; i < 4; ++i) {
        EXPECT_STREQ(GetLineNode(i)->GetMoveText(), mainLine[i - 1]);
        EXPECT_STREQ(GetLineNode(i)->notation, notation[i - 1]);
    }
    // The line holds the root and three moves in entries 0 to 3; the entry after the last one
    // reads as 0.
    EXPECT_EQ(trees_.Line().line.Entry(4), 0u);
    MoveRecord* root = GetLineNode(0);
    MoveRecord* e4 = root->GetFirstChild();
    EXPECT_STREQ(e4->GetComment(), "King's pawn");
    EXPECT_STREQ(e4->GetFirstChild()->GetNextSibling()->GetMoveText(), "c7c5");
    MoveRecord* d4 = e4->GetNextSibling();
    ASSERT_NE(d4, nullptr);
    EXPECT_STREQ(d4->GetMoveText(), "d2d4");
    EXPECT_EQ(d4->GetNextSibling(), nullptr);
    // The last child has no sibling, so its link leads back to the parent with the top bit set:
    // for a root at word 3 this is 0x80000003. GetNextSibling turns it into null.
    EXPECT_EQ(d4->GetNextSiblingIndex(), TreeIndex(root) | kParentLinkBit);
    EXPECT_STREQ(d4->FindChild("d7d5")->GetComment(), "Closed");
    // The beginning of a move is not enough; "d2d" must not find d2d4.
    EXPECT_EQ(root->FindChild("d2d"), nullptr);

    // Written again unchanged, the file is the same bytes.
    trees_.CloseTree();
    EXPECT_EQ(ReadAll(Path("game.gam")), image);
}

// The second child linked to a node ends the list at the parent; the first then points to it.
TEST_F(GameTreeTest, SiblingLinks) {
    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));
    MoveRecord* root = GetLineNode(0);
    MoveRecord* a = FindOrAddChild(*root, "e2e4", 0);
    // An only child is also the last one, so it carries the parent link until a second child
    // arrives.
    EXPECT_EQ(a->GetNextSiblingIndex(), TreeIndex(root) | kParentLinkBit);
    MoveRecord* b = FindOrAddChild(*root, "d2d4", 0);
    EXPECT_EQ(a->GetNextSiblingIndex(), TreeIndex(b));
    EXPECT_EQ(b->GetNextSiblingIndex(), TreeIndex(root) | kParentLinkBit);
    // Adding a move that is already there returns the existing node. Text that does not name two
    // squares gives null.
    EXPECT_EQ(FindOrAddChild(*root, "e2e4", 0), a);
    EXPECT_EQ(FindOrAddChild(*root, "e2", 0), nullptr);
    EXPECT_EQ(FindOrAddChild(*root, "x2e4", 0), nullptr);
}

// A tree file laid out by hand, word by word, as the format describes it.
TEST_F(GameTreeTest, HandMadeTreeFile) {
    // The 64 words are the header in 0 to 2, the root in 3 to 31, e2e4 in 32 to 60 and the comment
    // in 61 to 63. The zero fill also ends the texts that are copied in without their final zero.
    std::vector<std::uint8_t> f(64 * 4, 0);
    PutWord(f, 0, 3);   // root
    PutWord(f, 1, 64);  // words in use
    PutWord(f, 2, 64);
    // Root at word 3: first child at 32, comment at 61.
    PutWord(f, 3, 32);
    PutWord(f, 3 + 2, 61);
    // The board starts at byte 32 of a record, one byte per square, with 0xFF for an empty one.
    std::memset(f.data() + 3 * 4 + 32, 0xFF, 64);
    // Node at word 32: e2e4, last child of the root, flags 1, a white pawn on e4.
    const std::size_t n = 32 * 4;
    PutWord(f, 33, 3 | 0x80000000u);
    f[n + 16] = 0x01;
    std::memset(f.data() + n + 32, 0xFF, 64);
    // Rows count down from the eighth rank, so e4 is 4 * 8 + 4 = 36.
    f[n + 32 + 36] = 25;  // e4 = row 4, column 4
    std::memcpy(f.data() + n + 96, "e2e4", 4);
    std::memcpy(f.data() + n + 106, "e4", 2);
    f[n + 115] = 25;
    std::memcpy(f.data() + 61 * 4, "e4 is best", 11);
    WriteAll(Path("hand.gam"), f);

    ASSERT_TRUE(trees_.LoadGameTree(Path("hand.gam").c_str()));
    MoveRecord* root = GetLineNode(0);
    EXPECT_EQ(TreeIndex(root), 3u);
    EXPECT_STREQ(root->GetComment(), "e4 is best");
    MoveRecord* e4 = root->GetFirstChild();
    ASSERT_EQ(TreeIndex(e4), 32u);
    // Loading follows the first children to the end, so the current node is the last move of the
    // main line and not the root.
    EXPECT_EQ(GetCurrentNode(), e4);
    EXPECT_STREQ(e4->GetMoveText(), "e2e4");
    EXPECT_STREQ(e4->notation, "e4");
    EXPECT_EQ(e4->GetFlags(), 1);
    EXPECT_EQ(e4->board[SquareIndex('e', '4')], kWhitePawn);
    EXPECT_EQ(e4->GetPiece(), kWhitePawn);
    EXPECT_EQ(e4->GetNextSibling(), nullptr);
    EXPECT_EQ(trees_.Tree().FreeWords(), 65536u - 64u);
}

TEST_F(GameTreeTest, DamagedFilesAreRefused) {
    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));
    BuildGame();
    ASSERT_TRUE(trees_.WriteTreeFile());
    const std::vector<std::uint8_t> good = ReadAll(Path("unnamed.tre"));
    const std::uint32_t used = WordAt(good, 1);
    const std::uint32_t root = WordAt(good, 0);
    // A record's word 0 is its first child, word 1 its sibling link and word 2 its comment. The
    // patches below use the same offsets.
    const std::uint32_t e4 = WordAt(good, root);    // root's first child
    const std::uint32_t e5 = WordAt(good, e4);      // e2e4's first child
    const std::uint32_t d4 = WordAt(good, e4 + 1);  // e2e4's sibling

    const struct {
        const char* name;
        std::size_t keepBytes;  // 0: all
        std::size_t word;
        // A case either cuts the file to keepBytes or overwrites one word with value, never both.
        // Root at used - 5 is refused although the index is inside the file, because a 29-word
        // record doesn't fit there.
        std::uint32_t value;
        const char* reason;
    } cases[] = {
        {"empty file", 1, 0, 0, "too short"},
        {"truncated inside a node", (used - 10) * 4, 0, 0, "next free word"},
        {"next free word past the end", 0, 1, used + 1, "next free word"},
        {"next free word below the header", 0, 1, 2, "next free word"},
        {"root outside", 0, 0, used - 5, "root"},
        {"link past the end", 0, e4, used + 100, "past the end"},
        {"link into the header", 0, e4, 1, "past the end"},
        {"cycle back to the root's child", 0, e5, e4, "cycle"},
        {"sibling list loops", 0, d4 + 1, e4, "cycle"},
        {"list ends at the wrong parent", 0, d4 + 1, e4 | 0x80000000u, "wrong parent"},
        {"comment past the end", 0, e4 + 2, used + 3, "comment"},
    };
    MoveRecord* before = GetCurrentNode();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bad = good;
        if (c.keepBytes)
            bad.resize(c.keepBytes);
        else
            PutWord(bad, c.word, c.value);
        WriteAll(Path("bad.gam"), bad);
        // Cleared so that the message of the case before can't satisfy the search.
        lastMessage.clear();
        EXPECT_FALSE(trees_.LoadGameTree(Path("bad.gam").c_str()));
        EXPECT_NE(lastMessage.find(c.reason), std::string::npos) << lastMessage;
        EXPECT_NE(lastMessage.find("bad.gam"), std::string::npos);
        // The file has to be checked before the open tree is given up, so a refusal leaves the
        // very same node current.
        EXPECT_EQ(GetCurrentNode(), before);  // the current tree stays
        EXPECT_FALSE(trees_.OpenBook(Path("bad.gam").c_str()));
        EXPECT_FALSE(trees_.IsBookOpen());
    }
}

// Nodes that share words: adding a move to one would write its link words into the other's
// position, and the written file would pass the check again.
TEST_F(GameTreeTest, OverlappingNodesAreRefused) {
    const struct {
        const char* name;
        // A record covers 29 words: the root 3 to 31 and a node at 32 words 32 to 60. So 10 lies
        // in the root, 40 in the middle of the node at 32, and 60 on its last word.
        std::vector<std::uint32_t> firstChildren;  // the root's children, as a sibling list
    } cases[] = {
        {"a child inside the root", {10}},
        {"a sibling inside its elder sibling", {32, 40}},
        {"a sibling starting on the last word of the first", {32, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> f(100 * 4, 0);
        PutWord(f, 0, 3);
        PutWord(f, 1, 100);
        PutWord(f, 2, 100);
        PutWord(f, 3, c.firstChildren[0]);
        for (std::size_t i = 0; i < c.firstChildren.size(); ++i) {
            const std::uint32_t next =
                i + 1 < c.firstChildren.size() ? c.firstChildren[i + 1] : (3 | 0x80000000u);
            // Writes each child's sibling link, and the last one gets the parent link. For {32,
            // 40}, word 33 becomes 40 and word 41 becomes 0x80000003, so the overlap is the only
            // fault.
            PutWord(f, c.firstChildren[i] + 1, next);
        }
        const std::string problem = CheckTreeImage(f.data(), f.size());
        EXPECT_NE(problem.find("overlap"), std::string::npos) << problem;
        WriteAll(Path("overlap.gam"), f);
        lastMessage.clear();
        EXPECT_FALSE(trees_.LoadGameTree(Path("overlap.gam").c_str()));
        EXPECT_NE(lastMessage.find("overlap"), std::string::npos) << lastMessage;
        EXPECT_FALSE(trees_.OpenBook(Path("overlap.gam").c_str()));
    }
    // Nodes side by side, sharing no word, are sound.
    std::vector<std::uint8_t> f(100 * 4, 0);
    PutWord(f, 0, 3);
    PutWord(f, 1, 100);
    PutWord(f, 3, 32);
    // The nodes cover words 3 to 31, 32 to 60 and 61 to 89. Starting at 61, one word after the
    // refused 60, is enough.
    PutWord(f, 33, 61);
    PutWord(f, 62, 3 | 0x80000000u);
    EXPECT_EQ(CheckTreeImage(f.data(), f.size()), "");
}

// Closing a tree writes it back to its file, also a game file the user opened and never saved.
TEST_F(GameTreeTest, ClosingANamedTreeWritesItBack) {
    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));
    BuildGame();
    trees_.CloseTree();
    fs::copy_file(Path("unnamed.tre"), Path("mine.gam"));
    ASSERT_TRUE(trees_.LoadGameTree(Path("mine.gam").c_str()));
    // The move is only in the pool here. Since WriteTreeFile is never called, finding it after the
    // next load shows that CloseTree wrote it.
    FindOrAddChild(*GetLineNode(0), "c2c4", 0);
    trees_.CloseTree();
    ASSERT_TRUE(trees_.LoadGameTree(Path("mine.gam").c_str()));
    EXPECT_NE(GetLineNode(0)->FindChild("c2c4"), nullptr);
}

TEST_F(GameTreeTest, MissingBookSaysWhichAndStaysClosed) {
    EXPECT_FALSE(trees_.OpenBookIn((folder_ + "/").c_str(), "wopen.bk"));
    EXPECT_FALSE(trees_.IsBookOpen());
    EXPECT_NE(lastMessage.find("wopen.bk"), std::string::npos) << lastMessage;
}

TEST_F(GameTreeTest, BuiltBookIsWrittenAndOpensReadOnly) {
    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));
    trees_.CloseTree();
    ASSERT_TRUE(trees_.CreateBook("wopen.bk"));
    EXPECT_FALSE(trees_.IsBookOpen());
    // A book under construction is edited as the current game tree, through the same calls; it
    // counts as open only after OpenBookIn.
    MoveRecord* root = GetLineNode(0);
    FindOrAddChild(*FindOrAddChild(*root, "e2e4", 0), "e7e5", 0);
    FindOrAddChild(*root, "d2d4", 0);
    // Read now, because the next CreateWorkingTree replaces this tree.
    const std::uint32_t used = trees_.Tree().UsedWords();
    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));  // ends the building

    const std::vector<std::uint8_t> book = ReadAll(Path("wopen.bk"));
    ASSERT_EQ(book.size(), used * 4u);
    EXPECT_EQ(WordAt(book, 2), used);

    ASSERT_TRUE(trees_.OpenBookIn((folder_ + "/").c_str(), "wopen.bk"));
    EXPECT_TRUE(trees_.IsBookOpen());
    EXPECT_FALSE(trees_.Book().IsWritable());
    // A read-only pool answers a request for one node's 116 bytes with null; it neither grows nor
    // ends the program.
    EXPECT_EQ(trees_.Book().Alloc(116), nullptr);
    ASSERT_EQ(trees_.Line().bookLine.Count(), 1);
    MoveRecord* bookRoot = trees_.GetBookLineNode(0);
    ASSERT_NE(bookRoot, nullptr);
    // The links are indices into the book's pool, not the game tree's, so BookPtr resolves them.
    MoveRecord* first = BookPtr(bookRoot->GetFirstChildIndex());
    EXPECT_STREQ(first->GetMoveText(), "e2e4");
    EXPECT_STREQ(BookPtr(first->GetNextSiblingIndex())->GetMoveText(), "d2d4");
    EXPECT_TRUE(trees_.PushBookIndex(first));
    EXPECT_EQ(trees_.GetBookLineNode(1), first);
    trees_.CloseBook();
    EXPECT_FALSE(trees_.IsBookOpen());
}

TEST_F(GameTreeTest, LongMainLineStopsAtTheLinesEnd) {
    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));
    MoveRecord* node = GetLineNode(0);
    // One knight goes out and back, so there is always a piece to move. The 1101 nodes need 31932
    // words, which fits the pool: only the line overflows, not the memory.
    for (int ply = 0; ply < 1100; ++ply)
        node = FindOrAddChild(*node, ply % 2 ? "f3g1" : "g1f3", 0);
    trees_.CloseTree();
    ASSERT_TRUE(trees_.LoadGameTree(Path("unnamed.tre").c_str()));
    EXPECT_EQ(trees_.Line().line.Count(), NodeLine::kCapacity);
    // A full line refuses the push and stays unchanged; one Pop makes room for exactly one more.
    EXPECT_FALSE(trees_.PushLineNode(GetCurrentNode()));
    EXPECT_EQ(trees_.Line().line.Count(), NodeLine::kCapacity);
    EXPECT_TRUE(trees_.Line().line.Pop());
    EXPECT_TRUE(trees_.PushLineNode(GetCurrentNode()));
}

// Several threads add the same moves while the pool grows: each move is made once, and the
// nodes made before the growth keep their place and contents.
TEST_F(GameTreeTest, ThreadsAddNodesUnderOneLock) {
    ASSERT_TRUE(trees_.CreateWorkingTree("unnamed.tre"));
    MoveRecord* root = GetLineNode(0);
    const char* moves[] = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3"};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Rounds 0 to 63 cover the 64 pairs of move and reply, and 400 rounds go through them
            // more than six times in each thread. Round 9, for example, adds b2b3 below b2b3.
            for (int round = 0; round < 400; ++round) {
                MoveRecord* child = FindOrAddChild(*root, moves[round % 8], 0);
                MoveRecord* grandchild = FindOrAddChild(*child, moves[(round / 8) % 8], 0);
                grandchild->SetComment(static_cast<const char*>(TreeAlloc(64)));
                // With the 64 bytes above, the threads request 4 * 400 * 464 = 742400 bytes, well
                // past the first 262144.
                TreeAlloc(400);  // room used by comments, so the pool grows meanwhile
            }
        });
    for (auto& t : threads)
        t.join();
    // Counted along the links after the threads have ended. A move added twice would give more
    // than 8, and a lost link fewer.
    int children = 0;
    for (MoveRecord* c = root->GetFirstChild(); c; c = c->GetNextSibling()) {
        ++children;
        int grandchildren = 0;
        for (MoveRecord* g = c->GetFirstChild(); g; g = g->GetNextSibling())
            ++grandchildren;
        EXPECT_EQ(grandchildren, 8) << c->GetMoveText();
    }
    EXPECT_EQ(children, 8);
    EXPECT_GT(trees_.Tree().SizeBytes(), 0x40000u);
}
