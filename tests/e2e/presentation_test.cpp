// Presentations on the staged program: a short game compiled by the generator's presentation
// compiler, opened through the board's file dialog, played on the board with the replay commands
// (Play, Pause, Forward, Play again) to its end, which is told once; and the review of a game
// played for a new player's record, handed over once the spool thread has written it: one copy
// under the player's game count, played in the replay dialog through its buttons.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "common/dialog_automation.h"
#include "content/presentations.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::WaitUntil;
using testing_support::ParseDialog;

constexpr int kPlay = 61644, kPause = 32872, kForward = 32874;
// The replay dialog and its buttons.
constexpr unsigned kReplayDialog = 252, kPlayButton = 1197, kPauseButton = 1266,
                   kForwardButton = 1198;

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

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The template id of the dialog up (the modal one, else a visible modeless one), once `ready`
// holds of it; 0 when none came.
unsigned WaitDialog(e2e::StagedProgram& program, const std::function<bool(unsigned)>& ready,
                    double seconds = 30) {
    unsigned id = 0;
    WaitUntil(
        [&] {
            auto state = ParseDialog(program.Command("dialog"));
            id = state ? state->templateId : 0;
            return state && ready(id);
        },
        seconds);
    return id;
}

unsigned WaitDialog(e2e::StagedProgram& program, unsigned wanted, double seconds = 30) {
    return WaitDialog(
        program, [wanted](unsigned id) { return id == wanted; }, seconds);
}

// Waits for the King's scene of `kind` and ends it with a click, as a user may; false when it
// did not come or did not end.
bool ClickSceneAway(e2e::StagedProgram& program, int kind) {
    const std::string prefix = "kind " + std::to_string(kind) + " ";
    if (!WaitUntil([&] { return program.Command("scene").rfind(prefix, 0) == 0; }, 120))
        return false;
    program.Command("dialogmouse click 320 240");
    return WaitUntil([&] { return program.Command("scene") == "none"; }, 30);
}

