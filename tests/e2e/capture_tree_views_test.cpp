// The captures view and the variation tree in the real program: both shown beside the board of
// a two-player game, read through the automation commands they register while the game is
// played with the mouse: a capture, its take-back and a side line; and a comment typed into the
// editor that a double click on a move of the tree opens.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "support/play.h"
#include "support/staged_program.h"

namespace {

class Game {
  public:
    explicit Game(e2e::StagedProgram& program) : m_program(program) {}

    // Waits until `command` answers `expected`; the last answer.
    std::string WaitFor(const std::string& command, const std::string& expected,
                        double seconds = 30) {
        return e2e::WaitForAnswer(
            m_program, command, [&](const std::string& a) { return a == expected; }, seconds);
    }

    // Drags the piece on `from` to `to` on the board and waits for the line to grow.
    void Move(const std::string& from, const std::string& to) {
        const std::string before = m_program.Command("line");
        ASSERT_TRUE(e2e::Drag(m_program, from, to)) << from << to;
        e2e::WaitUntil([&] { return m_program.Command("line") != before; });
    }

  private:
    e2e::StagedProgram& m_program;
};

TEST(CaptureTreeViews, TwoPlayersCaptureTakeBackAndPlayASideLine) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    EXPECT_EQ(program.Command("captures"), "error") << "no captures view yet";
    ASSERT_EQ(program.Command("command 61466"), "ok");
    Game game(program);
    ASSERT_EQ(game.WaitFor("varlist", "error", 5), "error");
    ASSERT_EQ(program.Command("command 32795"), "ok");
    ASSERT_EQ(program.Command("command 32794"), "ok");
    EXPECT_EQ(game.WaitFor("captures", "style 1"), "style 1") << "nothing captured yet";
    EXPECT_EQ(game.WaitFor("varlist", "0 153 Game"), "0 153 Game") << "a new game: the root";

    // 1. e4 d5 2. exd5: Black's pawn is taken; it shows on Black's pawn line at x 0.
    game.Move("e2", "e4");
    game.Move("d7", "d5");
    game.Move("e4", "d5");
    EXPECT_EQ(game.WaitFor("captures", "style 1;9 0 136"), "style 1;9 0 136");
    const std::string line = "0 153 Game;1 364 e4;2 365 d5;3 364 exd5";
    EXPECT_EQ(game.WaitFor("varlist", line), line) << "every move on the line";
    ASSERT_EQ(program.Command("grab " + e2e::StagedProgram::OutputFolder() +
                              "/capture_tree_views_capture.png"),
              "ok");

    // Take-back: the pawn leaves the captures; 2. Nc3 instead makes a side line beside exd5,
    // in figurines (the White knight 0x83), and exd5 is off the line now.
    ASSERT_EQ(program.Command("command 32775"), "ok");
    EXPECT_EQ(game.WaitFor("captures", "style 1"), "style 1");
    game.Move("b1", "c3");
    const std::string side = "0 153 Game;1 364 e4;2 365 d5;3 361 exd5;3 364 <83>c3";
    EXPECT_EQ(game.WaitFor("varlist", side), side);
    ASSERT_EQ(program.Command("grab " + e2e::StagedProgram::OutputFolder() +
                              "/capture_tree_views_side_line.png"),
              "ok");

    ASSERT_EQ(program.Command("close"), "ok");
    auto code = program.WaitExit(pid, 30);
    ASSERT_TRUE(code) << program.ErrorOutput(pid);
    EXPECT_EQ(*code, 0) << program.ErrorOutput(pid);
}

TEST(CaptureTreeViews, ADoubleClickedMoveOfTheTreeTakesTheCommentTypedInTheEditor) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    ASSERT_EQ(program.Command("command 61466"), "ok");
    ASSERT_EQ(program.Command("command 32794"), "ok");
    ASSERT_EQ(program.Command("command 32791"), "ok");
    Game game(program);
    game.Move("e2", "e4");
    game.Move("d7", "d5");
    game.Move("g1", "f3");
    const std::string line = "0 153 Game;1 364 e4;2 365 d5;3 364 <83>f3";
    ASSERT_EQ(game.WaitFor("varlist", line), line);

    // A double click on Black's 1... d5 (item 2) opens the editor; the comment goes on that move.
    ASSERT_EQ(program.Command("varlist dblclick 2"), "ok");
    ASSERT_TRUE(e2e::WaitUntil([&] { return program.Command("dialog").rfind("280,", 0) == 0; }))
        << program.Command("dialog");
    ASSERT_EQ(program.Command("dialogtext 1160 Counter in the centre"), "ok");
    ASSERT_EQ(program.Command("dialogok"), "ok");
    const std::string tree = e2e::WaitForAnswer(program, "varlist", [](const std::string& a) {
        return a.find("-- Counter in the centre") != std::string::npos;
    });
    EXPECT_NE(tree.find(";2 365 d5 -- Counter in the centre;"), std::string::npos) << tree;
    EXPECT_NE(tree.find(";3 "), std::string::npos) << "Nf3 stays in the tree: " << tree;
    const std::string moves = "147 2;1|e4|d5|( Counter in the centre );2|\\x83f3||";
    EXPECT_EQ(game.WaitFor("movelist", moves), moves);
    ASSERT_EQ(program.Command("grab " + e2e::StagedProgram::OutputFolder() +
                              "/capture_tree_views_comment.png"),
              "ok");
    e2e::CloseProgram(program, pid);
}

}  // namespace
