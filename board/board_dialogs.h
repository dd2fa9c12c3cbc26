// The board's small dialogs: the promotion choice, the modeless check notice and the progress
// box of a rebuild.
#pragma once

#include "platform/afx/dialog.h"

class CPromotionDlg : public CDialog {
  public:
    explicit CPromotionDlg(CWnd* parent);
    int m_choice = 0;  // 0 queen, 1 bishop, 2 knight, 3 rook
};

class CCheckNoticeDlg : public CDialog {
  public:
    explicit CCheckNoticeDlg(CWnd* parent = nullptr);
    BOOL CreateModeless();
    void Close();
};

class CProgressDlg : public CDialog {
  public:
    explicit CProgressDlg(CWnd* parent);
    BOOL CreateModeless();
    void Step();
    void SetCaptionText(const char* text);
    void Close();
};
