/*
 * Routes the board window's file commands to its handlers, falling back to the base frame, and
 * turns a confirmed close into a WM_CLOSE for the main window.
 */
#include "core/chess_app.h"
#include "frames/child_frames.h"
#include "platform/afx/msgbox.h"

IMPLEMENT_DYNCREATE(CBoardFrame, CChildFrame)

BOOL CBoardFrame::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CBoardFrame> table[] = {
        win::OnCommand<CBoardFrame>(ID_FILE_NEW, &CBoardFrame::OnFileNew),
        win::OnCommand<CBoardFrame>(ID_FILE_OPEN, &CBoardFrame::OnFileOpen),
        win::OnCommand<CBoardFrame>(57602, &CBoardFrame::OnFileClose),
    };
    // The base frame is asked only when this table leaves the command unhandled, so entries here
    // take precedence.
    return win::DispatchCommand<CBoardFrame>(this, table, id, code, cmdUI) ||
           CChildFrame::OnCommandTable(id, code, cmdUI);
}

void CBoardFrame::OnFileOpen() {
    TheApp().OpenGame();
}

// The close is posted, not sent, so this handler returns before the main window acts on it.
void CBoardFrame::OnClose() {
    // The board frame itself never closes: the main window decides, with its own questions.
    if (AfxMessageBox(kTextConfirmQuit, MB_YESNO) == IDYES)
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_CLOSE, 0, 0);
}
