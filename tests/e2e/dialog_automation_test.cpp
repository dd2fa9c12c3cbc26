// The real program's promotion dialog worked through the automation's dialog commands: read
// back, its choice changed by a mnemonic key and by a mouse click, pictured, and confirmed.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "common/dialog_automation.h"
#include "support/staged_program.h"

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::DialogState;
using testing_support::ParseDialog;

char At(const std::string& board, const std::string& square) {
    if (board.size() < 64)
        return '?';
    return board[(7 - (square[1] - '1')) * 8 + (square[0] - 'a')];
}

template <typename Pred>
bool WaitUntil(Pred done, double seconds = 30) {
    for (auto until = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
         Clock::now() < until;) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

// Drags the piece on `from` to `to` on the board window, in small steps as a hand does.
void Drag(e2e::StagedProgram& program, const std::string& from, const std::string& to) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::istringstream(program.Command("square " + from)) >> x0 >> y0;
    std::istringstream(program.Command("square " + to)) >> x1 >> y1;
    auto mouse = [&](const std::string& what, int x, int y) {
        EXPECT_EQ(program.Command("mouse CChessBdView " + what + " " + std::to_string(x) + " " +
                                  std::to_string(y)),
                  "ok");
    };
    mouse("press", x0, y0);
    for (int i = 1; i <= 8; ++i)
        mouse("move", x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8);
    mouse("release", x1, y1);
}

DialogState WaitForDialog(e2e::StagedProgram& program,
                          const std::function<bool(const DialogState&)>& ready) {
    DialogState last;
    WaitUntil([&] {
        auto state = ParseDialog(program.Command("dialog"));
        if (state)
            last = *state;
        return state && ready(*state);
    });
    return last;
}

TEST(DialogAutomation, ThePromotionDialogIsReadChangedAndConfirmed) {
    e2e::StagedProgram program;
    pid_t pid = program.Start();
    ASSERT_TRUE(program.WaitForMainWindow()) << program.ErrorOutput(pid);
    ASSERT_EQ(program.Command("command 61466"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return At(program.Command("board"), "a2") == 'P'; }));
    EXPECT_EQ(program.Command("dialog"), "error no dialog");

    // 1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6 5. b8, promoting.
    const struct {
        const char* from;
        const char* to;
        char piece;
    } moves[] = {{"a2", "a4", 'P'}, {"b7", "b5", 'p'}, {"a4", "b5", 'P'}, {"a7", "a6", 'p'},
                 {"b5", "a6", 'P'}, {"c8", "b7", 'b'}, {"a6", "b7", 'P'}, {"b8", "c6", 'n'}};
    for (const auto& m : moves) {
        Drag(program, m.from, m.to);
        ASSERT_TRUE(WaitUntil([&] { return At(program.Command("board"), m.to) == m.piece; }))
            << m.from << m.to << ": " << program.Command("board");
    }
    Drag(program, "b7", "b8");

    DialogState shown = WaitForDialog(program, [](const DialogState& s) { return s.Find(1); });
    ASSERT_EQ(shown.templateId, 191u) << "no promotion dialog";
    EXPECT_FALSE(shown.title.empty());
    for (unsigned id : {1036u, 1037u, 1038u, 1039u}) {
        const auto* radio = shown.Find(id);
        ASSERT_NE(radio, nullptr) << id;
        EXPECT_EQ(radio->kind, "radio");
        EXPECT_EQ(radio->check, id == 1036 ? 1 : 0) << id;  // the queen by default
        EXPECT_TRUE(radio->Enabled());
    }
    EXPECT_EQ(shown.Find(1)->kind, "button");

    // The knight by its mnemonic, then the rook by a click on it.
    ASSERT_EQ(program.Command("dialogkey Alt+K"), "ok");
    DialogState knight =
        WaitForDialog(program, [](const DialogState& s) { return s.Find(1038)->check == 1; });
    EXPECT_EQ(knight.Find(1038)->check, 1) << "the mnemonic did not choose the knight";
    EXPECT_EQ(knight.Find(1036)->check, 0);
    // On its round button, where a person clicks (the blank right of a wide radio is no hit).
    const auto* rookRadio = shown.Find(1039);
    ASSERT_EQ(program.Command("dialogmouse click " + std::to_string(rookRadio->x + 7) + " " +
                              std::to_string(rookRadio->y + rookRadio->height / 2)),
              "ok");
    DialogState rook =
        WaitForDialog(program, [](const DialogState& s) { return s.Find(1039)->check == 1; });
    EXPECT_EQ(rook.Find(1039)->check, 1) << "the click did not choose the rook";
    EXPECT_EQ(rook.Find(1038)->check, 0);

    const std::string shot = e2e::StagedProgram::OutputFolder() + "/promotion_dialog.png";
    ASSERT_EQ(program.Command("grabdialog " + shot), "ok");
    QImage picture(QString::fromStdString(shot));
    EXPECT_GE(picture.width(), shown.Find(1)->x + shown.Find(1)->width);

    ASSERT_EQ(program.Command("dialogok"), "ok");
    EXPECT_TRUE(WaitUntil([&] { return At(program.Command("board"), "b8") == 'R'; }))
        << "not promoted to the rook: " << program.Command("board");
    EXPECT_EQ(program.Command("dialog"), "error no dialog");

    EXPECT_EQ(program.Command("close"), "ok");
    EXPECT_TRUE(program.WaitExit(pid, 30)) << program.ErrorOutput(pid);
}

}  // namespace
