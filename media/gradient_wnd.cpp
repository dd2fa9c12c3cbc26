#include "media/gradient_wnd.h"

#include <QBrush>
#include <QEvent>
#include <QImage>
#include <QMdiArea>
#include <QObject>
#include <QResizeEvent>

#include "platform/afx/frame_wnd.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"

IMPLEMENT_DYNAMIC(CGradientWnd, CWnd)

namespace {

// Turns the client area's resizes into the window's WM_SIZE (the area is not our own widget).
class SizeFilter : public QObject {
  public:
    SizeFilter(CGradientWnd* owner, QObject* parent) : QObject(parent), m_owner(owner) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Resize) {
            (void)watched;
            QSize s = static_cast<QResizeEvent*>(e)->size();
            m_owner->WindowProc(WM_SIZE, SIZE_RESTORED,
                                LPARAM(MAKELONG(WORD(s.width()), WORD(s.height()))));
        }
        return false;
    }

  private:
    CGradientWnd* m_owner;
};

}  // namespace

CGradientWnd::CGradientWnd() = default;

CGradientWnd::~CGradientWnd() {
    delete m_pFilter;
}

BOOL CGradientWnd::SubclassMdiClient(CMDIFrameWnd* frame) {
    QMdiArea* area = frame ? frame->MdiArea() : nullptr;
    if (!area || m_pWidget || !AttachWidget(area, 0))
        return FALSE;
    m_pFilter = new SizeFilter(this, nullptr);
    area->viewport()->installEventFilter(m_pFilter);  // the part the background fills
    OnEraseBkgnd();
    return TRUE;
}

COLORREF CGradientWnd::LineColor(int y, int height) {
    int step = height > 0 ? y * (kSteps - 1) / height : 0;
    return RGB(0, 0, BYTE(255 - 4 * step));
}

void CGradientWnd::PaintGradient(CDC* dc, const RECT& rect) {
    CBrush brushes[kSteps];
    for (int i = 0; i < kSteps; ++i)
        brushes[i].CreateSolidBrush(RGB(0, 0, BYTE(255 - 4 * i)));
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Every scan line y takes brush y * 63 / height; the lines of one brush are filled as one
    // rectangle, which gives the same pixels as a fill per line at a fraction of the cost.
    for (int y = 0; y < height;) {
        const int step = y * (kSteps - 1) / height;
        int end = y + 1;
        while (end < height && end * (kSteps - 1) / height == step)
            ++end;
        RECT band{0, y, width, end};
        dc->FillRect(&band, &brushes[step]);
        y = end;
    }
}

BOOL CGradientWnd::OnEraseBkgnd() {
    auto* area = qobject_cast<QMdiArea*>(m_pWidget);
    if (!area)
        return FALSE;
    QSize size = area->viewport()->size();
    if (size.isEmpty())
        return FALSE;
    // The gradient becomes the area's background picture: the area paints it under the child
    // frames whenever it repaints.
    QImage image(size, QImage::Format_RGB32);
    {
        CDC dc;
        dc.Attach(&image);
        PaintGradient(&dc, RECT{0, 0, size.width(), size.height()});
        dc.DeleteDC();
    }
    area->setBackground(QBrush(image));
    return FALSE;
}

void CGradientWnd::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    OnEraseBkgnd();
    Invalidate(TRUE);
}

void CGradientWnd::OnRButtonDown(UINT flags, POINT point) {
    CWnd::OnRButtonDown(flags, point);
}

void CGradientWnd::OnDestroy() {
    if (auto* area = qobject_cast<QMdiArea*>(m_pWidget); area && m_pFilter)
        area->viewport()->removeEventFilter(m_pFilter);
    CWnd::OnDestroy();
}
