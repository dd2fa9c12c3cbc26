// The game views shown beside the board: move list, clocks, variation list, captured pieces.
#pragma once

#include "frames/clock_view.h"  // the clock view has files of its own
#include "platform/afx/view.h"

class CMoveListView : public CView {
    DECLARE_DYNCREATE(CMoveListView)
};

class CVarListView : public CView {
    DECLARE_DYNCREATE(CVarListView)
};

class CCapturesView : public CView {
    DECLARE_DYNCREATE(CCapturesView)
};
