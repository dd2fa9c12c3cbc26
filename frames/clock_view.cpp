/*
 * Shows both players' remaining times, or their fallen flags, as one centred line of text, and
 * turns menu commands into writes to the clock channel. Time, flag, reset and off messages arrive
 * in WindowProc, update m_time, g_fallen or the running setting, and end in ClockText, which
 * composes what DrawClocks paints. The running setting, g_clockShownRunning and the fallen marks
 * are shared state that decides what is shown and which commands apply. OnInitialUpdate must
 * publish the window handle before the view can be found through g_hClockView. Each resize refits
 * the font, and ticks are not drawn while that happens.
 */
#include "frames/clock_view.h"

#include <cstdio>
#include <memory>

#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "core/game_flow.h"
#include "core/user_settings.h"
#include "core/view_handles.h"
#include "core/window_handles.h"
#include "frames/child_frames.h"
#include "frames/clock_settings.h"
#include "frames/main_frame.h"
#include "frames/view_broadcast.h"
#include "platform/afx/automation.h"
#include "platform/afx/client_dc.h"
#include "platform/afx/cstring.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/menu.h"
#include "platform/afx/msgbox.h"
#include "platform/gdi/brush.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/font.h"
#include "resources/string_ids.h"

IMPLEMENT_DYNCREATE(CClockView, CView)

namespace {

// One clock view exists at a time: its marks of fallen flags live beside it.
int g_fallen[2] = {};

constexpr UINT UM_CLOCK_NOTHING_A = 0x414;
constexpr UINT UM_CLOCK_NOTHING_B = 0x416;
// Measuring in FitFont and painting in DrawClocks share these flags, so the fitted width matches
// what is drawn.
constexpr UINT kDrawFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
constexpr int kFlagFallChannel = 8;
constexpr const char* kFlagFallClip = "9207";
constexpr const char* kNetworkRefusal = "Clocks are not implemented for an Internet game.";

core::UserSettings& Settings() {
    return TheApp().m_settings;
}

// Yields null when no handle is published, and also when the handle belongs to a window of another
// class, because of the dynamic_cast.
CClockView* TheClockView() {
    HWND handle = g_hClockView;
    return handle ? dynamic_cast<CClockView*>(CWnd::FromHandle(handle)) : nullptr;
}

// The argument is ignored; the answer is the same string DrawClocks paints, so a script reads what
// the user sees.
std::string ClockAutomation(const std::string&) {
    CClockView* view = TheClockView();
    if (!view)
        return "error no clock view";
    return view->ClockText();
}

}  // namespace

void RegisterClockViewAutomation() {
    win::RegisterAutomationCommand("clock", ClockAutomation);
}

// ---- Life cycle ---------------------------------------------------------------------------------

CClockView::CClockView() : m_pFont(new CFont) {}

CClockView::~CClockView() {
    delete m_pFont;
    m_pFont = nullptr;
    TheApp().ClearViewOpen(kViewClock);
    // A view whose window is already gone has a null m_hWnd and cannot compare handles, so it
    // clears the global as well. This relies on there being one clock view at a time.
    if (g_hClockView.load() == m_hWnd || !m_hWnd)
        g_hClockView = nullptr;
}

// The handle is published first, so the view can be found by the time the clock acts on the
// request to post its times. The first caption comes from the saved mode; later ones come from the
// clock or the settings sheet.
void CClockView::OnInitialUpdate() {
    g_hClockView = m_hWnd;
    SetModeCaption(Settings()[core::kSetClockMode]);
    TheApp().SetViewOpen(kViewClock);
    TheApp().m_clockChannel.Write(kClockCmdPostTimes);
    CView::OnInitialUpdate();
}

// The frame's placement has to be read while its window still exists; ApplyWindowRecord uses the
// same record when the view next opens.
void CClockView::OnDestroy() {
    if (CFrameWnd* frame = GetParentFrame())
        core::GetWindowRecord(frame, &Settings().windows[core::kRecordClock]);
    CView::OnDestroy();
}

bool CClockView::Fallen(int side) {
    return g_fallen[side ? 1 : 0] != 0;
}

// ---- Captions -----------------------------------------------------------------------------------

