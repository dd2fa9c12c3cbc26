#include "board/board_view.h"

#include "board/board_geometry.h"
#include "core/view_handles.h"
#include "media/dib.h"
#include "media/dib_palette.h"
#include "platform/afx/frame_wnd.h"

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
// The board bitmap opaque, then the markers and the pieces in ascending depth.
void CChessBdView::RenderRect(const RECT* rect) {
    CDIB* board = m_pGeometry ? m_pGeometry->GetBoardDib() : nullptr;
    CDIB* buffer = GetBackBuffer();
    if (!board || !buffer)
        return;
    CRect area(0, 0, board->Width(), board->Height());
    if (rect && !area.IntersectRect(area, *rect))
        return;
    CRect inBuffer(0, 0, buffer->Width(), buffer->Height());
    if (!area.IntersectRect(area, inBuffer))
        return;
    board->CopyBits(buffer, area.left, area.top, area.Width(), area.Height(), area.left, area.top,
                    -1);
    for (CSpriteList* list : {&m_overlayList, &m_pieceList})
        for (POSITION pos = list->GetHeadPosition(); pos;)
            list->GetNextSprite(pos)->Render(buffer, &area);
}

void CChessBdView::RefreshSprite(CSprite* sprite) {
    if (GetPalette())
        sprite->MapColorsToPalette(GetPalette());
    RenderRect(nullptr);
    BlitRect(nullptr);
}

int CChessBdView::UseViewPalette(CDIB* dib) {
    dib->MapColorsToPalette(GetPalette());
    return 0;
}

// The frame keeps its place and grows or shrinks to show the whole board bitmap.
void CChessBdView::FitFrameToBoard() {
    CDIB* board = m_pGeometry ? m_pGeometry->GetBoardDib() : nullptr;
    CFrameWnd* frame = GetParentFrame();
    if (!board || !frame)
        return;
    CRect client, outer;
    GetClientRect(&client);
    frame->GetWindowRect(&outer);
    POINT topLeft{outer.left, outer.top};
    if (CWnd* parent = frame->GetParent())
        parent->ScreenToClient(&topLeft);
    frame->MoveWindow(topLeft.x, topLeft.y, outer.Width() - client.Width() + board->Width(),
                      outer.Height() - client.Height() + board->Height(), TRUE);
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
void CChessBdView::OnLButtonDown(UINT flags, POINT point) {
    CSpriteView::OnLButtonDown(flags, point);
}
void CChessBdView::OnMouseMove(UINT flags, POINT point) {
    CSpriteView::OnMouseMove(flags, point);
}
void CChessBdView::OnLButtonUp(UINT flags, POINT point) {
    CSpriteView::OnLButtonUp(flags, point);
}
void CChessBdView::OnRButtonDown(UINT flags, POINT point) {
    CSpriteView::OnRButtonDown(flags, point);
}
void CChessBdView::OnKeyDown(UINT key, UINT repeat, UINT flags) {
    CSpriteView::OnKeyDown(key, repeat, flags);
}
