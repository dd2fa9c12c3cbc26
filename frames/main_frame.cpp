/*
 * Runs the program's main window: it restores and saves the window's placement, sets up the
 * toolbars, status bar and sound, passes palette messages on to the views, and shuts the program
 * down. CMDIRememberFrame keeps the placement in the profile, and CMainFrame builds on it. The
 * game flow reaches the window through hooks that CMainFrame::OnCreate installs. Closing is
 * strictly ordered: questions first, then CloseDown stops the game thread before it clears the
 * history and stops the sound, and the base class closes the window last.
 */
#include "frames/main_frame.h"

#include <signal.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/player_history.h"
#include "core/view_handles.h"
#include "frames/captures_view.h"
#include "frames/chat_dialog.h"
#include "frames/child_frames.h"
#include "frames/program_icon.h"
#include "frames/view_broadcast.h"
#include "media/video_player.h"
#include "platform/afx/client_dc.h"
#include "platform/afx/common_controls.h"
#include "platform/afx/cursor.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/view.h"
#include "platform/gdi/gdi_types.h"
#include "platform/help/help.h"
#include "platform/win/debug.h"
#include "platform/win/window.h"

IMPLEMENT_DYNCREATE(CMDIRememberFrame, CMDIFrameWnd)
IMPLEMENT_DYNCREATE(CMainFrame, CMDIRememberFrame)

int PresentationSpeed = 1;
// Both values run from 0 to 2 and count against the order of the lists: Slow or Brief is 2, Normal
// is 1, Fast or Thorough is 0. The start value 1 matches the middle item AddCombo selects.
int PresentationDetail = 1;

namespace {

constexpr UINT ID_QUIT_COMMAND = 10;  // the game loop's command to end

const char kPaletteWarning[] =
    "Warning:\nWe strongly suggest you switch your display settings to 256 colors.  You may "
    "continue and run Kestrix in High Color (16-bit color); however, the application is "
    "optimized for 256 colors (8-bit color).  Particularly on certain lower-performance "
    "systems, proceeding in High Color may cause animation, color, and sound degradation.  The "
    "speed of moving chess pieces may also be adversely affected.";

const char kSoundWarning[] =
    "Warning: could not initialize sound device!\nClose other applications that might be using "
    "the sound device and run Kestrix again.\n\nIf that fails, try re-installing DirectX.  (Run "
    "DxSetup.exe from the DIRECTX folder on the INSTALL disc).";

bool BoardVisible() {
    // Copied once, so the null test and the lookup see the same handle even if the global changes
    // in between.
    HWND handle = g_hBoardView;
    CWnd* board = handle ? CWnd::FromHandle(handle) : nullptr;
    return board && board->IsWindowVisible();
}

// What the game flow shows through the main window: the status bar's first pane, the wait
// cursor while the game thread is asked, and a repaint of the whole window.
// The standard wait pointer's resource.
constexpr UINT kWaitCursor = 32514;

CMainFrame* TheMainFrame() {
    // Gives null when there is no main window yet or it is of another class, so callers must test
    // the result.
    return dynamic_cast<CMainFrame*>(AfxGetMainWnd());
}

// The lambdas capture nothing, so the cursor state they share has to be static. Each hook looks
// the main window up when it is called and does nothing if it is missing.
void InstallFrameFlowHooks() {
    static HCURSOR s_beforeWait;
    static int s_waitDepth;
    GameFlowHooks& hooks = FlowHooks();
    hooks.setStatusBarText = [](const char* text) {
        CMainFrame* frame = TheMainFrame();
        // The hook may run before the status bar exists; null text clears the pane.
        if (frame && frame->StatusBar().GetSafeHwnd())
            frame->StatusBar().SetPaneText(0, text ? text : "");
    };
    hooks.beginWaitCursor = [] {
        static HCURSOR wait = LoadCursorResource(kWaitCursor);
        // Waits may be nested, and only the outermost pair touches the cursor. Begin, begin, end,
        // end takes the depth 1, 2, 1, 0: the old cursor is saved at the first begin and put back
        // at the last end.
        if (s_waitDepth++ == 0)
            s_beforeWait = SetCursor(wait);
    };
    hooks.endWaitCursor = [] {
        // An end without a begin is ignored, so the depth cannot go below zero.
        if (s_waitDepth > 0 && --s_waitDepth == 0)
            SetCursor(s_beforeWait);
    };
    hooks.capturesNewGame = CapturesNewGameHook;
    hooks.repaintMainWindow = [] {
        if (CMainFrame* frame = TheMainFrame(); frame && frame->GetSafeHwnd()) {
            frame->Invalidate(TRUE);
            // Paints at once instead of leaving it to the next idle moment of the message loop.
            frame->UpdateWindow();
        }
    };
}

}  // namespace

