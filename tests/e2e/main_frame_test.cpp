// The main window as a user sees it across two runs: where it was and which bars it showed
// come back; its client area is the blue gradient; closing ends every process.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/play.h"
#include "support/staged_program.h"

namespace {

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
};

// The geometry of the window titled `title` in the "windows" answer.
bool FindWindow(const std::string& windows, const std::string& title, Geometry* g) {
    std::istringstream in(windows);
    std::string entry;
    while (std::getline(in, entry, ';')) {
        auto bar = entry.find('|');
        if (bar == std::string::npos || entry.substr(0, bar).find(title) == std::string::npos)
            continue;
        char c;
        std::istringstream nums(entry.substr(bar + 1));
        return bool(nums >> g->x >> c >> g->y >> c >> g->w >> c >> g->h);
    }
    return false;
}

// The CPU time (user + system, in clock ticks) of the running process from the installation
// whose program is `name`; -1 when there is none.
long CpuTicks(const e2e::StagedProgram& program, const std::string& name) {
    for (pid_t p : program.ProcessesFromInstall()) {
        std::string proc = "/proc/" + std::to_string(p);
        std::error_code ec;
        if (std::filesystem::read_symlink(proc + "/exe", ec).filename() != name)
            continue;
        std::ifstream in(proc + "/stat");
        std::string stat;
        std::getline(in, stat);
        auto end = stat.rfind(')');
        if (end == std::string::npos)
            return -1;
        // After the name: state, then fields 4..13, then utime and stime.
        std::istringstream fields(stat.substr(end + 2));
        std::string skip;
        for (int i = 0; i < 11; ++i)
            fields >> skip;
        long user = 0, system = 0;
        fields >> user >> system;
        return user + system;
    }
    return -1;
}

TEST(MainFrame, PlacementAndBarsComeBackOnTheNextStart) {
    e2e::StagedProgram program;
    pid_t first = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(first);
    EXPECT_EQ(program.Command("bar 59392"), "1") << "the toolbar is shown at first";
    EXPECT_EQ(program.Command("bar 59393"), "1") << "the status bar is shown at first";
    ASSERT_EQ(program.Command("move 130 70 700 500"), "ok");
    ASSERT_EQ(program.Command("command 59392"), "ok");  // hide the toolbar
    ASSERT_EQ(program.Command("command 59393"), "ok");  // hide the status bar
    EXPECT_EQ(program.Command("bar 59392"), "0");
    EXPECT_EQ(program.Command("close"), "ok");
    auto code = program.WaitExit(first, 30);
    ASSERT_TRUE(code) << program.ErrorOutput(first);
    EXPECT_EQ(*code, 0) << program.ErrorOutput(first);
    EXPECT_TRUE(program.ProcessesFromInstall().empty()) << "a process outlived the program";

    pid_t second = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(second);
    Geometry g;
    ASSERT_TRUE(FindWindow(program.Command("windows"), "Kestrix", &g))
        << program.Command("windows");
    EXPECT_EQ(g.x, 130);
    EXPECT_EQ(g.y, 70);
    EXPECT_EQ(g.w, 700);
    EXPECT_EQ(g.h, 500);
    EXPECT_EQ(program.Command("bar 59392"), "0");
    EXPECT_EQ(program.Command("bar 59393"), "0");

    // The client area shows the gradient: blue, darker further down, no red or green.
    std::string shot = e2e::StagedProgram::OutputFolder() + "/main_frame.png";
    ASSERT_EQ(program.Command("grab " + shot), "ok");
    QImage image(QString::fromStdString(shot));
    ASSERT_FALSE(image.isNull());
    QColor high = image.pixelColor(image.width() - 3, image.height() / 3);
    QColor low = image.pixelColor(image.width() - 3, image.height() * 3 / 4);
    EXPECT_EQ(high.red() + high.green() + low.red() + low.green(), 0);
    EXPECT_GT(high.blue(), low.blue());

    EXPECT_EQ(program.Command("close"), "ok");
    code = program.WaitExit(second, 30);
    ASSERT_TRUE(code) << program.ErrorOutput(second);
    EXPECT_EQ(*code, 0) << program.ErrorOutput(second);
    EXPECT_TRUE(program.ProcessesFromInstall().empty());
}

