// Window handles and messages.
//
// A window is any object that derives from win::WindowObject and is attached to the handle
// table; the framework's CWnd does so for every widget. The attaching thread owns the window:
// messages to it are handled on that thread only.
//
// Win32 ordering: SendMessage on the owner thread calls WindowProc at once; from another thread
// it queues a sent message and blocks until the owner has handled it, returning the result.
// While blocked, the sender handles messages sent to its own thread (so two threads that ask
// each other something cannot deadlock). Every pump point of a thread handles its sent messages
// first, in the order they were sent, then posted ones. A message to 0, to an unknown handle or
// to a window that is gone is dropped and returns 0.
//
// The GUI thread's pump points are the Qt event loop (including every nested loop: modal
// dialogs, menus, message boxes) and the explicit waits below. Worker threads pump only in
// these explicit waits, in GetMessage/PeekMessage, and while blocked in a cross-thread send.
#pragma once

#include "platform/win/types.h"

namespace win {

class WindowObject {
  public:
    // Detaches the handle when it is still attached.
    virtual ~WindowObject();
    // Handles one message. Called on the owning thread only.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // Painting hooks. InvalidateRect asks for a deferred repaint, UpdateWindow and RedrawWindow
    // for an immediate one (the board animates inside a message handler and must reach the
    // screen at once). The framework maps them to QWidget::update and QWidget::repaint.
    virtual void OnInvalidate(const RECT* rect, bool erase);
    virtual void OnUpdateNow();

    HWND Handle() const { return m_hWndObject; }

  private:
    friend HWND AttachWindow(WindowObject*);
    friend void DetachWindow(HWND);
    HWND m_hWndObject = nullptr;
};

// Gives `window` a new handle owned by the calling thread (its handle when it has one). Handles
// are never reused. When the owner thread ends, its windows go with it.
HWND AttachWindow(WindowObject* window);
// Removes the handle: later messages to it are dropped, queued ones are discarded, senders
// blocked on it return 0. Does not delete the object.
void DetachWindow(HWND hwnd);
// The live object behind a handle, or null.
WindowObject* WindowFromHandle(HWND hwnd);

// Makes the calling thread the GUI thread: messages queued to it wake the Qt event loop, which
// handles them. Call once, after the QApplication exists.
void AttachGuiThread();
bool IsGuiThread();

// The step that handles only the messages sent to the calling thread (none of the posted
// ones). Returns how many it handled.
int HandleSentMessages();

}  // namespace win

// ---- Messages the layer and the framework use -----------------------------------------------

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_ENDSESSION = 0x0016;  // wParam TRUE: the session ends, so does the program
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_GETMINMAXINFO = 0x0024;
constexpr UINT WM_FONTCHANGE = 0x001D;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_HSCROLL = 0x0114;
constexpr UINT WM_VSCROLL = 0x0115;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_MDIACTIVATE = 0x0222;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTEISCHANGING = 0x0310;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostThreadMessage(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// True while the calling thread handles a message sent from another thread.
BOOL InSendMessage();

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;
// Handles pending sent messages, then looks for a posted message to `hwnd` (0: any window or
// thread message, (HWND)-1: thread messages only) whose number lies in [min, max] (both 0: any),
// removing it with PM_REMOVE. Then WM_QUIT when PostQuitMessage was called (whatever the
// filter), then WM_TIMER of a due timer. Returns FALSE when none waits.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT min, UINT max, UINT removeFlags);
// Waits for a message as PeekMessage finds it (handling sent ones meanwhile) and removes it;
// FALSE on WM_QUIT, -1 when `hwnd` is not a window.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT min, UINT max);
// The framework delivers character messages itself, from the text of the key press, so there is
// nothing to translate; returns TRUE for key messages, as the platform does.
BOOL TranslateMessage(const MSG* msg);
// Hands a message taken from the queue to its window's WindowProc (or a WM_TIMER to the
// timer's procedure). Messages to windows of other threads and thread messages go nowhere.
LRESULT DispatchMessage(const MSG* msg);

constexpr DWORD QS_KEY = 0x0001;
constexpr DWORD QS_MOUSE = 0x0006;
constexpr DWORD QS_POSTMESSAGE = 0x0008;
constexpr DWORD QS_TIMER = 0x0010;
constexpr DWORD QS_PAINT = 0x0020;
constexpr DWORD QS_SENDMESSAGE = 0x0040;
constexpr DWORD QS_ALLINPUT = 0x04FF;
// Waits for an object or for a message of `wakeMask` on the calling thread's queue; returns
// WAIT_OBJECT_0 + index for an object, WAIT_OBJECT_0 + count when a message waits, or
// WAIT_TIMEOUT. Messages sent to the thread are handled during the wait; with QS_SENDMESSAGE in
// the mask the wait then ends. With `waitAll`, the objects count only when all are signalled.
DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD timeoutMs,
                                DWORD wakeMask);

// Timers deliver WM_TIMER (wParam = id, lParam = the procedure) through the queue of the window's
// owner, after everything else that waits there, one at a time: a late timer does not pile up
// ticks. A timer of 1 ms fires as fast as the loop allows. Setting an existing id again replaces
// the timer; the timers of a window die with it. With hwnd 0 the timer belongs to the calling
// thread and gets a new id (unless `id` names one of its timers, which is then replaced).
// `timerProc`, when not null, is a TIMERPROC that DispatchMessage calls in place of the window.
using TIMERPROC = void (*)(HWND hwnd, UINT message, UINT_PTR id, DWORD tickMs);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, void* timerProc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;

BOOL IsWindow(HWND hwnd);
// Sends WM_DESTROY and WM_NCDESTROY to the window, then detaches its handle. Only the owner
// thread may destroy a window (ERROR_ACCESS_DENIED otherwise).
BOOL DestroyWindow(HWND hwnd);
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);

// The painting hooks run on the owner thread: at once when called there; from another thread
// InvalidateRect is queued to the owner (handled with its sent messages) and UpdateWindow waits
// until the owner has repainted.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND hwnd);
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_UPDATENOW = 0x0100;
BOOL RedrawWindow(HWND hwnd, const RECT* rect, void* region, UINT flags);

// Top-level windows that other processes can find by class and title (the engine companion's
// "Tavrel" window). FindWindow looks in the per-user registry of such windows and returns a
// handle through which WM_CLOSE reaches the owner; 0 when none is registered and alive.
HWND FindWindow(LPCSTR className, LPCSTR title);
namespace win {
// Makes `hwnd` findable by other processes under `className` and `title` until it is
// destroyed or the process ends. A WM_CLOSE sent through FindWindow's handle is posted to it.
BOOL RegisterSharedWindow(HWND hwnd, LPCSTR className, LPCSTR title);
}  // namespace win
