// The real program's clock view: opened as the View menu opens it, read through its "clock"
// verb, set to sudden death of five seconds through its settings sheet worked by the dialog
// verbs, and the flag fall that follows in a two-player game: the time-expired notice names the
// side, OK shows the fallen mark, and a second fall's notice, after a move, is ended with
// Cancel, which starts a new game. And the main frame's pause: the clock's context menu is then
// the paused one, with Resume Clock in place of Pause Clock, until the game resumes.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "common/dialog_automation.h"
#include "common/real_resources.h"
#include "support/clock_sheet.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::Play;
using e2e::WaitUntil;

using testing_support::DialogState;

using e2e::WaitForDialog;

void SetSuddenDeathOfFiveSeconds(e2e::StagedProgram& program) {
    e2e::SetSuddenDeath(program, 0, 0, 5,
                        e2e::StagedProgram::OutputFolder() + "/clock_settings.png");
}

TEST(ClockView, ShowsTheTimesAndAFlagFallAfterSuddenDeathOfFiveSeconds) {
    testing_support::RealResources resources;
    ASSERT_TRUE(resources.Loaded());
    const std::string white = resources.Text(61657), black = resources.Text(61658),
                      fallen = resources.Text(61650);
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    ASSERT_EQ(program.Command("command 61466"), "ok");
    ASSERT_EQ(program.Command("command 32792"), "ok");
    // A two-player game runs on thirty minutes each.
    ASSERT_TRUE(WaitUntil([&] { return program.Command("clock").rfind(white + "  00:", 0) == 0; }))
        << program.Command("clock");
    EXPECT_NE(program.Command("clock").find("    " + black + "  00:"), std::string::npos)
        << program.Command("clock");

    SetSuddenDeathOfFiveSeconds(program);
    // White is to move: White's time runs out.
    DialogState notice = WaitForDialog(
        program, [](const DialogState& s) { return s.templateId == 358; }, 60);
    ASSERT_EQ(notice.templateId, 358u) << "no time-expired notice: " << program.Command("clock");
    ASSERT_NE(notice.Find(1303), nullptr);
    EXPECT_EQ(notice.Find(1303)->text, resources.Text(61570));
    ASSERT_EQ(program.Command("grabdialog " + e2e::StagedProgram::OutputFolder() +
                              "/clock_time_expired.png"),
              "ok");
    ASSERT_EQ(program.Command("dialogok"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return program.Command("dialog") == "error no dialog"; }));
    EXPECT_TRUE(WaitUntil([&] { return program.Command("clock").rfind(fallen + "    ", 0) == 0; }))
        << program.Command("clock");
    EXPECT_NE(program.Command("clock").find(black + "  00:00:0"), std::string::npos)
        << program.Command("clock");
    EXPECT_EQ(program.Command("grab " + e2e::StagedProgram::OutputFolder() + "/clock_fallen.png"),
              "ok");

    // A move so that the line is not empty; the clock set anew falls again, this time Black's,
    // and the notice ends with Cancel, which asks the main window for a new game.
    ASSERT_TRUE(Play(program, "e2", "e4", 'P'));
    ASSERT_TRUE(WaitUntil([&] { return program.Command("line") == "1 b"; }))
        << program.Command("line");
    SetSuddenDeathOfFiveSeconds(program);
    notice = WaitForDialog(
        program, [](const DialogState& s) { return s.templateId == 358; }, 60);
    ASSERT_EQ(notice.templateId, 358u);
    ASSERT_EQ(program.Command("dialogcancel"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return program.Command("dialog") == "error no dialog"; }));
    EXPECT_TRUE(WaitUntil([&] { return program.Command("line") == "0 w"; }))
        << program.Command("line");

    EXPECT_EQ(program.Command("close"), "ok");
    EXPECT_TRUE(program.WaitExit(pid, 30)) << program.ErrorOutput(pid);
}

// Right-clicks the clock view and returns the context menu it shows, closed again after.
std::string ClockMenu(e2e::StagedProgram& program) {
    if (program.Command("mouse CClockView rpress 40 20") != "ok")
        return "no clock view";
    const std::string shown = e2e::WaitForAnswer(
        program, "popup", [](const std::string& a) { return a != "none"; }, 20);
    EXPECT_EQ(program.Command("popupchoose cancel"), "ok") << shown;
    EXPECT_TRUE(WaitUntil([&] { return program.Command("popup") == "none"; }));
    program.Command("mouse CClockView rrelease 40 20");
    return shown;
}

TEST(ClockView, ThePauseOfTheMainFrameGivesTheClockItsPausedMenu) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    ASSERT_EQ(program.Command("command 61466"), "ok");
    ASSERT_EQ(program.Command("command 32792"), "ok");
    ASSERT_TRUE(WaitUntil([&] {
        return program.Command("clock").find("00:") != std::string::npos;
    })) << program.Command("clock");
    const std::string running =
        "212;32879,e,&Pause Clock;32904,e,Set &White's Time...;32905,e,Set &Black's Time...;"
        "32885,e,&Compact Size;32886,e,&Large Size;32839,e,Clock &Settings...";
    const std::string paused =
        "246;32881,e,&Resume Clock;32904,e,Set &White's Time...;32905,e,Set &Black's Time...;"
        "32885,e,&Compact Size;32886,e,&Large Size;32839,e,Clock &Settings...";
    EXPECT_EQ(ClockMenu(program), running);

    ASSERT_EQ(program.Command("command 32778"), "ok");
    ASSERT_EQ(e2e::WaitForAnswer(program, "menu 32778",
                                 [](const std::string& m) { return m == "1 - &Resume"; }),
              "1 - &Resume");
    EXPECT_EQ(ClockMenu(program), paused);
    ASSERT_EQ(program.Command("grab " + e2e::StagedProgram::OutputFolder() + "/clock_paused.png"),
              "ok");

    ASSERT_EQ(program.Command("command 32778"), "ok");
    ASSERT_EQ(e2e::WaitForAnswer(program, "menu 32778",
                                 [](const std::string& m) { return m == "1 - &Pause"; }),
              "1 - &Pause");
    EXPECT_EQ(ClockMenu(program), running);
    e2e::CloseProgram(program, pid);
}

}  // namespace
