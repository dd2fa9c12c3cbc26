// The replay dialog: the small modeless panel shown while a presentation plays. Its buttons
// send the board view its replay commands; its combo boxes set the playback speed and detail.
// At most one is open (g_pReplayDlg); it deletes itself when its window goes.
#pragma once

#include "platform/afx/controls.h"
#include "platform/afx/dialog.h"

constexpr UINT IDD_REPLAY = 252;
constexpr UINT IDC_REPLAY_PLAY = 1197;
constexpr UINT IDC_REPLAY_STOP = 1265;
constexpr UINT IDC_REPLAY_PAUSE = 1266;
constexpr UINT IDC_REPLAY_REVERSE = 1267;
constexpr UINT IDC_REPLAY_FORWARD = 1198;
constexpr UINT IDC_REPLAY_DETAIL = 1268;
constexpr UINT IDC_REPLAY_SPEED = 1269;

class CReplayDlg : public CDialog {
  public:
    CReplayDlg();

    void SetShowSpeed(BOOL show) { m_showSpeed = show; }
    void SetShowDepth(BOOL show) { m_showDetail = show; }
    // Modeless, without a parent. FALSE when the window cannot be made (the caller still owns
    // the object).
    BOOL CreateModeless();
    // The program's own close at a presentation's end: the board is not told.
    void CloseQuietly() { DestroyWindow(); }

    // The user's close and Escape: the board hears 61464 first.
    void OnCancel() override;
    void OnOK() override {}

  protected:
    BOOL OnInitDialog() override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnClose() override;
    void PostNcDestroy() override;

  private:
    void SendToBoard(UINT command);
    void OnButton(UINT id);
    void OnSpeedChosen();
    void OnDetailChosen();

    CBitmapButton m_buttons[5];
    BOOL m_showSpeed = TRUE;
    BOOL m_showDetail = TRUE;
    bool m_shown = false;
};

// The open replay dialog, else null.
extern CReplayDlg* g_pReplayDlg;

// Gives the board view the replay dialog's opening and closing.
void InstallReplayDialogHooks();
