/*
 * Gives a Qt widget the behaviour of a Win32 window: Qt events enter through HandleQtEvent and
 * HandleQtPaint, become WM_ messages with packed parameters, and WindowProc hands them to the
 * On... handlers. Create makes a widget that the window owns, while AttachWidget wraps one it does
 * not; both go through Register, which enters the widget in the shared owner map and obtains the
 * handle. Teardown undoes both links, whichever side dies first. Drawing goes to the widget itself
 * or to a screen image kept per window, which the flush calls copy to the widget.
 */
#include "platform/afx/wnd.h"
#include "platform/win/keyboard.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QApplication>
#include <QCloseEvent>
#include <QHash>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>

#include "platform/afx/common_controls.h"
#include "platform/afx/controls.h"
#include "platform/afx/cursor.h"
#include "platform/afx/qt_bridge.h"
#include "platform/afx/win_app.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/region.h"

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

// Widget -> CWnd, for the windows the framework created and the controls it wraps. GUI thread.
QHash<const QWidget*, CWnd*>& WidgetOwners() {
    // Keyed by address alone: a lookup never touches the widget, so it also works while the widget
    // is being destroyed.
    static QHash<const QWidget*, CWnd*> owners;
    return owners;
}

// The window that last called SetCapture. It is not owned, so DestroyWindow and the destructor
// clear it when it names the window going away.
CWnd* captureWindow = nullptr;

// Builds the wParam of a mouse message. Qt's buttons() is the state after the event, so releasing
// the left button gives WM_LBUTTONUP without MK_LBUTTON.
UINT MouseFlags(const QMouseEvent* e) {
    // The mouse event carries the modifiers held now: keep the held-key state in step with it.
    win::SetKeyHeld(VK_SHIFT, e->modifiers() & Qt::ShiftModifier);
    win::SetKeyHeld(VK_CONTROL, e->modifiers() & Qt::ControlModifier);
    UINT f = 0;
    if (e->buttons() & Qt::LeftButton)
        f |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        f |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier)
        f |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier)
        f |= MK_CONTROL;
    return f;
}

// Letters, digits and function keys map by their distance from the first of the range: Key_F5 is 4
// past Key_F1 and gives VK_F1 + 4. A result of 0 means no virtual key, and the callers then send
// no key message.
UINT VirtualKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return UINT('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return UINT('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + UINT(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return VK_BACK;
        case Qt::Key_Tab:
            return VK_TAB;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return VK_RETURN;
        case Qt::Key_Shift:
            return VK_SHIFT;
        case Qt::Key_Control:
            return VK_CONTROL;
        case Qt::Key_Escape:
            return VK_ESCAPE;
        case Qt::Key_Space:
            return VK_SPACE;
        case Qt::Key_PageUp:
            return VK_PRIOR;
        case Qt::Key_PageDown:
            return VK_NEXT;
        case Qt::Key_End:
            return VK_END;
        case Qt::Key_Home:
            return VK_HOME;
        case Qt::Key_Left:
            return VK_LEFT;
        case Qt::Key_Up:
            return VK_UP;
        case Qt::Key_Right:
            return VK_RIGHT;
        case Qt::Key_Down:
            return VK_DOWN;
        case Qt::Key_Delete:
            return VK_DELETE;
        case Qt::Key_Insert:
            return VK_INSERT;
        default:
            return 0;
    }
}

// QRect's right() and bottom() are the last pixels inside, while a RECT ends one past them: a
// QRect at (10, 20) of 100 by 50 has right() 109 and becomes {10, 20, 110, 70}.
RECT ToRect(const QRect& r) {
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

// The modal loops under way, oldest first, so the innermost is at the back. The pointers are not
// owned: each ModalLoop adds and removes itself.
std::vector<win::ModalLoop*>& ModalLoops() {
    static std::vector<win::ModalLoop*> loops;
    return loops;
}

}  // namespace

namespace win {

ModalLoop::ModalLoop(std::function<void()> end) : m_end(std::move(end)) {
    ModalLoops().push_back(this);
}

ModalLoop::~ModalLoop() {
    auto& loops = ModalLoops();
    // Removed by value and not popped, so loops need not be destroyed in the reverse order of
    // their creation.
    loops.erase(std::remove(loops.begin(), loops.end(), this), loops.end());
}

bool EndModalLoops() {
    // A copy, because an end function that creates or destroys a ModalLoop changes the shared list
    // and would invalidate the iterators. The innermost loop is told first.
    const std::vector<ModalLoop*> loops = ModalLoops();
    for (auto it = loops.rbegin(); it != loops.rend(); ++it)
        if ((*it)->m_end)
            (*it)->m_end();
    // Tells whether a loop was registered at the start, even one without an end function. WM_CLOSE
    // uses this to choose between waiting and closing.
    return !loops.empty();
}

}  // namespace win

CWnd::CWnd() = default;

// Tears down without sending WM_DESTROY or WM_NCDESTROY: by now the derived part is gone and its
// handlers could no longer be reached. After DestroyWindow there is no widget or handle left, and
// only the screen image remains to be freed.
CWnd::~CWnd() {
    if (captureWindow == this)
        captureWindow = nullptr;
    ReleaseWidget();
    if (m_hWnd) {
        win::DetachWindow(m_hWnd);
        m_hWnd = nullptr;
    }
    delete m_pScreen;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    // A handle that belongs to some other kind of window object gives null here, not a wrong cast.
    return dynamic_cast<CWnd*>(win::WindowFromHandle(hwnd));
}

