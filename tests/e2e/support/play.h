// Shared helpers of the e2e tests that play on the real program's board: reading the "board"
// answer, waiting on conditions, dragging pieces with the mouse, looking for message boxes and
// closing the program.
#pragma once

#include <chrono>
#include <string>
#include <thread>

#include "support/staged_program.h"

namespace e2e {

// The 64 squares of the start position as the "board" answer gives them (rank 8 first).
inline constexpr char kStart[] =
    "rnbqkbnr"
    "pppppppp"
    "........"
    "........"
    "........"
    "........"
    "PPPPPPPP"
    "RNBQKBNR";

// The 64 squares of the "board" answer, without the orientation.
std::string Squares(const std::string& board);
// The piece letter on `square` ("e4") of a "board" answer; '?' when the answer is short.
char At(const std::string& board, const std::string& square);

// Calls `done` every `step_ms` until it holds or `seconds` pass; whether it held at the end.
template <typename Pred>
bool WaitUntil(Pred done, double seconds = 30, int step_ms = 50) {
    for (auto until =
             std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
         std::chrono::steady_clock::now() < until;) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
    }
    return done();
}

// Polls `read` every `step_ms` until `done` holds of its answer or `seconds` pass; the last
// answer.
template <typename Read, typename Pred>
std::string Poll(Read read, Pred done, double seconds = 30, int step_ms = 50) {
    std::string value;
    for (auto until =
             std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
         std::chrono::steady_clock::now() < until;) {
        value = read();
        if (done(value))
            return value;
        std::this_thread::sleep_for(std::chrono::milliseconds(step_ms));
    }
    return value;
}

// Polls the answer to `command` until `done` holds of it; the last answer.
template <typename Pred>
std::string WaitForAnswer(StagedProgram& program, const std::string& command, Pred done,
                          double seconds = 30, int step_ms = 50) {
    return Poll([&] { return program.Command(command); }, done, seconds, step_ms);
}

// The board window's point of `square`, from the "square" answer; false when there is none.
bool SquarePoint(StagedProgram& program, const std::string& square, int* x, int* y);
// Drags with the left button on the board window from one point to another in `steps` moves,
// as a hand does (0 steps: a click); whether every mouse command was taken.
bool DragPoints(StagedProgram& program, int x0, int y0, int x1, int y1, int steps = 8);
// Drags the piece on `from` to `to`; whether both squares had points and the mouse was taken.
bool Drag(StagedProgram& program, const std::string& from, const std::string& to, int steps = 8);
// Drags the piece on `from` to `to` and waits until `piece` stands on `to`.
bool Play(StagedProgram& program, const std::string& from, const std::string& to, char piece,
          double seconds = 30);

// Whether a message box shown so far has `text` in it.
bool BoxShown(const StagedProgram& program, const std::string& text);
// Whether a message box shown so far has exactly `text` as its text.
bool BoxWithText(const StagedProgram& program, const std::string& text);
// Waits for a message box whose text is exactly `text`; whether it came.
bool WaitForBox(const StagedProgram& program, const std::string& text, double seconds = 20);

// Closes the program's main window and expects `pid` to end with code 0 within 30 seconds.
void CloseProgram(StagedProgram& program, pid_t pid);

}  // namespace e2e
