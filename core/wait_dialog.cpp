/*
 * A timer reads the caller's flag and destroys the window once it is zero, so the flag must
 * outlive the dialog.
 */
#include "core/wait_dialog.h"

CWaitDialog* CWaitDialog::ShowWhile(const std::atomic<int>* flag, CWnd* parent) {
    if (!flag || flag->load() == 0)
        return nullptr;
    auto* dialog = new CWaitDialog(flag);
    if (!dialog->Create(IDD_WAIT, parent)) {
        delete dialog;
        return nullptr;
    }
    dialog->ShowWindow(SW_SHOW);
    return dialog;
}

BOOL CWaitDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    // From here on PostNcDestroy frees the object.
    m_shown = true;
    SetTimer(kPollTimer, kPollMs);
    return TRUE;
}

void CWaitDialog::OnTimer(UINT_PTR id) {
    if (id == kPollTimer && m_flag->load() == 0) {
        KillTimer(kPollTimer);
        DestroyWindow();
    }
}
