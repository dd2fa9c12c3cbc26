// Playing on the 2-D board as a person does: with the mouse on the board window of the real
// program, against the real engine and between two people at one machine.
#include <gtest/gtest.h>

#include <signal.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/real_resources.h"
#include "resources/string_ids.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::BoxShown;
using e2e::kStart;
using e2e::Poll;
using e2e::Squares;
using e2e::WaitForBox;

using Clock = std::chrono::steady_clock;

class Board {
  public:
    explicit Board(e2e::StagedProgram& program) : m_program(program) {}

    std::string Read() { return m_program.Command("board"); }

    // Waits until the board's squares satisfy `done`; the last board read.
    template <typename Pred>
    std::string WaitFor(Pred done, double seconds = 30) {
        return Poll([&] { return Read(); },
                    [&](const std::string& b) { return b.size() >= 64 && done(Squares(b)); },
                    seconds);
    }

    // Drags the piece on `from` to `to` with the left button, in small steps as a hand does.
    // `to` may be "off" for a point beside the board.
    void Drag(const std::string& from, const std::string& to) {
        int x0 = 0, y0 = 0, x1 = 3, y1 = 3;
        Point(from, &x0, &y0);
        if (to != "off")
            Point(to, &x1, &y1);
        EXPECT_TRUE(e2e::DragPoints(m_program, x0, y0, x1, y1)) << from << to;
    }

    void Point(const std::string& square, int* x, int* y) {
        std::istringstream in(m_program.Command("square " + square));
        ASSERT_TRUE(in >> *x >> *y) << "no point for " << square;
    }

    void Mouse(const std::string& what, int x, int y) {
        ASSERT_EQ(m_program.Command("mouse CChessBdView " + what + " " + std::to_string(x) + " " +
                                    std::to_string(y)),
                  "ok");
    }

    // The pointer over the board window: "<cursor resource> <shape>".
    std::string Cursor() { return m_program.Command("cursor CChessBdView"); }

    // Waits until the pointer over the board reads `expected`; the last reading.
    std::string WaitForCursor(const std::string& expected, double seconds = 20) {
        std::string shown;
        for (auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
             Clock::now() < until;) {
            shown = Cursor();
            if (shown == expected)
                return shown;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return shown;
    }

  private:
    e2e::StagedProgram& m_program;
};

// The board's cursors: 365 while a piece is dragged, the arrow (32512) when no drag is on.
constexpr char kDragCursor[] = "365 closed-hand";
constexpr char kArrowCursor[] = "32512 arrow";

std::string WaitForStatus(e2e::StagedProgram& program, const std::string& text,
                          double seconds = 20) {
    std::string status;
    for (auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
         Clock::now() < until;) {
        status = program.Command("status");
        if (status.find(text) != std::string::npos)
            return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return status;
}

// The text of a box's line in the box log ("<type> <text>").
std::string BoxText(const std::string& line) {
    return line.substr(line.find(' ') + 1);
}

std::string WaitForBoardTitle(e2e::StagedProgram& program, const std::string& title,
                              double seconds = 20) {
    std::string shown;
    for (auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
         Clock::now() < until;) {
        shown = program.Command("boardtitle");
        if (shown == title)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return shown;
}

void Close(e2e::StagedProgram& program, pid_t pid) {
    e2e::CloseProgram(program, pid);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_TRUE(program.ProcessesFromInstall().empty()) << "a process outlived the program";
}

TEST(BoardPlay, AgainstTheEngineRefusedDropsSlideBackAndMovesAreAnswered) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    Board board(program);

    // The default game gives White to the engine and Black, at the bottom, to the user.
    std::string shown = board.WaitFor([](const std::string& b) { return b != kStart; });
    ASSERT_NE(Squares(shown), kStart) << "the engine's first move never showed: " << shown;
    EXPECT_NE(shown.find("flipped"), std::string::npos) << "Black is not at the bottom";
    const std::string afterFirst = Squares(shown);

    // A rook cannot jump its own pawn: the drop is refused and the rook slides home.
    board.Drag("a8", "a5");
    EXPECT_NE(WaitForStatus(program, "Illegal move!").find("Illegal move!"), std::string::npos);
    EXPECT_EQ(Squares(board.Read()), afterFirst) << "the refused rook did not come back";

    // A drop beside the board submits nothing and the piece comes back.
    board.Drag("b8", "off");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Squares(board.Read()), afterFirst);

    // A legal move is played and the engine answers it (on the first game's clock, in a few
    // seconds).
    board.Drag("b8", "c6");
    auto whiteMovedAgain = [&](const std::string& b) {
        for (int i = 0; i < 64; ++i)
            if (std::isupper(static_cast<unsigned char>(afterFirst[i])) && b[i] != afterFirst[i])
                return true;
        return false;
    };
    shown = board.WaitFor(
        [&](const std::string& b) { return At(b, "c6") == 'n' && whiteMovedAgain(b); }, 150);
    EXPECT_EQ(At(shown, "c6"), 'n') << shown;
    EXPECT_TRUE(whiteMovedAgain(Squares(shown))) << "the engine did not answer: " << shown;
    std::string shot = e2e::StagedProgram::OutputFolder() + "/board_midgame.png";
    ASSERT_EQ(program.Command("grabboard " + shot), "ok");
    EXPECT_FALSE(QImage(QString::fromStdString(shot)).isNull());
    Close(program, pid);
}

// The engine ends in the middle of the game, on the user's turn: the user's next move is not
// taken for an illegal one. The box and the status bar say that the engine has stopped, with
// the library's text, and the piece goes back.
TEST(BoardPlay, AnEngineThatDiesMidGameIsReportedWithItsText) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    const std::string stopped = library.Text(kTextEngineStopped);
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    Board board(program);
    const std::string title = library.Text(kTextWhiteName) + " " + library.Text(kTextVersus) + " " +
                              library.Text(kTextBlackName);
    EXPECT_EQ(WaitForBoardTitle(program, title), title) << "the board's title";
    std::string shown = board.WaitFor([](const std::string& b) { return b != kStart; });
    ASSERT_NE(Squares(shown), kStart) << "the engine's first move never showed: " << shown;
    const std::string afterFirst = Squares(shown);