// ---- CMDIRememberFrame -------------------------------------------------------------------------

CMDIRememberFrame::CMDIRememberFrame() = default;

std::string CMDIRememberFrame::FormatRect(const RECT& r) {
    // Room for four full 32-bit numbers: a coordinate of any size is written whole.
    char text[48];
    // The longest number, -2147483648, takes 11 characters: four of them, three spaces and the
    // closing zero make exactly 48. A left edge of 10 is written "0010" and one of -8 "-008".
    std::snprintf(text, sizeof text, "%04d %04d %04d %04d", int(r.left), int(r.top), int(r.right),
                  int(r.bottom));
    return text;
}

// Reads back what FormatRect writes and leaves *rect untouched on failure. The stream reads
// decimal, so the leading zeros of "0010" do not turn it into an octal number.
bool CMDIRememberFrame::ParseRect(const std::string& text, RECT* rect) {
    std::istringstream in(text);
    // Wider than a coordinate, so a number beyond 32 bits is read whole and then refused by the
    // range test.
    long long v[4];
    for (long long& x : v)
        if (!(in >> x) || x < INT32_MIN || x > INT32_MAX)
            return false;
    std::string rest;
    // A fifth item after the four numbers makes the text invalid.
    if (in >> rest)
        return false;
    *rect = RECT{LONG(v[0]), LONG(v[1]), LONG(v[2]), LONG(v[3])};
    return true;
}

// The first activation restores the stored placement, and later ones go straight to the base
// class. A missing or unreadable rectangle also falls back to the base, so a first run shows the
// window in the ordinary way.
void CMDIRememberFrame::ActivateFrame(int command) {
    if (!m_firstActivation) {
        CMDIFrameWnd::ActivateFrame(command);
        return;
    }
    // Cleared before any early return, so the profile is consulted just once.
    m_firstActivation = 0;
    CWinApp* app = AfxGetApp();
    std::string text =
        app ? std::string(app->GetProfileString(m_section.c_str(), m_rectEntry.c_str(), "")) : "";
    RECT normal;
    // A null app leaves the text empty and returns here, which is why app is used without a test
    // below.
    if (text.empty() || !ParseRect(text, &normal)) {
        CMDIFrameWnd::ActivateFrame(command);
        return;
    }
    bool iconized = app->GetProfileInt(m_section.c_str(), m_iconizedEntry.c_str(), 0) != 0;
    bool maximized = app->GetProfileInt(m_section.c_str(), m_maximizedEntry.c_str(), 0) != 0;
    WINDOWPLACEMENT wp;
    if (iconized) {
        wp.showCmd = SW_SHOWMINNOACTIVE;
        // A window that was maximized before it was minimized goes back to maximized when the user
        // restores it.
        wp.flags = maximized ? WPF_RESTORETOMAXIMIZED : 0;
    } else if (maximized) {
        wp.showCmd = SW_SHOWMAXIMIZED;
        wp.flags = WPF_RESTORETOMAXIMIZED;
    } else {
        wp.showCmd = SW_SHOWNORMAL;
        wp.flags = 0;
    }
    wp.ptMinPosition = POINT{0, 0};
    wp.ptMaxPosition = POINT{-1, -1};
    wp.rcNormalPosition = normal;
    // Shows the window as well as placing it, so the base ActivateFrame is not called on this
    // path.
    SetWindowPlacement(&wp);
}

void CMDIRememberFrame::OnDestroy() {
    WINDOWPLACEMENT wp;
    CWinApp* app = AfxGetApp();
    // The placement has to be read before the base OnDestroy runs, while the window still exists.
    if (app && GetWindowPlacement(&wp)) {
        int iconized = 0, maximized = 0;
        if (wp.showCmd == SW_SHOWMAXIMIZED) {
            maximized = 1;
        } else if (wp.showCmd == SW_SHOWMINIMIZED) {
            iconized = 1;
            // For a minimized window the flags tell whether it would be restored to maximized.
            // Both entries are then 1, and ActivateFrame turns them back into the same state.
            maximized = wp.flags != 0;
        }
        app->WriteProfileString(m_section.c_str(), m_rectEntry.c_str(),
                                FormatRect(wp.rcNormalPosition).c_str());
        app->WriteProfileInt(m_section.c_str(), m_iconizedEntry.c_str(), iconized);
        app->WriteProfileInt(m_section.c_str(), m_maximizedEntry.c_str(), maximized);
    }
    CMDIFrameWnd::OnDestroy();
}

