// The two choosers that lead into presentations, both full-screen presenter dialogs on
// template 360 (media/presenter_dlg.h):
//   - CGreatGamesDlg: seven buttons for the seven great games; a game's button shows its
//     picture and sting, view lets the queen introduce it and then plays it (result 100), exit
//     gives 101. Shown again after a game (return mode), it shows the last game once more and
//     the queen sums it up.
//   - CReviewDlg: a list of the user's saved reviews ("*.pre" of the install folder); view
//     with a review chosen gives 100 and its name, view without one and exit give 101.
// Escape ends either with its starting result (-1, 0): the caller then plays nothing. GUI thread.
#pragma once

#include <string>

#include "media/presenter_dlg.h"
#include "platform/afx/controls.h"
#include "platform/gdi/brush.h"

class CButtonSprite;

// The review chooser's list, made at run time.
constexpr UINT IDC_REVIEW_LIST = 61463;

class CGreatGamesDlg : public CPresenterDlg {
  public:
    static constexpr UINT kTemplate = 360;
    static constexpr int kGames = 7;
    static constexpr UINT kReturnTimer = 1;
    // The sting of a game and the queen's words play on this channel.
    static constexpr int kStingChannel = 7;
    static constexpr POINT kPictureAt{177, 8};

    CGreatGamesDlg();
    ~CGreatGamesDlg() override;

    // Before it is shown.
    void SetReturnMode(BOOL on) { m_returnMode = on; }
    void SetSelectedGame(int game) { m_selectedGame = game; }
    // After it is shown: the game chosen (1..7, -1 none) and its caption ("" for none).
    int GetSelectedGame() const { return m_selectedGame; }
    LPCSTR GetGameCaption();

    // What the tests and the automation read.
    int GetTimerState() const { return m_timerState; }
    CSprite* GetGamePicture() const { return m_pGamePicture; }
    CButtonSprite* GetGameButton(int game) const;
    // The chooser that is showing, or null.
    static CGreatGamesDlg* Current();

    // The title, string 61513.
    BOOL OnInitDialog() override;
    // Escape: the starting result, nothing chosen to play.
    void OnCancel() override;
    void OnOK() override {}

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    void OnTimer(UINT_PTR id) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;

  private:
    // Shows game n's picture and plays its sting, unless it is the selected game already.
    void ShowGame(int game);
    void Introduce();
    void Finish(int result);

    CButtonSprite* m_pPressed = nullptr;
    CSprite* m_pGamePicture = nullptr;
    CButtonSprite* m_buttons[kGames] = {};
    int m_selectedGame = -1;
    BOOL m_returnMode = FALSE;
    BOOL m_pictureShown = FALSE;
    int m_timerState = 0;
    BOOL m_waitForSting = FALSE;
    UINT_PTR m_timer = 0;
    int m_closingGame = 0;
    int m_lastButton = 0;
    char m_caption[300] = {};
};

class CReviewDlg : public CPresenterDlg {
  public:
    static constexpr UINT kTemplate = 360;
    static constexpr RECT kListRect{170, 43, 470, 293};
    // The list's colours as COLORREF values (0x00BBGGRR).
    static constexpr COLORREF kTextColor = 0x020421;
    static constexpr COLORREF kBackColor = 0xBEE7F5;

    CReviewDlg();
    ~CReviewDlg() override;

    // The chosen review's name without ".pre", or null; a block of its own until
    // FreeSelectedName.
    char* GetSelectedName() const { return m_pSelectedName; }
    void FreeSelectedName();

    CListBox* GetList() { return m_pList; }
    COLORREF GetTextColor() const { return m_textColor; }
    COLORREF GetBackColor() const { return m_backColor; }
    // The chooser that is showing, or null.
    static CReviewDlg* Current();

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind) override;

  private:
    void FillList();

    CBrush m_brush;
    CButtonSprite* m_pPressed = nullptr;
    int m_selection = -1;
    CListBox* m_pList = nullptr;
    char* m_pSelectedName = nullptr;
    COLORREF m_textColor = 0;
    COLORREF m_backColor = 0;
};

// Installs the choosers as the board's (PresentationHooks().chooseGreatGame, chooseReview).
void InstallChooserHooks();
