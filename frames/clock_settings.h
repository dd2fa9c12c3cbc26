// The "Clock Settings" sheet: a first page that picks the clock mode and the two flag-fall
// options, and beside it the chosen mode's own page (sudden death, Fischer, multi-period or hour
// glass), one at a time. The sheet only collects the values; the clock view sends them to the
// clock, and the sheet stores the chosen mode (settings word 21) on OK.
#pragma once

#include "platform/afx/prop_sheet.h"

constexpr UINT IDD_CLOCK_MULTI_PERIOD = 240;
constexpr UINT IDD_CLOCK_SUDDEN_DEATH = 241;
constexpr UINT IDD_CLOCK_HOUR_GLASS = 243;
constexpr UINT IDD_CLOCK_MAIN = 244;
constexpr UINT IDD_CLOCK_FISCHER = 245;

constexpr UINT IDC_CLOCK_HELP = 1221;
// The first page.
constexpr UINT IDC_CLOCK_SUDDEN = 1216;
constexpr UINT IDC_CLOCK_FISCHER = 1217;
constexpr UINT IDC_CLOCK_MULTI = 1218;
constexpr UINT IDC_CLOCK_HOURGLASS = 1219;
constexpr UINT IDC_CLOCK_NONE = 1033;
constexpr UINT IDC_CLOCK_FLAG_SOUND = 1015;
constexpr UINT IDC_CLOCK_EXPIRED_NOTICE = 1014;
// The mode pages' radio buttons and edits.
constexpr UINT IDC_CLOCK_RADIO_A = 1225;
constexpr UINT IDC_CLOCK_RADIO_B = 1226;
constexpr UINT IDC_CLOCK_RADIO_CUSTOM = 1227;
constexpr UINT IDC_CLOCK_RADIO_C = 1229;
constexpr UINT IDC_CLOCK_ONE_PERIOD = 1235;
constexpr UINT IDC_CLOCK_TWO_PERIODS = 1301;
constexpr UINT IDC_CLOCK_THREE_PERIODS = 1302;
constexpr UINT IDC_CLOCK_HOURS = 1232;
constexpr UINT IDC_CLOCK_MINUTES = 1233;
constexpr UINT IDC_CLOCK_SECONDS = 1234;
constexpr UINT IDC_CLOCK_INC_MINUTES = 1124;
constexpr UINT IDC_CLOCK_INC_SECONDS = 1125;
constexpr UINT IDC_CLOCK_MOVES1 = 1236;
constexpr UINT IDC_CLOCK_MOVES2 = 1237;
constexpr UINT IDC_CLOCK_P2_HOURS = 1238;
constexpr UINT IDC_CLOCK_P2_MINUTES = 1239;
constexpr UINT IDC_CLOCK_P2_SECONDS = 1240;
constexpr UINT IDC_CLOCK_P3_HOURS = 1241;
constexpr UINT IDC_CLOCK_P3_MINUTES = 1242;
constexpr UINT IDC_CLOCK_P3_SECONDS = 1243;

class CClockModePS;

// Hours, minutes and seconds as the sheet keeps them (-1: not set).
struct ClockHms {
    int hours = -1;
    int minutes = -1;
    int seconds = -1;
    friend bool operator==(const ClockHms&, const ClockHms&) = default;
};

// A page of the sheet that shows a help text from the data folder in control 1221.
class CClockPage : public CPropertyPage {
  public:
    CClockPage(UINT templateId, const char* helpFile);
    CClockModePS* Sheet() const;

  protected:
    BOOL OnInitDialog() override;
    // Enables or disables the controls first..last (ids in order).
    void EnableRange(UINT first, UINT last, BOOL enable);

  private:
    const char* m_helpFile;
};

class CMainMenu : public CClockPage {
  public:
    CMainMenu();

    int m_choice = 0;  // 0 sudden death, 1 Fischer, 2 multi-period, 3 hour glass, 4 none
    int m_flagSound = 0;
    int m_expiredNotice = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void ShowPageFor(int choice);
    void OnRadio(UINT id);
    void OnFlagSound();
    void OnExpiredNotice();
};

class CSuddenDeath : public CClockPage {
  public:
    CSuddenDeath();
    int m_choice = 0;  // 0 five minutes, 1 twenty-five minutes, 2 custom
    int m_hours = 0;
    int m_minutes = 0;
    int m_seconds = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnRadio(UINT id);
};

class CFischer : public CClockPage {
  public:
    CFischer();
    int m_choice = 0;  // 0 3:00 + 2 s, 1 20:00 + 10 s, 2 custom
    int m_hours = 0;
    int m_minutes = 3;
    int m_seconds = 0;
    int m_incMinutes = 0;
    int m_incSeconds = 3;

    BOOL OnInitDialog() override;
    void OnOK() override;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnRadio(UINT id);
};

class CMultiPeriod : public CClockPage {
  public:
    CMultiPeriod();
    int m_choice = 0;  // 0, 1, 2: modes 3, 4, 5
    int m_time[3][3] = {{2, 0, 0}, {0, 0, 0}, {1, 0, 0}};
    int m_moves1 = 40;
    int m_moves2 = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnRadio(UINT id);
    void ApplyEnabling(int choice);
};

class CHourglass : public CClockPage {
  public:
    CHourglass();
    int m_minutes = 0;
    int m_seconds = 0;
    int m_choice = 0;  // 0 five minutes, 1 custom

    BOOL OnInitDialog() override;
    void OnOK() override;

  protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnCommandTable(UINT id, int code, CCmdUI* cmdUI) override;
    void OnRadio(UINT id);
};

class CClockModePS : public CPropertySheet {
  public:
    explicit CClockModePS(CWnd* parent = nullptr);

    // On IDOK the chosen mode is also stored as the saved clock mode.
    INT_PTR DoModal() override;

    // Shown mode page: 1 none, 2 sudden death, 3 Fischer, 4 multi-period, 5 hour glass.
    void ShowSuddenDeathPage() { ShowModePage(2); }
    void ShowFischerPage() { ShowModePage(3); }
    void ShowMultiPeriodPage() { ShowModePage(4); }
    void ShowHourglassPage() { ShowModePage(5); }
    void RemoveModePage();
    int ShownModePage() const { return m_shownPage; }

    void SetMode(int mode) { m_mode = mode; }
    void SetTime1(int h, int m, int s) { m_time1 = {h, m, s}; }
    void SetTime2(int h, int m, int s) { m_time2 = {h, m, s}; }
    void SetTime3(int h, int m, int s) { m_time3 = {h, m, s}; }
    void SetIncrement(int h, int m, int s) { m_increment = {h, m, s}; }
    void SetMoves1(int moves) { m_moves1 = moves; }
    void SetMoves2(int moves) { m_moves2 = moves; }
    int GetMode() const { return m_mode; }
    ClockHms GetTime1() const { return m_time1; }
    ClockHms GetTime2() const { return m_time2; }
    ClockHms GetTime3() const { return m_time3; }
    ClockHms GetIncrement() const { return m_increment; }
    int GetMoves1() const { return m_moves1; }
    int GetMoves2() const { return m_moves2; }

    CMainMenu m_mainMenu;
    CSuddenDeath m_suddenDeath;
    CFischer m_fischer;
    CMultiPeriod m_multiPeriod;
    CHourglass m_hourglass;

  private:
    void ShowModePage(int page);
    CPropertyPage* ModePage(int page);

    int m_mode = 0;
    ClockHms m_time1, m_time2, m_time3, m_increment;
    int m_moves1 = -1;
    int m_moves2 = -1;
    int m_shownPage = 2;
};