CWnd* CWnd::FromWidget(const QWidget* widget) {
    return WidgetOwners().value(widget, nullptr);
}

QWidget* CWnd::CreateWidget(QWidget* parent) {
    // The bridge is given this window, and ReleaseWidget calls Disown on it before the window lets
    // go of the widget.
    return new win::BridgeWidget<QWidget>(this, parent);
}

QWidget* CWnd::ContainerWidget() const {
    return m_pWidget;
}

// Both callers set m_bOwnsWidget and m_nID first. The widget is in the map before the handle is
// obtained, so from then on the window can be found from either side.
void CWnd::Register(QWidget* widget) {
    m_pWidget = widget;
    win::WatchMessagePos();
    WidgetOwners().insert(widget, this);
    m_hWnd = win::AttachWindow(this);
}

BOOL CWnd::Create(LPCSTR className, LPCSTR title, DWORD style, const RECT& rect, CWnd* parent,
                  UINT id, void* createParams) {
    // One widget at a time. DestroyWindow clears m_pWidget, so the same object can be created
    // again afterwards.
    if (m_pWidget)
        return FALSE;
    QWidget* parentWidget = parent ? parent->ContainerWidget() : nullptr;
    QWidget* w = CreateWidget(parentWidget);
    if (!w)
        return FALSE;
    m_bOwnsWidget = true;
    m_nID = id;
    Register(w);
    if (title)
        w->setWindowTitle(win::ToQString(title));
    // An empty or inverted rectangle, such as {0, 0, 0, 0}, leaves the geometry to Qt; the
    // CREATESTRUCT below still carries the values as given.
    if (rect.right > rect.left && rect.bottom > rect.top)
        w->setGeometry(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    CREATESTRUCT cs;
    cs.lpCreateParams = createParams;
    cs.hwndParent = parent ? parent->m_hWnd : nullptr;
    cs.x = rect.left;
    cs.y = rect.top;
    cs.cx = rect.right - rect.left;
    cs.cy = rect.bottom - rect.top;
    cs.style = LONG(style);
    cs.lpszName = title;
    cs.lpszClass = className;
    // Sent while the widget is still hidden but already has its handle, title and geometry, so
    // OnCreate can make child windows in it. The structure lives on this stack, so a handler must
    // not keep its address.
    if (WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        // This sends WM_NCDESTROY, which may delete the object: no member may be used after it.
        DestroyWindow();
        return FALSE;
    }
    if (style & WS_DISABLED)
        w->setEnabled(false);
    // Shown last, so the window does not appear before OnCreate has accepted it, nor before
    // WS_DISABLED has taken effect.
    if (style & WS_VISIBLE)
        w->show();
    return TRUE;
}

BOOL CWnd::AttachWidget(QWidget* widget, UINT id) {
    if (!widget || m_pWidget)
        return FALSE;
    // The widget belongs to its Qt parent, so ReleaseWidget will neither hide nor delete it.
    m_bOwnsWidget = false;
    m_nID = id;
    Register(widget);
    // A wrapped control dies with its dialog: its window goes with it.
    QObject::connect(widget, &QObject::destroyed, [widget] {
        // The owner is looked up and not captured: if the CWnd went first, ReleaseWidget has
        // removed its entry, the lookup gives null and no dead object is called.
        if (CWnd* owner = FromWidget(widget))
            owner->WidgetDestroyed();
    });
    return TRUE;
}

void CWnd::DestroyChildren() {
    // Each child window goes with its own children; look again after each, since destroying
    // one may delete others (views delete themselves).
    for (;;) {
        // Tested on each pass, because a child's handlers may have cost this window its own
        // widget.
        if (!m_pWidget)
            return;
        CWnd* next = nullptr;
        for (QWidget* w : m_pWidget->findChildren<QWidget*>()) {
            CWnd* c = FromWidget(w);
            // findChildren returns descendants of every depth. The GetParent test keeps direct
            // children, so that deeper windows are left to their own parent, and m_bOwnsWidget
            // leaves out wrapped controls, which die with their Qt parent.
            if (c && c != this && c->m_bOwnsWidget && c->m_hWnd && c->GetParent() == this) {
                next = c;
                break;
            }
        }
        if (!next)
            return;
        next->DestroyWindow();
    }
}

BOOL CWnd::DestroyWindow() {
    // m_bDestroying stops a second run when a WM_DESTROY handler, or a child going away, calls
    // DestroyWindow again.
    if (!m_hWnd || m_bDestroying)
        return FALSE;
    m_bDestroying = true;
    HWND h = m_hWnd;
    // Sent while the handle, the widget and the children still exist, so OnDestroy can read from
    // them. The children go next, while the widget is still there to be searched.
    WindowProc(WM_DESTROY, 0, 0);
    DestroyChildren();
    if (captureWindow == this)
        captureWindow = nullptr;
    ReleaseWidget();
    // Cleared before the detach, so code that runs from there already sees a window without a
    // handle; h keeps the value for the call.
    m_hWnd = nullptr;
    win::DetachWindow(h);
    // Must come before WM_NCDESTROY, after which there may be no object to write to.
    m_bDestroying = false;
    WindowProc(WM_NCDESTROY, 0, 0);  // may delete this
    return TRUE;
}

void CWnd::ReleaseWidget() {
    if (!m_pWidget)
        return;
    QWidget* w = m_pWidget;
    // Both links are cut before hide() below, which delivers its hide event at once: by then
    // FromWidget no longer finds this window.
    m_pWidget = nullptr;
    WidgetOwners().remove(w);
    // A wrapped control may be a plain Qt widget, for which the cast gives null and there is
    // nothing to disown.
    if (auto* bridge = dynamic_cast<win::BridgeBase*>(w))
        bridge->Disown();
    if (m_bOwnsWidget) {
        w->hide();
        w->deleteLater();  // it may be inside one of its own event handlers
    }
}

void CWnd::WidgetDestroyed() {
    // Qt deleted the widget (its parent went): the window goes with it.
    if (!m_pWidget)
        return;
    // The reverse of DestroyWindow: the widget is already being destroyed, so the links go first
    // and OnDestroy runs without one. GetClientRect then gives an empty rectangle, and calls such
    // as ShowWindow do nothing.
    WidgetOwners().remove(m_pWidget);
    m_pWidget = nullptr;
    // When DestroyWindow is under way it sends both messages itself, and they must not be sent
    // twice.
    if (m_hWnd && !m_bDestroying) {
        HWND h = m_hWnd;
        WindowProc(WM_DESTROY, 0, 0);
        m_hWnd = nullptr;
        win::DetachWindow(h);
        // Last, since PostNcDestroy may delete this.
        WindowProc(WM_NCDESTROY, 0, 0);
    }
}

// ---- State -------------------------------------------------------------------------------------

BOOL CWnd::ShowWindow(int command) {
    if (!m_pWidget)
        return FALSE;
    // Qt counts a widget under a hidden parent as not visible, even if it was never hidden itself.
    // The state is read before the change, because the result is the earlier one.
    BOOL wasVisible = m_pWidget->isVisible();
    switch (command) {
        case SW_HIDE:
            m_pWidget->hide();
            break;
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
            m_pWidget->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            m_pWidget->showMaximized();
            break;
        case SW_RESTORE:
        case SW_SHOWNORMAL:
            m_pWidget->showNormal();
            break;
        // Commands not listed show the window without changing its state, so a maximized window
        // stays maximized, unlike with SW_RESTORE.
        default:
            m_pWidget->show();
            break;
    }
    return wasVisible;
}

BOOL CWnd::IsWindowVisible() const {
    return m_pWidget && m_pWidget->isVisible();
}

BOOL CWnd::EnableWindow(BOOL enable) {
    if (!m_pWidget)
        return FALSE;
    // The result is TRUE if the window was disabled before. A disabled parent counts too, since
    // isEnabled() takes the ancestors into account.
    BOOL wasDisabled = !m_pWidget->isEnabled();
    m_pWidget->setEnabled(enable != FALSE);
    return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
    return m_pWidget && m_pWidget->isEnabled();
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL) {
    if (!m_pWidget)
        return;
    // For a top-level widget move() places the corner of the frame, while setGeometry() would
    // place the client area and push the title bar above y. A child has no frame, so one call will
    // do.
    if (m_pWidget->isWindow()) {
        m_pWidget->move(x, y);
        m_pWidget->resize(width, height);
    } else {
        m_pWidget->setGeometry(x, y, width, height);
    }
}

void CWnd::MoveWindow(const RECT& r, BOOL repaint) {
    MoveWindow(r.left, r.top, r.right - r.left, r.bottom - r.top, repaint);
}

void CWnd::GetClientRect(RECT* rect) const {
    if (!rect)
        return;
    *rect = RECT{};
    if (m_pWidget)
        *rect = RECT{0, 0, m_pWidget->width(), m_pWidget->height()};
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (!rect)
        return;
    *rect = RECT{};
    if (!m_pWidget)
        return;
    // A child's frameGeometry() is relative to its parent, so its corner is moved to screen
    // coordinates: a child at (5, 5) in a parent whose client area starts at (100, 200) gives
    // (105, 205). The size stays the same.
    QRect g = m_pWidget->frameGeometry();
    if (!m_pWidget->isWindow())
        g.moveTopLeft(m_pWidget->mapToGlobal(QPoint(0, 0)));
    *rect = ToRect(g);
}

BOOL CWnd::GetWindowPlacement(WINDOWPLACEMENT* placement) const {
    if (!placement || !m_pWidget)
        return FALSE;
    *placement = WINDOWPLACEMENT{};
    // Qt keeps a restored rectangle for top-level windows only; a child's is its geometry.
    QRect normal = m_pWidget->isWindow() ? m_pWidget->normalGeometry() : QRect();
    // Always taken for a child, whose rectangle was left empty above, and for a top-level window
    // if Qt has no restored rectangle for it.
    if (normal.isEmpty())
        normal = m_pWidget->geometry();
    placement->rcNormalPosition = ToRect(normal);
    // Qt can hold both states at once; a maximized window that is then minimized is reported as
    // minimized.
    if (m_pWidget->isMinimized())
        placement->showCmd = SW_SHOWMINIMIZED;
    else if (m_pWidget->isMaximized())
        placement->showCmd = SW_SHOWMAXIMIZED;
    else
        placement->showCmd = SW_SHOWNORMAL;
    return TRUE;
}

BOOL CWnd::SetWindowPlacement(const WINDOWPLACEMENT* placement) {
    if (!placement || !m_pWidget)
        return FALSE;
    const RECT& r = placement->rcNormalPosition;
    // An empty or inverted rectangle leaves the position alone, and showCmd is still applied. The
    // state is set back to normal first, so that the rectangle becomes the one the window is
    // restored to.
    if (r.right > r.left && r.bottom > r.top) {
        if (m_pWidget->isMaximized() || m_pWidget->isMinimized())
            m_pWidget->showNormal();
        m_pWidget->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    switch (placement->showCmd) {
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_SHOWMINNOACTIVE:
            m_pWidget->showMinimized();
            break;
        case SW_SHOWMAXIMIZED:
            m_pWidget->showMaximized();
            break;
        case SW_HIDE:
            m_pWidget->hide();
            break;
        default:
            m_pWidget->showNormal();
            break;
    }
    return TRUE;
}

void CWnd::ClientToScreen(POINT* p) const {
    if (!p || !m_pWidget)
        return;
    QPoint q = m_pWidget->mapToGlobal(QPoint(p->x, p->y));
    *p = POINT{q.x(), q.y()};
}

void CWnd::ScreenToClient(POINT* p) const {
    if (!p || !m_pWidget)
        return;
    QPoint q = m_pWidget->mapFromGlobal(QPoint(p->x, p->y));
    *p = POINT{q.x(), q.y()};
}

void CWnd::CenterWindow(CWnd* alternateOwner) {
    if (!m_pWidget)
        return;
    // The owner is the given window, else the parent, else the application's main window. With
    // none of these, or with the window itself, nothing moves.
    CWnd* owner = alternateOwner ? alternateOwner : GetParent();
    if (!owner)
        owner = AfxGetMainWnd();
    if (!owner || owner == this || !owner->m_pWidget)
        return;
    RECT over, mine;
    owner->GetWindowRect(&over);
    GetWindowRect(&mine);
    const int width = mine.right - mine.left, height = mine.bottom - mine.top;
    // Half of what is left over goes on each side: an owner from 100 to 500 and a window 200 wide
    // give (100 + 500 - 200) / 2 = 200, a margin of 100 both ways.
    QPoint topLeft((over.left + over.right - width) / 2, (over.top + over.bottom - height) / 2);
    // Kept on the screen the owner is on, its top-left corner first.
    if (QScreen* screen = owner->m_pWidget->screen()) {
        const QRect area = screen->availableGeometry();
        // With an area from 0 to 1919 and a width of 300, the left edge is held between 0 and
        // 1620. If the window is wider than the area the upper limit falls below the lower one,
        // and the outer max lets the left edge win.
        topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - width)));
        topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - height)));
    }
    // The position so far is in screen coordinates, but a child is moved within its parent.
    if (!m_pWidget->isWindow() && m_pWidget->parentWidget())
        topLeft = m_pWidget->parentWidget()->mapFromGlobal(topLeft);
    m_pWidget->move(topLeft);
}

