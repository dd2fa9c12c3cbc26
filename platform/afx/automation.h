// Automation: how end-to-end tests drive the real program headless, the way a person would
// through the screen. It is off unless KESTRIX_AUTOMATION names a folder; then
//   - every message box is written to <folder>/boxes.log ("<type in hex> <text>" per line) and
//     answered at once with the next answer queued by "answer", else its default button;
//   - the program listens on the UNIX socket <folder>/control for one-line commands, each
//     answered by one line:
//       windows                 the visible top-level windows: "<title>|<x>,<y>,<w>,<h>;..."
//       grab <path>             saves a picture of the main window as PNG; "ok" or "error"
//       answer <id>             queues the answer of the next message box (IDYES 6, ...)
//       command <id>            sends WM_COMMAND <id> to the main window
//       close                   closes the main window as its close button would
//       ping                    "pong"
#pragma once

namespace win {

// Starts automation when KESTRIX_AUTOMATION is set. GUI thread, after the Qt application
// exists. Returns whether it is on.
bool StartAutomation();
bool AutomationEnabled();

}  // namespace win
