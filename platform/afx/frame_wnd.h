// Frame windows: CFrameWnd (a top-level window with menu, bars and one view) on QMainWindow,
// CMDIFrameWnd (the main window holding child frames) on QMainWindow + QMdiArea, and
// CMDIChildWnd (a child frame) on QMdiSubWindow.
//
// Commands are routed from a frame to its active view (which asks its document), then to the
// frame's own table, then to the application. An MDI frame routes to its active child frame
// first. Menu items run their update rules when their menu opens; toolbar buttons on an idle
// timer.
#pragma once

#include <map>
#include <vector>

#include "platform/afx/document.h"
#include "platform/afx/resource.h"
#include "platform/afx/wnd.h"

class QObject;
class QMainWindow;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QAction;
class QKeySequence;
class QTimer;
class CControlBar;
class CView;
class CMDIChildWnd;

class CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)

  public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Creates the frame from resource `resourceId`: its title (string `resourceId`, up to the
    // first '\n'), menu and accelerators. With a context, the frame's view is created too.
    virtual BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                           CWnd* parent = nullptr, CCreateContext* context = nullptr);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view, BOOL notify = TRUE);
    virtual CDocument* GetActiveDocument();
    virtual CFrameWnd* GetActiveFrame() { return this; }
    void InitialUpdateFrame(CDocument* doc, BOOL makeVisible);
    virtual void RecalcLayout() {}
    virtual void ActivateFrame(int command = -1);
    // The title update of FWS_ADDTOTITLE frames (the main frame's is its own caption).
    virtual void OnUpdateFrameTitle(BOOL addToTitle);

    // The menu bar built from the menu resource, and the action of a command id there.
    QMenuBar* MenuBar() const;
    QAction* FindMenuAction(UINT id) const;
    // The action that owns command `id`'s keys (from the accelerator table); null without keys.
    QAction* FindKeyAction(UINT id) const;
    // Runs every update rule of the menus and toolbars now.
    void UpdateCommandUI();
    // Asks command `id`'s update along the whole route into `cmdUI`: the first rule decides;
    // with none, a handler enables it. FALSE when nothing knows the command (it is disabled).
    BOOL QueryCommand(UINT id, CCmdUI* cmdUI);
    // Sends command `id` as a menu item, button or key does: only when its rule, asked now,
    // enables it. Whether it was sent.
    bool SendCommandIfEnabled(UINT id);
    // Runs the update rule of one command and applies it to `action`.
    void UpdateAction(QAction* action, UINT id);

    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    // The owner of a menu or toolbar action (the id it sends).
    static UINT ActionId(const QAction* action);
    QMainWindow* MainWindowWidget() const;
    void SendCommand(UINT id);
    QAction* MakeAction(UINT id, const std::string& text, QObject* parent);

    // Control bars.
    void EnableDocking(DWORD alignments);
    void DockControlBar(CControlBar* bar);
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    CControlBar* GetControlBar(UINT id) const;
    // The bars' positions and visibility, saved to and restored from a profile section.
    void SaveBarState(LPCSTR section) const;
    void LoadBarState(LPCSTR section);
    void AddControlBar(CControlBar* bar);
    void RemoveControlBar(CControlBar* bar);

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    QWidget* ContainerWidget() const override;
    int OnCreate(CREATESTRUCT* cs) override;
    void OnClose() override;
    void OnDestroy() override;
    void PostNcDestroy() override;
    void OnSetFocus(CWnd* old) override;
    // Creates the view of `context` in the client area.
    virtual BOOL OnCreateClient(CREATESTRUCT* cs, CCreateContext* context);
    CView* CreateView(CCreateContext* context, UINT id = 0xE900);

    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnBarCheck(UINT id);
    void OnUpdateBarCheck(CCmdUI* cmdUI);
    void BuildMenu(UINT resourceId);
    void AddMenuItems(QMenu* menu, const std::vector<win::MenuItem>& items);
    void WireUpdate(QMenu* menu);
    // Gives `keys` to command `id`, taking them from any other command that had them.
    void AddAccelerator(UINT id, const QKeySequence& keys);
    void StartIdleUpdates();

    CView* m_pViewActive = nullptr;
    UINT m_nIDHelp = 0;
    std::map<UINT, std::vector<QAction*>> m_actions;
    std::map<UINT, QAction*> m_keyActions;  // one per command that has keys
    std::vector<CControlBar*> m_bars;
    QTimer* m_idleTimer = nullptr;
};

// The MDI frame's own window commands: arrange the child frames.
constexpr UINT ID_WINDOW_CASCADE = 57650;
constexpr UINT ID_WINDOW_TILE_HORZ = 57651;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIFrameWnd)

  public:
    CMDIChildWnd* MDIGetActive() const;
    void MDIActivate(CWnd* child);
    QMdiArea* MdiArea() const { return m_pMdiArea; }
    CFrameWnd* GetActiveFrame() override;
    CDocument* GetActiveDocument() override;
    BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI) override;

    void MDICascade();
    void MDITile();

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    QWidget* ContainerWidget() const override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    QMdiArea* m_pMdiArea = nullptr;
};

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)

  public:
    CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
    void MDIActivate();
    QMdiSubWindow* SubWindow() const;
    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    QWidget* ContainerWidget() const override;
    void OnClose() override;
    CMDIFrameWnd* m_pMDIFrame = nullptr;
    QWidget* m_pClient = nullptr;
};
