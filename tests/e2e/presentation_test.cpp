// A presentation file opened on the staged program: a short game compiled by the generator's
// presentation compiler is opened through the board's file dialog, played on the board with the
// replay commands (Play, Pause, Forward, Play again) and runs to its end, which is told once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "content/presentations.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::WaitUntil;

constexpr int kPlay = 61644, kPause = 32872, kForward = 32874;

// The player's state as "presentation" reads it.
struct Player {
    int running = -1, playing = -1, paused = -1, step = -2, steps = -1, done = -1;
};
Player ReadPlayer(e2e::StagedProgram& program) {
    Player p;
    std::istringstream in(program.Command("presentation"));
    std::string word;
    in >> p.running >> p.playing >> p.paused >> word >> p.step >> word >> p.steps >> word >> p.done;
    return p;
}

TEST(Presentation, AnOpenedFilePlaysPausesStepsAndRunsToItsEnd) {
    // Nine steps: the start and eight moves, each spoken.
    std::string bytes, error;
    ASSERT_TRUE(content::CompileGamePresentation("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6\n",
                                                 "short", &bytes, &error))
        << error;
    e2e::StagedProgram program;
    const std::string path = program.Root() + "/short.pre";
    std::ofstream(path, std::ios::binary) << bytes;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    // Two players at this board: no engine moves on it while the presentation plays.
    ASSERT_EQ(program.Command("setplayer 0 5"), "ok");
    ASSERT_EQ(program.Command("setplayer 1 5"), "ok");
    const std::string game = e2e::WaitForAnswer(
        program, "game", [](const std::string& g) { return g.rfind("5 5", 0) == 0; });
    ASSERT_EQ(game.rfind("5 5", 0), 0u) << game;

    ASSERT_EQ(program.Command("file " + path), "ok");
    ASSERT_EQ(program.Command("openpresentation"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return ReadPlayer(program).steps == 9; }, 30))
        << program.Command("presentation");
    EXPECT_EQ(ReadPlayer(program).running, 0) << "opening only loads the file";

    ASSERT_EQ(program.Command("command " + std::to_string(kPlay)), "ok");
    // The first moves are shown as they are spoken.
    std::string board;
    ASSERT_TRUE(WaitUntil(
        [&] {
            board = program.Command("board");
            return At(board, "e4") == 'P';
        },
        60))
        << board << "\n"
        << program.Command("presentation");
    EXPECT_EQ(ReadPlayer(program).running, 1);
    EXPECT_EQ(
        program.Command("grab " + e2e::StagedProgram::OutputFolder() + "/presentation-playing.png"),
        "ok");

    // Pause: nothing moves until Play.
    ASSERT_EQ(program.Command("command " + std::to_string(kPause)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return ReadPlayer(program).paused == 1; }, 20));
    const Player paused = ReadPlayer(program);
    const std::string still = program.Command("board");
    std::string moved;
    EXPECT_FALSE(WaitUntil(
        [&] {
            moved = program.Command("board");
            return moved != still;
        },
        2))
        << "the board moved while paused:\n"
        << still << "\n"
        << moved << "\n"
        << program.Command("presentation") << " was " << paused.step;
    EXPECT_EQ(ReadPlayer(program).step, paused.step);

    // Forward: the next step's position is shown and the player stays paused.
    ASSERT_EQ(program.Command("command " + std::to_string(kForward)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return ReadPlayer(program).step == paused.step + 1; }, 20))
        << program.Command("presentation");
    EXPECT_TRUE(WaitUntil([&] { return ReadPlayer(program).paused == 1; }, 20))
        << "Forward let the player run on";

    // Play: it runs on to its last move and its end, which is told; the board goes back to the
    // game.
    ASSERT_EQ(program.Command("command " + std::to_string(kPlay)), "ok");
    bool lastMoveShown = false;
    ASSERT_TRUE(WaitUntil(
        [&] {
            lastMoveShown = lastMoveShown || At(program.Command("board"), "f6") == 'n';
            return ReadPlayer(program).done == 1;
        },
        240))
        << program.Command("presentation") << "\n"
        << program.Command("board");
    EXPECT_TRUE(lastMoveShown) << "the last move was not shown";
    EXPECT_TRUE(e2e::BoxWithText(program, "The presentation is over."));
    const Player ended = ReadPlayer(program);
    EXPECT_EQ(ended.running, 0);
    EXPECT_EQ(ended.playing, 0);
    e2e::CloseProgram(program, pid);
}

}  // namespace
