// CMainFrame: the program's main window, an MDI frame holding the board frame and the game
// views' frames.
#pragma once

#include "platform/afx/frame_wnd.h"

class CMainFrame : public CMDIFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

protected:
    int OnCreate(CREATESTRUCT* cs) override;
};
