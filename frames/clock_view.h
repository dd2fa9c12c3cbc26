// The clock view: both players' remaining times, large and centred in one line, redrawn at each
// tick of the clock thread. Its context menu pauses and resumes the clock, sets a side's time,
// resizes the window and opens the clock settings sheet, whose result it sends to the clock
// thread. At a flag fall it plays the flag-fall sound and ends a profile game on time or shows
// the time-expired notice.
#pragma once

#include <functional>
#include <string>

#include "platform/afx/dialog.h"
#include "platform/afx/rect.h"
#include "platform/afx/time_span.h"
#include "platform/afx/view.h"

class CClockModePS;
class CFont;
class ClockChannel;

constexpr UINT IDR_CLOCK_RUNNING_MENU = 212;
constexpr UINT IDR_CLOCK_PAUSED_MENU = 246;
constexpr UINT IDD_SET_TIME = 357;
constexpr UINT IDD_TIME_EXPIRED = 358;
constexpr UINT IDC_TIME_EXPIRED_TEXT = 1303;

// What a flag fall leads to, after the mark and the sound.
enum class FlagFallAction {
    kNothing,     // a network game: the peer's clock decides
    kLossOnTime,  // a profile game: invalidate and game command 48
    kRedraw,      // the time-expired notice is off
    kNotice,      // CTimeExpiredDlg
};

class CClockView : public CView {
    DECLARE_DYNCREATE(CClockView)

  public:
    // The view's commands (from its context menus; the main frame's clock settings forwards
    // to the first).
    static constexpr UINT kCmdSettings = 32839;
    static constexpr UINT kCmdNothing = 32840;
    static constexpr UINT kCmdPause = 32879;
    static constexpr UINT kCmdResume = 32881;
    static constexpr UINT kCmdCompact = 32885;
    static constexpr UINT kCmdLarge = 32886;
    static constexpr UINT kCmdSetWhite = 32904;
    static constexpr UINT kCmdSetBlack = 32905;
    // The main frame's new game, which the time-expired notice's Cancel asks for.
    static constexpr UINT kCmdNewGame = 32771;

    // Frame track sizes set at the first size.
    static constexpr SIZE kMinTrack{140, 56};
    static constexpr SIZE kMaxTrack{640, 100};

    CClockView();
    ~CClockView() override;

    void OnInitialUpdate() override;
    void OnDraw(CDC* dc) override;
    // Draws the line of both clocks into `dc` with the clock font.
    void DrawClocks(CDC* dc);
    // The text DrawClocks draws.
    std::string ClockText() const;
    // Sets the caption for `mode` on the view and its frame.
    void SetModeCaption(int mode);
    static const char* ModeCaption(int mode);

    // The font fit: the trial height grows by 10 from 2 while the sample line measured at that
    // height (`measureWidth`) stays narrower than `clientWidth`; a trial above 200 gives up with
    // 20. The height to use: the last trial minus 10.
    static int FitFontHeight(int clientWidth, const std::function<int(int height)>& measureWidth);
    static FlagFallAction DecideFlagFall(bool networkGame, bool profileGame, bool expiredNotice);
    // The value bytes of clock command 7 for the sheet's result: mode, count, values, and
    // the two move counts whole in the spare bytes (ClockSettingsArgs).
    static std::vector<uint8_t> SettingsCommandBytes(const CClockModePS& sheet);
    // Sends the sheet's result to the clock as command 7 and sets both captions.
    void SendClockSettings(const CClockModePS& sheet, ClockChannel& channel);

    // Whether a side's flag has fallen since the last reset or time setting.
    static bool Fallen(int side);
    int FontHeight() const { return m_fontHeight; }
    int Hours(int side) const { return m_time[side][0]; }

  protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnSize(UINT type, int cx, int cy) override;
    void OnDestroy() override;
    void OnShowWindow(BOOL show, UINT status) override;
    void OnLButtonDown(UINT flags, POINT point) override;
    void OnLButtonUp(UINT flags, POINT point) override;
    void OnRButtonDown(UINT flags, POINT point) override;

    void OnClockTime(int side, int64_t seconds);
    void OnClockFlag(int side);
    void OnClockSettings();
    void OnNothing() {}
    void OnPause();
    void OnResume();
    void OnCompact();
    void OnLarge();
    void OnSetWhiteTime();
    void OnSetBlackTime();
    void OnSetTime(int side);
    void OnFileCommand(UINT id);

  private:
    void CreateClockFont(int height);
    void FitFont();
    void ApplyWindowRecord();

    int m_time[2][3] = {};  // hours, minutes, seconds of White and Black
    CFont* m_pFont = nullptr;
    CRect m_client;
    int m_mouseDown = 0;
    int m_firstSize = 1;
    int m_fontHeight = 0;
};

// The automation verb "clock": the text the clock view draws ("error no clock view" while there
// is none).
void RegisterClockViewAutomation();

// Asks for hours (0-100), minutes and seconds (0-59); OK gives the span.
class CSetTimeDlg : public CDialog {
  public:
    explicit CSetTimeDlg(CWnd* parent = nullptr) : CDialog(IDD_SET_TIME, parent) {}
    void OnOK() override;

    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;
    CTimeSpan m_result;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
};

// Tells that a side's time has run out; OK goes on, Cancel asks for a new game.
class CTimeExpiredDlg : public CDialog {
  public:
    explicit CTimeExpiredDlg(CWnd* parent = nullptr) : CDialog(IDD_TIME_EXPIRED, parent) {}
    void SetSide(int side) { m_side = side; }
    BOOL OnInitDialog() override;

  private:
    int m_side = 0;
};
