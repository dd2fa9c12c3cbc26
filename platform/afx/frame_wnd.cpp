/*
 * Implements frame windows on Qt: the plain frame, the MDI main frame with its area, and the MDI
 * child. LoadFrame creates the window, whose OnCreate makes the view from the context, and then
 * builds the menu and the accelerators. Menu items and keys meet in SendCommandIfEnabled, which
 * asks the update rule through OnCmdMsg and then sends WM_COMMAND to the frame. The same rules
 * refresh menus as they open and toolbar buttons on a timer. Frames delete themselves in
 * PostNcDestroy, so they must be made with new.
 */
#include "platform/afx/frame_wnd.h"

#include <QAction>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <algorithm>

#include "platform/afx/control_bar.h"
#include "platform/afx/qt_bridge.h"
#include "platform/afx/view.h"
#include "platform/afx/win_app.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)
IMPLEMENT_DYNCREATE(CMDIFrameWnd, CFrameWnd)
IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

namespace {

constexpr const char* kCommandIdProperty = "kestrixCommandId";

// The frame's string may hold several parts separated by newlines; only the first is the title.
// Without a newline the whole string is used.
std::string FrameTitle(UINT resourceId) {
    std::string s;
    win::LoadResourceString(resourceId, &s);
    auto nl = s.find('\n');
    return nl == std::string::npos ? s : s.substr(0, nl);
}

}  // namespace

// ---- CFrameWnd ---------------------------------------------------------------------------------

CFrameWnd::CFrameWnd() = default;
CFrameWnd::~CFrameWnd() = default;

QWidget* CFrameWnd::CreateWidget(QWidget* parent) {
    return new win::BridgeWidget<QMainWindow>(this, parent);
}

QWidget* CFrameWnd::ContainerWidget() const {
    return m_pWidget;
}

// Null for an MDI child, whose widget is a QMdiSubWindow; the menu and bar-state methods rely on
// this to do nothing there.
QMainWindow* CFrameWnd::MainWindowWidget() const {
    return qobject_cast<QMainWindow*>(m_pWidget);
}

QMenuBar* CFrameWnd::MenuBar() const {
    QMainWindow* w = MainWindowWidget();
    return w ? w->menuBar() : nullptr;
}

// Gives 0 for a null action and for one that carries no id, such as a separator or a submenu's own
// entry; callers read 0 as "no command".
UINT CFrameWnd::ActionId(const QAction* action) {
    return action ? action->property(kCommandIdProperty).toUInt() : 0;
}

BOOL CFrameWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    m_nIDHelp = resourceId;
    std::string title = FrameTitle(resourceId);
    RECT none{};
    // The frame starts hidden whatever the style says; InitialUpdateFrame shows it once the view
    // has its content. The context travels as the create parameter and comes back in OnCreate.
    if (!Create(nullptr, title.c_str(), style & ~WS_VISIBLE, none, parent, 0, context))
        return FALSE;
    // Needs the widget, so it can only follow a successful Create.
    BuildMenu(resourceId);
    return TRUE;
}

int CFrameWnd::OnCreate(CREATESTRUCT* cs) {
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(cs ? cs->lpCreateParams : nullptr);
    // A return of -1 reports that creation failed, so a frame whose view cannot be made does not
    // load.
    return OnCreateClient(cs, context) ? 0 : -1;
}

BOOL CFrameWnd::OnCreateClient(CREATESTRUCT*, CCreateContext* context) {
    // A frame without a view class is valid and simply stays empty.
    if (!context || !context->m_pNewViewClass)
        return TRUE;
    return CreateView(context) != nullptr;
}

