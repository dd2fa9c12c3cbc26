// The entry points of the dialogs and tools that the main frame's commands open, until each
// comes with its own work: each says that it was asked for and does nothing more. The help
// entry reports that the help cannot open, so the command shows its failure message.
#include "frames/main_frame_commands.h"
#include "platform/win/debug.h"

void RunOptionsDialog() {
    win::DebugPrintf("commands: the options dialog is not available yet");
}

BOOL OpenHelpContents(HWND) {
    win::DebugPrintf("commands: the help is not available yet");
    return FALSE;
}

void RunCreditsDialog(UINT templateId) {
    win::DebugPrintf("commands: the credits (%u) are not available yet", templateId);
}

void OpenChatDialog(CWnd*) {
    win::DebugPrintf("commands: the chat dialog is not available yet");
}

void RunNewGameWizard() {
    win::DebugPrintf("commands: the new-game wizard is not available yet");
}

void RunPlayerRecord() {
    win::DebugPrintf("commands: the player record is not available yet");
}

void RunCustomOpponent() {
    win::DebugPrintf("commands: the custom opponent editor is not available yet");
}

void RunPgnImport() {
    win::DebugPrintf("commands: PGN import is not available yet");
}

void RunPgnExport() {
    win::DebugPrintf("commands: PGN export is not available yet");
}

UINT ThousandsClip(WORD) {
    return 0;
}

UINT HundredsClip(WORD) {
    return 0;
}

UINT TensClip(WORD) {
    return 0;
}

UINT UnitsClip(WORD) {
    return 0;
}
