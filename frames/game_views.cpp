#include "frames/game_views.h"

IMPLEMENT_DYNCREATE(CMoveListView, CView)