BOOL CWnd::BringWindowToTop() {
    if (!m_pWidget)
        return FALSE;
    // window() is the top-level widget around this one, so calling this on a child raises its
    // whole window.
    m_pWidget->window()->raise();
    return TRUE;
}

BOOL CWnd::SetForegroundWindow() {
    if (!m_pWidget)
        return FALSE;
    m_pWidget->window()->activateWindow();
    return TRUE;
}

CWnd* CWnd::GetForegroundWindow() {
    // Null when no window of the application is active, or when the active one has no CWnd.
    return FromWidget(QApplication::activeWindow());
}

void CWnd::SetWindowText(LPCSTR text) {
    if (!m_pWidget)
        return;
    QString q = win::ToQString(text ? text : "");
    // A child control takes the text as its own if SetControlText accepts it; otherwise the text
    // is kept as the widget's title. GetWindowText follows the same order, so it reads back from
    // the same place.
    if (m_pWidget->isWindow() || !win::SetControlText(m_pWidget, q))
        m_pWidget->setWindowTitle(q);
}

CString CWnd::GetWindowText() const {
    if (!m_pWidget)
        return CString();
    QString q;
    if (m_pWidget->isWindow() || !win::GetControlText(m_pWidget, &q))
        q = m_pWidget->windowTitle();
    return CString(win::FromQString(q));
}