const char* CClockView::ModeCaption(int mode) {
    switch (mode) {
        case kClockSuddenDeath:
            return "Clock Mode: Sudden Death";
        case kClockFischer:
            return "Clock Mode: Fischer";
        case kClockOnePeriod:
        case kClockTwoPeriods:
        case kClockThreePeriods:
            return "Clock Mode: Multiperiod";
        case kClockHourGlass:
            return "Clock Mode: Hour Glass";
        default:
            return "Clock";
    }
}

void CClockView::SetModeCaption(int mode) {
    SetWindowText(ModeCaption(mode));
    if (CFrameWnd* frame = GetParentFrame())
        frame->SetWindowText(ModeCaption(mode));
}

// ---- Drawing ------------------------------------------------------------------------------------

std::string CClockView::ClockText() const {
    // The order of the tests matters: the off text hides times and marks alike, but not in a
    // profile game, and two fallen flags give one single mark instead of two.
    if (Settings()[core::kSetClockRunning] == 0 && !TheApp().m_profileGame)
        return LoadResourceText(kTextClockOff);
    if (g_fallen[0] && g_fallen[1])
        return LoadResourceText(kTextClockFallen);
    std::string parts[2];
    for (int side = 0; side < 2; ++side) {
        if (g_fallen[side]) {
            parts[side] = LoadResourceText(kTextClockFallen);
            continue;
        }
        char line[128];
        // Two digits are a minimum width, not a limit: 1, 5, 9 prints as 01:05:09, while 100 hours
        // prints as 100:00:00.
        std::snprintf(line, sizeof line, "%s  %02d:%02d:%02d",
                      LoadResourceText(side ? kTextClockBlack : kTextClockWhite).c_str(),
                      m_time[side][0], m_time[side][1], m_time[side][2]);
        parts[side] = line;
    }
    return parts[0] + "    " + parts[1];
}

void CClockView::DrawClocks(CDC* dc) {
    if (!dc)
        return;
    // Until a font has been created the device context keeps its own font. The old font is
    // selected back at the end because CreateClockFont deletes m_pFont, which must not still be
    // selected then.
    CFont* old = m_pFont->GetSafeHandle() ? dc->SelectObject(m_pFont) : nullptr;
    CRect rect = m_client;
    // The whole line goes at once: a shorter text (a fallen mark) leaves nothing of the last.
    CBrush background(dc->GetBkColor());
    dc->FillRect(&rect, &background);
    const std::string text = ClockText();
    dc->DrawText(text.c_str(), int(text.size()), &rect, kDrawFormat);
    if (old)
        dc->SelectObject(old);
}

void CClockView::OnDraw(CDC* dc) {
    DrawClocks(dc);
}

// ---- The font fit -------------------------------------------------------------------------------

int CClockView::FitFontHeight(int clientWidth, const std::function<int(int)>& measureWidth) {
    int height = 2;
    for (;;) {
        height += 10;
        const int width = measureWidth(height);
        if (height > 200) {
            height = 20;
            break;
        }
        if (width >= clientWidth)
            break;
    }
    return height - 10;
}

// Replaces the font object, so no device context may have the old one selected when this is
// called.
void CClockView::CreateClockFont(int height) {
    delete m_pFont;
    m_pFont = new CFont;
    m_pFont->CreateFont(height, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
}

void CClockView::FitFont() {
    // Borrows the mouse flag to make OnClockTime drop ticks while m_pFont is being replaced by
    // trial sizes.
    m_mouseDown = 1;
    GetClientRect(&m_client);
    char sample[128];
    // Zeros stand in for the real times, so the fitted size depends on the labels and the window
    // width, not on the current time.
    std::snprintf(sample, sizeof sample, "%s  00:00:00    %s  00:00:00",
                  LoadResourceText(kTextClockWhite).c_str(),
                  LoadResourceText(kTextClockBlack).c_str());
    CClientDC dc(this);
    m_fontHeight = FitFontHeight(m_client.Width(), [&](int height) {
        CreateClockFont(height);
        CFont* old = dc.SelectObject(m_pFont);
        CRect measured = m_client;
        dc.DrawText(sample, -1, &measured, DT_CALCRECT | kDrawFormat);
        // Deselecting here lets the next trial delete this font.
        if (old)
            dc.SelectObject(old);
        return measured.Width();
    });
    // The last trial left its own, larger font in m_pFont, so the chosen height has to be created
    // again.
    CreateClockFont(m_fontHeight);
    m_mouseDown = 0;
}

void CClockView::ApplyWindowRecord() {
    CFrameWnd* frame = GetParentFrame();
    if (!frame)
        return;
    if (auto* child = dynamic_cast<CChildFrame*>(frame)) {
        // The size limits are set before the frame is placed, and only a CChildFrame takes them;
        // any other frame is just placed.
        child->SetMinTrackSize(kMinTrack.cx, kMinTrack.cy);
        child->SetMaxTrackSize(kMaxTrack.cx, kMaxTrack.cy);
    }
    PlaceFrameFromRecord(frame, Settings().windows[core::kRecordClock]);
}

void CClockView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    if (m_firstSize) {
        // Cleared before the frame is placed, since moving it can send another size message into
        // this method and would otherwise apply the record again.
        m_firstSize = 0;
        ApplyWindowRecord();
    } else if (HWND board = g_hBoardView) {
        ::PostMessage(board, WM_PAINT, 0, 0);
    }
    FitFont();
}

