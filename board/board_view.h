// CChessBdView: the board view.
#pragma once

#include "platform/afx/view.h"

class CChessBdView : public CView {
    DECLARE_DYNCREATE(CChessBdView)
};