void CWnd::SetRedraw(BOOL redraw) {
    if (m_pWidget)
        m_pWidget->setUpdatesEnabled(redraw != FALSE);
}

void CWnd::SetFocus() {
    if (m_pWidget)
        m_pWidget->setFocus();
}

void CWnd::SetCapture() {
    captureWindow = this;
    if (m_pWidget)
        m_pWidget->grabMouse();
}

void CWnd::ReleaseCapture() {
    // Releases whichever window holds the capture, not necessarily this one. That window may have
    // lost its widget since, so the widget is tested as well.
    if (captureWindow && captureWindow->m_pWidget)
        captureWindow->m_pWidget->releaseMouse();
    captureWindow = nullptr;
    ::SetCursor(nullptr);  // the pointer under the mouse is the window's own again
}

CWnd* CWnd::GetParent() const {
    // Climbs past plain Qt widgets such as layout containers, which have no CWnd, to the nearest
    // ancestor that has one.
    for (QWidget* p = m_pWidget ? m_pWidget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (CWnd* c = FromWidget(p))
            return c;
    return nullptr;
}

CWnd* CWnd::GetDlgItem(UINT id) const {
    if (!m_pWidget)
        return nullptr;
    // Searches all depths, not just direct children, so a control inside a nested container is
    // found too. If an id occurs twice, the first one in Qt's order is returned.
    for (QWidget* child : m_pWidget->findChildren<QWidget*>()) {
        CWnd* c = FromWidget(child);
        if (c && c->m_nID == id)
            return c;
    }
    return nullptr;
}

// ---- Painting ----------------------------------------------------------------------------------

void CWnd::Invalidate(BOOL erase) {
    ::InvalidateRect(m_hWnd, nullptr, erase);
}
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    ::InvalidateRect(m_hWnd, rect, erase);
}
void CWnd::UpdateWindow() {
    ::UpdateWindow(m_hWnd);
}

