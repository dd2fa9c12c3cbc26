#include "board/board_view.h"

#include "core/view_handles.h"

IMPLEMENT_DYNCREATE(CChessBdView, CSpriteView)

int g_presentationRunning = 0;
int g_setupMode = 0;
CCheckNoticeDlg* g_pCheckNotice = nullptr;
Board g_setupBoard{};
int g_refusedMoves = 0;
int g_browseQuestion = 0;
int g_coloursSwapped = 0;

CChessBdView* TheBoardView() {
    HWND handle = g_hBoardView;
    return handle ? dynamic_cast<CChessBdView*>(CWnd::FromHandle(handle)) : nullptr;
}

CChessBdView::CChessBdView() = default;
CChessBdView::~CChessBdView() = default;

void CChessBdView::OnInitialUpdate() {
    CSpriteView::OnInitialUpdate();
}
void CChessBdView::OnDraw(CDC* dc) {
    CSpriteView::OnDraw(dc);
}
void CChessBdView::RenderRect(const RECT* rect) {
    CSpriteView::RenderRect(rect);
}
LRESULT CChessBdView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CSpriteView::WindowProc(message, wParam, lParam);
}
int CChessBdView::OnCreate(CREATESTRUCT* cs) {
    return CSpriteView::OnCreate(cs);
}
void CChessBdView::OnDestroy() {
    CSpriteView::OnDestroy();
}
void CChessBdView::OnSize(UINT type, int cx, int cy) {
    CSpriteView::OnSize(type, cx, cy);
}
void CChessBdView::OnTimer(UINT_PTR id) {
    CSpriteView::OnTimer(id);
}
void CChessBdView::OnGetMinMaxInfo(MINMAXINFO* info) {
    CSpriteView::OnGetMinMaxInfo(info);
}
BOOL CChessBdView::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    return CSpriteView::OnCommandTable(id, code, cmdUI);
}