void CMDIRememberFrame::OnClose() {
    CMDIFrameWnd::OnClose();
}

// ---- CComboToolBar -----------------------------------------------------------------------------

int CComboToolBar::OnCreate(CREATESTRUCT* cs) {
    // The buttons are loaded only after the bar has been created; either failure stops the
    // creation.
    if (CToolBar::OnCreate(cs) == -1 || !LoadToolBar(IDR_COMBOBAR))
        return -1;
    CString caption;
    caption.LoadString(kTextPresentation);
    SetWindowText(caption);
    SetBarStyle(GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    EnableDocking(CBRS_ALIGN_TOP);
    static const char* const speeds[3] = {"Slow", "Normal", "Fast"};
    static const char* const details[3] = {"Brief", "Normal", "Thorough"};
    if (!AddCombo(m_speedCombo, ID_PRESENTATION_SPEED, 5, speeds) ||
        !AddCombo(m_detailCombo, ID_PRESENTATION_DETAIL, 6, details))
        return -1;
    return 0;
}

// Fills a drop-down list with three items and appends it to the toolbar, so the lists stand in the
// order of the calls. The style does not sort, which the handlers rely on when they turn an index
// into a value.
BOOL CComboToolBar::AddCombo(CComboBox& combo, UINT id, int, const char* const items[3]) {
    RECT r{0, 0, 100, 100};
    if (!combo.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | CBS_DROPDOWNLIST, r, this, id))
        return FALSE;
    for (int i = 0; i < 3; ++i)
        combo.AddString(items[i]);
    combo.SetCurSel(1);
    if (QToolBar* tb = ToolBarWidget())
        tb->addWidget(combo.GetWidget());
    return TRUE;
}

// Tries this bar's two lists first and leaves the rest to CToolBar. CBN_SELENDOK comes when the
// user accepts a choice, not when the list is dismissed.
BOOL CComboToolBar::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CComboToolBar> table[] = {
        win::OnNotify<CComboToolBar>(ID_PRESENTATION_SPEED, CBN_SELENDOK,
                                     &CComboToolBar::OnSpeedChosen),
        win::OnNotify<CComboToolBar>(ID_PRESENTATION_DETAIL, CBN_SELENDOK,
                                     &CComboToolBar::OnDetailChosen),
    };
    return win::DispatchCommand<CComboToolBar>(this, table, id, code, cmdUI) ||
           CToolBar::OnCommandTable(id, code, cmdUI);
}

void CComboToolBar::OnSpeedChosen() {
    // "Fast" is item 2 and gives 0, "Slow" is item 0 and gives 2. With nothing selected the index
    // is -1, which max turns into 0, the same as "Slow".
    PresentationSpeed = 2 - std::max(0, m_speedCombo.GetCurSel());
}

void CComboToolBar::OnDetailChosen() {
    PresentationDetail = 2 - std::max(0, m_detailCombo.GetCurSel());
}

// ---- CMainFrame --------------------------------------------------------------------------------

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

// The order of the steps matters: bars exist before their state is loaded, and the disc is checked
// before sound starts. Returning -1 abandons the window, whereas a missing sound device only
// brings a warning.
int CMainFrame::OnCreate(CREATESTRUCT* cs) {
    CChessApp& app = TheApp();
    if (CMDIFrameWnd::OnCreate(cs) == -1)  // 1
        return -1;
    QApplication::setWindowIcon(ProgramIcon());  // every window of the program shows it
    if (!m_wndClient.SubclassMdiClient(this))    // 2
        return -1;

    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM,  // 3
                                      ID_INDICATOR_SCRL};
    if (!m_wndStatusBar.Create(this, WS_CHILD | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(indicators, 4))
        return -1;

    {  // 4
        CClientDC dc(this);
        // A palette of 256 entries marks an 8-bit display. The warning below is for the other
        // displays, and only if its setting is on.
        app.m_paletteDisplay = dc.GetDeviceCaps(SIZEPALETTE) == 256;
    }
    m_helpOpened = 0;  // 5
    m_busy = 0;
    InstallBoardFrameHooks();
    InstallFrameFlowHooks();

    if (!app.m_paletteDisplay && app.m_settings.values[core::kSetPaletteWarning])  // 6
        AfxMessageBox(kPaletteWarning, MB_OK | MB_ICONEXCLAMATION);

    CreateMainToolBar();                // 7
    // Restores the layout that CloseDown saved under the same section name, so the main toolbar
    // must already have been created and docked.
    LoadBarState(kBarSettingsSection);  // 8
    // 9: the common controls need no set-up here.

    if (!app.EnsureDisc(1)) {  // 10
        AfxMessageBox(kTextNoDataDisc, MB_OK);
        return -1;
    }

    // The video player gives the sound devices up while a video plays, and back after.
    VideoPlayer::SetSoundHooks(
        VideoSoundHooks{[] { TheApp().StopSound(); }, [] { TheApp().ResetSoundState(); },
                        [] {
                            CWnd* main = AfxGetMainWnd();
                            // The main window is looked up at each restart, so no window handle is
                            // kept between videos.
                            return TheApp().StartSound(main ? main->m_hWnd : nullptr);
                        }});
    if (!app.StartSound(m_hWnd))  // 11
        AfxMessageBox(kSoundWarning, MB_OK);

    // 12: the class name each engine companion is given (its window is titled after it).
    std::snprintf(app.m_mainWndClassName, 40, "%s", "KestrixMainFrame");
    m_pWidget->resize(1024, 768);  // the size until a stored placement is restored
    return 0;
}