CView* CFrameWnd::CreateView(CCreateContext* context, UINT id) {
    auto* view = dynamic_cast<CView*>(context->m_pNewViewClass->CreateObject());
    if (!view)
        return nullptr;
    RECT none{};
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, none, this, id, context)) {
        return nullptr;  // a view that failed to create has been destroyed
    }
    // The view's widget is handed to whichever kind of window this frame has: the inside of a
    // subwindow or the centre of a main window.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(m_pWidget)) {
        sub->setWidget(view->GetWidget());
    } else if (QMainWindow* w = MainWindowWidget()) {
        w->setCentralWidget(view->GetWidget());
    }
    // The first view becomes the active one, which InitialUpdateFrame and command routing depend
    // on. It is not notified, as the frame is still being created.
    if (!m_pViewActive)
        SetActiveView(view, FALSE);
    return view;
}

void CFrameWnd::SetActiveView(CView* view, BOOL notify) {
    CView* old = m_pViewActive;
    if (old == view)
        return;
    // Set before the notifications, so a view that asks for the active view from OnActivateView
    // already sees the new one. The old view hears first.
    m_pViewActive = view;
    if (notify) {
        if (old)
            old->OnActivateView(FALSE, view, old);
        if (view)
            view->OnActivateView(TRUE, view, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument() {
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::InitialUpdateFrame(CDocument* doc, BOOL makeVisible) {
    // The order matters: the view prepares itself, the title is settled, and only then is the
    // frame shown, so it does not appear half ready. A title already loaded from the resources is
    // kept.
    if (m_pViewActive)
        m_pViewActive->OnInitialUpdate();
    if (doc && GetWindowText().IsEmpty())
        SetWindowText(doc->GetTitle());
    OnUpdateFrameTitle(TRUE);
    if (makeVisible)
        ActivateFrame();
}

void CFrameWnd::ActivateFrame(int command) {
    if (!m_pWidget)
        return;
    // The value -1 stands for a plain show.
    ShowWindow(command == -1 ? SW_SHOW : command);
    m_pWidget->raise();
    m_pWidget->activateWindow();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL) {}

// The frame itself has no use for the keyboard, so the focus moves on to the active view.
void CFrameWnd::OnSetFocus(CWnd*) {
    if (m_pViewActive)
        m_pViewActive->SetFocus();
}

void CFrameWnd::OnClose() {
    CWinApp* app = AfxGetApp();
    if (app && app->m_pMainWnd == this)
        app->CloseAllDocuments();
    if (m_hWnd)
        DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // The view goes down with the window, so nothing may route commands or focus to it from here
    // on.
    m_pViewActive = nullptr;
    if (m_idleTimer)
        m_idleTimer->stop();
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy() {
    CWinApp* app = AfxGetApp();
    // Losing the main frame ends the program: the application forgets the pointer before the
    // object dies, and the message loop is told to quit.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        PostQuitMessage(0);
    }
    delete this;
}

// The route is active view, the frame's own table, then the application; the first to return TRUE
// ends it. Update queries take the same route as commands, so a rule is found in the same order as
// a handler.
BOOL CFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, cmdUI))
        return TRUE;
    if (OnCommandTable(id, code, cmdUI))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id, code, cmdUI);
}

// ---- Menus and update rules ---------------------------------------------------------------------

QAction* CFrameWnd::MakeAction(UINT id, const std::string& text, QObject* parent) {
    // A menu text's "\tCtrl+O" is shown beside the item only: the keys belong to the
    // accelerator table, which gives each key sequence one action (see BuildMenu).
    auto* action = new QAction(win::ToQString(text), parent);
    action->setProperty(kCommandIdProperty, id);
    // One command may have several actions, for instance a menu item and a toolbar button, and
    // UpdateCommandUI refreshes them all.
    m_actions[id].push_back(action);
    // The action's state is the one its rule gave when the menu last opened (or the toolbar's
    // last idle pass): the rule is asked again now, and a command it disables does not run.
    QObject::connect(action, &QAction::triggered, action, [this, id] { SendCommandIfEnabled(id); });
    return action;
}

