/*
 * Shows each part as a QLabel in a QStatusBar and keeps the texts only in those labels. Create
 * ends by making one part that fills the line; SetParts deletes the whole row and builds it anew,
 * so a label pointer taken earlier dangles after a new split.
 */
#include "platform/afx/status_bar_ctrl.h"

#include <QLabel>
#include <QStatusBar>

#include "platform/afx/qt_bridge.h"

IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)

QWidget* CStatusBarCtrl::CreateWidget(QWidget* parent) {
    auto* bar = new win::BridgeWidget<QStatusBar>(this, parent);
    bar->setSizeGripEnabled(false);
    return bar;
}

QStatusBar* CStatusBarCtrl::StatusBarWidget() const {
    return qobject_cast<QStatusBar*>(m_pWidget);
}

BOOL CStatusBarCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    if (!CWnd::Create(nullptr, nullptr, style, rect, parent, id))
        return FALSE;
    int whole = -1;
    return SetParts(1, &whole);
}

BOOL CStatusBarCtrl::SetParts(int count, const int* rightEdges) {
    QStatusBar* bar = StatusBarWidget();
    // Tested before a label is deleted, so a refused call leaves the old parts and texts as they
    // were.
    if (!bar || count <= 0 || !rightEdges)
        return FALSE;
    // The parts that stay keep their texts, as a status line's do when it is split again.
    std::vector<QString> texts;
    for (QLabel* l : m_parts) {
        texts.push_back(l->text());
        delete l;
    }
    m_parts.clear();
    int left = 0;
    for (int i = 0; i < count; ++i) {
        auto* label = new QLabel(bar);
        if (rightEdges[i] < 0) {
            bar->addWidget(label, 1);
        } else {
            // Edges count from the left of the line, widths from the edge before: edges 100, 250,
            // -1 give labels 100 and 150 wide and one that stretches. An edge left of the one
            // before gives width 0.
            label->setFixedWidth(std::max(0, rightEdges[i] - left));
            left = rightEdges[i];
            bar->addWidget(label);
        }
        if (size_t(i) < texts.size())
            label->setText(texts[size_t(i)]);
        m_parts.push_back(label);
    }
    return TRUE;
}

BOOL CStatusBarCtrl::SetText(LPCSTR text, int part, int) {
    if (part < 0 || part >= GetParts())
        return FALSE;
    m_parts[size_t(part)]->setText(win::ToQString(text ? text : ""));
    return TRUE;
}

CString CStatusBarCtrl::GetText(int part) const {
    if (part < 0 || part >= GetParts())
        return CString();
    return CString(win::FromQString(m_parts[size_t(part)]->text()));
}
