/*
 * Supplies the run-time classes through which MFC creates these views.
 */
#include "frames/game_views.h"

IMPLEMENT_DYNCREATE(CClockView, CView)
IMPLEMENT_DYNCREATE(CVarListView, CView)
IMPLEMENT_DYNCREATE(CCapturesView, CView)
