// CToolBarCtrl: a toolbar control inside a window (not a frame's dockable bar), on QToolBar.
// Its images come from a bitmap resource cut into square cells; its buttons are TBBUTTON rows.
// A click sends WM_COMMAND with the button's command to the parent; with TBSTYLE_TOOLTIPS each
// button's tip is asked of the parent through TTN_NEEDTEXT (WM_NOTIFY) when it is added.
#pragma once

#include <vector>

#include <QPixmap>

#include "platform/afx/common_controls.h"

class QToolBar;

constexpr DWORD CCS_TOP = 0x0001;
constexpr DWORD CCS_NOMOVEY = 0x0002;
constexpr DWORD TBSTYLE_TOOLTIPS = 0x0100;

constexpr BYTE TBSTATE_ENABLED = 0x04;
constexpr BYTE TBSTYLE_BUTTON = 0x00;
constexpr BYTE TBSTYLE_SEP = 0x01;

constexpr int TTN_NEEDTEXT = -520;
constexpr int TBN_CUSTHELP = -709;

struct TBBUTTON {
    int iBitmap = 0;
    int idCommand = 0;
    BYTE fsState = 0;
    BYTE fsStyle = 0;
    DWORD_PTR dwData = 0;
    INT_PTR iString = 0;
};

// The tooltip question: the parent fills szText (or points lpszText at a text of its own).
struct NMTTDISPINFO {
    NMHDR hdr;
    LPSTR lpszText = nullptr;
    char szText[80] = {};
};

class CToolBarCtrl : public CWnd {
    DECLARE_DYNAMIC(CToolBarCtrl)

  public:
    using CWnd::Create;
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Adds `count` images cut from bitmap resource `bitmapId` (bitmaps/<id>.png, cells as wide
    // as the picture is high); the index of the first, or -1 when the resource is missing or
    // holds fewer images.
    int AddBitmap(int count, UINT bitmapId);
    BOOL AddButtons(int count, const TBBUTTON* buttons);
    int GetButtonCount() const { return int(m_buttons.size()); }
    BOOL GetButton(int index, TBBUTTON* button) const;
    BOOL IsButtonEnabled(int command) const;
    // The tip shown for a button's command ("" when none).
    CString GetButtonTip(int command) const;
    // Sizes the bar to its buttons, keeping its place.
    void AutoSize();
    // Clicks the button of `command`, as the mouse would; FALSE when there is none.
    BOOL PressButton(int command);
    QToolBar* ToolBarWidget() const;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;

  private:
    DWORD m_dwCreateStyle = 0;
    std::vector<QPixmap> m_images;
    std::vector<TBBUTTON> m_buttons;
};
