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
//       mouse <class> <what> <x> <y>
//                               posts a mouse event to the first visible window of run-time
//                               class <class> at client point (x, y): <what> is press, move,
//                               release (left button), rpress or rrelease (right button)
//       cursor <class>          the pointer over the first visible window of run-time class
//                               <class>: "<id> <shape>", the resource id of the cursor the
//                               program shows (0: none, the windows' own) and the shape the
//                               pointer has over that window (cursor.h's names: arrow, ...)
//       click <id>              clicks the button with control id <id> of the modal dialog that
//                               is up, as a person would; "error no dialog" while none is up
//       file <path>|cancel      queues the answer of the next file dialog: the file chosen (a
//                               relative path is taken in the dialog's folder) or Cancel; with
//                               none queued the dialog shows for a person to answer
//   and the commands that the program's own parts register (RegisterAutomationCommand).
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace win {

// Adds the command `verb` (one word); `handler` gets the rest of the line and returns the
// one-line answer. GUI thread; a later registration of the same verb replaces the earlier.
void RegisterAutomationCommand(const std::string& verb,
                               std::function<std::string(const std::string&)> handler);

// Starts automation when KESTRIX_AUTOMATION is set. GUI thread, after the Qt application
// exists. Returns whether it is on.
bool StartAutomation();
bool AutomationEnabled();

// Takes the answer queued for the next file dialog: false when none is queued; else true with
// the chosen path in *path, or nothing for Cancel. Any thread.
bool TakeQueuedFileAnswer(std::optional<std::string>* path);

}  // namespace win
