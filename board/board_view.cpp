#include "board/board_view.h"

IMPLEMENT_DYNCREATE(CChessBdView, CView)

HWND g_hBoardWnd = nullptr;