TEST(MainFrame, AnsweringNoToTheQuitQuestionKeepsItOpen) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    ASSERT_EQ(program.Command("answer 7"), "ok");  // IDNO
    ASSERT_EQ(program.Command("close"), "ok");
    EXPECT_FALSE(program.WaitExit(pid, 2));
    EXPECT_EQ(program.Command("ping"), "pong");
    program.Command("close");
    EXPECT_TRUE(program.WaitExit(pid, 30));
}

TEST(MainFrame, ClosingWhileTheEngineThinksEndsEveryProcessPromptly) {
    using Clock = std::chrono::steady_clock;
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    // The default game gives White to the engine: close as soon as its CPU time grows.
    long before = -1;
    bool thinking = false;
    for (auto until = Clock::now() + std::chrono::seconds(20); !thinking && Clock::now() < until;) {
        long now = CpuTicks(program, "queen");
        thinking = before >= 0 && now > before;
        before = now;
        if (!thinking)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(thinking) << "the engine never started thinking: " << program.ErrorOutput(pid);
    ASSERT_EQ(program.Command("close"), "ok");
    auto closed = Clock::now();
    auto code = program.WaitExit(pid, 30);
    ASSERT_TRUE(code) << "closing hung: " << program.ErrorOutput(pid);
    EXPECT_LT(Clock::now() - closed, std::chrono::seconds(5));
    EXPECT_EQ(*code, 0) << program.ErrorOutput(pid);
    EXPECT_TRUE(program.ProcessesFromInstall().empty()) << "an engine or companion outlived it";
    std::string log = program.ErrorOutput(pid);
    EXPECT_EQ(log.find("COMP"), std::string::npos) << "the engine had moved before the close";
    EXPECT_EQ(log.find("did not stop"), std::string::npos) << log;
}

// A close while a modal dialog is up (File Open, a file dialog of the desktop) ends the dialog
// as cancelled first; the program then closes as it always does.
TEST(MainFrame, ClosingWhileFileOpenIsUpEndsItFirst) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    auto shownWindows = [&] {
        const std::string w = program.Command("windows");
        return w.empty() ? 0 : 1 + int(std::count(w.begin(), w.end(), ';'));
    };
    const int before = shownWindows();
    ASSERT_EQ(program.Command("command 57601"), "ok");  // File Open
    ASSERT_TRUE(e2e::WaitUntil([&] { return shownWindows() > before; }))
        << program.Command("windows");
    ASSERT_EQ(program.Command("close"), "ok");
    auto code = program.WaitExit(pid, 30);
    ASSERT_TRUE(code) << "closing hung: " << program.ErrorOutput(pid);
    EXPECT_EQ(*code, 0) << program.ErrorOutput(pid);
    EXPECT_TRUE(program.ProcessesFromInstall().empty()) << "an engine or companion outlived it";
}

TEST(MainFrame, TerminationSignalsEndItAsACloseDoes) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        e2e::StagedProgram program;
        pid_t pid = program.Start();
        ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
        ASSERT_FALSE(program.ProcessesFromInstall().empty()) << "no engine is running";
        ASSERT_EQ(program.Command("command 59392"), "ok");  // the toolbar hidden: a close keeps it
        ASSERT_EQ(::kill(pid, signal), 0);
        auto code = program.WaitExit(pid, 30);
        ASSERT_TRUE(code) << "the signal was ignored: " << program.ErrorOutput(pid);
        EXPECT_EQ(*code, 0) << program.ErrorOutput(pid);
        EXPECT_TRUE(program.ProcessesFromInstall().empty()) << "an engine or companion outlived it";
        EXPECT_TRUE(program.Boxes().empty()) << "a question was asked: " << program.Boxes()[0];

        pid = program.Start();
        ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
        EXPECT_EQ(program.Command("bar 59392"), "0") << "the bars' state was not saved";
        ASSERT_EQ(program.Command("close"), "ok");
        EXPECT_TRUE(program.WaitExit(pid, 30));
    }
}

}  // namespace
