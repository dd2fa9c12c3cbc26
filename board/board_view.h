// CChessBdView: the board view.
#pragma once

#include "platform/afx/view.h"

// The board view's window while it exists, else 0: every message to the board goes here.
extern HWND g_hBoardWnd;

class CChessBdView : public CView {
    DECLARE_DYNCREATE(CChessBdView)
};
