// The choosers that lead into presentations, on the staged program with the real mouse and
// keys: the great games (game 4 chosen by mouse, the queen's introduction in lip-sync, the game
// played with the replay controls to its end, the chooser back in return mode with the queen's
// closing words, exit restarting the game) and the reviews (a compiled review in the install
// folder played with White at the bottom, Escape in the chooser playing and restarting
// nothing). Screenshots of the choosers, the queen and a presentation go to the e2e output
// folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/play.h"
#include "support/staged_program.h"

namespace {

namespace fs = std::filesystem;

constexpr int kGreatGames = 32882;
constexpr int kReviewGames = 32883;
// Dialog points: game 4's button, view and exit.
constexpr const char* kGame4 = "47 206";
constexpr const char* kView = "585 351";
constexpr const char* kExit = "585 392";
// The replay dialog's buttons.
constexpr int kPlay = 1197, kPause = 1266, kReverse = 1267, kForward = 1198;

std::string Shot(const std::string& name) {
    return e2e::StagedProgram::OutputFolder() + "/" + name;
}

// Every "channel:id" the program started, in order, as the tests poll.
struct ClipWatch {
    std::vector<std::string> started;
    void Take(e2e::StagedProgram& program) {
        std::istringstream in(program.Command("clips"));
        for (std::string clip; in >> clip;)
            if (clip != "none")
                started.push_back(clip);
    }
    long At(const std::string& clip) const {
        for (std::size_t i = 0; i < started.size(); ++i)
            if (started[i] == clip)
                return long(i);
        return -1;
    }
    bool Has(const std::string& clip) const { return At(clip) >= 0; }
};

// The "replay" answer's number after `key`, or -99.
int Field(const std::string& replay, const std::string& key) {
    std::istringstream in(replay);
    for (std::string word; in >> word;)
        if (word == key) {
            int value = -99;
            in >> value;
            return value;
        }
    return -99;
}

bool ChooserUp(e2e::StagedProgram& program) {
    return program.Command("dialog").rfind("360,", 0) == 0 &&
           program.Command("presenter") != "none";
}

// Waits for the queen to come, speak and go in the chooser, taking the clips and the rows her
// mouth shows; a picture of her while she speaks.
std::set<std::string> ListenToTheQueen(e2e::StagedProgram& program, ClipWatch& clips,
                                       const std::string& picture) {
    std::set<std::string> rows;
    bool grabbed = false, spoke = false;
    e2e::Poll(
        [&] {
            clips.Take(program);
            const std::string presenter = program.Command("presenter");
            if (presenter.find("speaking 1") != std::string::npos) {
                spoke = true;
                rows.insert(presenter.substr(0, presenter.find(" speaking")));
                if (!grabbed && rows.size() >= 3)
                    grabbed = program.Command("grabdialog " + Shot(picture)) == "ok";
            }
            return presenter;
        },
        [&](const std::string& a) {
            return spoke && (a == "none" || a.find("queen none speaking 0") == 0);
        },
        120, 20);
    return rows;
}

TEST(GreatGames, GameFourByMouseIsIntroducedPlayedWithTheReplayControlsAndSummedUp) {
    e2e::StagedProgram program;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    ClipWatch clips;
    clips.Take(program);
    clips.started.clear();

    ASSERT_EQ(program.Command("command " + std::to_string(kGreatGames)), "ok");
    ASSERT_TRUE(e2e::WaitUntil([&] { return ChooserUp(program); }, 60)) << program.ErrorOutput(pid);
    EXPECT_NE(program.Command("dialog").find("Great Games"), std::string::npos);
    EXPECT_EQ(program.Command("grabdialog " + Shot("great_games_chooser.png")), "ok");

    // Game 4: its picture and its sting on channel 7.
    EXPECT_EQ(program.Command(std::string("dialogmouse click ") + kGame4), "ok");
    ASSERT_TRUE(e2e::WaitUntil(
        [&] {
            clips.Take(program);
            return clips.Has("7:8053");
        },
        30))
        << program.ErrorOutput(pid);
    EXPECT_EQ(program.Command("grabdialog " + Shot("great_games_game4.png")), "ok");

    // View: the queen introduces it in lip-sync, then the game plays.
    EXPECT_EQ(program.Command(std::string("dialogmouse click ") + kView), "ok");
    const auto rows = ListenToTheQueen(program, clips, "great_games_queen.png");
    EXPECT_GE(rows.size(), 3u) << "her mouth moves as she speaks";
    ASSERT_TRUE(clips.Has("9:4781") && clips.Has("9:4782")) << program.ErrorOutput(pid);
    EXPECT_LT(clips.At("9:4781"), clips.At("9:4782"));

    // The replay dialog offers the speed only: detail shows "Normal", disabled.
    const std::string replay = e2e::WaitForAnswer(program, "replay", [](const std::string& a) {
        return a.find("playing 1") != std::string::npos &&
               a.find("dialog speed") != std::string::npos;
    });
    ASSERT_NE(replay.find("dialog speed"), std::string::npos) << replay << program.ErrorOutput(pid);
    EXPECT_NE(replay.find(" e detail 0 d Normal"), std::string::npos) << replay;
    const int steps = Field(replay, "steps");
    EXPECT_EQ(steps, 83) << "the start and 82 plies";

    // Pause; Forward shows the next step and stays paused; Reverse goes back; Play resumes.
    EXPECT_EQ(program.Command("click " + std::to_string(kPause)), "ok");
    const std::string paused = e2e::WaitForAnswer(
        program, "replay", [](const std::string& a) { return Field(a, "paused") == 1; });
    const int at = Field(paused, "step");
    EXPECT_EQ(program.Command("click " + std::to_string(kForward)), "ok");
    const std::string forward = e2e::WaitForAnswer(program, "replay", [&](const std::string& a) {
        return Field(a, "step") == at + 1 && Field(a, "paused") == 1;
    });
    EXPECT_EQ(Field(forward, "step"), at + 1) << forward;
    EXPECT_EQ(Field(forward, "paused"), 1) << forward;
    EXPECT_EQ(program.Command("click " + std::to_string(kReverse)), "ok");
    const std::string reverse = e2e::WaitForAnswer(program, "replay", [&](const std::string& a) {
        return Field(a, "step") == at && Field(a, "paused") == 1;
    });
    EXPECT_EQ(Field(reverse, "step"), at) << reverse;
    EXPECT_EQ(program.Command("click " + std::to_string(kPlay)), "ok");
    const std::string playing = e2e::WaitForAnswer(program, "replay", [&](const std::string& a) {
        return Field(a, "paused") == 0 && Field(a, "step") > at;
    });
    EXPECT_GT(Field(playing, "step"), at) << playing;

    // To the end: paused, forward to the last step, played from there.
    EXPECT_EQ(program.Command("click " + std::to_string(kPause)), "ok");
    ASSERT_EQ(
        Field(e2e::WaitForAnswer(program, "replay",
                                 [](const std::string& a) { return Field(a, "paused") == 1; }),
              "paused"),
        1);
    for (int step = Field(program.Command("replay"), "step"); step < steps - 1; ++step)
        ASSERT_EQ(program.Command("click " + std::to_string(kForward)), "ok");
    e2e::WaitForAnswer(program, "replay", [&](const std::string& a) {
        return Field(a, "step") >= steps - 1 && Field(a, "paused") == 1;
    });
    EXPECT_EQ(program.Command("grabboard " + Shot("great_games_presentation.png")), "ok");
    EXPECT_EQ(program.Command("grabdialog " + Shot("great_games_replay_dialog.png")), "ok");
    clips.Take(program);
    EXPECT_EQ(program.Command("click " + std::to_string(kPlay)), "ok");

    // The end: the chooser comes back with game 4's sting, then the queen's closing words.
    const std::size_t before = clips.started.size();
    ASSERT_TRUE(e2e::WaitUntil([&] { return ChooserUp(program); }, 90))
        << program.Command("replay") << program.ErrorOutput(pid);
    EXPECT_TRUE(e2e::BoxShown(program, "The presentation is over."));
    ListenToTheQueen(program, clips, "great_games_return.png");
    std::vector<std::string> back;
    for (std::size_t i = before; i < clips.started.size(); ++i)
        if (clips.started[i] == "7:8053" || clips.started[i] == "9:4830" ||
            clips.started[i] == "9:4831")
            back.push_back(clips.started[i]);
    EXPECT_EQ(back, (std::vector<std::string>{"7:8053", "9:4830", "9:4831"}));
    EXPECT_NE(e2e::Squares(program.Command("board")), e2e::kStart) << "the game's last position";

    // Exit: the game restarts.
    EXPECT_EQ(program.Command(std::string("dialogmouse click ") + kExit), "ok");
    const std::string board = e2e::WaitForAnswer(
        program, "board", [](const std::string& a) { return e2e::Squares(a) == e2e::kStart; });
    EXPECT_EQ(e2e::Squares(board), e2e::kStart) << program.ErrorOutput(pid);
    EXPECT_TRUE(e2e::WaitUntil([&] { return program.Command("presenter") == "none"; }));
    EXPECT_NE(program.Command("replay").find("dialog none"), std::string::npos);
}

TEST(GreatGames, AReviewInTheInstallFolderPlaysWithWhiteAtTheBottomAndEscapeRestartsNothing) {
    e2e::StagedProgram program;
    // A compiled presentation saved as the player's third review.
    fs::copy_file(program.Root() + "/disc1/game3.pre", program.InstallFolder() + "/Ann-3.pre");
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);

