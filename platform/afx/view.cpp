/*
 * Ties a window to a document and gives the default painting, command routing and print job.
 * OnDraw serves both OnPaint and the default OnPrint, so one routine draws for screen and paper.
 * The document arrives in the creation parameters, and the destructor takes the view off it again.
 * PostNcDestroy deletes the object, so a view has to be made with new.
 */
#include "platform/afx/view.h"

#include <QWidget>
#include <algorithm>

#include "platform/afx/document.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/msgbox.h"
#include "platform/gdi/paint_dc.h"
#include "platform/print/print.h"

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
    // The cast is unchecked: whoever creates a view passes a CCreateContext or null as the
    // creation parameter.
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
    // The frame must let go of the view here, while the parent chain can still be walked;
    // PostNcDestroy deletes the object later.
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->GetActiveView() == this)
        frame->SetActiveView(nullptr, FALSE);
    CWnd::OnDestroy();
}

void CView::PostNcDestroy() {
    delete this;
}

BOOL CView::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    // The view's own table comes first, so the document sees only the commands that the view did
    // not take.
    if (OnCommandTable(id, code, cmdUI))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(id, code, cmdUI);
}

void CView::OnPaint() {
    CPaintDC dc(this);
    OnDraw(&dc);
}

// ---- Printing
// ------------------------------------------------------------------------------------

BOOL CView::OnPreparePrinting(CPrintInfo* info) {
    return DoPreparePrinting(info);
}

void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}

void CView::OnPrepareDC(CDC*, CPrintInfo*) {}

void CView::OnPrint(CDC* dc, CPrintInfo*) {
    OnDraw(dc);
}

void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::DoPreparePrinting(CPrintInfo* info) {
    return info && info->m_pPD->DoModal() == IDOK;
}

BOOL CView::OnFilePrint() {
    CPrintInfo info;
    // A cancelled dialog or a failed StartDoc returns before OnBeginPrinting, so OnEndPrinting is
    // not called for it.
    if (!OnPreparePrinting(&info))
        return FALSE;
    CPrinterDC dc(info.m_pPD->GetPrinter());
    if (dc.StartDoc("Kestrix") <= 0)
        return FALSE;
    OnBeginPrinting(&dc, &info);
    // The range the dialog chose, within the pages the view said it has.
    const UINT first = std::max(info.GetFromPage(), info.GetMinPage());
    // Pages 2 to 9 chosen in a view with pages 1 to 5 print as 2 to 5. For 7 to 9 the loop runs no
    // page, but the begin and end calls still happen.
    const UINT last = std::min(info.GetToPage(), info.GetMaxPage());
    BOOL ok = TRUE;
    // m_bContinuePrinting is read between pages, so the page during which an override clears it is
    // still finished.
    for (info.m_nCurPage = first; info.m_nCurPage <= last && info.m_bContinuePrinting;
         ++info.m_nCurPage) {
        if (dc.StartPage() <= 0) {
            // Leaves the loop rather than the method, so OnEndPrinting can still release what
            // OnBeginPrinting took and the document is ended.
            ok = FALSE;
            break;
        }
        info.m_rectDraw = {0, 0, dc.GetDeviceCaps(HORZRES), dc.GetDeviceCaps(VERTRES)};
        OnPrepareDC(&dc, &info);
        OnPrint(&dc, &info);
        dc.EndPage();
    }
    OnEndPrinting(&dc, &info);
    if (dc.EndDoc() <= 0)
        ok = FALSE;
    return ok;
}