// ---- Messages -----------------------------------------------------------------------------------

LRESULT CClockView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Messages common to the game views are answered first; the clock's own cases see only what is
    // left.
    if (LRESULT answer = 0; AnswerGameViewMessage(*this, message, kViewClock, &answer))
        return answer;
    switch (message) {
        case UM_CLOCK_NOTHING_A:
        case UM_CLOCK_NOTHING_B:
            return 0;
        case UM_CLOCK_RESET:
            // A reset means fresh times for both sides, so both marks go, and the right-click menu
            // returns to its running version.
            g_fallen[0] = g_fallen[1] = 0;
            g_clockShownRunning = 1;
            SetModeCaption(TheClock().GetMode());
            Invalidate();
            return 0;
        case UM_CLOCK_TIME:
            OnClockTime(int(wParam), int64_t(lParam));
            return 0;
        case UM_CLOCK_FLAG:
            OnClockFlag(int(wParam));
            return 0;
        case UM_CLOCK_OFF:
            // With this setting at 0, ClockText gives the off text unless a profile game is on,
            // and OnSetTime refuses to open its dialog.
            Settings()[core::kSetClockRunning] = 0;
            UpdateWindow();
            Invalidate(TRUE);
            return 0;
        default:
            return CView::WindowProc(message, wParam, lParam);
    }
}

// Stores the time and paints at once through a client device context, without waiting for a paint
// message. A tick that comes while m_mouseDown is set is dropped whole, and a negative time counts
// as zero.
void CClockView::OnClockTime(int side, int64_t seconds) {
    if (m_mouseDown)
        return;  // the next tick redraws
    if (seconds < 0)
        seconds = 0;
    // Whole hours: a set time may reach 100 hours.
    int* t = m_time[side ? 1 : 0];
    // 3725 seconds gives 1 hour, 62 % 60 = 2 minutes and 5 seconds.
    t[0] = int(seconds / 3600);
    t[1] = int(seconds / 60 % 60);
    t[2] = int(seconds % 60);
    CClientDC dc(this);
    DrawClocks(&dc);
}

// The game kind outranks the user's setting: a network game takes no action here, a profile game
// is lost on time, and only otherwise does the setting choose between the notice and a plain
// redraw.
FlagFallAction CClockView::DecideFlagFall(bool networkGame, bool profileGame, bool expiredNotice) {
    if (networkGame)
        return FlagFallAction::kNothing;
    if (profileGame)
        return FlagFallAction::kLossOnTime;
    return expiredNotice ? FlagFallAction::kNotice : FlagFallAction::kRedraw;
}

void CClockView::OnClockFlag(int side) {
    side = side ? 1 : 0;
    // Marked before the action is chosen, so any later drawing shows the fallen flag, even in a
    // network game, where nothing is redrawn from here. The sound likewise does not depend on the
    // kind of game.
    g_fallen[side] = 1;
    CChessApp& app = TheApp();
    if (Settings()[core::kSetFlagFallSound])
        app.PlayClip(kFlagFallChannel, kFlagFallClip, 0, 0);
    switch (DecideFlagFall(app.m_networkGame != 0, app.m_profileGame != 0,
                           Settings()[core::kSetTimeExpiredBox] != 0)) {
        case FlagFallAction::kNothing:
            return;
        case FlagFallAction::kLossOnTime:
            Invalidate(TRUE);
            PostGameCommand(kCmdTimeLoss);
            return;
        case FlagFallAction::kRedraw:
            Invalidate(TRUE);
            return;
        case FlagFallAction::kNotice: {
            CTimeExpiredDlg notice(this);
            notice.SetSide(side);
            if (notice.DoModal() == IDCANCEL) {
                // Posted rather than sent, so this handler and its dialog are finished before the
                // new game command runs.
                if (CWnd* main = AfxGetMainWnd())
                    main->PostMessage(WM_COMMAND, CClockView::kCmdNewGame, 0);
            } else {
                Invalidate(TRUE);
            }
            return;
        }
    }
}

