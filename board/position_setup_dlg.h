// The position set-up palette: a modeless dialog over the main window from which the user
// picks the piece (or the empty square) that board clicks place, clears the board or sets the
// starting position, chooses the side to move and hands the position over with OK.
#pragma once

#include "platform/afx/controls.h"
#include "platform/afx/dialog.h"

constexpr UINT IDD_POSITION_SETUP = 239;
constexpr UINT IDC_SETUP_CLEAR = 1304;
constexpr UINT IDC_SETUP_START = 1198;
constexpr UINT IDC_SETUP_BLACK_TO_MOVE = 1014;  // first of the side radios (then White)
constexpr UINT IDC_SETUP_FIRST_PIECE = 1209;
constexpr UINT IDC_SETUP_LAST_PIECE = 1222;

// Made on the heap; it deletes itself when its window goes.
class CPositionSetupDlg : public CDialog {
  public:
    CPositionSetupDlg();

    // FALSE when the window cannot be made; the caller then still owns the object.
    BOOL CreateModeless();
    // Snapshots the board and writes "zuzuza.epd" in the program folder; false (after
    // message 61496) when the file cannot be written.
    bool WritePositionFile();

    void OnOK() override;
    void OnCancel() override;

    // The side radio: 0 Black to move, 1 White to move.
    int m_side = 1;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnClose() override { OnOK(); }
    void PostNcDestroy() override;

  private:
    void OnPieceButton(UINT id);
    void OnClearBoard();
    void OnStartPosition();

    CBitmapButton m_buttons[13];
    bool m_shown = false;
};
