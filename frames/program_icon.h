// The program's own icon, drawn here: a gold pawn on a blue and white board corner. Every
// window of the program shows it (the main frame makes it the application's window icon).
#pragma once

class QIcon;

// The icon at the sizes window managers ask for (16 to 256 pixels). The same on every call.
const QIcon& ProgramIcon();
