// The context a window paints with while it handles its paint event: drawing goes to the
// window's paint device and is limited to the part that needs repainting. The framework's view
// constructs it from the widget's paint event; it knows nothing of windows itself.
#pragma once

#include "platform/gdi/dc.h"

class CPaintDC : public CDC {
  public:
    // `device` is the widget (or its backing picture); `updateRect` the part to repaint.
    CPaintDC(QPaintDevice* device, const RECT& updateRect, bool erase = false);
    // The form windows use: `CPaintDC dc(this)` inside a window's OnPaint. Any window type that
    // tells what it is painting (CurrentPaint(): device and rect) will do.
    template <class Window>
    explicit CPaintDC(Window* window)
        : CPaintDC(window->CurrentPaint().device, window->CurrentPaint().rect) {}
    ~CPaintDC() override;

    PAINTSTRUCT m_ps;
};
