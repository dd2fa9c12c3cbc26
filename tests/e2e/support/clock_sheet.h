// Setting the clock through its settings sheet in the real program, as a user does: the main
// frame's clock command opens the sheet, the dialog verbs work its pages.
#pragma once

#include <functional>
#include <string>

#include "common/dialog_automation.h"
#include "support/staged_program.h"

namespace e2e {

// Polls the modal dialog until `ready` holds of it; the last state read.
testing_support::DialogState WaitForDialog(
    StagedProgram& program, const std::function<bool(const testing_support::DialogState&)>& ready,
    double seconds = 30);
// Whether control `id` of the dialog is visible.
bool Visible(const testing_support::DialogState& s, unsigned id);
// Sets a sudden-death clock of hours:minutes:seconds; a picture of the sheet goes to `grab`
// (a path; none when empty).
void SetSuddenDeath(StagedProgram& program, int hours, int minutes, int seconds,
                    const std::string& grab = "");
// Sets a Fischer clock of minutes plus an increment of seconds in the sheet already up (opened
// by the program itself); whether the sheet took it and closed.
bool FillFischer(StagedProgram& program, int minutes, int increment);

}  // namespace e2e
