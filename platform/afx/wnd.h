// CWnd: a window of the framework. Each CWnd is a win::WindowObject (so it has an HWND and
// receives messages through WindowProc on its owning thread) and owns the Qt widget that shows
// it. Qt events become the Win32 messages the system handles (mouse, keys, size, paint, close),
// delivered to WindowProc on the GUI thread; WindowProc hands each to a named virtual handler.
#pragma once

#include <functional>
#include <string>

#include "platform/afx/cmd_target.h"
#include "platform/afx/cstring.h"
#include "platform/gdi/gdi_types.h"
#include "platform/win/window.h"

class QWidget;
class QEvent;
class QPaintEvent;
class QPaintDevice;
class QImage;
class QRegion;
class CDocument;
class CScrollBar;
class CFont;
class CDC;
class CRgn;

// Window styles (the bits the system passes; most only choose a Qt window flag or nothing).
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_RESTORE = 9;

constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

// A window's placement: its normal (restored) rectangle, in the parent's client coordinates for
// a child window and screen coordinates for a top-level one, and how it is shown.
struct WINDOWPLACEMENT {
    UINT length = sizeof(WINDOWPLACEMENT);
    UINT flags = 0;
    UINT showCmd = 0;  // SW_SHOWNORMAL, SW_SHOWMINIMIZED or SW_SHOWMAXIMIZED
    POINT ptMinPosition;
    POINT ptMaxPosition;
    RECT rcNormalPosition;
};

// Mouse key flags of mouse messages' wParam.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;

// WM_SIZE types.
constexpr UINT SIZE_RESTORED = 0;
constexpr UINT SIZE_MINIMIZED = 1;
constexpr UINT SIZE_MAXIMIZED = 2;

constexpr UINT WM_CONTEXTMENU = 0x007B;

// WM_CTLCOLOR: a control about to paint asks its parent for its colours. wParam: the HDC of a
// context that holds the control's own text and background colours, for the parent to change;
// lParam: a CTLCOLORINFO. The result is the HBRUSH of the control's background, or 0 to keep
// the control's own colours. The control then draws its text in the context's text colour over
// the brush's colour (its text never has a background of its own, so the context's background
// colour and mode change nothing).
constexpr UINT WM_CTLCOLOR = 0x0019;
// What kind of control asks.
constexpr UINT CTLCOLOR_EDIT = 1;     // an edit, also a list's or a tree's label editor
constexpr UINT CTLCOLOR_LISTBOX = 2;  // a list: list boxes, list and tree controls
struct CTLCOLORINFO {
    HWND hwndCtl = nullptr;
    UINT nCtlColor = 0;
};

// Virtual keys the system tests.
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_F1 = 0x70;

struct MINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
};

struct CREATESTRUCT {
    LPVOID lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    int cy = 0, cx = 0, y = 0, x = 0;
    LONG style = 0;
    LPCSTR lpszName = nullptr;
    LPCSTR lpszClass = nullptr;
    DWORD dwExStyle = 0;
};

// What is being painted while WM_PAINT is handled (CPaintDC reads it).
struct PaintContext {
    QPaintDevice* device = nullptr;
    RECT rect;
};

class CWnd : public CCmdTarget, public win::WindowObject {
    DECLARE_DYNAMIC(CWnd)

  public:
    CWnd();
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    HWND GetSafeHwnd() const { return m_hWnd; }
    // The CWnd behind a handle of this process, or null.
    static CWnd* FromHandle(HWND hwnd);
    // The CWnd that owns (or wraps) a widget, or null.
    static CWnd* FromWidget(const QWidget* widget);
    QWidget* GetWidget() const { return m_pWidget; }

