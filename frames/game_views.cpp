#include "frames/game_views.h"

IMPLEMENT_DYNCREATE(CMoveListView, CView)
IMPLEMENT_DYNCREATE(CVarListView, CView)
IMPLEMENT_DYNCREATE(CCapturesView, CView)
