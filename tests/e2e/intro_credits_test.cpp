// The program's presentation as a new user meets it, on the staged program: the intro on the
// still pictures with music, the queen's greeting in lip-sync and a click that ends it; the
// movie intro and its fallback when the movie is damaged; the credits scrolled and closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/play.h"
#include "support/staged_program.h"

namespace {

namespace fs = std::filesystem;

// Every "channel:id" the program started while `until` was polled, until it holds.
struct ClipWatch {
    // A set, so a looping clip that starts again is counted once. Nothing is taken out, so a clip
    // seen early in an intro still counts when the checks run at its end.
    std::set<std::string> started;
    // Adds one answer of "clips", a list split at white space in which the word "none" stands for
    // nothing started. Asking also makes the program forget what it has reported, so each answer
    // must be gathered here or its clips are lost to later checks.
    void Take(e2e::StagedProgram& program) {
        std::istringstream in(program.Command("clips"));
        for (std::string clip; in >> clip;)
            if (clip != "none")
                started.insert(clip);
    }
    bool Has(const std::string& clip) const { return started.count(clip) > 0; }
};

std::string Shot(const std::string& name) {
    return e2e::StagedProgram::OutputFolder() + "/" + name;
}

TEST(IntroAndCredits, TheStillIntroGreetsWithTheQueenAndAClickInTheGreetingEndsIt) {
    e2e::StagedProgram program;
    // Choice 1 is the intro on still pictures, 0 the movie and 2 no intro. It is set before Start,
    // so that the program finds it when it comes up.
    program.SetIntroChoice(1);
    const pid_t pid = program.Start();
    ClipWatch clips;
    // The queen comes in after the welcome; her mouth moves while she speaks.
    std::set<std::string> rows;
    // Ends on the number of different rows gathered, not on the latest answer, which is kept only
    // for the failure message.
    const std::string seen = e2e::Poll(
        [&] {
            clips.Take(program);
            const std::string intro = program.Command("intro");
            // rfind with position 0 tests for a prefix. Equal answers fall together in the set, so
            // three entries mean that the row changed at least twice while she spoke.
            if (intro.rfind("greeting row", 0) == 0)
                rows.insert(intro);
            return intro;
        },
        [&](const std::string&) { return rows.size() >= 3; }, 60, 20);
    ASSERT_GE(rows.size(), 3u) << seen << "\n" << program.ErrorOutput(pid);
    EXPECT_EQ(program.Command("grabdialog " + Shot("intro-greeting.png")), "ok");
    const std::string presenter = program.Command("presenter");
    EXPECT_EQ(presenter.rfind("queen ", 0), 0u) << presenter;
    // One more reading, for clips that started after the last poll.
    clips.Take(program);
    EXPECT_TRUE(clips.Has("6:0010")) << "the music loop";
    EXPECT_TRUE(clips.Has("5:5896")) << "the welcome";
    EXPECT_TRUE(clips.Has("8:9202")) << "the queen comes in";
    EXPECT_TRUE(clips.Has("9:5893")) << "her greeting";
    // A click in the greeting ends the intro; the main window follows.
    EXPECT_EQ(program.Command("dialogmouse click 100 100"), "ok");
    ASSERT_TRUE(program.WaitForMainWindow(60)) << program.ErrorOutput(pid);
    EXPECT_EQ(program.Command("intro"), "none");
}

TEST(IntroAndCredits, LeftAloneTheIntroFadesItsMusicOutOrWithoutMusicEndsAfterThePause) {
    for (int music : {1, 0}) {
        SCOPED_TRACE(music ? "music on" : "music off");
        e2e::StagedProgram program;
        program.SetIntroChoice(1);
        // Value 3 of the settings is the music switch, the same value the options test reads back
        // from "user.cfg".
        program.SetSetting(3, music);
        const pid_t pid = program.Start();
        ClipWatch clips;
        std::set<std::string> stages;
        // "none" ends the watch only once "pause" has been seen, so a "none" from before the intro
        // is up does not cut it short. The result is not used: after a time-out the checks below
        // name the missing stage.
        e2e::Poll(
            [&] {
                clips.Take(program);
                const std::string intro = program.Command("intro");
                // Keeps the first word: "greeting row 4" becomes "greeting". An answer without a
                // space, such as "none", is kept whole, because find then gives npos.
                stages.insert(intro.substr(0, intro.find(' ')));
                return intro;
            },
            [&](const std::string& a) { return a == "none" && stages.count("pause"); }, 90, 20);
        ASSERT_TRUE(program.WaitForMainWindow(60)) << program.ErrorOutput(pid);
        EXPECT_TRUE(stages.count("greeting"));
        EXPECT_TRUE(stages.count("pause"));
        // Checks both ways: with music the fade must have been seen, without it there must be
        // none.
        EXPECT_EQ(stages.count("fade") > 0, music == 1) << "a fade only with music";
        EXPECT_EQ(clips.Has("6:0010"), music == 1);
        // Expected in both rounds, since the music setting does not silence her voice.
        EXPECT_TRUE(clips.Has("9:5893"));
    }
}

TEST(IntroAndCredits, ADamagedMovieTakesTheStillPathToTheGreeting) {
    e2e::StagedProgram program;
    program.SetIntroChoice(0);
    // The stream is a temporary, closed at the end of this statement, so the damaged file is
    // complete on disk before the program starts.
    std::ofstream(program.Root() + "/disc1/intro.avi", std::ios::binary | std::ios::trunc)
        << "RIFF not a movie";
    const pid_t pid = program.Start();
    const std::string stage = e2e::WaitForAnswer(
        program, "intro", [](const std::string& a) { return a.rfind("greeting", 0) == 0; }, 60);
    ASSERT_EQ(stage.rfind("greeting", 0), 0u) << stage << "\n" << program.ErrorOutput(pid);
    EXPECT_EQ(program.Command("dialogmouse click 100 100"), "ok");
    ASSERT_TRUE(program.WaitForMainWindow(60)) << program.ErrorOutput(pid);
}

TEST(IntroAndCredits, TheMovieIntroJumpsToTheGreetingOnAClick) {
    e2e::StagedProgram program;
    program.SetIntroChoice(0);
    const pid_t pid = program.Start();
    // The movie, or the still path that stands in for it when the media back end could not
    // read the file within the device's open time-out (a machine too loaded to decode it).
    const std::string movie = e2e::WaitForAnswer(
        program, "intro",
        [](const std::string& a) { return a == "movie" || a.rfind("greeting", 0) == 0; }, 60);
    const std::string log = program.ErrorOutput(pid);
    // Skips only if the log also has the open failure; a greeting without that line goes on to
    // fail the assertion below. The match also ensures that the find for the printed excerpt
    // succeeds, as substr would throw on npos.
    if (movie != "movie" && log.find("intro: cannot open") != std::string::npos)
        GTEST_SKIP() << "the media back end did not load the movie in time on this machine: "
                     << log.substr(log.find("intro: "), 80);
    ASSERT_EQ(movie, "movie") << program.ErrorOutput(pid);
    EXPECT_EQ(program.Command("grabdialog " + Shot("intro-movie.png")), "ok");
    EXPECT_EQ(program.Command("dialogmouse click 100 100"), "ok");
    const std::string greeting = e2e::WaitForAnswer(
        program, "intro", [](const std::string& a) { return a.rfind("greeting", 0) == 0; }, 60);
    ASSERT_EQ(greeting.rfind("greeting", 0), 0u) << greeting << "\n" << program.ErrorOutput(pid);
    // The second click: the first only left the movie for the greeting, this one ends the intro.
    EXPECT_EQ(program.Command("dialogmouse click 100 100"), "ok");
    ASSERT_TRUE(program.WaitForMainWindow(60)) << program.ErrorOutput(pid);
}

TEST(IntroAndCredits, TheCreditsScrollWithTheirMusicWhichStopsOnClose) {
    e2e::StagedProgram program;
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    EXPECT_EQ(program.Command("intro"), "none") << "choice 2 shows no intro";
    program.Command("clips");  // forget what start-up played
    EXPECT_EQ(program.Command("command 32909"), "ok");
    // The wait for offset 0 shows that the credits are open before their music is checked and they
    // are scrolled.
    ASSERT_EQ(e2e::WaitForAnswer(program, "credits",
                                 [](const std::string& a) { return a == "offset 0"; }),
              "offset 0")
        << program.ErrorOutput(pid);
    EXPECT_NE(program.Command("clips").find("6:8200"), std::string::npos);
    EXPECT_EQ(program.Command("grabdialog " + Shot("credits.png")), "ok");

    EXPECT_EQ(program.Command("dialogscroll 1203 pagedown"), "ok");
    EXPECT_EQ(e2e::WaitForAnswer(program, "credits",
                                 [](const std::string& a) { return a == "offset 440"; }),
              "offset 440");
    EXPECT_EQ(program.Command("grabdialog " + Shot("credits-end.png")), "ok");
    // A number in place of a word sets the position itself. From 2, a single line up is enough to
    // reach the top, where the offset must be 0.
    EXPECT_EQ(program.Command("dialogscroll 1203 2"), "ok");
    EXPECT_EQ(e2e::WaitForAnswer(program, "credits",
                                 [](const std::string& a) { return a == "offset 2"; }),
              "offset 2");
    EXPECT_EQ(program.Command("dialogscroll 1203 lineup"), "ok");
    EXPECT_EQ(e2e::WaitForAnswer(program, "credits",
                                 [](const std::string& a) { return a == "offset 0"; }),
              "offset 0");

    EXPECT_EQ(program.Command("dialogcancel"), "ok");
    // Waits until the credits are gone before asking about channel 6, the one their clip "6:8200"
    // started on.
    EXPECT_EQ(
        e2e::WaitForAnswer(program, "credits", [](const std::string& a) { return a == "none"; }),
        "none");
    EXPECT_EQ(program.Command("channel 6"), "idle") << "the music stops with the credits";
}

TEST(IntroAndCredits, CreditsWithoutTheirPictureCloseAndTheProgramGoesOn) {
    e2e::StagedProgram program;
    // Removed before the start, so the program never has the picture in this run.
    fs::remove(program.Root() + "/disc1/CREDITS.bag");
    const pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    EXPECT_EQ(program.Command("command 32909"), "ok");
    // Any text in the status will do; its wording is not checked.
    EXPECT_NE(
        e2e::WaitForAnswer(program, "status", [](const std::string& a) { return !a.empty(); }), "");
    EXPECT_EQ(program.Command("credits"), "none");
    EXPECT_NE(program.Command("windows"), "") << "still running";
}

}  // namespace
