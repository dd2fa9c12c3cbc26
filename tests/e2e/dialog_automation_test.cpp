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
#include "support/play.h"
#include "support/staged_program.h"

namespace {

using e2e::At;
using e2e::Drag;
using e2e::WaitUntil;

using testing_support::DialogState;
using testing_support::ParseDialog;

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
        EXPECT_TRUE(Drag(program, m.from, m.to));
        ASSERT_TRUE(WaitUntil([&] { return At(program.Command("board"), m.to) == m.piece; }))
            << m.from << m.to << ": " << program.Command("board");
    }
    EXPECT_TRUE(Drag(program, "b7", "b8"));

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
