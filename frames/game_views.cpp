#include "frames/game_views.h"

IMPLEMENT_DYNCREATE(CMoveListView, CView)
IMPLEMENT_DYNCREATE(CClockView, CView)
