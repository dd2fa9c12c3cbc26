/*
 * Runs the replay panel, turning its controls into board commands and presentation settings. The
 * installed hooks open and close it: opening stores the show flags, then creates the window, whose
 * initialisation reads those flags and the current settings. A button click goes to the board view
 * as a WM_COMMAND, while a combo choice is written straight to the shared pcode setting. User and
 * program closes both end in PostNcDestroy, which clears g_pReplayDlg and deletes the object, so
 * nothing may touch the dialog after DestroyWindow.
 */
#include "commentary/replay_dlg.h"

#include "board/board_view.h"
#include "core/presentation_code.h"
#include "core/view_handles.h"
#include "platform/win/window.h"

CReplayDlg* g_pReplayDlg = nullptr;

namespace {

struct ReplayButton {
    UINT id;
    const char* name;
    UINT command;
};
// An entry's position is also its index in m_buttons, and OnInitDialog loops to a literal 5, so
// table, array and loop must change together.
constexpr ReplayButton kButtons[5] = {
    {IDC_REPLAY_PLAY, "PLAY", ID_REPLAY_PLAY},
    {IDC_REPLAY_STOP, "STOP", ID_REPLAY_STOP},
    {IDC_REPLAY_PAUSE, "PAUSE", ID_REPLAY_PAUSE},
    {IDC_REPLAY_REVERSE, "REVERSE", ID_REPLAY_REVERSE},
    {IDC_REPLAY_FORWARD, "FORWARD", ID_REPLAY_FORWARD},
};

// A combo's row as the setting 2 - row; no selection counts as row 0.
int SettingOf(CComboBox* combo) {
    const int row = combo ? combo->GetCurSel() : -1;
    // In the speed combo row 0 (Slow) gives 2 and row 2 (Fast) gives 0; OnInitDialog picks the row
    // with the same formula, which is its own inverse.
    return 2 - (row < 0 ? 0 : row);
}

}  // namespace

CReplayDlg::CReplayDlg() : CDialog(IDD_REPLAY) {}

BOOL CReplayDlg::CreateModeless() {
    return Create(IDD_REPLAY, nullptr);
}

BOOL CReplayDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // From here on PostNcDestroy deletes the object; if the window never gets this far,
    // OpenReplay's failure path does the deleting.
    m_shown = true;
    for (int i = 0; i < 5; ++i) {
        const std::string stem = kButtons[i].name;
        const std::string up = stem + "U", down = stem + "D", focus = stem + "F",
                          disabled = stem + "X";
        // The stem PLAY loads PLAYU, PLAYD, PLAYF and PLAYX for the up, down, focused and disabled
        // faces.
        m_buttons[i].LoadBitmaps(up.c_str(), down.c_str(), focus.c_str(), disabled.c_str());
        m_buttons[i].SubclassDlgItem(kButtons[i].id, this);
    }
    if (auto* speed = dynamic_cast<CComboBox*>(GetDlgItem(IDC_REPLAY_SPEED))) {
        for (const char* row : {"Slow", "Normal", "Fast"})
            speed->AddString(row);
        speed->SetCurSel(2 - pcode::PresentationSpeed.load());
        speed->EnableWindow(m_showSpeed);
    }
    if (auto* detail = dynamic_cast<CComboBox*>(GetDlgItem(IDC_REPLAY_DETAIL))) {
        if (m_showDetail) {
            for (const char* row : {"Brief", "Normal", "Thorough"})
                detail->AddString(row);
            detail->SetCurSel(2 - pcode::PresentationDetail.load());
        } else {
            detail->AddString("Normal");
            detail->SetCurSel(0);
        }
        detail->EnableWindow(m_showDetail);
    }
    return TRUE;
}

BOOL CReplayDlg::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    // A non-null cmdUI asks for a control's state instead of delivering a command, so it must not
    // trigger an action.
    if (!cmdUI) {
        for (const ReplayButton& b : kButtons)
            if (b.id == id && code == BN_CLICKED) {
                OnButton(id);
                return TRUE;
            }
        if (code == CBN_SELENDOK && id == IDC_REPLAY_SPEED) {
            OnSpeedChosen();
            return TRUE;
        }
        if (code == CBN_SELENDOK && id == IDC_REPLAY_DETAIL) {
            OnDetailChosen();
            return TRUE;
        }
    }
    return CDialog::OnCommandTable(id, code, cmdUI);
}

void CReplayDlg::SendToBoard(UINT command) {
    if (const HWND board = g_hBoardView.load())
        ::SendMessage(board, WM_COMMAND, command, 0);
}

void CReplayDlg::OnButton(UINT id) {
    for (const ReplayButton& b : kButtons)
        if (b.id == id)
            SendToBoard(b.command);
}

void CReplayDlg::OnSpeedChosen() {
    pcode::PresentationSpeed = SettingOf(dynamic_cast<CComboBox*>(GetDlgItem(IDC_REPLAY_SPEED)));
}

void CReplayDlg::OnDetailChosen() {
    // With detail not offered the one row is "Normal" and the setting stays.
    if (!m_showDetail)
        return;
    pcode::PresentationDetail = SettingOf(dynamic_cast<CComboBox*>(GetDlgItem(IDC_REPLAY_DETAIL)));
}

void CReplayDlg::OnClose() {
    SendToBoard(ID_REPLAY_CLOSE);
    DestroyWindow();
}

void CReplayDlg::OnCancel() {
    // Escape closes as the close box does, so the board does not play on without controls.
    OnClose();
}

void CReplayDlg::PostNcDestroy() {
    CDialog::PostNcDestroy();
    if (g_pReplayDlg == this)
        g_pReplayDlg = nullptr;
    // Must stay the last statement, since no member may be read once the object is gone.
    if (m_shown)
        delete this;
}

namespace {

void OpenReplay(CChessBdView*, BOOL showSpeed, BOOL showDetail) {
    if (g_pReplayDlg)
        return;  // one at a time
    auto* dialog = new CReplayDlg;
    // Both flags must be set before CreateModeless, because OnInitDialog runs inside it and reads
    // them.
    dialog->SetShowSpeed(showSpeed);
    dialog->SetShowDepth(showDetail);
    if (!dialog->CreateModeless()) {
        delete dialog;
        return;
    }
    g_pReplayDlg = dialog;
}

void CloseReplay(CChessBdView*) {
    if (g_pReplayDlg)
        g_pReplayDlg->CloseQuietly();
}

}  // namespace

void InstallReplayDialogHooks() {
    PresentationHooks().openReplayDialog = OpenReplay;
    PresentationHooks().closeReplayDialog = CloseReplay;
}
