// The Qt side of dialogs and property sheets: a QDialog whose Enter, Escape and close box become
// the platform's IDOK / IDCANCEL commands to its window. Internal to the framework.
#pragma once

#include <QDialog>
#include <QEvent>

#include "platform/afx/msgbox.h"
#include "platform/afx/qt_bridge.h"

namespace win {

class DialogWidget : public BridgeWidget<QDialog> {
  public:
    using BridgeWidget::BridgeWidget;

    void accept() override { Command(IDOK); }
    void reject() override { Command(IDCANCEL); }
    // Ends the nested loop of exec() with `result`.
    void Finish(int result) {
        m_ending = true;
        done(result);
        m_ending = false;
    }

  protected:
    bool event(QEvent* e) override {
        if (m_ending && e->type() == QEvent::Close)
            return QDialog::event(e);  // Qt's own closing inside Finish goes through
        return BridgeWidget::event(e);
    }

  private:
    void Command(int id) {
        if (m_owner)
            ::SendMessage(m_owner->GetSafeHwnd(), WM_COMMAND, WPARAM(id), 0);
    }
    bool m_ending = false;
};

}  // namespace win
