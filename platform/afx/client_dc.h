// CClientDC: drawing on a window outside its paint event (the clocks redrawn at once, the
// board's animation frames). It draws on the window's screen image and shows the drawn part
// on the widget when it goes.
#pragma once

#include "platform/gdi/dc.h"

class CWnd;

class CClientDC : public CDC {
  public:
    explicit CClientDC(CWnd* window);
    ~CClientDC() override;

  protected:
    CWnd* m_pWnd;
};

using CWindowDC = CClientDC;
