#include "platform/afx/view.h"

#include <QWidget>

#include "platform/afx/document.h"
#include "platform/afx/frame_wnd.h"
#include "platform/gdi/paint_dc.h"

IMPLEMENT_DYNAMIC(CView, CWnd)

CView::CView() = default;

CView::~CView() {
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

CFrameWnd* CView::GetParentFrame() const {
    for (CWnd* p = GetParent(); p; p = p->GetParent())
        if (auto* f = dynamic_cast<CFrameWnd*>(p))
            return f;
    return nullptr;
}

int CView::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    if (m_pWidget)
        m_pWidget->setFocusPolicy(Qt::StrongFocus);
    return 0;
}

void CView::OnInitialUpdate() {
    OnUpdate(nullptr, 0, nullptr);
}

void CView::OnUpdate(CView*, LPARAM, CObject*) {
    Invalidate(TRUE);
}

void CView::OnDraw(CDC*) {}

void CView::OnActivateView(BOOL, CView*, CView*) {}

void CView::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
    delete this;
}

BOOL CView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (OnCommandTable(id, code, cmdUI))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, cmdUI);
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}
