/*
 * Builds a frame's toolbar and status bar from Qt widgets and registers them with that frame. Both
 * Create methods take the frame from the parent, make the widget hidden, place it in the frame's
 * main window, show it if the style asks for that, and then add the bar to the frame. Buttons and
 * panes can be loaded only after Create has succeeded, since the loading calls return FALSE
 * without a widget. The id lists kept beside the widgets answer queries by index, while the frame
 * supplies the button actions and the rules that update them.
 */
#include "platform/afx/control_bar.h"

#include <QAction>
#include <QByteArray>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>

#include "platform/afx/frame_wnd.h"
#include "platform/afx/qt_bridge.h"
#include "platform/afx/resource.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

void CControlBar::EnableDocking(DWORD alignments) {
    // The value is recorded for any bar, but only a toolbar has docking areas to set. Create does
    // not read it back, so a call made before Create never reaches the widget.
    m_dwDockStyle = alignments;
    if (auto* tb = qobject_cast<QToolBar*>(m_pWidget)) {
        Qt::ToolBarAreas areas;
        if (alignments & CBRS_ALIGN_TOP)
            areas |= Qt::TopToolBarArea;
        if (alignments & CBRS_ALIGN_BOTTOM)
            areas |= Qt::BottomToolBarArea;
        if (alignments & CBRS_ALIGN_LEFT)
            areas |= Qt::LeftToolBarArea;
        if (alignments & CBRS_ALIGN_RIGHT)
            areas |= Qt::RightToolBarArea;
        tb->setAllowedAreas(areas);
        // With no alignment bit the area set is empty and the toolbar is fixed in place;
        // CBRS_ALIGN_ANY (0xF000) holds all four bits and allows every side.
        tb->setMovable(areas != Qt::NoToolBarArea);
        tb->setFloatable(areas != Qt::NoToolBarArea);
    }
}

// ---- CToolBar ----------------------------------------------------------------------------------

QWidget* CToolBar::CreateWidget(QWidget* parent) {
    return new win::BridgeWidget<QToolBar>(this, parent);
}

QToolBar* CToolBar::ToolBarWidget() const {
    return qobject_cast<QToolBar*>(m_pWidget);
}

// Fails when the parent is null, is not a frame, or is a frame that has no main window widget yet.
BOOL CToolBar::Create(CWnd* parent, DWORD style, UINT id) {
    m_pFrame = dynamic_cast<CFrameWnd*>(parent);
    if (!m_pFrame || !m_pFrame->MainWindowWidget())
        return FALSE;
    m_dwStyle = style;
    RECT none{};
    // WS_VISIBLE is held back so that the bar does not show before it has its place in the main
    // window; setVisible below applies it.
    if (!CWnd::Create(nullptr, nullptr, style & ~WS_VISIBLE, none, parent, id))
        return FALSE;
    QToolBar* tb = ToolBarWidget();
    // QMainWindow identifies toolbars by object name when it saves and restores its layout, so the
    // name must be unique and stable. The default id gives "ToolBar59392".
    tb->setObjectName(QString("ToolBar%1").arg(id));
    tb->setMovable(false);
    tb->setFloatable(false);
    m_pFrame->MainWindowWidget()->addToolBar(
        (style & CBRS_ALIGN_BOTTOM) ? Qt::BottomToolBarArea : Qt::TopToolBarArea, tb);
    tb->setVisible((style & WS_VISIBLE) != 0);
    m_pFrame->AddControlBar(this);
    return TRUE;
}

void CToolBar::OnDestroy() {
    // The frame must drop its entry for this bar before the base class carries on with the
    // destruction.
    if (m_pFrame)
        m_pFrame->RemoveControlBar(this);
    CControlBar::OnDestroy();
}

