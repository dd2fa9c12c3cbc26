// The board view's small dialogs: the promotion choice (modal), the check notice and the
// progress of building the piece sprites (both modeless; each deletes itself when its window
// goes).
#pragma once

#include "platform/afx/controls.h"
#include "platform/afx/dialog.h"
#include "resources/string_ids.h"

constexpr UINT IDD_PROMOTION = 191;
constexpr UINT IDD_PROGRESS = 232;
constexpr UINT IDD_CHECK_NOTICE = 359;

constexpr UINT IDC_CHECK_NOTICE_TEXT = 1000;
constexpr UINT IDC_PROMOTION_PIECE = 1036;  // first radio button of the piece choice
constexpr UINT IDC_PROGRESS_BAR = 1205;
constexpr UINT IDC_PROGRESS_PERCENT = 1207;
constexpr UINT IDC_PROGRESS_CAPTION = 1210;

// The piece a promoting pawn becomes. Run modally; the choice holds after OK.
class CPromotionDlg : public CDialog {
  public:
    explicit CPromotionDlg(CWnd* parent = nullptr);

    // 0 queen, 1 bishop, 2 knight, 3 rook.
    int m_choice = 0;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// The notice that a move gave check. Made on the heap and shown modeless; OK and Cancel close
// it, and once its window is gone it clears g_pCheckNotice (board/board_view.h) and deletes
// itself.
class CCheckNoticeDlg : public CDialog {
  public:
    CCheckNoticeDlg();

    // Shows the notice centred over the board's frame. FALSE when the window cannot be made;
    // the caller then still owns the object.
    BOOL CreateModeless();
    void Close() { DestroyWindow(); }

    void OnOK() override { DestroyWindow(); }
    void OnCancel() override { DestroyWindow(); }

  protected:
    // Sizes the notice to its text.
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;

  private:
    void FitToText();

    bool m_shown = false;
};

// The progress of building the 32 piece sprites: a bar of 33 positions and a percentage that
// one counter, kept for the whole program, drives through 0..31 and round again. Made on the
// heap and shown modeless; it deletes itself when its window goes.
class CProgressDlg : public CDialog {
  public:
    explicit CProgressDlg(CWnd* parent = nullptr);

    // FALSE when the window cannot be made; the caller then still owns the object.
    BOOL CreateModeless();
    // One step of the bar, and the percentage of the counter ("%d%% %s" with string 61557).
    void Step();
    void SetCaptionText(const char* text);
    void Close() { DestroyWindow(); }

    CProgressCtrl m_bar;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;

  private:
    bool m_shown = false;
};