// Returns FALSE only when the route has neither a rule nor a handler for the command. With TRUE,
// m_enabled in cmdUI holds the decision. The pointer must not be null, as it is read after the
// route has been walked.
BOOL CFrameWnd::QueryCommand(UINT id, CCmdUI* cmdUI) {
    if (OnCmdMsg(id, CN_UPDATE_COMMAND_UI, cmdUI))
        return TRUE;  // a rule along the route decided
    if (!cmdUI->m_handlerFound)
        return FALSE;
    cmdUI->Enable(TRUE);  // no rule anywhere: a handler enables the command
    return TRUE;
}

bool CFrameWnd::SendCommandIfEnabled(UINT id) {
    CCmdUI ui(id);
    if (!QueryCommand(id, &ui) || !ui.m_enabled)
        return false;
    // The command may close this frame, so no member may be used after this call.
    SendCommand(id);
    return true;
}

void CFrameWnd::SendCommand(UINT id) {
    ::SendMessage(m_hWnd, WM_COMMAND, id, 0);
}

void CFrameWnd::AddMenuItems(QMenu* menu, const std::vector<win::MenuItem>& items) {
    for (const auto& item : items) {
        if (item.separator) {
            menu->addSeparator();
        } else if (item.id == 0) {
            QMenu* sub = menu->addMenu(win::ToQString(item.text));
            // Submenus nest to whatever depth the resource has. Each gets its own update hook,
            // because opening the parent refreshes only the parent's items.
            AddMenuItems(sub, item.items);
            WireUpdate(sub);
        } else {
            QAction* action = MakeAction(item.id, item.text, menu);
            // The command's string is "prompt\ntip": the prompt shows in the status bar while
            // the item is under the pointer.
            std::string prompt;
            // "Open a game\nOpen" shows "Open a game"; a string without a newline is shown whole.
            if (win::LoadResourceString(item.id, &prompt))
                action->setStatusTip(win::ToQString(prompt.substr(0, prompt.find('\n'))));
            menu->addAction(action);
        }
    }
}

void CFrameWnd::WireUpdate(QMenu* menu) {
    QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
        // The actions are read when the menu opens, so items added after this call are covered as
        // well. Separators and submenu entries have id 0 and are passed over.
        for (QAction* a : menu->actions())
            if (UINT id = ActionId(a))
                UpdateAction(a, id);
    });
}

void CFrameWnd::BuildMenu(UINT resourceId) {
    if (qobject_cast<QMdiSubWindow*>(m_pWidget))
        return;  // child frames share the main menu
    std::vector<win::MenuItem> menu;
    // Without a menu resource the method ends here, and the accelerators are not loaded either.
    if (!win::LoadMenuResource(resourceId, &menu))
        return;
    QMenuBar* bar = MenuBar();
    if (!bar)
        return;
    for (const auto& top : menu) {
        if (top.separator)
            continue;
        // A top entry with an id is a command placed directly on the bar, not a menu that drops
        // down.
        if (top.id != 0) {
            bar->addAction(MakeAction(top.id, top.text, bar));
            continue;
        }
        QMenu* m = bar->addMenu(win::ToQString(top.text));
        AddMenuItems(m, top.items);
        WireUpdate(m);
    }
    std::vector<win::Accelerator> accelerators;
    if (win::LoadAcceleratorResource(resourceId, &accelerators))
        for (const auto& a : accelerators)
            AddAccelerator(a.id, QKeySequence(QString::fromStdString(a.keys)));
}

void CFrameWnd::AddAccelerator(UINT id, const QKeySequence& keys) {
    if (keys.isEmpty())
        return;
    // Qt treats keys shared by two enabled actions in one window as ambiguous and triggers
    // neither, so the keys are taken from their earlier owner. At most one action can hold them,
    // hence the break.
    for (auto& [other, action] : m_keyActions)
        if (action->shortcut() == keys) {
            action->setShortcut(QKeySequence());  // a later line for the same keys wins
            break;
        }
    QAction*& action = m_keyActions[id];
    if (!action) {
        // One action of the frame's window owns the keys, whichever menus and toolbars show
        // the command. It stays enabled; a key press asks the command's update rule, as a
        // menu would, and sends the command only when the rule allows it.
        action = new QAction(m_pWidget);
        action->setShortcutContext(Qt::WindowShortcut);
        m_pWidget->addAction(action);
        QObject::connect(action, &QAction::triggered, action,
                         [this, id] { SendCommandIfEnabled(id); });
    }
    action->setShortcut(keys);
}