void CWnd::OnInvalidate(const RECT* rect, bool) {
    if (!m_pWidget)
        return;
    // update() only queues a paint, and Qt merges several calls into one event; a null rectangle
    // means the whole widget. OnUpdateNow uses repaint(), which paints before it returns.
    if (rect)
        m_pWidget->update(
            QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top));
    else
        m_pWidget->update();
}

void CWnd::OnUpdateNow() {
    if (m_pWidget)
        m_pWidget->repaint();
}

namespace {

// A flush of many small rectangles: where the painter writes straight into a raster image of
// the screen image's format, shifted only, the rows are copied there without a painter call per
// rectangle. Returns false (nothing done) for any other device.
bool CopyToBackingImage(QPainter& painter, const QRegion& region, const QImage& screen) {
    // Below 8 rectangles the caller's one draw per rectangle is used. All the tests come before
    // the first write, so false leaves the target untouched.
    if (region.rectCount() < 8 || !painter.paintEngine() ||
        painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    QPaintDevice* device = painter.paintEngine()->paintDevice();
    if (!device || device->devType() != QInternal::Image)
        return false;
    auto* target = static_cast<QImage*>(device);
    const QTransform t = painter.deviceTransform();
    // Scaling, rotation or a pixel ratio other than 1 would need resampling. Both accepted target
    // formats have 4 bytes per pixel, and RGB32 pixels are opaque, so their bytes are also valid
    // as premultiplied ARGB.
    if (t.type() > QTransform::TxTranslate || target->devicePixelRatio() != 1.0 ||
        (target->format() != QImage::Format_RGB32 &&
         target->format() != QImage::Format_ARGB32_Premultiplied) ||
        screen.format() != QImage::Format_RGB32)
        return false;
    const QPoint shift(int(t.dx()), int(t.dy()));
    // A fractional offset such as 10.5 would be cut to 10 and put the pixels in the wrong place,
    // so the painter handles it.
    if (QPointF(shift) != QPointF(t.dx(), t.dy()))
        return false;
    // The painter's own clip (what covers the window here) still holds, in device pixels.
    QRegion area = region.translated(shift);
    const QRegion system = painter.paintEngine()->systemClip();
    // An empty system clip means that there is none; intersecting with it would leave nothing to
    // draw.
    if (!system.isEmpty())
        area &= system;
    // In target pixels, the part that lies inside both images. Clipping each rectangle to it keeps
    // reads and writes within their buffers.
    const QRect bounds = target->rect() & screen.rect().translated(shift);
    uchar* to = target->bits();  // the painter's own image: already detached
    const uchar* from = screen.constBits();
    const qsizetype toStride = target->bytesPerLine(), fromStride = screen.bytesPerLine();
    for (QRect r : area) {
        r &= bounds;
        if (r.isEmpty())
            continue;
        // With a shift of (10, 20), a rectangle starting at (15, 22) is written at row 22, byte
        // 60, and read from row 2, byte 20.
        uchar* d = to + r.top() * toStride + qsizetype(r.left()) * 4;
        const uchar* s =
            from + (r.top() - shift.y()) * fromStride + qsizetype(r.left() - shift.x()) * 4;
        // bottom() is the last row inside, hence <=. The pointers advance by each image's own
        // stride, as the two may differ in width.
        for (int y = r.top(); y <= r.bottom(); ++y, d += toStride, s += fromStride)
            std::memcpy(d, s, size_t(r.width()) * 4);
    }
    return true;
}

}  // namespace

// A window that has drawn through a client DC paints into its screen image, which is then
// shown; others paint on the widget directly. A flush only shows the image again.
bool CWnd::HandleQtPaint(QPaintEvent* e) {
    if (!m_hWnd)
        return false;
    // ShowScreen set the flag: the image is already up to date, so it is copied and no WM_PAINT is
    // sent.
    if (m_bFlushOnly && m_pScreen) {
        // Only the flushed rectangles, not their bounding box.
        QPainter painter(m_pWidget);
        if (!CopyToBackingImage(painter, e->region(), *m_pScreen))
            for (const QRect& r : e->region())
                painter.drawImage(r, *m_pScreen, r);
        ++m_screenPresents;
        return true;
    }
    // Only a window that already has an image gets one here, resized to the widget before the
    // handler draws in it.
    QImage* screen = m_pScreen ? ScreenImage() : nullptr;
    m_paint.device = screen ? static_cast<QPaintDevice*>(screen) : m_pWidget;
    m_paint.rect = ToRect(e->rect());
    // OnPaint and DefWindowProc set this again when nobody painted. It then decides both whether
    // the image is shown and what is returned.
    m_bDefaultPaint = false;
    WindowProc(WM_PAINT, 0, 0);
    // A device set in m_paint marks painting under way and makes FlushScreen do nothing, so it has
    // to be cleared as soon as the handler returns.
    m_paint = PaintContext{};
    // Shown from m_pScreen and not from the local pointer, because a size change during the
    // handler can make ScreenImage replace the image.
    if (screen && !m_bDefaultPaint && m_pScreen) {
        QPainter painter(m_pWidget);
        painter.drawImage(e->rect(), *m_pScreen, e->rect());
    }
    return !m_bDefaultPaint;
}

QImage* CWnd::ScreenImage() {
    if (!m_pWidget)
        return nullptr;
    // An image with no width or height cannot be painted on, so a collapsed widget still gets one
    // pixel each way.
    const QSize size = m_pWidget->size().expandedTo(QSize(1, 1));
    if (!m_pScreen || m_pScreen->size() != size) {
        auto* image = new QImage(size, QImage::Format_RGB32);
        image->fill(m_pWidget->palette().color(QPalette::Window));
        if (m_pScreen) {
            QPainter painter(image);
            // What was drawn stays at the top left and only the new part shows the fill: growing
            // from 100 to 120 wide leaves a strip of 20. The old image is then deleted, so a
            // pointer from an earlier call must not be kept across a size change.
            painter.drawImage(0, 0, *m_pScreen);
        }
        delete m_pScreen;
        m_pScreen = image;
    }
    return m_pScreen;
}

void CWnd::FlushScreen(const RECT* rect) {
    // While the window paints, the paint handler shows the image when it is done.
    if (!m_pWidget || !m_pScreen || m_paint.device)
        return;
    ShowScreen(
        rect ? QRegion(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top)
             : QRegion(m_pWidget->rect()));
}

// Both callers have checked that there is a widget and an image and that no paint is under way.
void CWnd::ShowScreen(const QRegion& region) {
    // Where the screen image covers every pixel shown, no background is painted under it.
    const bool opaque = m_pWidget->testAttribute(Qt::WA_OpaquePaintEvent);
    if (m_pScreen->rect().contains(region.boundingRect()))
        m_pWidget->setAttribute(Qt::WA_OpaquePaintEvent, true);
    // This works only because repaint() calls the paint handler before it returns. A queued
    // update() would arrive after the flag is cleared and run a full WM_PAINT.
    m_bFlushOnly = true;
    m_pWidget->repaint(region);
    m_bFlushOnly = false;
    // Restored because an ordinary paint may rely on Qt filling the background first.
    m_pWidget->setAttribute(Qt::WA_OpaquePaintEvent, opaque);
}

void CWnd::FlushScreen(const CRgn& region) {
    if (!m_pWidget || !m_pScreen || m_paint.device || region.Area().isEmpty())
        return;
    ShowScreen(region.Area());
}

// ---- Messages ----------------------------------------------------------------------------------

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, void* proc) {
    return ::SetTimer(m_hWnd, id, elapseMs, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return ::KillTimer(m_hWnd, id);
}

// Translates one Qt event into window messages. False lets Qt go on with its own handling, so a
// wrapped control still works as usual; true stops it.
bool CWnd::HandleQtEvent(QEvent* e) {
    if (!m_hWnd)
        return false;
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* me = static_cast<QMouseEvent*>(e);
            QPoint p = me->position().toPoint();
            LPARAM lp = win::PointToLParam(p.x(), p.y());
            bool left = me->button() == Qt::LeftButton;
            bool right = me->button() == Qt::RightButton;
            // Stays 0 for buttons without a message here, such as the middle one, and nothing is
            // sent. Qt reports a double click in place of the second press, so the left button
            // gives down, up, double click, up.
            UINT msg = 0;
            if (e->type() == QEvent::MouseButtonPress)
                msg = left ? WM_LBUTTONDOWN : right ? WM_RBUTTONDOWN : 0;
            if (e->type() == QEvent::MouseButtonRelease)
                msg = left ? WM_LBUTTONUP : right ? WM_RBUTTONUP : 0;
            if (e->type() == QEvent::MouseButtonDblClick)
                msg = left ? WM_LBUTTONDBLCLK : 0;
            if (msg)
                WindowProc(msg, MouseFlags(me), lp);
            return false;
        }
        case QEvent::MouseMove: {
            auto* me = static_cast<QMouseEvent*>(e);
            QPoint p = me->position().toPoint();
            WindowProc(WM_MOUSEMOVE, MouseFlags(me), win::PointToLParam(p.x(), p.y()));
            return false;
        }
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (UINT vk = VirtualKey(ke->key())) {
                // Recorded before the message goes out, so a handler that asks for the key's state
                // finds it already down.
                win::SetKeyHeld(vk, true);
                WindowProc(WM_KEYDOWN, vk, ke->isAutoRepeat() ? 1 : 0);
            }
            std::string text = win::FromQString(ke->text());
            // Only text of exactly one byte becomes WM_CHAR; arrow keys have no text and send
            // none. The cast keeps high bytes positive: 0xE9 goes out as 233.
            if (text.size() == 1)
                WindowProc(WM_CHAR, static_cast<unsigned char>(text[0]), 0);
            return false;
        }
        case QEvent::KeyRelease: {
            auto* ke = static_cast<QKeyEvent*>(e);
            if (UINT vk = VirtualKey(ke->key())) {
                win::SetKeyHeld(vk, false);
                WindowProc(WM_KEYUP, vk, 0);
            }
            return false;
        }
        case QEvent::Resize: {
            auto* re = static_cast<QResizeEvent*>(e);
            // A minimized window may keep its maximized state as well, so minimized is tested
            // first.
            UINT type = m_pWidget->isMinimized()   ? SIZE_MINIMIZED
                        : m_pWidget->isMaximized() ? SIZE_MAXIMIZED
                                                   : SIZE_RESTORED;
            // Width goes in the low 16 bits and height in the high 16, as WM_SIZE below unpacks
            // them: 640 by 480 is 480 * 65536 + 640 = 31457920.
            WindowProc(WM_SIZE, type,
                       LPARAM(MAKELONG(WORD(re->size().width()), WORD(re->size().height()))));
            return false;
        }
        case QEvent::Move: {
            auto* me = static_cast<QMoveEvent*>(e);
            WindowProc(WM_MOVE, 0, win::PointToLParam(me->pos().x(), me->pos().y()));
            return false;
        }
        case QEvent::Show:
        case QEvent::Hide:
            WindowProc(WM_SHOWWINDOW, e->type() == QEvent::Show, 0);
            return false;
        case QEvent::FocusIn:
            WindowProc(WM_SETFOCUS, 0, 0);
            return false;
        case QEvent::FocusOut:
            WindowProc(WM_KILLFOCUS, 0, 0);
            return false;
        case QEvent::Close:
            // The window decides: the default OnClose destroys it; a frame may refuse.
            e->ignore();
            WindowProc(WM_CLOSE, 0, 0);
            // Reported as handled, since QWidget's own closeEvent would accept the event again and
            // let the widget close.
            return true;
        case QEvent::ContextMenu: {
            // Taken from the cursor in screen coordinates, whereas the mouse messages above carry
            // positions within the widget.
            QPoint g = QCursor::pos();
            WindowProc(WM_CONTEXTMENU, WPARAM(m_hWnd), win::PointToLParam(g.x(), g.y()));
            return false;
        }
        default:
            return false;
    }
}

