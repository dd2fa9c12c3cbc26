// The main window as a user sees it across two runs: where it was and which bars it showed
// come back; its client area is the blue gradient; closing ends every process.
#include <gtest/gtest.h>

#include <QImage>
#include <sstream>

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

TEST(MainFrame, PlacementAndBarsComeBackOnTheNextStart) {
    e2e::StagedProgram program;
    pid_t first = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(first);
    EXPECT_EQ(program.Command("bar 59392"), "1") << "the toolbar is shown at first";
    EXPECT_EQ(program.Command("bar 59393"), "0") << "the status bar is hidden at first";
    ASSERT_EQ(program.Command("move 130 70 700 500"), "ok");
    ASSERT_EQ(program.Command("command 59392"), "ok");  // hide the toolbar
    ASSERT_EQ(program.Command("command 59393"), "ok");  // show the status bar
    EXPECT_EQ(program.Command("bar 59392"), "0");
    EXPECT_EQ(program.Command("close"), "ok");
    ASSERT_TRUE(program.WaitExit(first, 30)) << program.ErrorOutput(first);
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
    EXPECT_EQ(program.Command("bar 59393"), "1");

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
    ASSERT_TRUE(program.WaitExit(second, 30)) << program.ErrorOutput(second);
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

}  // namespace
