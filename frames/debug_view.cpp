/*
 * Polls a small edit for a typed move and passes a well-formed one to the board view. The move
 * timer drives it: OnTimer copies a full text into m_moveText, clears the edit, checks the copy
 * with IsMoveText and sends a pointer to it. The check covers squares only, so whether a piece can
 * go there is not decided here. g_hDebugView holds the window handle from the initial update until
 * the destructor.
 */
#include <cctype>
#include <cstring>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/view_handles.h"
#include "frames/developer_views.h"
#include "platform/afx/controls.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/msgbox.h"

IMPLEMENT_DYNCREATE(CDebugView, CView)

std::atomic<HWND> g_hDebugView{nullptr};

namespace {

constexpr RECT kMoveEditRect{2, 2, 190, 27};
constexpr RECT kFrameRect{0, 525, 640, 650};

bool IsFile(char c) {
    // The cast matters: tolower is undefined for the negative values that a signed char can hold.
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'h';
}
bool IsRank(char c) {
    return c >= '1' && c <= '8';
}

// "e2e4": a from and a to square (files in either case), not the same square.
bool IsMoveText(const char* m) {
    if (!IsFile(m[0]) || !IsRank(m[1]) || !IsFile(m[2]) || !IsRank(m[3]))
        return false;
    // Files are compared in lower case, so "e2E2" counts as one square and is refused, while
    // "e2e4" passes on its ranks.
    return std::tolower(static_cast<unsigned char>(m[0])) !=
               std::tolower(static_cast<unsigned char>(m[2])) ||
           m[1] != m[3];
}

}  // namespace

CDebugView::CDebugView() {
    TheApp().SetViewOpen(kViewDebug);
}

CDebugView::~CDebugView() {
    delete m_pMoveEdit;
    TheApp().ClearViewOpen(kViewDebug);
    g_hDebugView = nullptr;
}

void CDebugView::OnInitialUpdate() {
    SetWindowText("Debug View");
    g_hDebugView = m_hWnd;
    if (CFrameWnd* frame = GetParentFrame())
        frame->MoveWindow(kFrameRect.left, kFrameRect.top, kFrameRect.right - kFrameRect.left,
                          kFrameRect.bottom - kFrameRect.top);
    m_pMoveEdit = new CEdit;
    m_pMoveEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_AUTOHSCROLL,
                        kMoveEditRect, this, kMoveEditId);
    m_pMoveEdit->LimitText(4);
    m_nTimerId = SetTimer(kMoveTimerId, kMoveTimerMs);
    CView::OnInitialUpdate();
}

LRESULT CDebugView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == UM_DEBUG_RENDER) {
        Invalidate();
        return 0;
    }
    return CView::WindowProc(message, wParam, lParam);
}

void CDebugView::OnTimer(UINT_PTR id) {
    if (m_pMoveEdit && m_pMoveEdit->GetSafeHwnd()) {
        const CString line = m_pMoveEdit->GetLine(0);
        if (line.GetLength() == 4) {
            std::memcpy(m_moveText, static_cast<LPCSTR>(line), 4);
            m_moveText[4] = '\0';
            // Cleared before the message box opens: its message loop lets the timer run on, and
            // text left here would raise another box at the next tick.
            m_pMoveEdit->SetWindowText("");
            if (IsMoveText(m_moveText)) {
                // The board reads its squares in lower case.
                for (char& c : m_moveText)
                    c = char(std::tolower(static_cast<unsigned char>(c)));
                SendToView(g_hBoardView, UM_ENTER_MOVE, 0, reinterpret_cast<LPARAM>(m_moveText));
            } else {
                AfxMessageBox("illegal move.");
            }
        }
    }
    CView::OnTimer(id);
}