// Null when the accelerator table gave the command no keys.
QAction* CFrameWnd::FindKeyAction(UINT id) const {
    auto it = m_keyActions.find(id);
    return it == m_keyActions.end() ? nullptr : it->second;
}

QAction* CFrameWnd::FindMenuAction(UINT id) const {
    // The toolbar's button for the same command is made first; the menu's item is the one
    // that a menu or the menu bar holds.
    auto it = m_actions.find(id);
    if (it == m_actions.end())
        return nullptr;
    // MakeAction's parent argument tells them apart: menu items belong to their QMenu or QMenuBar.
    for (QAction* a : it->second)
        if (qobject_cast<QMenu*>(a->parent()) || qobject_cast<QMenuBar*>(a->parent()))
            return a;
    return nullptr;
}

void CFrameWnd::UpdateAction(QAction* action, UINT id) {
    CCmdUI ui(id);
    if (!QueryCommand(id, &ui)) {
        action->setEnabled(false);  // nobody handles it
        return;
    }
    action->setEnabled(ui.m_enabled);
    // A rule that says nothing about the check mark leaves it as it was. The action must be
    // checkable first, since Qt ignores setChecked otherwise; any value but 0 shows as checked.
    if (ui.m_check) {
        action->setCheckable(true);
        action->setChecked(*ui.m_check != 0);
    }
    if (ui.m_text) {
        // A renamed item keeps the key text shown after its name.
        QString text = win::ToQString(*ui.m_text);
        // "&Undo\tCtrl+Z" renamed to "&Undo Move" becomes "&Undo Move\tCtrl+Z". A new text with
        // its own tab is taken as it is.
        if (qsizetype tab = action->text().indexOf('\t'); tab >= 0 && !text.contains('\t'))
            text += action->text().mid(tab);
        action->setText(text);
    }
}

void CFrameWnd::UpdateCommandUI() {
    for (auto& [id, actions] : m_actions)
        for (QAction* a : actions)
            UpdateAction(a, id);
}

// ---- CMDIFrameWnd ------------------------------------------------------------------------------

QWidget* CMDIFrameWnd::CreateWidget(QWidget* parent) {
    auto* w = new win::BridgeWidget<QMainWindow>(this, parent);
    m_pMdiArea = new QMdiArea(w);
    w->setCentralWidget(m_pMdiArea);
    QObject::connect(m_pMdiArea, &QMdiArea::subWindowActivated, w, [](QMdiSubWindow* sub) {
        // Moving between children does not pass through SetActiveView, so the child's view is told
        // of its activation here. The cast drops subwindows that are not child frames.
        if (auto* child = dynamic_cast<CMDIChildWnd*>(CWnd::FromWidget(sub)))
            if (CView* v = child->GetActiveView())
                v->OnActivateView(TRUE, v, nullptr);
    });
    return w;
}

QWidget* CMDIFrameWnd::ContainerWidget() const {
    return m_pMdiArea;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    if (!m_pMdiArea)
        return nullptr;
    QMdiSubWindow* sub = m_pMdiArea->activeSubWindow();
    // Qt reports no active subwindow while another window, such as a dialog, is active. The
    // current one still answers then, so commands keep reaching the right child.
    if (!sub)
        sub = m_pMdiArea->currentSubWindow();
    return dynamic_cast<CMDIChildWnd*>(CWnd::FromWidget(sub));
}

void CMDIFrameWnd::MDIActivate(CWnd* child) {
    if (!m_pMdiArea || !child)
        return;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->GetWidget()))
        m_pMdiArea->setActiveSubWindow(sub);
}

// Never null: with no child open the main frame counts as the active one.
CFrameWnd* CMDIFrameWnd::GetActiveFrame() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? static_cast<CFrameWnd*>(child) : this;
}

