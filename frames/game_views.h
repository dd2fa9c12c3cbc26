// The game views shown beside the board: the move list here; the clocks, the variation list and
// the captured pieces have files of their own.
#pragma once

#include "frames/clock_view.h"
#include "platform/afx/view.h"

class CMoveListView : public CView {
    DECLARE_DYNCREATE(CMoveListView)
};
