/*
 * Makes moves on the program's board with mouse commands and reads the outcome back from its text
 * answers. Play asks for the screen points of two squares, drags between them and polls the board
 * until the piece stands on the target. The box helpers search the recorded message boxes, and
 * CloseProgram ends a run and checks its exit code.
 */
#include "support/play.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace e2e {

std::string Squares(const std::string& board) {
    return board.substr(0, std::min<std::size_t>(64, board.size()));
}

char At(const std::string& board, const std::string& square) {
    // A short answer, such as an error, gives '?', which matches no piece, so a polling caller
    // keeps waiting.
    if (board.size() < 64)
        return '?';
    // The text starts at a8 and runs rank by rank down to h1: e4 is (7 - 3) * 8 + 4 = 36.
    return board[(7 - (square[1] - '1')) * 8 + (square[0] - 'a')];
}

bool SquarePoint(StagedProgram& program, const std::string& square, int* x, int* y) {
    std::istringstream in(program.Command("square " + square));
    return bool(in >> *x >> *y);
}

bool DragPoints(StagedProgram& program, int x0, int y0, int x1, int y1, int steps) {
    auto mouse = [&](const char* what, int x, int y) {
        return program.Command("mouse CChessBdView " + std::string(what) + " " + std::to_string(x) +
                               " " + std::to_string(y)) == "ok";
    };
    bool ok = mouse("press", x0, y0);
    // Multiplying before dividing keeps the integer steps even and ends exactly on the target: 100
    // to 150 in 4 steps gives 112, 125, 137, 150.
    for (int i = 1; i <= steps; ++i)
        ok = ok && mouse("move", x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    return ok && mouse("release", x1, y1);
}

bool Drag(StagedProgram& program, const std::string& from, const std::string& to, int steps) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    return SquarePoint(program, from, &x0, &y0) && SquarePoint(program, to, &x1, &y1) &&
           DragPoints(program, x0, y0, x1, y1, steps);
}

bool Play(StagedProgram& program, const std::string& from, const std::string& to, char piece,
          double seconds) {
    return Drag(program, from, to) &&
           WaitUntil([&] { return At(program.Command("board"), to) == piece; }, seconds);
}

bool BoxShown(const StagedProgram& program, const std::string& text) {
    for (const std::string& line : program.Boxes())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

bool BoxWithText(const StagedProgram& program, const std::string& text) {
    // Compares everything after the first space; without a space, npos + 1 wraps to 0 and the
    // whole line is compared.
    for (const std::string& line : program.Boxes())
        if (line.substr(line.find(' ') + 1) == text)
            return true;
    return false;
}

bool WaitForBox(const StagedProgram& program, const std::string& text, double seconds) {
    return WaitUntil([&] { return BoxWithText(program, text); }, seconds);
}

void CloseProgram(StagedProgram& program, pid_t pid) {
    ASSERT_EQ(program.Command("close"), "ok");
    auto code = program.WaitExit(pid, 30);
    ASSERT_TRUE(code) << program.ErrorOutput(pid);
    EXPECT_EQ(*code, 0) << program.ErrorOutput(pid);
}

}  // namespace e2e
