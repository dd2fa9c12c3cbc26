// Automation: how end-to-end tests drive the real program headless, the way a person would
// through the screen. It is off unless KESTRIX_AUTOMATION names a folder; then
//   - every message box is written to <folder>/boxes.log ("<type in hex> <text>" per line) and
//     answered at once with the next answer queued by "answer", else its default button;
//   - the program listens on the UNIX socket <folder>/control for one-line commands, each
//     answered by one line:
//       windows                 the visible top-level windows: "<title>|<x>,<y>,<w>,<h>;..."
//       grab <path>             saves a picture of the main window as PNG; "ok" or "error"
//       answer <id>             queues the answer of the next message box (IDYES 6, ...)
//       command <id>            sends WM_COMMAND <id> to the main window (as code would: the
//                               command's update rule is not asked)
//       menu <id>               the main window's menu item <id> after its update rule has run:
//                               "<enabled 1|0> <checked 1|0|-> <text>" ("-": no check mark; the
//                               text without the keys shown after it); "none" when no menu
//                               holds it
//       menuclick <id>          clicks the main window's menu item <id> as a person would, once
//                               its update rule has run: "ok", "error disabled" or "none"
//       key <key>               presses and releases a key at the main window as a person would,
//                               e.g. "Ctrl+Z", "F1": a command's key runs it only when its rule
//                               enables it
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
//       click <id>              clicks the button with control id <id> of the dialog that is up
//                               (the modal one, else a visible modeless one), as a person would;
//                               "error no dialog" while none is up
//       printto <pdf>           the next print dialog prints to that PDF file (it still shows,
//                               for "grabdialog" and "dialogok" to answer)
//       print <class>           starts the print job of the first visible view of run-time
//                               class <class>, as the framework's print command would
//       file <path>|cancel      queues the answer of the next file dialog: the file chosen (a
//                               relative path is taken in the dialog's folder) or Cancel; with
//                               none queued the dialog shows for a person to answer
//       popup                   the context menu shown now: "<menu resource id>" then
//                               ";<id>,<e|->,<text>" for each command (e: enabled), or "none"
//       popupchoose <id>|cancel clicks command <id> of the shown context menu, or closes it as
//                               Escape would; "error" when none is shown or <id> is not enabled
//   on the dialog that is up, the modal one or else a visible modeless one (each "error no dialog"
//   while none is up, "error no control" for an id it does not have, "error disabled" for a control
//   a person could not use; the actions run just after their answer, since they may end the
//   dialog):
//       dialog                  "<template id>,<title>" then ";<id>,<kind>,<flags>,<x> <y>
//                               <w> <h>,<check>,<value>,<text>" for each control: kind button,
//                               check, radio, edit, list, combo, scroll, progress, static,
//                               group or other; flags e (enabled), v (visible), f (focused),
//                               "-" when none; its rectangle in dialog client coordinates;
//                               check 0, 1 or 2 for check boxes and radio buttons; value the
//                               position of a scroll or progress bar, the selected row of a
//                               list or combo box; "-" where there is none. In titles and texts
//                               "\\", "\;" and "\n" stand for a backslash, ';' and a line
//                               break
//       dialogmouse <what> <x> <y>
//                               a mouse event at dialog client point (x, y), to the control
//                               there: press, release, move, click (press and release) or
//                               double (a double click) with the left button; rpress, rrelease
//       dialogkey <key>         presses and releases a key, e.g. "Return", "Esc", "Tab",
//                               "Down", "Alt+K", "x", at the control with the focus
//       dialogscroll <id> <how> scrolls scroll bar <id> as a person would: lineup, linedown,
//                               pageup, pagedown, top, bottom (its arrows, trough, ends), or a
//                               number (its thumb dragged to that position)
//       grabdialog <path>       saves a picture of the dialog as PNG; "ok" or "error"
//       dialogcheck <id> <0|1|2>
//                               clicks check box <id> until it has that state
//       dialogradio <id>        clicks radio button <id> (when it is not checked already)
//       dialogselect <id> <row> picks row <row> of list or combo box <id> as a person would
//       dialogtext <id> <text>  replaces the text of edit <id> as typed ("\n" a line break,
//                               "\\" a backslash)
//       dialogok, dialogcancel  ends the dialog as Enter and Escape would (IDOK, IDCANCEL)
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
