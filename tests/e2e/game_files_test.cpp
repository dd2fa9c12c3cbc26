// Game files as a person uses them, through the real program's own File commands and file
// dialogs: a game saved, a new game, the game opened again; a set-up position with Black to move
// opened from its file and played on.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::CloseProgram;
using e2e::kStart;
using e2e::WaitUntil;

namespace fs = std::filesystem;

constexpr int kFileNew = 57600, kFileOpen = 57601, kFileSave = 57603;

// The position after 1. d4 e5 2. Nf3, Black to move.
constexpr char kSetUp[] =
    "rnbqkbnr"
    "pppp.ppp"
    "........"
    "....p..."
    "...P...."
    ".....N.."
    "PPP.PPPP"
    "RNBQKB.R";

// The position after 1. e4 e5 2. Nf3 Nc6, White to move.
constexpr char kAfterNc6[] =
    "r.bqkbnr"
    "pppp.ppp"
    "..n....."
    "....p..."
    "....P..."
    ".....N.."
    "PPPP.PPP"
    "RNBQKB.R";

class Player {
  public:
    explicit Player(e2e::StagedProgram& program) : m_program(program) {}

    std::string Board() { return m_program.Command("board").substr(0, 64); }
    // "<moves on the line> <w|b>"
    std::string Line() { return m_program.Command("line"); }

    // Drags the piece on `from` to `to` as a hand does.
    void Drag(const std::string& from, const std::string& to) {
        EXPECT_TRUE(e2e::Drag(m_program, from, to)) << from << to;
    }

    // A click on the board: after a jump it ends the showing of the record position, as the
    // next button release does, and moves can be made again.
    void Click() {
        int x = 0, y = 0;
        ASSERT_TRUE(e2e::SquarePoint(m_program, "d5", &x, &y));
        EXPECT_TRUE(e2e::DragPoints(m_program, x, y, x, y, 0));
    }

    // Plays a move and waits until the line has `moves` moves with `piece` on `to`.
    bool Play(const std::string& from, const std::string& to, char piece, int moves) {
        Drag(from, to);
        const std::string prefix = std::to_string(moves) + " ";
        return WaitUntil([&] { return At(Board(), to) == piece && Line().rfind(prefix, 0) == 0; });
    }

    // A piece of the side not to move is refused with the message naming the side to move,
    // and the board and the line stay as they were.
    bool RefusedAsNotToMove(const std::string& from, const std::string& to,
                            const std::string& message) {
        const std::string board = Board(), line = Line();
        Drag(from, to);
        if (!WaitUntil([&] { return e2e::BoxShown(m_program, message); }, 20))
            return false;
        return Board() == board && Line() == line;
    }

    // The message boxes shown so far, for a failure's report: a refused move says why.
    std::string AllBoxes() {
        std::string all;
        for (const std::string& line : m_program.Boxes())
            all += line + "; ";
        return all;
    }

  private:
    e2e::StagedProgram& m_program;
};

std::string CurrentFolder(pid_t pid) {
    std::error_code ec;
    return fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd", ec).string();
}