// Replaces all buttons. A missing button list returns FALSE before anything is cleared, so the old
// buttons stay; a missing picture only leaves the buttons without icons.
BOOL CToolBar::LoadToolBar(UINT resourceId) {
    QToolBar* tb = ToolBarWidget();
    if (!tb || !m_pFrame)
        return FALSE;
    std::vector<UINT> buttons;
    if (!win::LoadToolbarResource(resourceId, &buttons))
        return FALSE;
    QPixmap strip;
    QByteArray png;
    if (win::LoadResourceData("bitmaps", resourceId, ".png", &png))
        strip.loadFromData(png);
    const int cell = strip.isNull() ? 0 : strip.height();
    int image = 0;
    tb->clear();
    // Separators stay in this list, so GetCount and GetItemID count them as positions.
    m_buttons = buttons;
    for (UINT id : buttons) {
        if (id == ID_SEPARATOR) {
            tb->addSeparator();
            continue;
        }
        std::string tip;
        win::LoadResourceString(id, &tip);  // "prompt\ntip", as a command's string
        auto nl = tip.find('\n');
        // "Save the file\nSave" gives the text "Save"; a string without a line break is used
        // whole.
        std::string text = nl == std::string::npos ? tip : tip.substr(nl + 1);
        QAction* a = m_pFrame->MakeAction(id, text, tb);
        // Cells are as wide as the strip is high. A 48 by 16 strip has three cells, so a fourth
        // button needs 4 * 16 = 64 pixels and gets no icon.
        if (cell > 0 && (image + 1) * cell <= strip.width())
            a->setIcon(QIcon(strip.copy(image * cell, 0, cell, cell)));
        // Only buttons reach this line, so a separator uses up no picture cell.
        ++image;
        tb->addAction(a);
    }
    return TRUE;
}

// Returns 0 for an index out of range, which is also the id of a separator.
UINT CToolBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_buttons[size_t(index)] : 0;
}

// A hidden toolbar is skipped, and so are actions whose id is 0.
void CToolBar::UpdateButtons() {
    QToolBar* tb = ToolBarWidget();
    if (!tb || !m_pFrame || !tb->isVisible())
        return;
    for (QAction* a : tb->actions())
        if (UINT id = CFrameWnd::ActionId(a))
            m_pFrame->UpdateAction(a, id);
}

// ---- CStatusBar --------------------------------------------------------------------------------

QWidget* CStatusBar::CreateWidget(QWidget* parent) {
    return new win::BridgeWidget<QStatusBar>(this, parent);
}

QStatusBar* CStatusBar::StatusBarWidget() const {
    return qobject_cast<QStatusBar*>(m_pWidget);
}

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id) {
    m_pFrame = dynamic_cast<CFrameWnd*>(parent);
    if (!m_pFrame || !m_pFrame->MainWindowWidget())
        return FALSE;
    m_dwStyle = style;
    RECT none{};
    if (!CWnd::Create(nullptr, nullptr, style & ~WS_VISIBLE, none, parent, id))
        return FALSE;
    // The main window takes ownership of the status bar widget and has room for just one.
    m_pFrame->MainWindowWidget()->setStatusBar(StatusBarWidget());
    m_pWidget->setVisible((style & WS_VISIBLE) != 0);
    m_pFrame->AddControlBar(this);
    return TRUE;
}

// Rebuilds all panes. Bad arguments are refused before the old labels are deleted, so a failed
// call changes nothing.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count) {
    QStatusBar* sb = StatusBarWidget();
    if (!sb || !ids || count <= 0)
        return FALSE;
    for (auto& p : m_panes)
        delete p.label;
    m_panes.clear();
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(sb);
        std::string text;
        if (ids[i] != ID_SEPARATOR)
            win::LoadResourceString(ids[i], &text);
        label->setText(win::ToQString(text));
        // Pane 0 gets the stretch factor and fills the free width on the left; the others are
        // permanent widgets on the right, which temporary messages do not cover.
        if (i == 0) {
            sb->addWidget(label, 1);
        } else {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            sb->addPermanentWidget(label);
        }
        m_panes.push_back(Pane{ids[i], label});
    }
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int index, LPCSTR text, BOOL update) {
    if (index < 0 || index >= GetCount())
        return FALSE;
    QLabel* label = m_panes[size_t(index)].label;
    label->setText(win::ToQString(text ? text : ""));
    // repaint draws at once, so the text shows even if the caller does not return to the event
    // loop for a while.
    if (update)
        label->repaint();
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= GetCount())
        return CString();
    return CString(win::FromQString(m_panes[size_t(index)].label->text()));
}

// Pane 0 is left out because it stretches. The width is a minimum, so a longer text can still
// widen the pane.
void CStatusBar::SetPaneWidth(int index, int width) {
    if (index > 0 && index < GetCount())
        m_panes[size_t(index)].label->setMinimumWidth(width);
}

UINT CStatusBar::GetItemID(int index) const {
    return index >= 0 && index < GetCount() ? m_panes[size_t(index)].id : 0;
}
