#include "board/board_view.h"

IMPLEMENT_DYNCREATE(CChessBdView, CView)