    // Everything the installation runs beside the program: the engine and its companion.
    std::vector<pid_t> engines;
    for (pid_t p : program.ProcessesFromInstall())
        if (p != pid)
            engines.push_back(p);
    ASSERT_FALSE(engines.empty()) << "no engine process";
    for (pid_t p : engines)
        ::kill(p, SIGKILL);

    board.Drag("b8", "c6");
    EXPECT_TRUE(WaitForBox(program, stopped)) << "no box with the engine's end";
    EXPECT_EQ(WaitForStatus(program, stopped), stopped);
    EXPECT_EQ(Squares(board.WaitFor([&](const std::string& b) { return b == afterFirst; })),
              afterFirst)
        << "the knight did not go back";
    for (const std::string& line : program.Boxes())
        EXPECT_FALSE(BoxText(line).empty()) << "an empty box";
    Close(program, pid);
}

TEST(BoardPlay, TwoPeopleCaptureTakeBackAndFoolsMate) {
    testing_support::RealResources library;
    ASSERT_TRUE(library.Loaded());
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    Board board(program);
    ASSERT_EQ(program.Command("command 61466"), "ok");
    std::string shown = board.WaitFor([](const std::string& b) { return b == kStart; });
    ASSERT_EQ(Squares(shown), kStart) << shown;
    const std::string twoPlayers = library.Text(kTextTwoPlayers);
    EXPECT_EQ(WaitForBoardTitle(program, twoPlayers), twoPlayers) << "the board's title";
    std::string shot = e2e::StagedProgram::OutputFolder() + "/board_opening.png";
    ASSERT_EQ(program.Command("grabboard " + shot), "ok");
    QImage opening(QString::fromStdString(shot));
    ASSERT_FALSE(opening.isNull());
    EXPECT_GT(opening.width(), 100);

    // 1. e4 d5 2. exd5: the pawn on d5 is taken; take-back brings it back. Nobody thinks
    // between two people: after each move the status bar tells the next one to move.
    const std::string turn = library.Text(kTextMovePiece);
    const std::string thinking = library.Text(kTextThinking);
    ASSERT_EQ(program.Command("command 32791"), "ok");  // the move list, to see a move is in
    ASSERT_TRUE(e2e::WaitUntil([&] { return program.Command("movelist").rfind("error", 0); }));
    auto statusAfterMove = [&](const char* from, const char* to) {
        const std::string before = program.Command("movelist");
        board.Drag(from, to);
        EXPECT_TRUE(e2e::WaitUntil([&] { return program.Command("movelist") != before; }))
            << from << to << " is not in the move list";
        return program.Command("status");
    };
    for (const auto& [from, to] : {std::pair{"e2", "e4"}, std::pair{"d7", "d5"}}) {
        const std::string status = statusAfterMove(from, to);
        EXPECT_EQ(status.find(thinking), std::string::npos) << from << to << ": " << status;
        EXPECT_NE(status.find(turn), std::string::npos) << from << to << ": " << status;
    }
    board.Drag("e4", "d5");
    shown = board.WaitFor([](const std::string& b) { return At(b, "d5") == 'P'; });
    ASSERT_EQ(At(shown, "d5"), 'P') << shown;
    ASSERT_EQ(program.Command("command 32775"), "ok");
    shown = board.WaitFor(
        [](const std::string& b) { return At(b, "d5") == 'p' && At(b, "e4") == 'P'; });
    EXPECT_EQ(At(shown, "d5"), 'p') << "the captured pawn did not come back: " << shown;
    EXPECT_EQ(At(shown, "e4"), 'P') << shown;

    // A new game between the same two (File New), to fool's mate: 1. f3 e5 2. g4 Qh4#.
    ASSERT_EQ(program.Command("command 57600"), "ok");
    shown = board.WaitFor([](const std::string& b) { return b == kStart; });
    ASSERT_EQ(Squares(shown), kStart) << shown;
    const struct {
        const char* from;
        const char* to;
        char piece;
    } moves[] = {{"f2", "f3", 'P'}, {"e7", "e5", 'p'}, {"g2", "g4", 'P'}, {"d8", "h4", 'q'}};
    for (const auto& m : moves) {
        board.Drag(m.from, m.to);
        shown = board.WaitFor([&](const std::string& b) { return At(b, m.to) == m.piece; });
        ASSERT_EQ(At(shown, m.to), m.piece) << m.from << m.to << ": " << shown;
    }
    for (auto until = Clock::now() + std::chrono::seconds(20);
         !BoxShown(program, "Checkmate!") && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(BoxShown(program, "Checkmate!")) << "no mate message";
    Close(program, pid);
}

TEST(BoardPlay, ADragShowsTheDragCursorAndEndsOnTheArrow) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    Board board(program);
    ASSERT_EQ(program.Command("command 61466"), "ok");
    ASSERT_EQ(Squares(board.WaitFor([](const std::string& b) { return b == kStart; })), kStart);

    // A move played: the piece is taken up under the drag cursor and the drop ends on the arrow.
    int x0, y0, x1, y1;
    board.Point("e2", &x0, &y0);
    board.Point("e4", &x1, &y1);
    board.Mouse("press", x0, y0);
    EXPECT_EQ(board.WaitForCursor(kDragCursor), kDragCursor) << "no drag cursor on the pick-up";
    board.Mouse("move", (x0 + x1) / 2, (y0 + y1) / 2);
    EXPECT_EQ(board.Cursor(), kDragCursor) << "the drag cursor went during the drag";
    board.Mouse("release", x1, y1);
    std::string shown = board.WaitFor([](const std::string& b) { return At(b, "e4") == 'P'; });
    ASSERT_EQ(At(shown, "e4"), 'P') << shown;
    EXPECT_EQ(board.WaitForCursor(kArrowCursor), kArrowCursor) << "the drop left another cursor";

    // A drag cancelled by the right button: the piece goes home and the arrow comes back.
    board.Point("d7", &x0, &y0);
    board.Point("d5", &x1, &y1);
    board.Mouse("press", x0, y0);
    EXPECT_EQ(board.WaitForCursor(kDragCursor), kDragCursor);
    board.Mouse("move", x1, y1);
    board.Mouse("rpress", x1, y1);
    EXPECT_EQ(board.WaitForCursor(kArrowCursor), kArrowCursor) << "the cancel left another cursor";
    board.Mouse("rrelease", x1, y1);
    board.Mouse("release", x1, y1);
    shown = board.Read();
    EXPECT_EQ(At(shown, "d7"), 'p') << "the cancelled pawn did not go home: " << shown;
    EXPECT_EQ(At(shown, "d5"), '.') << shown;
    Close(program, pid);
}

