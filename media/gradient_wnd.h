// CGradientWnd: a window whose background is a vertical gradient of blues, 64 steps from blue
// 255 at the top down to blue 3; the main frame's client area (where the child frames live)
// shows it. It takes over an existing client area (SubclassMdiClient) and paints the gradient
// again whenever the area is resized, so the gradient always spans the whole height.
#pragma once

#include "platform/afx/wnd.h"

class CDC;
class CMDIFrameWnd;
class QObject;

class CGradientWnd : public CWnd {
    DECLARE_DYNAMIC(CGradientWnd)

  public:
    static constexpr int kSteps = 64;

    CGradientWnd();
    ~CGradientWnd() override;

    // Takes over the client area of `frame`. FALSE when it has none or is taken already.
    BOOL SubclassMdiClient(CMDIFrameWnd* frame);
    // Fills `rect` of `dc` line by line: line y takes step y * 63 / height, step i being
    // RGB(0, 0, 255 - 4 * i).
    static void PaintGradient(CDC* dc, const RECT& rect);
    // The colour of line y of a window `height` lines high.
    static COLORREF LineColor(int y, int height);

  protected:
    // Paints the gradient over the whole client area; returns 0.
    BOOL OnEraseBkgnd() override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnRButtonDown(UINT flags, POINT point) override;
    void OnDestroy() override;

  private:
    QObject* m_pFilter = nullptr;
};
