// The game views shown beside the board: move list, clocks, variation list, captured pieces.
#pragma once

#include "platform/afx/view.h"

class CClockView : public CView {
    DECLARE_DYNCREATE(CClockView)
};

class CVarListView : public CView {
    DECLARE_DYNCREATE(CVarListView)
};

class CCapturesView : public CView {
    DECLARE_DYNCREATE(CCapturesView)
};