// Every translated event and every lifetime message ends here and is unpacked for one handler. The
// layout of wParam and lParam must match what HandleQtEvent packs.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // The handler's result is passed back as it is, because Create takes -1 as a refusal.
            return OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
        case WM_DESTROY:
            OnDestroy();
            return 0;
        case WM_NCDESTROY:
            PostNcDestroy();
            return 0;
        case WM_PAINT:
            OnPaint();
            return 0;
        case WM_ERASEBKGND:
            return OnEraseBkgnd();
        case WM_SIZE:
            OnSize(UINT(wParam), LOWORD(UINT_PTR(lParam)), HIWORD(UINT_PTR(lParam)));
            return 0;
        case WM_MOVE: {
            POINT p = win::LParamToPoint(lParam);
            OnMove(p.x, p.y);
            return 0;
        }
        case WM_TIMER:
            OnTimer(UINT_PTR(wParam));
            return 0;
        case WM_CLOSE:
            // A modal loop under way ends first; the close comes again once it has returned.
            if (CWinApp* app = AfxGetApp();
                app && app->m_pMainWnd == this && win::EndModalLoops()) {
                // Posted and not handled now, because the loops can only return once this call has
                // unwound. When the message comes back and no loop is left, EndModalLoops gives
                // false and OnClose runs.
                PostMessage(WM_CLOSE, 0, 0);
                return 0;
            }
            OnClose();
            return 0;
        case WM_SHOWWINDOW:
            OnShowWindow(BOOL(wParam), UINT(lParam));
            return 0;
        case WM_LBUTTONDOWN:
            OnLButtonDown(UINT(wParam), win::LParamToPoint(lParam));
            return 0;
        case WM_LBUTTONUP:
            OnLButtonUp(UINT(wParam), win::LParamToPoint(lParam));
            return 0;
        case WM_LBUTTONDBLCLK:
            OnLButtonDblClk(UINT(wParam), win::LParamToPoint(lParam));
            return 0;
        case WM_RBUTTONDOWN:
            OnRButtonDown(UINT(wParam), win::LParamToPoint(lParam));
            return 0;
        case WM_RBUTTONUP:
            OnRButtonUp(UINT(wParam), win::LParamToPoint(lParam));
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(UINT(wParam), win::LParamToPoint(lParam));
            return 0;
        case WM_KEYDOWN:
            OnKeyDown(UINT(wParam), UINT(lParam & 0xFFFF), 0);
            return 0;
        case WM_KEYUP:
            OnKeyUp(UINT(wParam), UINT(lParam & 0xFFFF), 0);
            return 0;
        case WM_CHAR:
            OnChar(UINT(wParam), 1, 0);
            return 0;
        case WM_SETFOCUS:
            OnSetFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
            return 0;
        case WM_KILLFOCUS:
            OnKillFocus(FromHandle(reinterpret_cast<HWND>(wParam)));
            return 0;
        case WM_CONTEXTMENU:
            OnContextMenu(FromHandle(reinterpret_cast<HWND>(wParam)), win::LParamToPoint(lParam));
            return 0;
        case WM_GETMINMAXINFO:
            OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
            return 0;
        case WM_COMMAND:
            return OnCommand(wParam, lParam) ? 0 : DefWindowProc(message, wParam, lParam);
        case WM_ACTIVATE:
            OnActivate(LOWORD(wParam), FromHandle(reinterpret_cast<HWND>(lParam)), HIWORD(wParam));
            return 0;
        case WM_NOTIFY: {
            LRESULT result = 0;
            auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
            CWnd* child = hdr ? FromHandle(hdr->hwndFrom) : nullptr;
            // The control that sent the notification gets it first; if it returns TRUE, this
            // window's OnNotify is not called.
            if (child && child->OnChildNotify(message, wParam, lParam, &result))
                return result;
            if (OnNotify(wParam, lParam, &result))
                return result;
            return DefWindowProc(message, wParam, lParam);
        }
        case WM_CTLCOLOR: {
            auto* info = reinterpret_cast<const CTLCOLORINFO*>(lParam);
            return LRESULT(OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                      info ? FromHandle(info->hwndCtl) : nullptr,
                                      info ? info->nCtlColor : 0));
        }
        case WM_HSCROLL:
        case WM_VSCROLL: {
            // Null when lParam names no scroll bar object, so handlers must test it before use.
            auto* bar = dynamic_cast<CScrollBar*>(FromHandle(reinterpret_cast<HWND>(lParam)));
            if (message == WM_HSCROLL)
                OnHScroll(LOWORD(wParam), HIWORD(wParam), bar);
            else
                OnVScroll(LOWORD(wParam), HIWORD(wParam), bar);
            return 0;
        }
        default:
            return DefWindowProc(message, wParam, lParam);
    }
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM, LPARAM) {
    // Reached when an override passes WM_PAINT on without painting; the mark tells HandleQtPaint
    // that the window drew nothing.
    if (message == WM_PAINT)
        m_bDefaultPaint = true;
    return 0;
}

