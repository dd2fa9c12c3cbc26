// The child frames of the game views: the bounded child frame of the clock and captures views,
// the board frame (closing it asks to quit the program), the title frames of the move list and
// the variation list, the move list's status line, and a toolbar frame nothing creates.
#pragma once

#include "platform/afx/control_bar.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/status_bar_ctrl.h"
#include "resources/string_ids.h"

// A child frame that the user can resize only between the minimum and maximum track sizes its
// view sets; it has no maximize box and a black background.
class CChildFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CChildFrame)

  public:
    static constexpr int kDefaultMinSize = 32;
    static constexpr int kDefaultMaxWidth = 640;
    static constexpr int kDefaultMaxHeight = 480;

    BOOL LoadFrame(UINT resourceId, DWORD style = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                   CWnd* parent = nullptr, CCreateContext* context = nullptr) override;
    void SetMinTrackSize(int width, int height);
    void SetMaxTrackSize(int width, int height);
    SIZE MinTrackSize() const { return SIZE{m_minWidth, m_minHeight}; }
    SIZE MaxTrackSize() const { return SIZE{m_maxWidth, m_maxHeight}; }
    // Sets the frame's text to its view's when they differ, then updates the main title.
    void OnUpdateFrameTitle(BOOL addToTitle) override;

    // The window style of these frames: child, visible, caption, system menu, thick frame and
    // minimize box (no maximize box).
    static constexpr DWORD kStyle = 0x50CE0000;

  protected:
    BOOL OnEraseBkgnd() override;
    void OnGetMinMaxInfo(MINMAXINFO* info) override;
    // Gives the frame's window the sizes WM_GETMINMAXINFO reports.
    void ApplyTrackSizes();

    int m_minWidth = kDefaultMinSize;
    int m_minHeight = kDefaultMinSize;
    int m_maxWidth = kDefaultMaxWidth;
    int m_maxHeight = kDefaultMaxHeight;
};

// The board's frame: its title never changes, and closing it asks whether to quit, then hands
// the question on to the main window.
class CBoardFrame : public CChildFrame {
    DECLARE_DYNCREATE(CBoardFrame)

  public:
    void OnUpdateFrameTitle(BOOL) override {}

  protected:
    void OnClose() override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnFileNew() {}
    void OnFileOpen();
    void OnFileClose() { OnClose(); }
};

// An ordinary resizable child frame whose title follows its view's window text.
class CTitleChildWnd : public CMDIChildWnd {
    DECLARE_DYNCREATE(CTitleChildWnd)

  public:
    void OnUpdateFrameTitle(BOOL addToTitle) override;
};

// The move list's one-part status line.
class CMoveStatusBarCtrl : public CStatusBarCtrl {};

// A child frame with a toolbar of its own; no template names it.
class CBoardChildWnd : public CChildFrame {
    DECLARE_DYNCREATE(CBoardChildWnd)

  public:
    void ShowToolBar();

  protected:
    int OnCreate(CREATESTRUCT* cs) override;
    CToolBar m_wndToolBar;
};

namespace frames {
// The shared title rule of the child frames: when `addToTitle` and the frame has a document,
// the frame takes its active view's window text if it differs; the main frame's title is
// updated in any case.
void UpdateChildTitle(CMDIChildWnd* frame, BOOL addToTitle);
}  // namespace frames
