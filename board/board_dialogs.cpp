#include "board/board_dialogs.h"

#include "board/board_view.h"
#include "platform/afx/cstring.h"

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

// ---- CCheckNoticeDlg ---------------------------------------------------------------------------

CCheckNoticeDlg::CCheckNoticeDlg() : CDialog(IDD_CHECK_NOTICE) {}

BOOL CCheckNoticeDlg::CreateModeless() {
    return Create(IDD_CHECK_NOTICE, nullptr);
}

BOOL CCheckNoticeDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_shown = true;
    return TRUE;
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
