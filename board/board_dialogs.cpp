#include "board/board_dialogs.h"

#include <algorithm>

#include "board/board_view.h"
#include "platform/afx/cstring.h"
#include "platform/afx/frame_wnd.h"

namespace {

// The progress percentage's counter: 0 at start, one more each step, 0 again after 31. It is
// not reset between dialogs, so a second build goes on from where the first one stopped.
int g_progressCounter = 0;

}  // namespace

// ---- CPromotionDlg -----------------------------------------------------------------------------

CPromotionDlg::CPromotionDlg(CWnd* parent) : CDialog(IDD_PROMOTION, parent) {}

void CPromotionDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_PROMOTION_PIECE, m_choice);
}

namespace {

// `child`'s rectangle in the client coordinates of `dialog`.
void ChildRect(const CWnd& dialog, const CWnd& child, RECT* rect) {
    child.GetWindowRect(rect);
    POINT topLeft{rect->left, rect->top}, bottomRight{rect->right, rect->bottom};
    dialog.ScreenToClient(&topLeft);
    dialog.ScreenToClient(&bottomRight);
    *rect = RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

}  // namespace

// ---- CCheckNoticeDlg ---------------------------------------------------------------------------

CCheckNoticeDlg::CCheckNoticeDlg() : CDialog(IDD_CHECK_NOTICE) {}

BOOL CCheckNoticeDlg::CreateModeless() {
    if (!Create(IDD_CHECK_NOTICE, nullptr))
        return FALSE;
    // Over the board, where the checking move was just seen; once shown, so that the notice's
    // own frame is part of what is centred.
    CChessBdView* board = TheBoardView();
    CenterWindow(board ? board->GetParentFrame() : nullptr);
    return TRUE;
}

BOOL CCheckNoticeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_shown = true;
    FitToText();
    return TRUE;
}

// The text takes the width it needs in its font, with the template's margins round it, and the
// OK button stays centred under it.
void CCheckNoticeDlg::FitToText() {
    CWnd* text = GetDlgItem(IDC_CHECK_NOTICE_TEXT);
    CWnd* ok = GetDlgItem(IDOK);
    if (!text || !ok)
        return;
    RECT client, t, b;
    GetClientRect(&client);
    ChildRect(*this, *text, &t);
    ChildRect(*this, *ok, &b);
    const SIZE need = win::IdealSize(text);
    const int okWidth = b.right - b.left, okHeight = b.bottom - b.top;
    const int width = std::max(int(need.cx), okWidth);
    const int height = std::max(int(need.cy), int(t.bottom - t.top));
    const int dialogWidth = width + 2 * t.left;
    const int okTop = t.top + height + (b.top - t.bottom);
    text->MoveWindow(t.left, t.top, width, height);
    ok->MoveWindow((dialogWidth - okWidth) / 2, okTop, okWidth, okHeight);
    RECT outer;
    GetWindowRect(&outer);
    MoveWindow(outer.left, outer.top, dialogWidth, okTop + okHeight + (client.bottom - b.bottom));
}

void CCheckNoticeDlg::PostNcDestroy() {
    CDialog::PostNcDestroy();
    if (g_pCheckNotice == this)
        g_pCheckNotice = nullptr;
    // A window that failed before it was shown leaves the object to the caller that made it.
    if (m_shown)
        delete this;
}

// ---- CProgressDlg ------------------------------------------------------------------------------

CProgressDlg::CProgressDlg(CWnd* parent) : CDialog(IDD_PROGRESS, parent) {}

BOOL CProgressDlg::CreateModeless() {
    return Create(IDD_PROGRESS, m_pParentWnd);
}

void CProgressDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_PROGRESS_BAR, m_bar);
}

BOOL CProgressDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_shown = true;
    m_bar.SetRange(0, 32);
    m_bar.SetPos(0);
    m_bar.SetStep(1);
    return TRUE;
}

void CProgressDlg::Step() {
    m_bar.StepIt();
    CString done;
    done.LoadString(kTextProgressDone);
    CString text;
    text.Format("%d%% %s", int(double(g_progressCounter) / 31.0 * 100.0), LPCSTR(done));
    SetDlgItemText(IDC_PROGRESS_PERCENT, text);
    if (++g_progressCounter > 31)
        g_progressCounter = 0;
}

void CProgressDlg::SetCaptionText(const char* text) {
    SetDlgItemText(IDC_PROGRESS_CAPTION, text);
}

void CProgressDlg::PostNcDestroy() {
    CDialog::PostNcDestroy();
    if (m_shown)
        delete this;
}
