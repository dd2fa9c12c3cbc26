// The program as a user starts it: the main window, a refused second start, a missing
// resource library, a broken engine, and a clean exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/staged_program.h"

namespace {

// Whether a companion program of the installation still runs.
bool CompanionRunning(const e2e::StagedProgram& program) {
    for (pid_t pid : program.ProcessesFromInstall()) {
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == "tavrel")
            return true;
    }
    return false;
}

bool AnyBoxContains(const std::vector<std::string>& boxes, const std::string& text) {
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const std::string& b) { return b.find(text) != std::string::npos; });
}

TEST(Startup, ShowsTheMainWindowAndEndsCleanlyWhenClosed) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    EXPECT_EQ(program.Command("grab " + e2e::StagedProgram::OutputFolder() + "/startup.png"), "ok");
    EXPECT_EQ(program.Command("close"), "ok");
    auto code = program.WaitExit(pid, 30);
    ASSERT_TRUE(code) << "the program did not end after its window was closed";
    EXPECT_EQ(*code, 0) << program.ErrorOutput(pid);
    EXPECT_TRUE(program.ProcessesFromInstall().empty())
        << "a child process outlived the program: " << program.ErrorOutput(pid);
    namespace fs = std::filesystem;
    EXPECT_EQ(fs::file_size(program.InstallFolder() + "/user.cfg"), 92u);
    EXPECT_EQ(fs::file_size(program.InstallFolder() + "/winpos.cfg"), 160u);
}

TEST(Startup, ASecondStartIsRefusedAndLeavesTheFirstRunning) {
    e2e::StagedProgram program;
    pid_t first = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(first);
    pid_t second = program.Start();
    auto code = program.WaitExit(second, 30);
    ASSERT_TRUE(code) << "the second instance did not give up";
    EXPECT_TRUE(AnyBoxContains(program.Boxes(), "already running")) << program.ErrorOutput(second);
    EXPECT_EQ(program.Command("ping"), "pong") << "the first instance was disturbed";
    program.Command("close");
    EXPECT_TRUE(program.WaitExit(first, 30));
}

TEST(Startup, StartNetWaitsUntilTheCompanionsAreGone) {
    e2e::StagedProgram program;
    pid_t first = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(first);
    // The first instance's engine has its companion beside it: the lobby's restart waits.
    pid_t second = program.Start({"-startnet"}, "auto2");
    EXPECT_FALSE(program.WaitForMainWindow(3, "auto2")) << "it started while a companion lived";
    // The wait is timed from the moment the last companion is gone, which may come well before
    // the first instance's own exit.
    EXPECT_EQ(program.Command("close"), "ok");
    auto gone = std::chrono::steady_clock::now();
    for (auto until = gone + std::chrono::seconds(30);
         CompanionRunning(program) && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    gone = std::chrono::steady_clock::now();
    ASSERT_TRUE(program.WaitExit(first, 30)) << program.ErrorOutput(first);
    ASSERT_TRUE(program.WaitForMainWindow(30, "auto2")) << program.ErrorOutput(second);
    EXPECT_GE(std::chrono::steady_clock::now() - gone, std::chrono::milliseconds(4500))
        << "it did not wait its 5 seconds after the companion went";
    EXPECT_FALSE(AnyBoxContains(program.Boxes(), "already running"));
    EXPECT_EQ(program.Command("close", 20, "auto2"), "ok");
    EXPECT_TRUE(program.WaitExit(second, 30));
}

TEST(Startup, WithoutTheResourceLibraryItEndsWithCodeOne) {
    e2e::StagedProgram program;
    std::filesystem::remove(program.InstallFolder() + "/kestrix.so");
    pid_t pid = program.Start();
    auto code = program.WaitExit(pid, 30);
    ASSERT_TRUE(code) << "the program hung";
    EXPECT_EQ(*code, 1);
    EXPECT_TRUE(AnyBoxContains(program.Boxes(), "Unable to load KESTRIX.DLL"));
}

// Engines that die before their prompt: the start says so in one box with the library's text,
// and the program ends with code 1, leaving nothing running.
TEST(Startup, ABrokenEngineIsReportedWithItsTextsAndEndsTheProgramWithCodeOne) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    e2e::StagedProgram program;
    for (const char* engine : {"king", "queen"}) {
        const std::string path = program.InstallFolder() + "/" + engine;
        std::filesystem::remove(path);
        std::ofstream(path) << "#!/bin/sh\necho starting\nexit 3\n";
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
    pid_t pid = program.Start();
    auto code = program.WaitExit(pid, 60);
    ASSERT_TRUE(code) << "the program hung";
    EXPECT_EQ(*code, 1) << program.ErrorOutput(pid);
    // The reason, then the engine's own message that the program has to close.
    const std::vector<std::string> boxes = program.Boxes();
    ASSERT_EQ(boxes.size(), 2u) << program.ErrorOutput(pid);
    EXPECT_EQ(boxes[0].substr(boxes[0].find(' ') + 1), library.Text(kTextEngineStartFailed));
    EXPECT_EQ(boxes[1].substr(boxes[1].find(' ') + 1), library.Text(kTextQueenEngineFailed));
    EXPECT_TRUE(program.ProcessesFromInstall().empty()) << "an engine outlived the program";
}

}  // namespace