void CClockView::OnShowWindow(BOOL show, UINT status) {
    CView::OnShowWindow(show, status);
    if (show) {
        SetModeCaption(TheClock().GetMode());
        TheApp().SetViewOpen(kViewClock);
    } else {
        TheApp().ClearViewOpen(kViewClock);
    }
}

// Holding the left button freezes the display, because OnClockTime skips its work until the button
// is released.
void CClockView::OnLButtonDown(UINT flags, POINT point) {
    m_mouseDown = 1;
    CView::OnLButtonDown(flags, point);
}

void CClockView::OnLButtonUp(UINT flags, POINT point) {
    m_mouseDown = 0;
    CView::OnLButtonUp(flags, point);
}

void CClockView::OnRButtonDown(UINT, POINT point) {
    CChessApp& app = TheApp();
    if (app.m_profileGame) {
        AfxMessageBox(kTextClockInProfileGame);
        return;
    }
    if (app.m_networkGame) {
        AfxMessageBox(kNetworkRefusal);
        return;
    }
    CMenu menu;
    if (!menu.LoadMenu(g_clockShownRunning ? IDR_CLOCK_RUNNING_MENU : IDR_CLOCK_PAUSED_MENU))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    // TrackPopupMenu expects screen coordinates, while the mouse message gives client ones. The
    // chosen command comes back to this view and goes through OnCommandTable.
    ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// ---- Commands -----------------------------------------------------------------------------------

BOOL CClockView::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CClockView> table[] = {
        win::OnCommand<CClockView>(CClockView::kCmdSettings, &CClockView::OnClockSettings),
        win::OnCommand<CClockView>(CClockView::kCmdNothing, &CClockView::OnNothing),
        win::OnCommand<CClockView>(CClockView::kCmdPause, &CClockView::OnPause),
        win::OnCommand<CClockView>(CClockView::kCmdResume, &CClockView::OnResume),
        win::OnCommand<CClockView>(CClockView::kCmdCompact, &CClockView::OnCompact),
        win::OnCommand<CClockView>(CClockView::kCmdLarge, &CClockView::OnLarge),
        win::OnCommand<CClockView>(CClockView::kCmdSetWhite, &CClockView::OnSetWhiteTime),
        win::OnCommand<CClockView>(CClockView::kCmdSetBlack, &CClockView::OnSetBlackTime),
        win::OnCommandRange<CClockView>(ID_FILE_NEW, ID_FILE_OPEN, &CClockView::OnFileCommand),
        win::OnCommandRange<CClockView>(ID_FILE_SAVE, ID_FILE_SAVE_AS, &CClockView::OnFileCommand),
    };
    // The base class is asked only when no table entry handled the command.
    return win::DispatchCommand<CClockView>(this, table, id, code, cmdUI) ||
           CView::OnCommandTable(id, code, cmdUI);
}

void CClockView::OnFileCommand(UINT id) {
    RunGameFileCommand(id);
}

void CClockView::OnPause() {
    PauseClock();
}

void CClockView::OnResume() {
    ResumeClock();
}

// Resizing the frame leads to OnSize, which fits the font to the new width; the same holds for
// OnLarge.
void CClockView::OnCompact() {
    if (CFrameWnd* frame = GetParentFrame())
        frame->MoveWindow(0, 0, 194, 46, TRUE);
}

void CClockView::OnLarge() {
    if (CFrameWnd* frame = GetParentFrame())
        frame->MoveWindow(0, 0, 464, 70, TRUE);
}

void CClockView::OnSetWhiteTime() {
    OnSetTime(0);
}

void CClockView::OnSetBlackTime() {
    OnSetTime(1);
}

