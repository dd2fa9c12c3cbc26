// The commentary's speech on the real program: a game against the adaptive opponent whose book
// line carries a node script. The opening's name clip goes into the review file "spool.tmp",
// its comment onto the game's node, and the review message reaches the board view.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::Poll;
using e2e::WaitForAnswer;

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(CommentarySpeech, ABookScriptSpeaksTheOpeningIntoTheReviewAndTheGame) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    e2e::StagedProgram program;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);

    // The user White against the adaptive opponent (roster code 1), which has a commentary.
    ASSERT_EQ(program.Command("startgame 1 1 5 1"), "ok");
    ASSERT_EQ(WaitForAnswer(
                  program, "line", [](const std::string& l) { return l == "0 w"; }, 60),
              "0 w");
    auto board = [&] { return program.Command("board"); };
    auto waitFor = [&](const char* square, char piece) {
        return At(Poll(
                      board, [&](const std::string& b) { return At(b, square) == piece; }, 90),
                  square) == piece;
    };
    // 1. e4 e5 2. Nf3 Nc6 3. Bc4 (the Italian Game: its script speaks 7215) Bc5, from the book.
    ASSERT_TRUE(e2e::Play(program, "e2", "e4", 'P'));
    ASSERT_TRUE(waitFor("e5", 'p')) << program.Command("board");
    ASSERT_TRUE(e2e::Play(program, "g1", "f3", 'N'));
    ASSERT_TRUE(waitFor("c6", 'n')) << program.Command("board");
    ASSERT_TRUE(e2e::Play(program, "f1", "c4", 'B'));
    ASSERT_TRUE(waitFor("c5", 'b')) << program.Command("board");

    // The spool thread writes the script's comment onto the game's node of 3. Bc4.
    EXPECT_EQ(
        WaitForAnswer(
            program, "comment 5",
            [](const std::string& c) { return c.find("Italian Game") != std::string::npos; }, 120),
        "Italian Game");

    // Resigning ends the game and the commentary: the review is written and announced.
    ASSERT_EQ(program.Command("answer 1"), "ok");  // the end's message
    ASSERT_EQ(program.Command("command 32777"), "ok");
    EXPECT_EQ(WaitForAnswer(
                  program, "review", [](const std::string& r) { return r != "0 0"; }, 120),
              "1 0");
    const std::string review = FileBytes(program.InstallFolder() + "/spool.tmp");
    ASSERT_GE(review.size(), 2u + 64u);
    EXPECT_EQ(review.front(), char(238)) << "a step and the board first";
    EXPECT_EQ(review[1], 'R');
    EXPECT_EQ(review.back(), char(237));
    EXPECT_NE(review.find(std::string("S\x2F\x1C", 3)), std::string::npos)
        << "the Italian Game's name clip (7215)";
    EXPECT_NE(review.find("f1c4"), std::string::npos) << "the move itself";

    ASSERT_EQ(program.Command("answer 6"), "ok");
    ASSERT_EQ(program.Command("command 57665"), "ok");
    auto code = program.WaitExit(pid, 60);
    std::string boxes;
    for (const auto& b : program.Boxes())
        boxes += b + "\n";
    ASSERT_TRUE(code) << boxes << program.Command("windows");
    if (*code != 0)
        std::ofstream(e2e::StagedProgram::OutputFolder() + "/commentary_speech_stderr.txt")
            << program.ErrorOutput(pid);
    EXPECT_EQ(*code, 0) << "see commentary_speech_stderr.txt in the e2e output";
    EXPECT_TRUE(program.ProcessesFromInstall().empty()) << "a process outlived the program";
}

}  // namespace
