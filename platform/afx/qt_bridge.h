// The Qt side of a CWnd: a widget class that hands its events to its CWnd. Internal to the
// framework.
#pragma once

#include <QEvent>
#include <QPaintEvent>
#include <QWidget>
#include <utility>

#include "platform/afx/wnd.h"

class QAbstractItemView;

namespace win {

// Asks the parent of a list, tree or list box for its colours as the control paints
// (WM_CTLCOLOR, CTLCOLOR_LISTBOX). A changed background is filled at once, so that the first
// paint already shows the parent's colours.
void AskColorsAsPainted(CWnd& control, QAbstractItemView* view);

// The part of every bridge widget that does not depend on its Qt base class.
class BridgeBase {
  public:
    explicit BridgeBase(CWnd* owner) : m_owner(owner) {}
    virtual ~BridgeBase() = default;
    void Disown() { m_owner = nullptr; }
    CWnd* Owner() const { return m_owner; }

  protected:
    CWnd* m_owner;
};

template <class Base>
class BridgeWidget : public Base, public BridgeBase {
  public:
    template <class... Args>
    explicit BridgeWidget(CWnd* owner, Args&&... args)
        : Base(std::forward<Args>(args)...), BridgeBase(owner) {}
    ~BridgeWidget() override {
        if (m_owner)
            m_owner->WidgetDestroyed();
    }

  protected:
    bool event(QEvent* e) override {
        if (m_owner && m_owner->HandleQtEvent(e))
            return true;
        return Base::event(e);
    }
    void paintEvent(QPaintEvent* e) override {
        if (!m_owner || !m_owner->HandleQtPaint(e))
            Base::paintEvent(e);
    }
};

// The text of a control widget (a label, an edit, a button, a group box, a combo box's edit):
// what SetWindowText/GetWindowText mean for a child window. False for other widgets.
bool SetControlText(QWidget* widget, const QString& text);
bool GetControlText(const QWidget* widget, QString* text);

}  // namespace win