CDocument* CMDIFrameWnd::GetActiveDocument() {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : CFrameWnd::GetActiveDocument();
}

BOOL CMDIFrameWnd::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) {
    if (CMDIChildWnd* child = MDIGetActive()) {
        // The child routes to its view and document, then its own table; not to the app yet.
        if (CView* v = child->GetActiveView(); v && v->OnCmdMsg(id, code, cmdUI))
            return TRUE;
        // The qualified call reaches the child's own table alone. CFrameWnd::OnCmdMsg would go on
        // to the application and so put it ahead of the main frame.
        if (child->CCmdTarget::OnCmdMsg(id, code, cmdUI))
            return TRUE;
    }
    return CFrameWnd::OnCmdMsg(id, code, cmdUI);
}

void CMDIFrameWnd::MDICascade() {
    if (m_pMdiArea)
        m_pMdiArea->cascadeSubWindows();
}

void CMDIFrameWnd::MDITile() {
    if (m_pMdiArea)
        m_pMdiArea->tileSubWindows();
}

BOOL CMDIFrameWnd::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CMDIFrameWnd> table[] = {
        win::OnCommand(ID_WINDOW_CASCADE, &CMDIFrameWnd::MDICascade),
        win::OnCommand(ID_WINDOW_TILE_HORZ, &CMDIFrameWnd::MDITile),
    };
    // The frame's own entries are tried first, then those of the base class.
    return win::DispatchCommand<CMDIFrameWnd>(this, table, id, code, cmdUI) ||
           CFrameWnd::OnCommandTable(id, code, cmdUI);
}

// ---- CMDIChildWnd ------------------------------------------------------------------------------

QWidget* CMDIChildWnd::CreateWidget(QWidget*) {
    auto* sub = new win::BridgeWidget<QMdiSubWindow>(this);
    // Closing must not make Qt delete the widget by itself; its end comes through DestroyWindow.
    sub->setAttribute(Qt::WA_DeleteOnClose, false);
    sub->resize(480, 360);  // a child frame that sets no size of its own gets this one
    // Relies on LoadFrame having set m_pMDIFrame before the window is created; otherwise the
    // subwindow joins no area.
    if (m_pMDIFrame && m_pMDIFrame->MdiArea())
        m_pMDIFrame->MdiArea()->addSubWindow(sub);
    return sub;
}

QWidget* CMDIChildWnd::ContainerWidget() const {
    return m_pWidget;
}

QMdiSubWindow* CMDIChildWnd::SubWindow() const {
    return qobject_cast<QMdiSubWindow*>(m_pWidget);
}

BOOL CMDIChildWnd::LoadFrame(UINT resourceId, DWORD style, CWnd* parent, CCreateContext* context) {
    if (!parent)
        parent = AfxGetMainWnd();
    m_pMDIFrame = dynamic_cast<CMDIFrameWnd*>(parent);
    if (!m_pMDIFrame) {
        // After a FALSE from here the caller's pointer is dead.
        delete this;  // as when creation fails later: a frame that did not load is gone
        return FALSE;
    }
    return CFrameWnd::LoadFrame(resourceId, style, parent, context);
}

