// Control bars of a frame: the dockable toolbar and the status bar, on QToolBar and QStatusBar.
// A toolbar button sends its command id to the frame as WM_COMMAND; button states follow the
// frame's update rules on an idle timer. The frame saves and restores the bars' state in a
// profile section (SaveBarState/LoadBarState).
#pragma once

#include <string>
#include <vector>

#include "platform/afx/wnd.h"

class QToolBar;
class QStatusBar;
class QLabel;
class CFrameWnd;

constexpr UINT AFX_IDW_TOOLBAR = 0xE800;     // 59392, also the toolbar's show/hide command
constexpr UINT AFX_IDW_STATUS_BAR = 0xE801;  // 59393, also the status bar's show/hide command
constexpr UINT ID_SEPARATOR = 0;

constexpr DWORD CBRS_ALIGN_TOP = 0x1000;
constexpr DWORD CBRS_ALIGN_BOTTOM = 0x4000;
constexpr DWORD CBRS_ALIGN_LEFT = 0x2000;
constexpr DWORD CBRS_ALIGN_RIGHT = 0x8000;
constexpr DWORD CBRS_ALIGN_ANY = 0xF000;
constexpr DWORD CBRS_TOOLTIPS = 0x0010;
constexpr DWORD CBRS_FLYBY = 0x0020;
constexpr DWORD CBRS_SIZE_DYNAMIC = 0x0040;
constexpr DWORD CBRS_TOP = CBRS_ALIGN_TOP;
constexpr DWORD CBRS_BOTTOM = CBRS_ALIGN_BOTTOM;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)

  public:
    void EnableDocking(DWORD alignments);
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    CFrameWnd* GetDockingFrame() const { return m_pFrame; }

  protected:
    CFrameWnd* m_pFrame = nullptr;
    DWORD m_dwStyle = 0;
    DWORD m_dwDockStyle = 0;
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)

  public:
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT id = AFX_IDW_TOOLBAR);
    // Buttons from toolbars/<id>.toolbar, pictures from bitmaps/<id>.png (square cells side by
    // side, one per button in order). FALSE when the resource is missing.
    BOOL LoadToolBar(UINT resourceId);
    int GetCount() const { return int(m_buttons.size()); }
    UINT GetItemID(int index) const;
    QToolBar* ToolBarWidget() const;
    // Runs the frame's update rule of every button.
    void UpdateButtons();

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    void OnDestroy() override;
    std::vector<UINT> m_buttons;
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)

  public:
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
                UINT id = AFX_IDW_STATUS_BAR);
    // Pane 0 is the message pane; the others show the resource string of their id (or blank
    // for ID_SEPARATOR).
    BOOL SetIndicators(const UINT* ids, int count);
    int GetCount() const { return int(m_panes.size()); }
    BOOL SetPaneText(int index, LPCSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    void SetPaneWidth(int index, int width);
    UINT GetItemID(int index) const;
    QStatusBar* StatusBarWidget() const;

  protected:
    QWidget* CreateWidget(QWidget* parent) override;
    struct Pane {
        UINT id;
        QLabel* label;
    };
    std::vector<Pane> m_panes;
};
