#include "frames/new_game_wizard.h"
#include "platform/afx/msgbox.h"
#include "platform/win/debug.h"

INT_PTR RunOpponentChooser(int* kind, int* choice) {
    *kind = 0;
    *choice = kChoiceNone;
    win::DebugPrintf("wizard: the opponent screens are not available yet");
    return IDCANCEL;
}
