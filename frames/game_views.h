// The game views shown beside the board: move list, clocks, variation list, captured pieces.
#pragma once

#include "platform/afx/view.h"

class CMoveListView : public CView {
    DECLARE_DYNCREATE(CMoveListView)
};

class CClockView : public CView {
    DECLARE_DYNCREATE(CClockView)
};
