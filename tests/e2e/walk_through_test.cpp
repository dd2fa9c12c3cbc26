// A walk through the real program as a new user would take it: a two-player game, the four game
// views opened from the View menu, moves played with the mouse with captures on both sides, a
// take-back and a side line in its place. Each view is read through its verb, and the pictures
// of the views show what the verbs say: the captured pieces where the captures view says it drew
// them, the move list on its green, and the whole program in one screenshot.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <sstream>
#include <string>
#include <vector>

#include "support/clock_sheet.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::Play;
using e2e::WaitForAnswer;

struct Picture {
    int code, x, y;
};

// The pictures of a "captures" answer ("style 1;<code> <x> <y>;...").
std::vector<Picture> CapturedPictures(const std::string& answer) {
    std::vector<Picture> out;
    std::istringstream in(answer);
    std::string part;
    std::getline(in, part, ';');  // the style
    while (std::getline(in, part, ';')) {
        Picture p{};
        std::istringstream(part) >> p.code >> p.x >> p.y;
        out.push_back(p);
    }
    return out;
}

// How many of the 34 x 34 cell's pixels at (x, y) differ from the view's background (its
// bottom-right pixel, where no piece goes).
int Drawn(const QImage& image, int x, int y) {
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    int n = 0;
    for (int dy = 0; dy < 34; ++dy)
        for (int dx = 0; dx < 34; ++dx)
            if (image.valid(x + dx, y + dy) && image.pixel(x + dx, y + dy) != background)
                ++n;
    return n;
}

TEST(WalkThrough, FourViewsFromTheViewMenuFollowAGameWithCapturesATakeBackAndASideLine) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    ASSERT_EQ(program.Command("command 61466"), "ok");
    ASSERT_TRUE(e2e::WaitUntil([&] { return program.Command("line") == "0 w"; }));
    // Room for the views at their places beside the board.
    ASSERT_EQ(program.Command("move 0 0 1280 900"), "ok");
    // View: Moves, Clocks, Variations, Captured Pieces, clicked as a person would.
    for (const char* item : {"32791", "32792", "32794", "32795"})
        ASSERT_EQ(program.Command(std::string("menuclick ") + item), "ok") << item;
    for (const char* view : {"CMoveListView", "CClockView", "CVarListView", "CCapturesView"})
        EXPECT_NE(WaitForAnswer(program, std::string("frame ") + view,
                                [](const std::string& a) { return a != "error"; }),
                  "error")
            << view << " is not shown";

    // A two-player game starts without a clock: thirty minutes sudden death each, set as a
    // user would in the clock settings.
    e2e::SetSuddenDeath(program, 0, 30, 0);
    ASSERT_TRUE(e2e::WaitUntil([&] {
        return program.Command("clock").find("00:29:") != std::string::npos;
    })) << program.Command("clock");

    EXPECT_EQ(program.Command("menuclick 32775"), "error disabled") << "no move to take back";

    // 1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5: a pawn taken on each side.
    ASSERT_TRUE(Play(program, "e2", "e4", 'P'));
    ASSERT_TRUE(Play(program, "d7", "d5", 'p'));
    ASSERT_TRUE(Play(program, "e4", "d5", 'P'));
    ASSERT_TRUE(Play(program, "d8", "d5", 'q'));
    ASSERT_TRUE(Play(program, "b1", "c3", 'N'));
    ASSERT_TRUE(Play(program, "d5", "a5", 'q'));
    // Take back 3... Qa5 from the Moves menu; 3... Qd6 instead is the side line beside it.
    ASSERT_EQ(program.Command("menuclick 32775"), "ok");
    ASSERT_EQ(WaitForAnswer(program, "line", [](const std::string& a) { return a == "5 b"; }),
              "5 b");
    ASSERT_TRUE(Play(program, "d5", "d6", 'q'));

    const std::string moves = "147 3;1|e4|d5|;2|exd5|\\x89xd5|;3|\\x83c3|\\x89d6|";
    EXPECT_EQ(WaitForAnswer(program, "movelist", [&](const std::string& a) { return a == moves; }),
              moves);
    const std::string tree =
        "0 153 Game;1 364 e4;2 365 d5;3 364 exd5;4 365 <89>xd5;"
        "5 364 <83>c3;6 360 <89>a5;6 365 <89>d6";
    EXPECT_EQ(WaitForAnswer(program, "varlist", [&](const std::string& a) { return a == tree; }),
              tree);
    const std::string captures = program.Command("captures");
    const std::vector<Picture> pictures = CapturedPictures(captures);
    ASSERT_EQ(pictures.size(), 2u) << captures;
    // The clock runs: White's time is below the thirty minutes.
    const std::string clock = program.Command("clock");
    EXPECT_NE(clock.find("00:29:"), std::string::npos) << clock;

    // The pictures agree: each captured piece is drawn where the verb says, nothing beside it.
    const std::string out = e2e::StagedProgram::OutputFolder();
    ASSERT_EQ(program.Command("grabview CCapturesView " + out + "/walk_through_captures.png"),
              "ok");
    QImage shot(QString::fromStdString(out + "/walk_through_captures.png"));
    ASSERT_FALSE(shot.isNull());
    for (const Picture& p : pictures)
        EXPECT_GT(Drawn(shot, p.x, p.y), 100) << "no piece drawn at " << p.x << " " << p.y;
    int right = 0;
    for (const Picture& p : pictures)
        right = std::max(right, p.x + 34);
    EXPECT_EQ(Drawn(shot, right + 2, pictures[0].y), 0) << "a piece drawn beyond the verb's";
    ASSERT_EQ(program.Command("grabview CMoveListView " + out + "/walk_through_moves.png"), "ok");
    QImage list(QString::fromStdString(out + "/walk_through_moves.png"));
    ASSERT_FALSE(list.isNull());
    EXPECT_EQ(QColor(list.pixel(list.width() / 4, list.height() - 50)), QColor(0, 255, 0))
        << "the move list's green below its rows";

    ASSERT_EQ(program.Command("grab " + out + "/walk_through.png"), "ok");
    e2e::CloseProgram(program, pid);
}

}  // namespace
