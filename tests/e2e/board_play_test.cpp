// Playing on the 2-D board as a person does: with the mouse on the board window of the real
// program, against the real engine and between two people at one machine.
#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/staged_program.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kStart[] =
    "rnbqkbnr"
    "pppppppp"
    "........"
    "........"
    "........"
    "........"
    "PPPPPPPP"
    "RNBQKBNR";

// The 64 squares of the "board" answer (rank 8 first), without the orientation.
std::string Squares(const std::string& board) {
    return board.substr(0, std::min<std::size_t>(64, board.size()));
}

char At(const std::string& board, const std::string& square) {
    int file = square[0] - 'a', rank = square[1] - '1';
    return board[(7 - rank) * 8 + file];
}

class Board {
  public:
    explicit Board(e2e::StagedProgram& program) : m_program(program) {}

    std::string Read() { return m_program.Command("board"); }

    // Waits until the board's squares satisfy `done`; the last board read.
    template <typename Pred>
    std::string WaitFor(Pred done, double seconds = 30) {
        std::string board;
        for (auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
             Clock::now() < until;) {
            board = Read();
            if (board.size() >= 64 && done(Squares(board)))
                return board;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return board;
    }

    // Drags the piece on `from` to `to` with the left button, in small steps as a hand does.
    // `to` may be "off" for a point beside the board.
    void Drag(const std::string& from, const std::string& to) {
        int x0, y0, x1, y1;
        Point(from, &x0, &y0);
        if (to == "off") {
            x1 = 3;
            y1 = 3;
        } else {
            Point(to, &x1, &y1);
        }
        Mouse("press", x0, y0);
        for (int i = 1; i <= 8; ++i)
            Mouse("move", x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
        Mouse("release", x1, y1);
    }

    void Point(const std::string& square, int* x, int* y) {
        std::istringstream in(m_program.Command("square " + square));
        ASSERT_TRUE(in >> *x >> *y) << "no point for " << square;
    }

  private:
    void Mouse(const std::string& what, int x, int y) {
        ASSERT_EQ(m_program.Command("mouse CChessBdView " + what + " " + std::to_string(x) + " " +
                                    std::to_string(y)),
                  "ok");
    }

    e2e::StagedProgram& m_program;
};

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

bool BoxShown(const e2e::StagedProgram& program, const std::string& text) {
    for (const std::string& line : program.Boxes())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

void Close(e2e::StagedProgram& program, pid_t pid) {
    ASSERT_EQ(program.Command("close"), "ok");
    auto code = program.WaitExit(pid, 30);
    ASSERT_TRUE(code) << program.ErrorOutput(pid);
    EXPECT_EQ(*code, 0) << program.ErrorOutput(pid);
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

TEST(BoardPlay, TwoPeopleCaptureTakeBackAndFoolsMate) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    Board board(program);
    ASSERT_EQ(program.Command("game twoplayer"), "ok");
    std::string shown = board.WaitFor([](const std::string& b) { return b == kStart; });
    ASSERT_EQ(Squares(shown), kStart) << shown;
    std::string shot = e2e::StagedProgram::OutputFolder() + "/board_opening.png";
    ASSERT_EQ(program.Command("grabboard " + shot), "ok");
    QImage opening(QString::fromStdString(shot));
    ASSERT_FALSE(opening.isNull());
    EXPECT_GT(opening.width(), 100);

    // 1. e4 d5 2. exd5: the pawn on d5 is taken; take-back brings it back.
    board.Drag("e2", "e4");
    board.WaitFor([](const std::string& b) { return At(b, "e4") == 'P'; });
    board.Drag("d7", "d5");
    board.WaitFor([](const std::string& b) { return At(b, "d5") == 'p'; });
    board.Drag("e4", "d5");
    shown = board.WaitFor([](const std::string& b) { return At(b, "d5") == 'P'; });
    ASSERT_EQ(At(shown, "d5"), 'P') << shown;
    ASSERT_EQ(program.Command("game takeback"), "ok");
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

TEST(BoardPlay, EnPassantPromotionAndCastlingByMouse) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    Board board(program);
    ASSERT_EQ(program.Command("game twoplayer"), "ok");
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
