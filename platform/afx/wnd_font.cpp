// CWnd::SetFont and the message position of the last mouse message.
#include <QApplication>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <atomic>

#include "platform/afx/wnd.h"
#include "platform/gdi/font.h"

// The widget gets a QFont built at this moment, so a later change to the CFont shows only after
// another call. A null font passes a default QFont, which makes the widget inherit its font again.
void CWnd::SetFont(CFont* font, BOOL redraw) {
    m_pFont = font;
    if (!m_pWidget)
        return;
    m_pWidget->setFont(font ? font->ToQFont() : QFont());
    if (redraw)
        m_pWidget->update();
}

namespace {

// Zero until the first mouse event; atomic, so another thread may read it while the filter writes.
std::atomic<DWORD> g_messagePos{0};

class MessagePosWatcher : public QObject {
  public:
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: {
                const QPoint p = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
                // The point (-5, 10) packs as 0x000AFFFB, so a reader must sign-extend each word.
                g_messagePos = DWORD(MAKELONG(WORD(SHORT(p.x())), WORD(SHORT(p.y()))));
                break;
            }
            default:
                break;
        }
        // The base filter returns false, which lets the event go on to its receiver.
        return QObject::eventFilter(watched, e);
    }
};

}  // namespace

DWORD GetMessagePos() {
    return g_messagePos.load();
}

namespace win {

void WatchMessagePos() {
    static MessagePosWatcher* watcher = nullptr;
    // Before the application exists the pointer stays null, so a later call can still install the
    // filter.
    if (watcher || !qApp)
        return;
    watcher = new MessagePosWatcher;
    qApp->installEventFilter(watcher);
}

}  // namespace win