    ASSERT_EQ(program.Command("command " + std::to_string(kReviewGames)), "ok");
    ASSERT_TRUE(e2e::WaitUntil([&] { return ChooserUp(program); }, 60)) << program.ErrorOutput(pid);
    const std::string dialog = program.Command("dialog");
    EXPECT_NE(dialog.find(";61463,list,evf,170 43 300 250,-,0,"), std::string::npos)
        << "the list, its first row chosen: " << dialog;
    EXPECT_EQ(program.Command("grabdialog " + Shot("review_chooser.png")), "ok");

    EXPECT_EQ(program.Command(std::string("dialogmouse click ") + kView), "ok");
    const std::string replay = e2e::WaitForAnswer(program, "replay", [](const std::string& a) {
        return a.find("playing 1") != std::string::npos &&
               a.find("dialog speed") != std::string::npos;
    });
    ASSERT_NE(replay.find("playing 1"), std::string::npos) << replay << program.ErrorOutput(pid);
    EXPECT_NE(replay.find(" e detail "), std::string::npos) << replay;
    EXPECT_EQ(replay.find(" d Normal"), std::string::npos) << "detail offered: " << replay;
    EXPECT_EQ(program.Command("board").find("flipped"), std::string::npos)
        << "an odd number: White at the bottom";
    EXPECT_EQ(program.Command("status"), "Ann-3");
    const int steps = Field(replay, "steps");