    // Creation. `rect` is in the parent's client coordinates (screen for top-level windows).
    virtual BOOL Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, void* createParams = nullptr);
    // Wraps a widget that exists already (a dialog's control) without owning it.
    BOOL AttachWidget(QWidget* widget, UINT id);
    // Binds this object to control `id` of dialog `parent` in place of its current wrapper.
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    virtual BOOL DestroyWindow();

    // Window state.
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;  // screen coordinates
    BOOL GetWindowPlacement(WINDOWPLACEMENT* placement) const;
    // Sets the normal rectangle, then shows the window as `showCmd` says.
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* placement);
    void ClientToScreen(POINT* point) const;
    void ScreenToClient(POINT* point) const;
    // Centres the window over `alternateOwner` (null: its parent, else the main window), kept
    // on the screen.
    void CenterWindow(CWnd* alternateOwner = nullptr);
    // Puts the window's top-level window above the others / makes it the active window that
    // takes the keyboard.
    BOOL BringWindowToTop();
    BOOL SetForegroundWindow();
    // The active top-level window, or null when none of the program's windows is active.
    static CWnd* GetForegroundWindow();
    // A top-level window's caption; a control's text (a label's, an edit's, a button's).
    void SetWindowText(LPCSTR text);
    CString GetWindowText() const;
    int GetWindowTextLength() const { return GetWindowText().GetLength(); }
    // Switches repainting off (FALSE) and on again.
    void SetRedraw(BOOL redraw = TRUE);
    // Asks the parent window for this control's colours (WM_CTLCOLOR) and applies its answer to
    // `target` (the control's widget when null); what a control does each time it paints.
    void AskParentForColors(UINT kind, QWidget* target = nullptr);
    // The font the window's text is drawn in (a list's rows, a tree's labels); the object stays
    // the caller's and must outlive its use. `redraw` repaints at once.
    void SetFont(CFont* font, BOOL redraw = TRUE);
    CFont* GetFont() const { return m_pFont; }
    // A message box owned by this window (msgbox.h); null caption: the application's name.
    int MessageBox(LPCSTR text, LPCSTR caption = nullptr, UINT type = 0);
    void SetFocus();
    void SetCapture();
    static void ReleaseCapture();
    CWnd* GetParent() const;
    UINT GetDlgCtrlID() const { return m_nID; }
    void SetDlgCtrlID(UINT id) { m_nID = id; }
    // The child control or window with id `id`, or null.
    CWnd* GetDlgItem(UINT id) const;

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateWindow();
    const PaintContext& CurrentPaint() const { return m_paint; }
    // What the window shows: painting and client DCs draw here, and the widget shows it. This
    // is how a client DC (drawing outside a paint event) reaches the screen at once.
    QImage* ScreenImage();
    // Shows the screen image's `rect` (all of it when null) on the widget now.
    void FlushScreen(const RECT* rect);
    // Shows the screen image's `region` on the widget now, in one present.
    void FlushScreen(const CRgn& region);
    // How many times the screen image has been shown by a flush (one present each).
    int ScreenPresents() const { return m_screenPresents; }

    // Messages and timers.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs, void* proc = nullptr);
    BOOL KillTimer(UINT_PTR id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // Called by the Qt bridge; not for system code.
    bool HandleQtEvent(QEvent* event);
    bool HandleQtPaint(QPaintEvent* event);
    void WidgetDestroyed();

  protected:
    // The Qt widget for this window; frames and dialogs make their own kinds.
    virtual QWidget* CreateWidget(QWidget* parent);
    // The widget that children created with this window as parent go into.
    virtual QWidget* ContainerWidget() const;
    // After the last message (WM_NCDESTROY); frames and views delete themselves here.
    virtual void PostNcDestroy() {}

    // Message handlers (the default ones do what Win32's default window procedure does).
    virtual int OnCreate(CREATESTRUCT* cs);
    virtual void OnDestroy();
    virtual void OnPaint();
    virtual BOOL OnEraseBkgnd() { return FALSE; }
    virtual void OnSize(UINT type, int cx, int cy);
    virtual void OnMove(int x, int y);
    virtual void OnTimer(UINT_PTR id);
    virtual void OnClose();
    virtual void OnShowWindow(BOOL show, UINT status);
    virtual void OnLButtonDown(UINT flags, POINT point);
    virtual void OnLButtonUp(UINT flags, POINT point);
    virtual void OnLButtonDblClk(UINT flags, POINT point);
    virtual void OnRButtonDown(UINT flags, POINT point);
    virtual void OnRButtonUp(UINT flags, POINT point);
    virtual void OnMouseMove(UINT flags, POINT point);
    virtual void OnKeyDown(UINT key, UINT repeat, UINT flags);
    virtual void OnKeyUp(UINT key, UINT repeat, UINT flags);
    virtual void OnChar(UINT ch, UINT repeat, UINT flags);
    virtual void OnSetFocus(CWnd* old);
    virtual void OnKillFocus(CWnd* next);
    virtual void OnContextMenu(CWnd* window, POINT screenPoint);
    virtual void OnGetMinMaxInfo(MINMAXINFO* info);
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY from a child control (lParam: its NMHDR); TRUE when handled, with *result.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // A notification of this control to its parent, offered to the control first.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // WM_CTLCOLOR from `control` (of `kind`): sets colours in `dc` and returns the background
    // brush, or null for the control's own colours. By default the control answers itself
    // (OnChildNotify with WM_CTLCOLOR), else null.
    virtual HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    virtual void OnActivate(UINT state, CWnd* other, BOOL minimized);
    // WM_HSCROLL / WM_VSCROLL from a scroll bar control (null: the window's own bar).
    virtual void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    virtual void OnVScroll(UINT code, UINT pos, CScrollBar* bar);

    // Painting hooks of win::WindowObject.
    void OnInvalidate(const RECT* rect, bool erase) override;
    void OnUpdateNow() override;

    QWidget* m_pWidget = nullptr;
    bool m_bOwnsWidget = false;
    UINT m_nID = 0;
    PaintContext m_paint;
    bool m_bDefaultPaint = false;
    QImage* m_pScreen = nullptr;
    bool m_bFlushOnly = false;
    int m_screenPresents = 0;

  private:
    void Register(QWidget* widget);
    // Repaints `region` of the widget from the screen image, at once.
    void ShowScreen(const QRegion& region);
    CFont* m_pFont = nullptr;
    void DestroyChildren();
    void ReleaseWidget();
    bool m_bDestroying = false;
};