// Side 0 is White and 1 is Black. Nothing happens while the clock is switched off or if the dialog
// is cancelled; otherwise the side's fallen mark is removed, since it has time again.
void CClockView::OnSetTime(int side) {
    if (Settings()[core::kSetClockRunning] == 0)
        return;
    CSetTimeDlg dialog(this);
    if (dialog.DoModal() != IDOK)
        return;
    // The clock thread charges the same field at each tick: the new time is set there.
    ChessClock::SendSetTime(TheApp().m_clockChannel, side, dialog.m_result);
    g_fallen[side] = 0;
}

void CClockView::OnClockSettings() {
    CClockModePS sheet(this);
    // Cancel sends nothing, but a clock shown as paused is resumed after either answer.
    if (sheet.DoModal() == IDOK)
        SendClockSettings(sheet, TheApp().m_clockChannel);
    if (!g_clockShownRunning)
        ResumeClock();
}

// Builds the settings command: mode, number of values, then one byte for each value. Sudden death
// at 0:05:00 gives mode, 3, 0, 5, 0. Fischer carries five values, with no increment hours, and
// hour glass two, with no hours. A mode not listed sends just itself and a zero count.
std::vector<uint8_t> CClockView::SettingsCommandBytes(const CClockModePS& sheet) {
    const int mode = sheet.GetMode();
    std::vector<int> values;
    auto hms = [&](ClockHms t) { values.insert(values.end(), {t.hours, t.minutes, t.seconds}); };
    switch (mode) {
        case kClockSuddenDeath:
        case kClockTimePerMove:
            hms(sheet.GetTime1());
            break;
        case kClockFischer:
            hms(sheet.GetTime1());
            values.insert(values.end(),
                          {sheet.GetIncrement().minutes, sheet.GetIncrement().seconds});
            break;
        case kClockOnePeriod:
        case kClockTwoPeriods:
        case kClockThreePeriods:
            hms(sheet.GetTime1());
            hms(sheet.GetTime2());
            hms(sheet.GetTime3());
            values.insert(values.end(), {sheet.GetMoves1(), sheet.GetMoves2()});
            break;
        case kClockHourGlass:
            values.insert(values.end(), {sheet.GetTime1().minutes, sheet.GetTime1().seconds});
            break;
        default:
            break;
    }
    ClockSettingsArgs args;
    args.bytes[0] = int8_t(mode);
    args.bytes[1] = int8_t(values.size());
    // Each value is cut to one byte, so an unset -1 travels as 0xFF.
    for (size_t i = 0; i < values.size(); ++i)
        args.bytes[2 + i] = int8_t(uint8_t(values[i]));
    size_t count = 2 + values.size();
    // Only the multi-period modes reach 11 values: three times of three fields plus two move
    // counts. They also pass the counts through SetMoves and send the whole argument block, not
    // just the 13 bytes filled so far.
    if (values.size() == 11) {
        args.SetMoves(sheet.GetMoves1(), sheet.GetMoves2());
        count = sizeof args.bytes;
    }
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(args.bytes[i]);
    return bytes;
}

void CClockView::SendClockSettings(const CClockModePS& sheet, ClockChannel& channel) {
    // The caption uses the sheet's mode because the clock has not yet received the command.
    SetModeCaption(sheet.GetMode());
    const std::vector<uint8_t> bytes = SettingsCommandBytes(sheet);
    channel.Write(kClockCmdSettings, bytes.data(), bytes.size());
}

// ---- The dialogs --------------------------------------------------------------------------------

void CSetTimeDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, 1232, m_hours);
    // Each range check must directly follow its own field's transfer, as it reports failure on the
    // control transferred last.
    DDV_MinMaxInt(dx, m_hours, 0, 100);
    DDX_Text(dx, 1233, m_minutes);
    DDV_MinMaxInt(dx, m_minutes, 0, 59);
    DDX_Text(dx, 1234, m_seconds);
    DDV_MinMaxInt(dx, m_seconds, 0, 59);
}

void CSetTimeDlg::OnOK() {
    // A failed transfer or range check leaves the dialog open, with m_result unchanged.
    if (!UpdateData(TRUE))
        return;
    // The first argument is days. OnSetTime reads this result after IDOK.
    m_result = CTimeSpan(0, m_hours, m_minutes, m_seconds);
    CDialog::OnOK();
}

BOOL CTimeExpiredDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    CString text;
    // The side must be set before DoModal, since the text is chosen once, here.
    text.LoadString(m_side ? kTextBlackTimeExpired : kTextWhiteTimeExpired);
    SetDlgItemText(IDC_TIME_EXPIRED_TEXT, text);
    return TRUE;
}
