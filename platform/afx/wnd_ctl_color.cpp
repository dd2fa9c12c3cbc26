// WM_CTLCOLOR: the colours a control asks its parent for when it paints.
#include <QPalette>
#include <QWidget>

#include "platform/afx/wnd.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"

namespace {

COLORREF ToColorRef(const QColor& c) {
    return RGB(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()));
}

QColor ToQColor(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

}  // namespace

// The control's own handler decides. If it returns TRUE but leaves the result at 0, the brush is
// null and AskParentForColors treats that as no answer.
HBRUSH CWnd::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
    if (!control || !dc)
        return nullptr;
    CTLCOLORINFO info{control->GetSafeHwnd(), kind};
    LRESULT result = 0;
    if (control->OnChildNotify(WM_CTLCOLOR, WPARAM(dc->GetSafeHdc()), LPARAM(&info), &result))
        return reinterpret_cast<HBRUSH>(result);
    return nullptr;
}

void CWnd::AskParentForColors(UINT kind, QWidget* target) {
    if (!target)
        target = m_pWidget;
    CWnd* parent = GetParent();
    if (!target || !parent || !m_hWnd)
        return;
    QPalette palette = target->palette();
    CDC dc;
    // Nothing is drawn in this context; it only carries the two colours under a handle the parent
    // can look up. It is destroyed when this function returns, so the handle is good only while
    // the message is handled.
    dc.CreateCompatibleDC(nullptr);
    // Starting from the widget's present colours means a parent that returns a brush without
    // touching the text colour leaves the text as it was.
    dc.SetTextColor(ToColorRef(palette.color(QPalette::Text)));
    dc.SetBkColor(ToColorRef(palette.color(QPalette::Base)));
    CTLCOLORINFO info{m_hWnd, kind};
    auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessage(parent->GetSafeHwnd(), WM_CTLCOLOR, WPARAM(dc.GetSafeHdc()), LPARAM(&info)));
    // A handle to another kind of object fails the cast and counts as no answer.
    auto* fill = dynamic_cast<CBrush*>(CGdiObject::FromHandle(brush));
    if (!fill)
        return;  // no answer: the control keeps its own colours
    const QColor text = ToQColor(dc.GetTextColor());
    const QColor back = ToQColor(fill->Color());
    // The palette is set only when it changes: setting it asks for another paint.
    if (palette.color(QPalette::Text) == text &&
        (fill->IsHollow() || palette.color(QPalette::Base) == back))
        return;
    palette.setColor(QPalette::Text, text);
    // A hollow brush has no colour to give, so only the text changes.
    if (!fill->IsHollow())
        palette.setColor(QPalette::Base, back);
    target->setPalette(palette);
}