BOOL CWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    return OnCommandTable(id, code, cmdUI);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    UINT id = LOWORD(wParam);
    // Menus and accelerators send no control handle; a control sends its notification code.
    int code = lParam ? int(HIWORD(wParam)) : CN_COMMAND;
    return OnCmdMsg(id, code, nullptr);
}

int CWnd::OnCreate(CREATESTRUCT*) {
    return 0;
}
void CWnd::OnDestroy() {}
void CWnd::OnPaint() {
    // An override that has painted must not call this one: HandleQtPaint would then not show the
    // screen image and would report the paint as not done.
    m_bDefaultPaint = true;
}
void CWnd::OnSize(UINT, int, int) {}
void CWnd::OnMove(int, int) {}
void CWnd::OnTimer(UINT_PTR) {}
void CWnd::OnClose() {
    // An override refuses the close by not calling this.
    DestroyWindow();
}
void CWnd::OnShowWindow(BOOL, UINT) {}
void CWnd::OnLButtonDown(UINT, POINT) {}
void CWnd::OnLButtonUp(UINT, POINT) {}
void CWnd::OnLButtonDblClk(UINT, POINT) {}
void CWnd::OnRButtonDown(UINT, POINT) {}
void CWnd::OnRButtonUp(UINT, POINT) {}
void CWnd::OnMouseMove(UINT, POINT) {}
void CWnd::OnKeyDown(UINT, UINT, UINT) {}
void CWnd::OnKeyUp(UINT, UINT, UINT) {}
void CWnd::OnChar(UINT, UINT, UINT) {}
void CWnd::OnSetFocus(CWnd*) {}
void CWnd::OnKillFocus(CWnd*) {}
void CWnd::OnContextMenu(CWnd*, POINT) {}
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) {}
void CWnd::OnActivate(UINT, CWnd*, BOOL) {}
BOOL CWnd::OnNotify(WPARAM, LPARAM, LRESULT*) {
    // FALSE means not handled, and WindowProc then goes on to DefWindowProc.
    return FALSE;
}
BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) {
    // FALSE passes the notification on to the parent's OnNotify.
    return FALSE;
}
void CWnd::OnHScroll(UINT, UINT, CScrollBar*) {}
void CWnd::OnVScroll(UINT, UINT, CScrollBar*) {}
