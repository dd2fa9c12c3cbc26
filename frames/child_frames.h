// The child frames of the game views: the board frame, the title frames of the move list and
// the variation list, and the plain child frame of the clock and captures views.
#pragma once

#include "platform/afx/frame_wnd.h"

class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)
};

class CTitleChildWnd : public CMDIChildWnd {
    DECLARE_DYNCREATE(CTitleChildWnd)
};

class CBoardFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CBoardFrame)
};