// The King's game for a new player "Ann" (the profile pages: name, a known rating, 45 minutes),
// one move each, then the user resigns; the game is recorded. Its review is written by the
// spool thread and handed over once the result scene is over: one copy, "Ann-1.pre", played in
// the replay dialog; Pause, Forward and Play work there and it runs to its end.
TEST(Presentation, TheReviewOfARecordedGameIsCopiedOnceAndPlaysInTheReplayDialog) {
    e2e::StagedProgram program;
    const std::string install = program.InstallFolder() + "/";
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    auto click = [&](int x, int y) {
        return program.Command("dialogmouse click " + std::to_string(x) + " " + std::to_string(y));
    };
    // New Game, the characters' picture, the King's card, choose.
    ASSERT_EQ(program.Command("command 32772"), "ok");
    ASSERT_EQ(WaitDialog(program, 226), 226u);
    click(300, 100);
    ASSERT_NE(WaitDialog(program, [](unsigned id) { return id == 279 || id == 365; }), 0u);
    click(133, 193);
    ASSERT_NE(WaitDialog(program, [](unsigned id) { return id == 361 || id == 364; }), 0u);
    click(160, 366);
    ASSERT_EQ(WaitDialog(program, 250), 250u);
    const auto chooser = ParseDialog(program.Command("dialog"));
    ASSERT_TRUE(chooser && chooser->Find(1258));
    click(chooser->Find(1258)->x + 10, chooser->Find(1258)->y + 10);
    ASSERT_EQ(WaitDialog(program, 192), 192u);
    ASSERT_EQ(program.Command("dialogtext 1037 Ann"), "ok");
    ASSERT_EQ(program.Command("dialogradio 1053"), "ok");
    ASSERT_EQ(program.Command("dialogok"), "ok");
    ASSERT_EQ(WaitDialog(program, 195), 195u);
    ASSERT_EQ(program.Command("dialogradio 1092"), "ok");
    ASSERT_EQ(program.Command("dialogtext 1045 150"), "ok");
    ASSERT_EQ(program.Command("dialogok"), "ok");
    // The welcome splash, then the game length, then the King's welcome: each clicked away.
    ASSERT_EQ(WaitDialog(program, 202, 120), 202u);
    click(100, 100);
    ASSERT_EQ(WaitDialog(program, 194), 194u);
    ASSERT_EQ(program.Command("dialogradio 1035"), "ok");
    ASSERT_EQ(program.Command("dialogok"), "ok");
    ASSERT_TRUE(ClickSceneAway(program, 0));
    const std::string game = e2e::WaitForAnswer(
        program, "game",
        [](const std::string& g) { return g.find("|profile 1|") != std::string::npos; }, 60);
    ASSERT_NE(game.find("|profile 1|"), std::string::npos) << game;
    ASSERT_TRUE(WaitUntil([&] { return program.Command("dialog") == "error no dialog"; }));

    ASSERT_TRUE(e2e::Play(program, "e2", "e4", 'P', 60));
    // The King answers: one of Black's pieces has moved.
    const std::string afterE4 = e2e::Squares(program.Command("board"));
    const std::string answered = e2e::WaitForAnswer(
        program, "board",
        [&](const std::string& b) {
            const std::string now = e2e::Squares(b);
            for (size_t i = 0; i < 64 && i < now.size() && i < afterE4.size(); ++i)
                if (std::islower(static_cast<unsigned char>(afterE4[i])) && now[i] != afterE4[i])
                    return true;
            return false;
        },
        120);
    ASSERT_NE(e2e::Squares(answered), afterE4) << answered;
    ASSERT_EQ(program.Command("answer 6"), "ok");
    ASSERT_EQ(program.Command("command 32777"), "ok");  // resign
    ASSERT_TRUE(ClickSceneAway(program, 1));

    // The result scene (the King has won), clicked away; then the hand-over: one review notice, one
    // copy, the spool thread's file under game count 1.
    ASSERT_TRUE(WaitUntil([&] { return program.Command("review").rfind("1 ", 0) == 0; }, 120))
        << program.Command("review");
    EXPECT_EQ(program.Command("review"), "1 0") << "one notice, the review written";
    ASSERT_EQ(WaitDialog(program, kReplayDialog, 60), kReplayDialog)
        << program.Command("presentation");
    const std::string copy = FileBytes(install + "Ann-1.pre");
    ASSERT_FALSE(copy.empty()) << "no review copy";
    EXPECT_EQ(copy, FileBytes(install + "spool.tmp"));
    EXPECT_EQ(static_cast<unsigned char>(copy.back()), 237u);
    std::set<std::string> reviews;
    for (const auto& entry : std::filesystem::directory_iterator(install))
        if (entry.path().extension() == ".pre")
            reviews.insert(entry.path().filename().string());
    EXPECT_EQ(reviews, std::set<std::string>{"Ann-1.pre"});
    EXPECT_EQ(program.Command("grabdialog " + e2e::StagedProgram::OutputFolder() +
                              "/presentation-review-replay.png"),
              "ok");

    // The replay dialog's buttons: Pause holds it, Forward shows the next step and stays
    // paused, Play runs it on to its end.
    ASSERT_EQ(program.Command("click " + std::to_string(kPauseButton)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return ReadPlayer(program).paused == 1; }, 20))
        << program.Command("presentation");
    const Player paused = ReadPlayer(program);
    ASSERT_EQ(program.Command("click " + std::to_string(kForwardButton)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return ReadPlayer(program).step == paused.step + 1; }, 20))
        << program.Command("presentation");
    EXPECT_TRUE(WaitUntil([&] { return ReadPlayer(program).paused == 1; }, 20));
    ASSERT_EQ(program.Command("click " + std::to_string(kPlayButton)), "ok");
    ASSERT_TRUE(WaitUntil([&] { return ReadPlayer(program).done == 1; }, 240))
        << program.Command("presentation");
    EXPECT_TRUE(e2e::WaitForBox(program, "The presentation is over."));
    EXPECT_EQ(program.Command("review"), "1 0") << "a second notice came";
    e2e::CloseProgram(program, pid);
}

}  // namespace