    // Played to its end, the chooser comes back; Escape there plays and restarts nothing.
    EXPECT_EQ(program.Command("click " + std::to_string(kPause)), "ok");
    e2e::WaitForAnswer(program, "replay",
                       [](const std::string& a) { return Field(a, "paused") == 1; });
    for (int step = Field(program.Command("replay"), "step"); step < steps - 1; ++step)
        ASSERT_EQ(program.Command("click " + std::to_string(kForward)), "ok");
    e2e::WaitForAnswer(program, "replay", [&](const std::string& a) {
        return Field(a, "step") >= steps - 1 && Field(a, "paused") == 1;
    });
    EXPECT_EQ(program.Command("grabboard " + Shot("review_presentation.png")), "ok");
    EXPECT_EQ(program.Command("click " + std::to_string(kPlay)), "ok");
    ASSERT_TRUE(e2e::WaitUntil([&] { return ChooserUp(program); }, 90))
        << program.Command("replay") << program.ErrorOutput(pid);
    const std::string last = e2e::Squares(program.Command("board"));
    EXPECT_NE(last, e2e::kStart);
    EXPECT_EQ(program.Command("dialogkey Esc"), "ok");
    EXPECT_TRUE(e2e::WaitUntil([&] { return program.Command("presenter") == "none"; }));
    EXPECT_EQ(e2e::Squares(program.Command("board")), last) << "nothing restarted";
    const std::string after = program.Command("replay");
    EXPECT_NE(after.find("playing 0 dialog none"), std::string::npos)
        << "nothing played: " << after;
}

}  // namespace