void CMDIChildWnd::MDIActivate() {
    if (m_pMDIFrame)
        m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::OnClose() {
    if (m_hWnd)
        DestroyWindow();
}

// ---- Control bars ------------------------------------------------------------------------------

void CFrameWnd::AddControlBar(CControlBar* bar) {
    m_bars.push_back(bar);
    // The first bar added starts the timer; later calls find it running and change nothing.
    StartIdleUpdates();
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
    m_bars.erase(std::remove(m_bars.begin(), m_bars.end(), bar), m_bars.end());
}

CControlBar* CFrameWnd::GetControlBar(UINT id) const {
    for (CControlBar* b : m_bars)
        if (b->GetDlgCtrlID() == id)
            return b;
    return nullptr;
}

void CFrameWnd::EnableDocking(DWORD) {}

void CFrameWnd::DockControlBar(CControlBar* bar) {
    if (bar && bar->GetWidget())
        bar->GetWidget()->show();
}

void CFrameWnd::ShowControlBar(CControlBar* bar, BOOL show, BOOL) {
    if (bar && bar->GetWidget())
        bar->GetWidget()->setVisible(show != FALSE);
}

void CFrameWnd::SaveBarState(LPCSTR section) const {
    QMainWindow* w = MainWindowWidget();
    CWinApp* app = AfxGetApp();
    if (!w || !app || !section)
        return;
    QByteArray state = w->saveState();
    // The state is binary and may hold zero bytes, so its length is passed along with it.
    app->WriteProfileBinary(section, "State", std::string(state.constData(), size_t(state.size())));
    for (CControlBar* b : m_bars) {
        // Visibility is stored per bar under its control id: bar 7 uses the key "Bar7Visible".
        // LoadBarState must build the same key.
        std::string key = "Bar" + std::to_string(b->GetDlgCtrlID()) + "Visible";
        app->WriteProfileInt(section, key.c_str(), b->IsWindowVisible() ? 1 : 0);
    }
}

void CFrameWnd::LoadBarState(LPCSTR section) {
    QMainWindow* w = MainWindowWidget();
    CWinApp* app = AfxGetApp();
    if (!w || !app || !section)
        return;
    std::string state;
    if (app->GetProfileBinary(section, "State", &state) && !state.empty())
        w->restoreState(QByteArray(state.data(), qsizetype(state.size())));
    // Runs after restoreState so that the stored flags have the last word. The bars must already
    // have been added, as only those in the list are looked up.
    for (CControlBar* b : m_bars) {
        std::string key = "Bar" + std::to_string(b->GetDlgCtrlID()) + "Visible";
        int visible = int(app->GetProfileInt(section, key.c_str(), -1));
        // The default of -1 marks a bar with nothing stored, which keeps its present state; 0
        // hides and 1 shows.
        if (visible >= 0)
            ShowControlBar(b, visible, FALSE);
    }
}

void CFrameWnd::StartIdleUpdates() {
    if (m_idleTimer || !m_pWidget)
        return;
    // Toolbar buttons follow their update rules while the program is idle.
    m_idleTimer = new QTimer(m_pWidget);
    m_idleTimer->setInterval(250);
    // The timer and its connection belong to the frame's widget and end with it. Bars that are not
    // toolbars have no buttons to refresh and are skipped.
    QObject::connect(m_idleTimer, &QTimer::timeout, m_pWidget, [this] {
        for (CControlBar* b : m_bars)
            if (auto* tb = dynamic_cast<CToolBar*>(b))
                tb->UpdateButtons();
    });
    m_idleTimer->start();
}

BOOL CFrameWnd::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CFrameWnd> table[] = {
        {AFX_IDW_TOOLBAR, AFX_IDW_STATUS_BAR, nullptr, &CFrameWnd::OnBarCheck,
         &CFrameWnd::OnUpdateBarCheck},
    };
    // An id in the bar range without such a bar in this frame is reported as not handled, so the
    // route goes on to the next target instead of stopping at an entry that could do nothing.
    if (id >= AFX_IDW_TOOLBAR && id <= AFX_IDW_STATUS_BAR && !GetControlBar(id))
        return FALSE;
    return win::DispatchCommand<CFrameWnd>(this, table, id, code, cmdUI) ||
           CWnd::OnCommandTable(id, code, cmdUI);
}

// Flips the bar's visibility; OnUpdateBarCheck then shows the result as the menu item's check
// mark.
void CFrameWnd::OnBarCheck(UINT id) {
    if (CControlBar* bar = GetControlBar(id))
        ShowControlBar(bar, !bar->IsWindowVisible(), FALSE);
}

void CFrameWnd::OnUpdateBarCheck(CCmdUI* cmdUI) {
    CControlBar* bar = GetControlBar(cmdUI->m_nID);
    cmdUI->SetCheck(bar && bar->IsWindowVisible());
}
