// The entry points of the dialogs and tools that the main frame's commands open. Options and help
// open for real; the others, until each comes with its own work, say that they were asked for
// and do nothing more.
#include <string>

#include "core/chess_app.h"
#include "frames/chat_dialog.h"
#include "frames/intro_dlg.h"
#include "frames/main_frame_commands.h"
#include "frames/small_dialogs.h"
#include "platform/afx/win_app.h"
#include "platform/help/help.h"
#include "platform/win/debug.h"

void RunOptionsDialog() {
    COptionsDlg dlg(AfxGetMainWnd());
    dlg.DoModal();
}

// The help file lies in the data folder.
BOOL OpenHelpContents(HWND owner) {
    const std::string help = std::string(TheApp().m_dataFolder) + "kestrix.hlp";
    return WinHelp(owner, help.c_str(), HELP_CONTENTS, 0);
}

void RunCreditsDialog(UINT templateId) {
    CCreditsDlg dlg(templateId);
    dlg.DoModal();
}

void OpenChatDialog(CWnd*) {
    auto* dialog = new CChatDlg(nullptr);
    if (!dialog->Create())
        delete dialog;  // no window was made, so nothing else deletes it
}
