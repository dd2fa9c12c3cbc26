// The move list in the real program: opened beside the board, a two-player game with a capture
// read off it in figurines, and a comment typed into the editor after a double click on its row
// that goes with the game into its file and comes back when the file is opened again, in the
// list and in the variation tree's label of the move.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::Play;
using e2e::WaitUntil;

namespace fs = std::filesystem;

constexpr int kFileNew = 57600, kFileOpen = 57601, kFileSave = 57603;

TEST(MoveList, TwoPlayerGameInFigurinesAndACommentThroughItsFile) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    ASSERT_EQ(program.Command("command 61466"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return program.Command("line") == "0 w"; }));
    ASSERT_EQ(program.Command("command 32791"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return program.Command("movelist") == "147 0"; }))
        << program.Command("movelist");
    EXPECT_EQ(program.Command("movelist status"), "White to move.");

    // 1. e4 d5 2. exd5 Qxd5: the capture and the queen's recapture, Black's queen as 0x89.
    ASSERT_TRUE(Play(program, "e2", "e4", 'P'));
    ASSERT_TRUE(Play(program, "d7", "d5", 'p'));
    ASSERT_TRUE(Play(program, "e4", "d5", 'P'));
    ASSERT_TRUE(Play(program, "d8", "d5", 'q'));
    const std::string game = "147 2;1|e4|d5|;2|exd5|\\x89xd5|";
    ASSERT_TRUE(WaitUntil([&] { return program.Command("movelist") == game; }))
        << program.Command("movelist");
    EXPECT_EQ(program.Command("movelist status"), "White to move.");
    ASSERT_EQ(program.Command("grab " + e2e::StagedProgram::OutputFolder() + "/move_list.png"),
              "ok");

    // A double click on the first row opens the comment editor on Black's 1... d5.
    ASSERT_EQ(program.Command("movelist dblclick 0"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return program.Command("dialog").rfind("280,", 0) == 0; }))
        << program.Command("dialog");
    ASSERT_EQ(program.Command("dialogtext 1160 The Scandinavian"), "ok");
    ASSERT_EQ(program.Command("dialogok"), "ok");
    const std::string commented = "147 2;1|e4|d5|( The Scandinavian );2|exd5|\\x89xd5|";
    ASSERT_TRUE(WaitUntil([&] { return program.Command("movelist") == commented; }))
        << program.Command("movelist");

    // Saved, a new game empties the list, and the opened file brings the comment back.
    const std::string path = program.Root() + "/scandi.gam";
    ASSERT_EQ(program.Command("file " + path), "ok");
    ASSERT_EQ(program.Command("command " + std::to_string(kFileSave)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(path) && fs::file_size(path) > 0; }));
    ASSERT_EQ(program.Command("command " + std::to_string(kFileNew)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return program.Command("movelist") == "147 0"; }))
        << program.Command("movelist");
    ASSERT_EQ(program.Command("file " + path), "ok");
    ASSERT_EQ(program.Command("command " + std::to_string(kFileOpen)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return program.Command("movelist") == commented; }))
        << program.Command("movelist");
    // The variation tree opened on the game read from the file labels the move with it too.
    ASSERT_EQ(program.Command("command 32794"), "ok");
    const std::string tree =
        "0 153 Game;1 364 e4;2 365 d5 -- The Scandinavian;3 364 exd5;4 365 <89>xd5";
    EXPECT_TRUE(WaitUntil([&] { return program.Command("varlist") == tree; }))
        << program.Command("varlist");
    ASSERT_EQ(
        program.Command("grab " + e2e::StagedProgram::OutputFolder() + "/move_list_opened.png"),
        "ok");

    ASSERT_EQ(program.Command("close"), "ok");
    auto code = program.WaitExit(pid, 30);
    ASSERT_TRUE(code) << program.ErrorOutput(pid);
    EXPECT_EQ(*code, 0) << program.ErrorOutput(pid);
}

}  // namespace