int CMainFrame::CreateMainToolBar() {
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_LEFT, AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return -1;
    m_wndToolBar.SetWindowText("Kestrix");
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY |
                             CBRS_SIZE_DYNAMIC);
    m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY);
    // The frame has to accept docking as well as the bar before DockControlBar can attach it.
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&m_wndToolBar);
    return 0;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PALETTECHANGED:
            return OnPaletteChanged(reinterpret_cast<HWND>(wParam));
        case WM_QUERYNEWPALETTE:
            return OnQueryNewPalette();
        case WM_ENDSESSION:
            // A nonzero wParam means the session really is ending, so the program closes without
            // the questions OnClose asks. The flag keeps a close already under way from running
            // twice.
            if (wParam && !m_closingDown)
                CloseDown();
            return 0;
        default:
            return CMDIRememberFrame::WindowProc(message, wParam, lParam);
    }
}

// A visible board gets the palette message even when another view is active; otherwise the active
// view gets it. With neither, the answer is FALSE.
BOOL CMainFrame::OnPaletteChanged(HWND focusWindow) {
    if (BoardVisible())
        return BOOL(::SendMessage(g_hBoardView.load(), WM_PALETTECHANGED, WPARAM(focusWindow), 0));
    if (CView* v = GetActiveView())
        return BOOL(v->SendMessage(WM_PALETTECHANGED, WPARAM(focusWindow), 0));
    return FALSE;
}

BOOL CMainFrame::OnQueryNewPalette() {
    if (BoardVisible())
        return BOOL(::SendMessage(g_hBoardView.load(), WM_QUERYNEWPALETTE, 0, 0));
    if (CView* v = GetActiveView())
        return BOOL(v->SendMessage(WM_QUERYNEWPALETTE, 0, 0));
    return FALSE;
}

void CMainFrame::OnUpdateFrameTitle(BOOL) {
    // The main caption is the program's name; the children keep their own titles.
}

// Works on the document of the active child window. A view of the class that already exists is
// brought forward, not made twice; a new frame is created only when there is none and a template
// was given.
void CMainFrame::ShowViewOfClass(CDocTemplate* frameTemplate, const CRuntimeClass* viewClass) {
    CMDIChildWnd* child = MDIGetActive();
    if (!child)
        return;
    CDocument* doc = child->GetActiveDocument();
    if (!doc)
        return;
    for (CView* v : doc->Views()) {
        if (v->IsKindOf(viewClass)) {
            if (CFrameWnd* f = v->GetParentFrame())
                f->ActivateFrame(SW_SHOW);
            return;
        }
    }
    if (!frameTemplate)
        return;
    CFrameWnd* frame = frameTemplate->CreateNewFrame(doc, nullptr);
    if (!frame)
        return;
    // The views of the new frame get their first update here, after the frame is attached to the
    // document.
    frameTemplate->InitialUpdateFrame(frame, doc, TRUE);
}

// Besides finding the board view, this hides its frame. If the document has no board view, the
// last view of another class is returned, so a caller must not assume the type; null means no
// document or no views.
CView* CMainFrame::FindBoardView() {
    CMDIChildWnd* child = MDIGetActive();
    CDocument* doc = child ? child->GetActiveDocument() : nullptr;
    if (!doc)
        return nullptr;
    CView* last = nullptr;
    for (CView* v : doc->Views()) {
        last = v;
        if (v->IsKindOf(RUNTIME_CLASS(CChessBdView))) {
            if (CFrameWnd* f = v->GetParentFrame())
                f->ShowWindow(SW_HIDE);
            break;
        }
    }
    return last;
}

