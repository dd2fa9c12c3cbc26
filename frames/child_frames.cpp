/*
 * Keeps the game's child windows within size limits and keeps their titles equal to their views'
 * texts. CChildFrame holds the limits, reports them through WM_GETMINMAXINFO and copies the answer
 * onto the Qt widget, which enforces them. The title rule is a free function because CChildFrame
 * and CTitleChildWnd share it without one deriving from the other.
 */
#include "frames/child_frames.h"

#include <QMdiSubWindow>
#include <QPalette>

#include "platform/afx/view.h"

IMPLEMENT_DYNCREATE(CChildFrame, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CTitleChildWnd, CMDIChildWnd)
IMPLEMENT_DYNCREATE(CBoardChildWnd, CChildFrame)

namespace frames {

// A frame without a document or an active view keeps its own text. The comparison avoids setting a
// title that is already right.
void UpdateChildTitle(CMDIChildWnd* frame, BOOL addToTitle) {
    if (addToTitle && frame->GetActiveDocument()) {
        CView* view = frame->GetActiveView();
        CString viewText = view ? view->GetWindowText() : CString();
        if (view && frame->GetWindowText() != viewText)
            frame->SetWindowText(viewText);
    }
    if (CMDIFrameWnd* main = frame->GetMDIFrame())
        main->OnUpdateFrameTitle(addToTitle);
}

}  // namespace frames

// ---- CChildFrame -------------------------------------------------------------------------------

BOOL CChildFrame::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    (void)style;
    // Limits set before this call are overwritten, so a view sets its own after loading, as the
    // captures view does at its first size.
    m_minWidth = m_minHeight = kDefaultMinSize;
    m_maxWidth = kDefaultMaxWidth;
    m_maxHeight = kDefaultMaxHeight;
    // The style argument is ignored; every frame of this class gets kStyle.
    if (!CMDIChildWnd::LoadFrame(resourceId, kStyle | FWS_ADDTOTITLE, parent, context))
        return FALSE;
    if (QMdiSubWindow* sub = SubWindow()) {
        // Spelled out for Qt without a maximize button, to match kStyle.
        sub->setWindowFlags(Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        QPalette p = sub->palette();
        p.setColor(QPalette::Window, Qt::black);
        sub->setPalette(p);
        sub->setAutoFillBackground(true);
        sub->setGeometry(0, 0, kDefaultMaxWidth, kDefaultMaxHeight);
    }
    ApplyTrackSizes();
    return TRUE;
}

// Without a widget the values are only stored, and a later ApplyTrackSizes picks them up.
void CChildFrame::SetMinTrackSize(int width, int height) {
    m_minWidth = width;
    m_minHeight = height;
    ApplyTrackSizes();
}

void CChildFrame::SetMaxTrackSize(int width, int height) {
    m_maxWidth = width;
    m_maxHeight = height;
    ApplyTrackSizes();
}

void CChildFrame::OnGetMinMaxInfo(MINMAXINFO* info) {
    info->ptMaxSize = POINT{m_maxWidth, m_maxHeight};
    info->ptMaxPosition = POINT{0, 0};
    info->ptMinTrackSize = POINT{m_minWidth, m_minHeight};
    info->ptMaxTrackSize = POINT{m_maxWidth, m_maxHeight};
    // Called last, so the base class works on the filled-in structure.
    CMDIChildWnd::OnGetMinMaxInfo(info);
}

void CChildFrame::ApplyTrackSizes() {
    QWidget* w = m_pWidget;
    if (!w)
        return;
    MINMAXINFO info{};
    // Goes through WindowProc instead of reading the members, so a derived class that changes the
    // reported sizes is respected here too.
    WindowProc(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    w->setMinimumSize(info.ptMinTrackSize.x, info.ptMinTrackSize.y);
    w->setMaximumSize(info.ptMaxTrackSize.x, info.ptMaxTrackSize.y);
}

BOOL CChildFrame::OnEraseBkgnd() {
    return TRUE;  // the frame's background is black (its palette); nothing else to erase
}

void CChildFrame::OnUpdateFrameTitle(BOOL addToTitle) {
    frames::UpdateChildTitle(this, addToTitle);
}

// ---- CTitleChildWnd ----------------------------------------------------------------------------

void CTitleChildWnd::OnUpdateFrameTitle(BOOL addToTitle) {
    frames::UpdateChildTitle(this, addToTitle);
}

// ---- CBoardChildWnd ----------------------------------------------------------------------------

int CBoardChildWnd::OnCreate(CREATESTRUCT* cs) {
    if (CChildFrame::OnCreate(cs) == -1)
        return -1;
    // A child frame has no bar area of its own here; the toolbar, never shown, is not made.
    return 0;
}

void CBoardChildWnd::ShowToolBar() {
    // Does nothing as long as the toolbar has no window.
    if (m_wndToolBar.GetSafeHwnd())
        m_wndToolBar.ShowWindow(SW_SHOW);
}