// The screen position of the pointer at the last mouse message the program received: what a
// notification handler hit-tests with (x in the low word, y in the high word, signed).
DWORD GetMessagePos();

namespace win {
// Starts following the mouse messages for GetMessagePos (once; the framework calls it).
void WatchMessagePos();
// A Qt point of a widget as the LPARAM of a mouse message (signed 16-bit x and y).
inline LPARAM PointToLParam(int x, int y) {
    return LPARAM(MAKELONG(WORD(SHORT(x)), WORD(SHORT(y))));
}
inline POINT LParamToPoint(LPARAM l) {
    return POINT{SHORT(LOWORD(UINT_PTR(l))), SHORT(HIWORD(UINT_PTR(l)))};
}

// A modal loop under way (a dialog's, a file dialog's, a message box's), held for as long as
// it runs; `end` ends it as cancelled. A close of the main window ends every loop first and
// comes again once they have returned, so the window is never freed under a loop that runs
// in it. GUI thread only.
class ModalLoop {
  public:
    explicit ModalLoop(std::function<void()> end);
    ~ModalLoop();
    ModalLoop(const ModalLoop&) = delete;
    ModalLoop& operator=(const ModalLoop&) = delete;

  private:
    friend bool EndModalLoops();
    std::function<void()> m_end;
};
// Ends every modal loop under way as cancelled, the innermost first; false when none runs.
bool EndModalLoops();
}  // namespace win