// A game-tree file of one root holding `board` (64 characters, rank 8 first) with `side` to
// move: the three header words and one 116-byte node, little-endian.
void WriteRootOnlyTree(const std::string& path, const std::string& board, int side) {
    std::vector<std::uint8_t> bytes(12 + 116, 0);
    auto word = [&](int offset, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = std::uint8_t(v >> (8 * i));
    };
    word(0, 3);   // the root's word index
    word(4, 32);  // words in use
    word(8, 32);  // as written: a copy of the words in use
    const int node = 12;
    bytes[node + 18] = std::uint8_t(side);
    const std::string letters = "kqn.r.b.p";
    for (int i = 0; i < 64; ++i) {
        const char c = board[i];
        const auto at = letters.find(char(std::tolower(static_cast<unsigned char>(c))));
        std::uint8_t code = 0xff;  // empty
        if (c != '.' && at != std::string::npos)
            code = std::uint8_t(at + 1 + (std::isupper(static_cast<unsigned char>(c)) ? 16 : 0));
        bytes[node + 32 + i] = code;
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(GameFiles, ASavedGameOpensAgainShownFourPliesIn) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    Player player(program);
    ASSERT_EQ(program.Command("command 61466"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return player.Board() == kStart && player.Line() == "0 w"; }));

    // 1. e4 e5 2. Nf3 Nc6 3. Bb5, saved: the unnamed game asks for its name (Save As).
    const struct {
        const char *from, *to;
        char piece;
    } moves[] = {{"e2", "e4", 'P'}, {"e7", "e5", 'p'}, {"g1", "f3", 'N'},
                 {"b8", "c6", 'n'}, {"f1", "b5", 'B'}, {"a7", "a6", 'p'}};
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(player.Play(moves[i].from, moves[i].to, moves[i].piece, i + 1))
            << moves[i].from << moves[i].to << ": " << player.Board() << " " << player.Line()
            << " boxes: " << player.AllBoxes();
    const std::string path = program.Root() + "/ruy.gam";
    ASSERT_EQ(program.Command("file " + path), "ok");
    ASSERT_EQ(program.Command("command " + std::to_string(kFileSave)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(path) && fs::file_size(path) > 0; }));
    const std::string dataFolder = fs::canonical(program.Root() + "/disc1").string();
    EXPECT_TRUE(WaitUntil([&] { return CurrentFolder(pid) == dataFolder; }, 10))
        << "after the dialog the current folder is " << CurrentFolder(pid);
    const auto sizeAfterFive = fs::file_size(path);

    // 3... a6, saved again: the named game is saved without a dialog, whole.
    ASSERT_TRUE(player.Play("a7", "a6", 'p', 6));
    ASSERT_EQ(program.Command("command " + std::to_string(kFileSave)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return fs::file_size(path) > sizeAfterFive; }))
        << "the second save did not reach the file";

    ASSERT_EQ(program.Command("command " + std::to_string(kFileNew)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return player.Board() == kStart && player.Line() == "0 w"; }))
        << player.Board();

    // Cancel opens nothing; a name whose extension is in capitals is refused.
    const std::string refusal = "can open game files only";
    ASSERT_EQ(program.Command("file cancel"), "ok");
    ASSERT_EQ(program.Command("command " + std::to_string(kFileOpen)), "ok");
    ASSERT_EQ(program.Command("file " + program.Root() + "/RUY.GAM"), "ok");
    ASSERT_EQ(program.Command("command " + std::to_string(kFileOpen)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return e2e::BoxShown(program, refusal); })) << "no refusal";
    EXPECT_EQ(player.Board(), kStart);
    EXPECT_EQ(player.Line(), "0 w");

    // Opened: the board shows the game after 2... Nc6, with White to move there.
    ASSERT_EQ(program.Command("file " + path), "ok");
    ASSERT_EQ(program.Command("command " + std::to_string(kFileOpen)), "ok");
    // The line is set before the board's posted picture of the position is drawn: wait for both.
    ASSERT_TRUE(WaitUntil([&] { return player.Line() == "4 w" && player.Board() == kAfterNc6; }))
        << player.Line() << " " << player.Board();
    EXPECT_TRUE(WaitUntil([&] { return CurrentFolder(pid) == dataFolder; }, 10))
        << CurrentFolder(pid);

    // The game goes on from there, in the engine too: the bishop is still on f1.
    player.Click();
    EXPECT_TRUE(player.Play("f1", "c4", 'B', 5)) << player.Board();
    for (const std::string& box : program.Boxes())
        if (box.find(refusal) == std::string::npos)
            ADD_FAILURE() << "unexpected message: " << box;
    CloseProgram(program, pid);
}

TEST(GameFiles, ASetUpPositionWithBlackToMoveOpensAndPlaysOnWithBlack) {
    e2e::StagedProgram program;
    const std::string path = program.Root() + "/setup.gam";
    WriteRootOnlyTree(path, kSetUp, 1);
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    Player player(program);
    ASSERT_EQ(program.Command("command 61466"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return player.Board() == kStart && player.Line() == "0 w"; }));

    ASSERT_EQ(program.Command("file " + path), "ok");
    ASSERT_EQ(program.Command("command " + std::to_string(kFileOpen)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return player.Board() == kSetUp && player.Line() == "0 b"; }))
        << player.Board() << " " << player.Line();

    // Black is to move, and the engine stands at the set-up position: e5-e4 is a move there.
    player.Click();
    EXPECT_TRUE(player.RefusedAsNotToMove("e2", "e4", "Black's move")) << player.Board();
    ASSERT_TRUE(player.Play("e5", "e4", 'p', 1)) << player.Board();
    ASSERT_TRUE(player.Play("f3", "d2", 'N', 2)) << player.Board();
    ASSERT_TRUE(player.Play("d7", "d5", 'p', 3)) << player.Board();
    ASSERT_TRUE(player.Play("e2", "e3", 'P', 4)) << player.Board();

    // Back to the position after 2... e4 3. Nd2: Black is to move there.
    ASSERT_EQ(program.Command("jump 2"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return player.Line() == "2 b"; })) << player.Line();
    EXPECT_EQ(At(player.Board(), "d5"), '.') << player.Board();
    EXPECT_EQ(At(player.Board(), "e2"), 'P') << player.Board();
    player.Click();
    EXPECT_TRUE(player.Play("g8", "f6", 'n', 3)) << player.Board();
    CloseProgram(program, pid);
}

}  // namespace