void CMainFrame::StopGameThread() {
    CChessApp& app = TheApp();
    // The lock is used only if it was initialized; the quit command is then written under it, as
    // the game thread may be using the block.
    if (app.m_commandLock.impl) {
        EnterCriticalSection(&app.m_commandLock);
        app.m_commandBlock[0] = ID_QUIT_COMMAND;
        LeaveCriticalSection(&app.m_commandLock);
    }
    // Set after the command is stored, so a thread woken by it finds the quit command waiting.
    if (app.m_fanMailEvent)
        SetEvent(app.m_fanMailEvent);
    if (!app.m_gameThread)
        return;
    // Only the messages other threads send are handled while waiting: the game thread may be
    // sending the board a move, and a full message pump would run this window's handlers
    // again while it shuts down.
    HANDLE thread = app.m_gameThread;
    // The wake mask of 0 means that posted input does not end the wait. It ends when the thread
    // finishes or the time runs out.
    DWORD r = MsgWaitForMultipleObjects(1, &thread, FALSE, kGameThreadStopMs, 0);
    if (r == WAIT_OBJECT_0)
        return;
    // An engine that no longer answers holds the game thread: end its process, after which
    // every read of the thread sees the engine gone and the thread ends.
    win::DebugPrintf("close: the game thread did not stop; ending the engine");
    // Both engines are ended, since either may be the one holding the thread. The test for a
    // process id matters: kill with id 0 would signal this program's own process group.
    for (Engine* e : {app.m_pEngine, app.m_pAnalysisEngine})
        if (e && e->GetProcessId())
            ::kill(pid_t(e->GetProcessId()), SIGKILL);
    // A second wait with the same limit, so shutting down can take up to twice kGameThreadStopMs
    // here. Its result is not examined and the close goes on either way.
    MsgWaitForMultipleObjects(1, &thread, FALSE, kGameThreadStopMs, 0);
}

// Asks before closing; a refusal at either question leaves the program running. The chat dialog is
// destroyed before the questions, so it is gone even when the user decides to stay.
void CMainFrame::OnClose() {
    CChessApp& app = TheApp();
    if (m_busy || m_closingDown)  // 1; a close that is under way is not asked again
        return;
    if (g_pChatDialog)  // 2: the chat dialog goes (its Cancel would keep it)
        g_pChatDialog->DestroyWindow();
    if (!app.ConfirmExit())  // 3
        return;
    if (AfxMessageBox(kTextConfirmQuit, MB_YESNO) == IDNO)  // 4
        return;
    CloseDown();
}

// The part of closing that asks for no consent, shared by OnClose and the end of the session. Once
// entered it runs to the end.
void CMainFrame::CloseDown() {
    CChessApp& app = TheApp();
    // Set first, because the message boxes and waits below let further messages in, and another
    // close request must then be turned away.
    m_closingDown = true;
    if (m_helpOpened) {  // 5: the help window closes with the program
        const std::string help = std::string(app.m_dataFolder) + "kestrix.hlp";
        WinHelp(GetSafeHwnd(), help.c_str(), HELP_QUIT, 0);
        m_helpOpened = 0;
    }

    // Worked out before the thread is resumed, since it describes the paused state that
    // ResumeGameThread ends.
    bool pausedAgainstModeZero =  // 6
        app.m_gameThreadSuspended && app.m_pEngine && app.m_pEngine->GetMode() == 0;
    // A suspended thread could not act on the quit command, so it has to run again before
    // StopGameThread.
    app.ResumeGameThread();
    if (pausedAgainstModeZero) {
        AfxMessageBox(kTextPausedGameEnds, MB_OK);
        app.StartTwoPlayerGame();
    }

    StopGameThread();            // 7
    // Comes after the wait for the game thread, so that the thread is not still using the history
    // when it is taken away.
    SetCurrentHistory(nullptr);  // 8
    if (app.m_userHasMoved)      // 9
        app.ClearShownPosition();
    app.StopSound();                    // 10
    // The bars must still exist for their layout to be saved.
    SaveBarState(kBarSettingsSection);  // 11
    // Goes to the base class directly: CMainFrame::OnClose would turn the call away now that
    // m_closingDown is set. The window's placement is saved later, in OnDestroy.
    CMDIRememberFrame::OnClose();       // 12
}
