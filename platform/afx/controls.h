// Controls: the child windows of dialogs (and the few windows that make controls at run time),
// each a CWnd over a Qt widget. A dialog wraps the widgets of its template in these classes
// (by widget kind); DDX_Control or SubclassDlgItem binds a member object to one instead.
//
// What a control tells its parent arrives as WM_COMMAND (wParam = MAKELONG(id, code), lParam =
// the control's handle) or, for scroll bars, as WM_HSCROLL / WM_VSCROLL. Changes made through
// these classes raise no notification, as on the platform (SetCurSel sends no LBN_SELCHANGE);
// user actions do.
#pragma once

#include <string>

#include "platform/afx/wnd.h"

class QWidget;
class QAbstractButton;
class QLineEdit;
class QListWidget;
class QComboBox;
class QScrollBar;
class QProgressBar;

// Notification codes.
constexpr WORD BN_CLICKED = 0;
constexpr WORD BN_DOUBLECLICKED = 5;
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD LBN_SELCHANGE = 1;
constexpr WORD LBN_DBLCLK = 2;
constexpr WORD CBN_SELCHANGE = 1;
constexpr WORD CBN_DBLCLK = 2;
constexpr WORD CBN_EDITCHANGE = 5;
constexpr WORD CBN_SELENDOK = 9;

// Scroll codes (LOWORD of WM_HSCROLL / WM_VSCROLL's wParam; HIWORD carries the thumb position
// for SB_THUMBTRACK and SB_THUMBPOSITION).
constexpr UINT SB_LINEUP = 0;
constexpr UINT SB_LINELEFT = 0;
constexpr UINT SB_LINEDOWN = 1;
constexpr UINT SB_LINERIGHT = 1;
constexpr UINT SB_PAGEUP = 2;
constexpr UINT SB_PAGELEFT = 2;
constexpr UINT SB_PAGEDOWN = 3;
constexpr UINT SB_PAGERIGHT = 3;
constexpr UINT SB_THUMBPOSITION = 4;
constexpr UINT SB_THUMBTRACK = 5;
constexpr UINT SB_TOP = 6;
constexpr UINT SB_LEFT = 6;
constexpr UINT SB_BOTTOM = 7;
constexpr UINT SB_RIGHT = 7;
constexpr UINT SB_ENDSCROLL = 8;

// Button check states.
constexpr int BST_UNCHECKED = 0;
constexpr int BST_CHECKED = 1;
constexpr int BST_INDETERMINATE = 2;

// Control styles for controls made at run time.
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_OWNERDRAW = 0x000B;
constexpr DWORD BS_TYPEMASK = 0x000F;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD ES_WANTRETURN = 0x1000;
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_STANDARD = 0x00A00003;
constexpr DWORD CBS_SIMPLE = 0x0001;
constexpr DWORD CBS_DROPDOWN = 0x0002;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD CBS_SORT = 0x0100;
constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;

constexpr int LB_ERR = -1;
constexpr int CB_ERR = -1;

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)

  public:
    BOOL Create(LPCSTR text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    QAbstractButton* Button() const;
    DWORD m_dwCreateStyle = 0;
};

// A push button drawn from four pictures of the resource library (bitmaps/<name>.bmp or .png):
// up, down (pressed), focus and disabled.
class CBitmapButton : public CButton {
    DECLARE_DYNAMIC(CBitmapButton)

  public:
    BOOL LoadBitmaps(LPCSTR up, LPCSTR down = nullptr, LPCSTR focus = nullptr,
                     LPCSTR disabled = nullptr);
    // Binds this object to control `id` of `parent` and shows the loaded pictures.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    void SizeToContent();

  private:
    void ApplyPictures();
    std::string m_names[4];
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)

  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Selects characters start..end (end -1: to the end); start -1 removes the selection.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    // Replaces the selection (or inserts at the caret) with `text`.
    void ReplaceSel(LPCSTR text, BOOL canUndo = FALSE);
    void SetMargins(UINT left, UINT right);
    void LimitText(int maxChars = 0);
    BOOL SetReadOnly(BOOL readOnly = TRUE);
    int GetLineCount() const;
    // Line `line`'s text without its line end.
    CString GetLine(int line) const;
    void Clear();

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    DWORD m_dwCreateStyle = 0;
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)

  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);  // -1: at the end
    int DeleteString(int index);               // the count left, or LB_ERR
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);  // -1 clears the selection; LB_ERR for a bad index
    int GetText(int index, CString& text) const;
    int GetTextLen(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int FindStringExact(int startAfter, LPCSTR text) const;
    int SelectString(int startAfter, LPCSTR prefix);

    // LB_SETHORIZONTALEXTENT: the width in pixels the list scrolls across.
    void SetHorizontalExtent(int pixels);
    int GetHorizontalExtent() const { return m_horizontalExtent; }
    // The width of `text` in pixels in the list's font.
    int TextWidth(LPCSTR text) const;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    // Each paint asks the parent for the list's colours (WM_CTLCOLOR, CTLCOLOR_LISTBOX).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    QListWidget* List() const;
    DWORD m_dwCreateStyle = 0;
    int m_horizontalExtent = 0;
};

class CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)

  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int AddString(LPCSTR text);
    int InsertString(int index, LPCSTR text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const;
    int GetCurSel() const;
    int SetCurSel(int index);
    void GetLBText(int index, CString& text) const;
    int GetLBTextLen(int index) const;
    int SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    int FindStringExact(int startAfter, LPCSTR text) const;
    int SelectString(int startAfter, LPCSTR prefix);

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    QComboBox* Combo() const;
    DWORD m_dwCreateStyle = 0;
};

class CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)

  public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE);
    void GetScrollRange(int* minPos, int* maxPos) const;
    int SetScrollPos(int pos, BOOL redraw = TRUE);  // returns the previous position
    int GetScrollPos() const;
    void ShowScrollBar(BOOL show = TRUE);

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    QScrollBar* Bar() const;
    DWORD m_dwCreateStyle = 0;
};

class CProgressCtrl : public CWnd {
    DECLARE_DYNAMIC(CProgressCtrl)

  public:
    void SetRange(short lower, short upper);
    void SetRange32(int lower, int upper);
    void GetRange(int& lower, int& upper) const;
    int SetPos(int pos);  // each returns the previous position
    int GetPos() const;
    int OffsetPos(int delta);
    int SetStep(int step);  // returns the previous step
    // Advances by the step; past the upper end it starts again from the lower end.
    int StepIt();

  private:
    QProgressBar* Bar() const;
    int m_nStep = 10;
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
};

namespace win {

// The framework's wrapper class for a template widget of this kind (CButton for buttons, CEdit
// for edits, ...; a plain CWnd otherwise), not yet attached.
CWnd* NewControlFor(QWidget* widget);
// Makes `widget`'s user actions reach window `target` as notifications with id `id`.
void WireNotifications(QWidget* widget, UINT id, HWND target);
// The size control `control` needs to show its text whole in its own font ({0, 0} without a
// window).
SIZE IdealSize(const CWnd* control);

// Changes made while one of these lives raise no notifications (the calling thread's own).
bool QuietChangeActive();
class QuietChange {
  public:
    QuietChange();
    ~QuietChange();
    QuietChange(const QuietChange&) = delete;
    QuietChange& operator=(const QuietChange&) = delete;
};

}  // namespace win
