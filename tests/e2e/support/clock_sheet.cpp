/*
 * Works the clock settings sheet by sending text commands to the running program and polling the
 * dialog state it answers with. Both setters choose a mode, switch to the second tab, select radio
 * button 1227 there, wait for field 1232 to be enabled, then fill the fields and confirm.
 * SetSuddenDeath opens the sheet itself and reports through gtest assertions, while FillFischer
 * needs the sheet opened beforehand and answers with false.
 */
#include "support/clock_sheet.h"

#include <gtest/gtest.h>

#include "support/play.h"

namespace e2e {

using testing_support::DialogState;
using testing_support::ParseDialog;

constexpr unsigned IDC_FISCHER = 1217;

DialogState WaitForDialog(StagedProgram& program,
                          const std::function<bool(const DialogState&)>& ready, double seconds) {
    DialogState last;
    // The result of the wait is dropped: after a timeout the caller gets the last dialog that
    // parsed, or a default state if none did, so it has to test the condition again.
    WaitUntil(
        [&] {
            auto state = ParseDialog(program.Command("dialog"));
            if (state)
                last = *state;
            return state && ready(*state);
        },
        seconds);
    return last;
}

bool Visible(const DialogState& s, unsigned id) {
    const auto* c = s.Find(id);
    // A control the dialog lacks counts as not visible.
    return c && c->flags.find('v') != std::string::npos;
}

// A failed ASSERT leaves only this function, so a caller that depends on the clock must check for
// a fatal failure itself.
void SetSuddenDeath(StagedProgram& program, int hours, int minutes, int seconds,
                    const std::string& grab) {
    ASSERT_EQ(program.Command("command 32910"), "ok");
    DialogState sheet = WaitForDialog(program, [](const DialogState& s) { return s.Find(1216); });
    ASSERT_EQ(sheet.title, "Clock Settings");
    ASSERT_EQ(program.Command("dialogradio 1216"), "ok");
    // The sudden-death page is the second tab.
    ASSERT_EQ(program.Command("dialogkey Ctrl+Tab"), "ok");
    sheet = WaitForDialog(program, [](const DialogState& s) { return Visible(s, 1227); });
    ASSERT_TRUE(Visible(sheet, 1227)) << "the sudden-death page did not come up";
    ASSERT_EQ(program.Command("dialogradio 1227"), "ok");
    WaitForDialog(program, [](const DialogState& s) { return s.Find(1232)->Enabled(); });
    ASSERT_EQ(program.Command("dialogtext 1232 " + std::to_string(hours)), "ok");
    ASSERT_EQ(program.Command("dialogtext 1233 " + std::to_string(minutes)), "ok");
    ASSERT_EQ(program.Command("dialogtext 1234 " + std::to_string(seconds)), "ok");
    if (!grab.empty()) {
        ASSERT_EQ(program.Command("grabdialog " + grab), "ok");
    }
    ASSERT_EQ(program.Command("dialogok"), "ok");
    ASSERT_TRUE(WaitUntil([&] { return program.Command("dialog") == "error no dialog"; }));
}

bool FillFischer(StagedProgram& program, int minutes, int increment) {
    const auto sheetUp = [](const DialogState& s) {
        return s.title == "Clock Settings" && s.Find(IDC_FISCHER);
    };
    if (!sheetUp(WaitForDialog(program, sheetUp)))
        return false;
    program.Command("dialogradio " + std::to_string(IDC_FISCHER));
    // The chosen mode's page is the second tab.
    program.Command("dialogkey Ctrl+Tab");
    if (!Visible(WaitForDialog(program, [](const DialogState& s) { return Visible(s, 1227); }),
                 1227))
        return false;
    program.Command("dialogradio 1227");
    WaitForDialog(program,
                  [](const DialogState& s) { return s.Find(1232) && s.Find(1232)->Enabled(); });
    // Zeros are written too, so no earlier value stays in a field: 5 minutes with increment 3
    // sends 0, 5, 0 and then 0, 3.
    for (const auto& [id, value] :
         {std::pair{1232, 0}, {1233, minutes}, {1234, 0}, {1124, 0}, {1125, increment}}) {
        if (program.Command("dialogtext " + std::to_string(id) + " " + std::to_string(value)) !=
            "ok")
            return false;
    }
    // Another dialog may follow this one, so the sheet counts as closed once 1227 is no longer
    // visible, not only when no dialog is up.
    return program.Command("dialogok") == "ok" && WaitUntil([&] {
               const auto d = ParseDialog(program.Command("dialog"));
               return !d || !Visible(*d, 1227);
           });
}

}  // namespace e2e
