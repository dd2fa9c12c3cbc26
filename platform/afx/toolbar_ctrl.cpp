/*
 * Turns TBBUTTON rows into actions on a QToolBar and carries clicks and tip questions to the
 * parent window as messages. m_buttons keeps the rows as given, separators included, while lookups
 * by command walk the bar's actions and read a property set on each button. AddBitmap has to come
 * before the AddButtons whose rows use its images, since icon and tip are settled when a button is
 * added.
 */
#include "platform/afx/toolbar_ctrl.h"

#include <QAction>
#include <QByteArray>
#include <QIcon>
#include <QToolBar>
#include <cstring>

#include "platform/afx/qt_bridge.h"
#include "platform/afx/resource.h"

IMPLEMENT_DYNAMIC(CToolBarCtrl, CWnd)

namespace {
constexpr const char* kCommandProperty = "kestrixToolCommand";
}

QWidget* CToolBarCtrl::CreateWidget(QWidget* parent) {
    auto* bar = new win::BridgeWidget<QToolBar>(this, parent);
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setIconSize(QSize(16, 16));
    return bar;
}

QToolBar* CToolBarCtrl::ToolBarWidget() const {
    return qobject_cast<QToolBar*>(m_pWidget);
}

BOOL CToolBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // Kept for AddButtons, which looks here for TBSTYLE_TOOLTIPS.
    m_dwCreateStyle = style;
    return CWnd::Create(nullptr, nullptr, style | WS_CHILD, rect, parent, id);
}

int CToolBarCtrl::AddBitmap(int count, UINT bitmapId) {
    QByteArray png;
    QPixmap strip;
    if (count <= 0 || !win::LoadResourceData("bitmaps", bitmapId, ".png", &png) ||
        !strip.loadFromData(png))
        return -1;
    const int cell = strip.height();
    // A strip 64 wide and 16 high holds four cells, so a count of 5 is refused before an image is
    // stored.
    if (cell <= 0 || strip.width() < cell * count)
        return -1;
    // With 4 images held already, the new strip starts at index 4; iBitmap counts through all
    // strips in the order they were added.
    const int first = int(m_images.size());
    for (int i = 0; i < count; ++i)
        m_images.push_back(strip.copy(i * cell, 0, cell, cell));
    return first;
}

BOOL CToolBarCtrl::AddButtons(int count, const TBBUTTON* buttons) {
    QToolBar* bar = ToolBarWidget();
    if (!bar || count < 0 || (count > 0 && !buttons))
        return FALSE;
    for (int i = 0; i < count; ++i) {
        const TBBUTTON& b = buttons[i];
        m_buttons.push_back(b);
        if (b.fsStyle & TBSTYLE_SEP) {
            bar->addSeparator();
            continue;
        }
        auto* action = new QAction(bar);
        action->setProperty(kCommandProperty, b.idCommand);
        // An index outside the images gives a button without an icon; the row is still added.
        if (b.iBitmap >= 0 && size_t(b.iBitmap) < m_images.size())
            action->setIcon(QIcon(m_images[size_t(b.iBitmap)]));
        action->setEnabled((b.fsState & TBSTATE_ENABLED) != 0);
        if (m_dwCreateStyle & TBSTYLE_TOOLTIPS) {
            NMTTDISPINFO tip;
            tip.hdr.hwndFrom = m_hWnd;
            tip.hdr.idFrom = UINT_PTR(b.idCommand);  // a tip's question names the button
            tip.hdr.code = TTN_NEEDTEXT;
            tip.lpszText = tip.szText;
            // The question is sent, not posted: tip lives on this stack frame and its answer is
            // read right after.
            if (CWnd* parent = GetParent())
                ::SendMessage(parent->GetSafeHwnd(), WM_NOTIFY, WPARAM(b.idCommand), LPARAM(&tip));
            const char* text = tip.lpszText ? tip.lpszText : "";
            // A parent may fill all 80 bytes of szText and leave no terminator, so the length is
            // bounded there. A text of the parent's own has to end in a null.
            const std::size_t n =
                text == tip.szText ? strnlen(text, sizeof tip.szText) : std::strlen(text);
            action->setToolTip(win::ToQString(std::string(text, n)));
        }
        const int command = b.idCommand;
        // The command is copied because the caller's row may be gone by the time of a click. With
        // bar as context, the connection ends when bar is destroyed.
        QObject::connect(action, &QAction::triggered, bar, [this, command] {
            if (CWnd* parent = GetParent())
                ::SendMessage(parent->GetSafeHwnd(), WM_COMMAND, WPARAM(command), LPARAM(m_hWnd));
        });
        bar->addAction(action);
    }
    return TRUE;
}

BOOL CToolBarCtrl::GetButton(int index, TBBUTTON* button) const {
    if (!button || index < 0 || index >= GetButtonCount())
        return FALSE;
    *button = m_buttons[size_t(index)];
    return TRUE;
}

namespace {
QAction* FindAction(QToolBar* bar, int command) {
    if (!bar)
        return nullptr;
    // Separators carry no command property, which would read as 0 and match a search for command
    // 0.
    for (QAction* a : bar->actions())
        if (!a->isSeparator() && a->property(kCommandProperty).toInt() == command)
            return a;
    return nullptr;
}
}  // namespace

BOOL CToolBarCtrl::IsButtonEnabled(int command) const {
    QAction* a = FindAction(ToolBarWidget(), command);
    return a && a->isEnabled();
}

CString CToolBarCtrl::GetButtonTip(int command) const {
    QAction* a = FindAction(ToolBarWidget(), command);
    return a ? CString(win::FromQString(a->toolTip()).c_str()) : CString();
}

BOOL CToolBarCtrl::PressButton(int command) {
    QAction* a = FindAction(ToolBarWidget(), command);
    if (!a || !a->isEnabled())
        return FALSE;
    // Runs the lambda connected in AddButtons, so the parent has handled WM_COMMAND before this
    // returns.
    a->trigger();
    return TRUE;
}

void CToolBarCtrl::AutoSize() {
    QToolBar* bar = ToolBarWidget();
    if (!bar)
        return;
    const QSize hint = bar->sizeHint();
    bar->resize(hint.width(), hint.height());
}