// Clicks the control of the modal dialog once it is up; false when no dialog came.
bool ClickInDialog(e2e::StagedProgram& program, int id, double seconds = 20) {
    for (auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
         Clock::now() < until;) {
        if (program.Command("click " + std::to_string(id)) == "ok")
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Waits until a window titled `title` is shown; false on a time-out.
bool WaitForWindow(e2e::StagedProgram& program, const std::string& title, double seconds = 20) {
    for (auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
         Clock::now() < until;) {
        if (program.Command("windows").find(title + "|") != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(BoardPlay, EnPassantPromotionAndCastlingByMouse) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    Board board(program);
    ASSERT_EQ(program.Command("command 61466"), "ok");
    std::string shown = board.WaitFor([](const std::string& b) { return b == kStart; });
    ASSERT_EQ(Squares(shown), kStart) << shown;

    constexpr int kKnight = 1038, kOk = 1;
    const struct {
        const char* from;
        const char* to;
        // The squares and what stands there afterwards ('.' empty).
        std::vector<std::pair<const char*, char>> after;
        int promoteTo;  // 0: no promotion; else the dialog's radio button
    } moves[] = {
        {"e2", "e4", {{"e4", 'P'}}, 0},
        {"a7", "a6", {{"a6", 'p'}}, 0},
        {"e4", "e5", {{"e5", 'P'}}, 0},
        {"d7", "d5", {{"d5", 'p'}}, 0},
        // En passant: the pawn beside the destination goes.
        {"e5", "d6", {{"d6", 'P'}, {"d5", '.'}, {"e5", '.'}}, 0},
        {"a6", "a5", {{"a5", 'p'}}, 0},
        {"d6", "c7", {{"c7", 'P'}}, 0},
        {"a5", "a4", {{"a4", 'p'}}, 0},
        // Promotion by capture, the dialog answered with its default, a queen.
        {"c7", "b8", {{"b8", 'Q'}, {"c7", '.'}}, kOk},
        {"a8", "b8", {{"b8", 'r'}}, 0},
        {"g1", "f3", {{"f3", 'N'}}, 0},
        {"a4", "a3", {{"a3", 'p'}}, 0},
        {"f1", "e2", {{"e2", 'B'}}, 0},
        {"a3", "b2", {{"b2", 'p'}}, 0},
        // Castling: the rook comes round the king.
        {"e1", "g1", {{"g1", 'K'}, {"f1", 'R'}, {"h1", '.'}, {"e1", '.'}}, 0},
        // Black promotes to a knight, chosen in the dialog.
        {"b2", "a1", {{"a1", 'n'}, {"b2", '.'}}, kKnight},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(std::string(m.from) + m.to);
        board.Drag(m.from, m.to);
        if (m.promoteTo) {
            // The choice is made with the arrow, not under the drag or the wait cursor.
            ASSERT_TRUE(WaitForWindow(program, "Pawn Promotion")) << "no promotion dialog";
            EXPECT_EQ(board.Cursor(), kArrowCursor);
            ASSERT_TRUE(ClickInDialog(program, m.promoteTo)) << "no promotion dialog";
            if (m.promoteTo != kOk) {
                ASSERT_TRUE(ClickInDialog(program, kOk));
            }
        }
        auto done = [&](const std::string& b) {
            for (const auto& [square, piece] : m.after)
                if (At(b, square) != piece)
                    return false;
            return true;
        };
        shown = board.WaitFor(done);
        ASSERT_TRUE(done(Squares(shown))) << shown;
    }
    Close(program, pid);
}

}  // namespace
