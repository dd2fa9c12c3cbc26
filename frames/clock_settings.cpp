/*
 * Lets the user choose a clock mode and its times in a property sheet with a fixed main page and
 * at most one mode page beside it. Picking a mode on CMainMenu swaps the second page. On OK the
 * main page first gives the sheet the mode's defaults, then the mode page replaces them with its
 * own values. CClockModePS owns the pages and collects mode, times, increment and move counts
 * through its setters; DoModal stores the mode in the settings only when the sheet ends with OK.
 */
#include "frames/clock_settings.h"

#include <initializer_list>

#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "core/file_utils.h"
#include "core/user_settings.h"
#include "platform/afx/controls.h"
#include "platform/afx/msgbox.h"
#include "resources/string_ids.h"

namespace {

// Returns the live settings, not a copy, so an assignment through it takes effect at once.
core::UserSettings& Settings() {
    return TheApp().m_settings;
}

// Relies on the three fields having consecutive control ids: hours, then minutes at hoursId + 1
// and seconds at hoursId + 2. With maxHours 2 the longest time accepted is 2:59:59. Each range
// check follows its own field, so a failure is reported on that field.
void ExchangeHms(CDataExchange* dx, UINT hoursId, int& hours, int maxHours, int& minutes,
                 int& seconds) {
    DDX_Text(dx, int(hoursId), hours);
    DDV_MinMaxInt(dx, hours, 0, maxHours);
    DDX_Text(dx, int(hoursId + 1), minutes);
    DDV_MinMaxInt(dx, minutes, 0, 59);
    DDX_Text(dx, int(hoursId + 2), seconds);
    DDV_MinMaxInt(dx, seconds, 0, 59);
}

}  // namespace

// ---- CClockPage --------------------------------------------------------------------------------

CClockPage::CClockPage(UINT templateId, const char* helpFile)
    : CPropertyPage(templateId), m_helpFile(helpFile) {}

// Null when the page does not sit in a CClockModePS, which is why callers test it before use.
CClockModePS* CClockPage::Sheet() const {
    return dynamic_cast<CClockModePS*>(GetSheet());
}

// Shared by the pages: each passes its help file name to the constructor, and the text is read
// from the data folder when the page is first created.
BOOL CClockPage::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    auto* help = dynamic_cast<CEdit*>(GetDlgItem(IDC_CLOCK_HELP));
    core::LoadTextIntoEdit(help, TheApp().m_paths.dataFolder.c_str(), m_helpFile);
    if (help)
        help->Invalidate();
    return TRUE;
}

// Both ends are included, so passing the same id twice switches a single control. Ids without a
// control are skipped.
void CClockPage::EnableRange(UINT first, UINT last, BOOL enable) {
    for (UINT id = first; id <= last; ++id)
        if (CWnd* control = GetDlgItem(id))
            control->EnableWindow(enable);
}

// ---- CMainMenu ---------------------------------------------------------------------------------

CMainMenu::CMainMenu() : CClockPage(IDD_CLOCK_MAIN, "clocks.txt") {
    const core::UserSettings& s = Settings();
    // Translates the stored mode into the radio button's index. The three period modes share
    // button 2, since the number of periods is chosen on the mode page.
    switch (s[core::kSetClockMode]) {
        case kClockFischer:
            m_choice = 1;
            break;
        case kClockOnePeriod:
        case kClockTwoPeriods:
        case kClockThreePeriods:
            m_choice = 2;
            break;
        case kClockHourGlass:
            m_choice = 3;
            break;
        case kClockNone:
            m_choice = 4;
            break;
        default:  // sudden death, and time per move, which the sheet cannot make
            m_choice = 0;
            break;
    }
    // Reduced to 0 or 1, the states a plain check box exchanges.
    m_flagSound = s[core::kSetFlagFallSound] ? 1 : 0;
    m_expiredNotice = s[core::kSetTimeExpiredBox] ? 1 : 0;
}

void CMainMenu::DoDataExchange(CDataExchange* dx) {
    CClockPage::DoDataExchange(dx);
    // The index counts through the radio group that starts at this button; "none" is the fifth,
    // index 4, which is what OnRadio and ShowPageFor expect.
    DDX_Radio(dx, IDC_CLOCK_SUDDEN, m_choice);
    DDX_Check(dx, IDC_CLOCK_FLAG_SOUND, m_flagSound);
    DDX_Check(dx, IDC_CLOCK_EXPIRED_NOTICE, m_expiredNotice);
}

// IDC_CLOCK_NONE has an entry of its own because it is not part of the id range of the other four
// buttons.
BOOL CMainMenu::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CMainMenu> table[] = {
        win::OnCommandRange<CMainMenu>(IDC_CLOCK_SUDDEN, IDC_CLOCK_HOURGLASS, &CMainMenu::OnRadio),
        win::OnCommandRange<CMainMenu>(IDC_CLOCK_NONE, IDC_CLOCK_NONE, &CMainMenu::OnRadio),
        win::OnCommand<CMainMenu>(IDC_CLOCK_FLAG_SOUND, &CMainMenu::OnFlagSound),
        win::OnCommand<CMainMenu>(IDC_CLOCK_EXPIRED_NOTICE, &CMainMenu::OnExpiredNotice),
    };
    return win::DispatchCommand<CMainMenu>(this, table, id, code, cmdUI) ||
           CClockPage::OnCommandTable(id, code, cmdUI);
}

BOOL CMainMenu::OnInitDialog() {
    CClockPage::OnInitDialog();
    // Brings the second page in line with the stored mode, as the sheet starts out with the sudden
    // death page.
    ShowPageFor(m_choice);
    return TRUE;
}

// Changes only which mode page is present, except for "none", which has no page and so sets the
// mode itself.
void CMainMenu::ShowPageFor(int choice) {
    CClockModePS* sheet = Sheet();
    if (!sheet)
        return;
    switch (choice) {
        case 0:
            sheet->ShowSuddenDeathPage();
            break;
        case 1:
            sheet->ShowFischerPage();
            break;
        case 2:
            sheet->ShowMultiPeriodPage();
            break;
        case 3:
            sheet->ShowHourglassPage();
            break;
        default:
            sheet->RemoveModePage();
            sheet->SetMode(kClockNone);
            break;
    }
}

void CMainMenu::OnRadio(UINT id) {
    // The four modes with a page are numbered by their distance from the first button, so
    // IDC_CLOCK_SUDDEN + 2 gives 2, the multi-period page.
    const int choice = id == IDC_CLOCK_NONE ? 4 : int(id - IDC_CLOCK_SUDDEN);
    m_choice = choice;
    ShowPageFor(choice);
}

// Both options are written at each click; Cancel keeps them.
void CMainMenu::OnFlagSound() {
    // Runs the whole exchange, so m_choice is refreshed along with the check boxes.
    UpdateData(TRUE);
    Settings()[core::kSetFlagFallSound] = m_flagSound;
}

void CMainMenu::OnExpiredNotice() {
    UpdateData(TRUE);
    Settings()[core::kSetTimeExpiredBox] = m_expiredNotice;
}

// Runs first among the pages: the chosen mode's defaults, which the mode page overwrites when it
// was shown.
void CMainMenu::OnOK() {
    UpdateData(TRUE);
    CClockModePS* sheet = Sheet();
    if (!sheet)
        return;
    switch (m_choice) {
        // These defaults matter when the user never opened the mode page, because then only the
        // main page has anything to say.
        case 0:
            sheet->SetMode(kClockSuddenDeath);
            sheet->SetTime1(0, 5, 0);
            break;
        case 1:
            sheet->SetMode(kClockFischer);
            sheet->SetTime1(0, 3, 0);
            sheet->SetIncrement(0, 0, 3);
            break;
        case 2:
            // 40 moves in two hours, then one hour for the rest of the game. The rest goes into
            // time 3, and period 2 stays at zero.
            sheet->SetMode(kClockOnePeriod);
            sheet->SetTime1(2, 0, 0);
            sheet->SetTime2(0, 0, 0);
            sheet->SetTime3(1, 0, 0);
            sheet->SetMoves1(40);
            sheet->SetMoves2(0);
            break;
        case 3:
            sheet->SetMode(kClockHourGlass);
            sheet->SetTime1(0, 5, 0);
            break;
        default:
            sheet->SetMode(kClockNone);
            // With the mode page gone there is none left to replace kClockNone by its own mode.
            sheet->RemoveModePage();
            break;
    }
}

// ---- CSuddenDeath ------------------------------------------------------------------------------

CSuddenDeath::CSuddenDeath() : CClockPage(IDD_CLOCK_SUDDEN_DEATH, "sudden.txt") {}

// The button indexes are 0 for five minutes, 1 for 25 minutes and 2 for the typed time.
void CSuddenDeath::DoDataExchange(CDataExchange* dx) {
    CClockPage::DoDataExchange(dx);
    DDX_Radio(dx, IDC_CLOCK_RADIO_A, m_choice);
    ExchangeHms(dx, IDC_CLOCK_HOURS, m_hours, 2, m_minutes, m_seconds);
}

BOOL CSuddenDeath::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CSuddenDeath> table[] = {
        win::OnCommandRange<CSuddenDeath>(IDC_CLOCK_RADIO_A, IDC_CLOCK_RADIO_CUSTOM,
                                          &CSuddenDeath::OnRadio),
    };
    return win::DispatchCommand<CSuddenDeath>(this, table, id, code, cmdUI) ||
           CClockPage::OnCommandTable(id, code, cmdUI);
}

BOOL CSuddenDeath::OnInitDialog() {
    CClockPage::OnInitDialog();
    // The time fields can be edited only while the custom button is chosen; the initial state
    // follows m_choice, later changes follow the clicked id.
    EnableRange(IDC_CLOCK_HOURS, IDC_CLOCK_SECONDS, m_choice == 2);
    return TRUE;
}

// Goes by the id because m_choice still holds the old value until the next data exchange.
void CSuddenDeath::OnRadio(UINT id) {
    EnableRange(IDC_CLOCK_HOURS, IDC_CLOCK_SECONDS, id == IDC_CLOCK_RADIO_CUSTOM);
}

void CSuddenDeath::OnOK() {
    CClockModePS* sheet = Sheet();
    if (!sheet)
        return;
    sheet->SetMode(kClockSuddenDeath);
    // Brings the controls into the members first; the choice and the times below are read from
    // them.
    UpdateData(TRUE);
    if (m_choice == 0)
        sheet->SetTime1(0, 5, 0);
    else if (m_choice == 1)
        sheet->SetTime1(0, 25, 0);
    else
        sheet->SetTime1(m_hours, m_minutes, m_seconds);
}

// ---- CFischer ----------------------------------------------------------------------------------

CFischer::CFischer() : CClockPage(IDD_CLOCK_FISCHER, "fisher.txt") {}

// The base time may have hours, but the increment has only minutes and seconds, so it ends at
// 59:59 and OnOK passes 0 for its hours.
void CFischer::DoDataExchange(CDataExchange* dx) {
    CClockPage::DoDataExchange(dx);
    DDX_Radio(dx, IDC_CLOCK_RADIO_B, m_choice);
    ExchangeHms(dx, IDC_CLOCK_HOURS, m_hours, 2, m_minutes, m_seconds);
    DDX_Text(dx, int(IDC_CLOCK_INC_MINUTES), m_incMinutes);
    DDV_MinMaxInt(dx, m_incMinutes, 0, 59);
    DDX_Text(dx, int(IDC_CLOCK_INC_SECONDS), m_incSeconds);
    DDV_MinMaxInt(dx, m_incSeconds, 0, 59);
}

BOOL CFischer::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CFischer> table[] = {
        win::OnCommandRange<CFischer>(IDC_CLOCK_RADIO_B, IDC_CLOCK_RADIO_B, &CFischer::OnRadio),
        win::OnCommandRange<CFischer>(IDC_CLOCK_RADIO_CUSTOM, IDC_CLOCK_RADIO_C,
                                      &CFischer::OnRadio),
    };
    return win::DispatchCommand<CFischer>(this, table, id, code, cmdUI) ||
           CClockPage::OnCommandTable(id, code, cmdUI);
}

BOOL CFischer::OnInitDialog() {
    CClockPage::OnInitDialog();
    // Reuses the click handler to set the initial state; any id other than the custom one disables
    // the fields, so one stands for both presets.
    OnRadio(m_choice == 2 ? IDC_CLOCK_RADIO_CUSTOM : IDC_CLOCK_RADIO_B);
    return TRUE;
}

// The base time and the increment are separate id ranges and are switched together.
void CFischer::OnRadio(UINT id) {
    const BOOL custom = id == IDC_CLOCK_RADIO_CUSTOM;
    EnableRange(IDC_CLOCK_HOURS, IDC_CLOCK_SECONDS, custom);
    EnableRange(IDC_CLOCK_INC_MINUTES, IDC_CLOCK_INC_SECONDS, custom);
}

void CFischer::OnOK() {
    CClockModePS* sheet = Sheet();
    if (!sheet)
        return;
    UpdateData(TRUE);
    sheet->SetMode(kClockFischer);
    // Works on copies, so a preset or a correction does not overwrite the typed values in the
    // members.
    int h = m_hours, m = m_minutes, s = m_seconds, im = m_incMinutes, is = m_incSeconds;
    // Choice 0 is 3 minutes plus 2 seconds a move, choice 1 is 20 minutes plus 10 seconds; choice
    // 2 keeps the typed values.
    if (m_choice == 0) {
        h = 0, m = 3, s = 0, im = 0, is = 2;
    } else if (m_choice == 1) {
        h = 0, m = 20, s = 0, im = 0, is = 10;
    }
    // Neither part may be zero. A zero part is replaced by 3 minutes or 3 seconds and the user is
    // told: 0:00:00 with 5 seconds becomes 3 minutes plus 5 seconds, and 10 minutes with no
    // increment becomes 10 minutes plus 3 seconds. The presets have both parts, so only typed
    // values can get here.
    const bool baseZero = h == 0 && m == 0 && s == 0;
    const bool incrementZero = im == 0 && is == 0;
    if (baseZero && incrementZero) {
        m = 3;
        is = 3;
        AfxMessageBox(kTextFischerBothZero);
    } else if (baseZero) {
        m = 3;
        AfxMessageBox(kTextFischerBaseZero);
    } else if (incrementZero) {
        is = 3;
        AfxMessageBox(kTextFischerIncrementZero);
    }
    sheet->SetTime1(h, m, s);
    sheet->SetIncrement(0, im, is);
}

// ---- CMultiPeriod ------------------------------------------------------------------------------

CMultiPeriod::CMultiPeriod() : CClockPage(IDD_CLOCK_MULTI_PERIOD, "multi.txt") {}

// The first index of m_time is the period, counted from 0, and the second is hours, minutes or
// seconds. Move counts may run from 0 to 500.
void CMultiPeriod::DoDataExchange(CDataExchange* dx) {
    CClockPage::DoDataExchange(dx);
    DDX_Radio(dx, IDC_CLOCK_ONE_PERIOD, m_choice);
    ExchangeHms(dx, IDC_CLOCK_HOURS, m_time[0][0], 2, m_time[0][1], m_time[0][2]);
    ExchangeHms(dx, IDC_CLOCK_P2_HOURS, m_time[1][0], 2, m_time[1][1], m_time[1][2]);
    ExchangeHms(dx, IDC_CLOCK_P3_HOURS, m_time[2][0], 2, m_time[2][1], m_time[2][2]);
    DDX_Text(dx, int(IDC_CLOCK_MOVES1), m_moves1);
    DDV_MinMaxInt(dx, m_moves1, 0, 500);
    DDX_Text(dx, int(IDC_CLOCK_MOVES2), m_moves2);
    DDV_MinMaxInt(dx, m_moves2, 0, 500);
}

BOOL CMultiPeriod::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CMultiPeriod> table[] = {
        win::OnCommandRange<CMultiPeriod>(IDC_CLOCK_ONE_PERIOD, IDC_CLOCK_ONE_PERIOD,
                                          &CMultiPeriod::OnRadio),
        win::OnCommandRange<CMultiPeriod>(IDC_CLOCK_TWO_PERIODS, IDC_CLOCK_THREE_PERIODS,
                                          &CMultiPeriod::OnRadio),
    };
    return win::DispatchCommand<CMultiPeriod>(this, table, id, code, cmdUI) ||
           CClockPage::OnCommandTable(id, code, cmdUI);
}

BOOL CMultiPeriod::OnInitDialog() {
    CClockPage::OnInitDialog();
    ApplyEnabling(m_choice);
    return TRUE;
}

void CMultiPeriod::OnRadio(UINT id) {
    // Gives the same numbering as m_choice: 0 for one period, 1 for two, 2 for three. The first
    // button's id is handled apart because the subtraction only works for the other two.
    ApplyEnabling(id == IDC_CLOCK_ONE_PERIOD ? 0 : int(id - IDC_CLOCK_TWO_PERIODS) + 1);
}

// One period: its moves, its time and the rest of the game's; period 2 has no part in it.
void CMultiPeriod::ApplyEnabling(int choice) {
    // Two and three periods enable the same fields; only the single period leaves out the second
    // block.
    const BOOL many = choice != 0;
    EnableRange(IDC_CLOCK_HOURS, IDC_CLOCK_SECONDS, TRUE);
    EnableRange(IDC_CLOCK_MOVES1, IDC_CLOCK_MOVES1, TRUE);
    EnableRange(IDC_CLOCK_P3_HOURS, IDC_CLOCK_P3_SECONDS, TRUE);
    EnableRange(IDC_CLOCK_P2_HOURS, IDC_CLOCK_P2_SECONDS, many);
    EnableRange(IDC_CLOCK_MOVES2, IDC_CLOCK_MOVES2, many);
}

void CMultiPeriod::OnOK() {
    CClockModePS* sheet = Sheet();
    if (!sheet)
        return;
    UpdateData(TRUE);
    // Depends on the three period modes having consecutive values: choice 2 gives kClockOnePeriod
    // + 2, which has to be kClockThreePeriods.
    sheet->SetMode(kClockOnePeriod + m_choice);
    sheet->SetTime1(m_time[0][0], m_time[0][1], m_time[0][2]);
    // Passed on whatever the choice, even when the fields of period 2 are disabled.
    sheet->SetTime2(m_time[1][0], m_time[1][1], m_time[1][2]);
    sheet->SetTime3(m_time[2][0], m_time[2][1], m_time[2][2]);
    sheet->SetMoves1(m_moves1);
    sheet->SetMoves2(m_moves2);
}

// ---- CHourglass --------------------------------------------------------------------------------

CHourglass::CHourglass() : CClockPage(IDD_CLOCK_HOUR_GLASS, "hglass.txt") {}

// There is no hours field, so the longest time is 59:59. Radio index 0 is the five-minute preset
// and 1 the typed time.
void CHourglass::DoDataExchange(CDataExchange* dx) {
    CClockPage::DoDataExchange(dx);
    DDX_Text(dx, int(IDC_CLOCK_MINUTES), m_minutes);
    DDV_MinMaxInt(dx, m_minutes, 0, 59);
    DDX_Text(dx, int(IDC_CLOCK_SECONDS), m_seconds);
    DDV_MinMaxInt(dx, m_seconds, 0, 59);
    DDX_Radio(dx, IDC_CLOCK_RADIO_C, m_choice);
}

BOOL CHourglass::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CHourglass> table[] = {
        win::OnCommandRange<CHourglass>(IDC_CLOCK_RADIO_CUSTOM, IDC_CLOCK_RADIO_C,
                                        &CHourglass::OnRadio),
    };
    return win::DispatchCommand<CHourglass>(this, table, id, code, cmdUI) ||
           CClockPage::OnCommandTable(id, code, cmdUI);
}

BOOL CHourglass::OnInitDialog() {
    CClockPage::OnInitDialog();
    // The custom button comes second here, so m_choice is compared with 1, not with 2 as on the
    // sudden death and Fischer pages.
    OnRadio(m_choice == 1 ? IDC_CLOCK_RADIO_CUSTOM : IDC_CLOCK_RADIO_C);
    return TRUE;
}

void CHourglass::OnRadio(UINT id) {
    EnableRange(IDC_CLOCK_MINUTES, IDC_CLOCK_SECONDS, id == IDC_CLOCK_RADIO_CUSTOM);
}

void CHourglass::OnOK() {
    CClockModePS* sheet = Sheet();
    if (!sheet)
        return;
    sheet->SetMode(kClockHourGlass);
    UpdateData(TRUE);
    int m = m_minutes, s = m_seconds;
    if (m_choice == 0)
        m = 5, s = 0;
    // A typed time of 0:00 becomes one minute after a message; the preset of five minutes cannot
    // reach this.
    if (m == 0 && s == 0) {
        AfxMessageBox(kTextHourGlassZero);
        m = 1;
    }
    sheet->SetTime1(0, m, s);
}

// ---- CClockModePS ------------------------------------------------------------------------------

CClockModePS::CClockModePS(CWnd* parent) : CPropertySheet("Clock Settings", parent, 0) {
    // The main page has to be added first, so that its defaults are set before the mode page's
    // values.
    AddPage(&m_mainMenu);
    AddPage(&m_suddenDeath);
    // Must name the page just added, as ShowModePage uses it to find the one to remove; 2 is
    // sudden death in ModePage.
    m_shownPage = 2;
}

INT_PTR CClockModePS::DoModal() {
    const INT_PTR result = CPropertySheet::DoModal();
    // The pages call SetMode while the sheet is still open, so the stored mode is written only
    // here; leaving by Cancel keeps the old one.
    if (result == IDOK)
        Settings()[core::kSetClockMode] = m_mode;
    return result;
}

// The pages are members of the sheet, so the pointers stay valid as long as it does and must not
// be deleted. Number 1 stands for no mode page and gives null.
CPropertyPage* CClockModePS::ModePage(int page) {
    switch (page) {
        case 2:
            return &m_suddenDeath;
        case 3:
            return &m_fischer;
        case 4:
            return &m_multiPeriod;
        case 5:
            return &m_hourglass;
        default:
            return nullptr;
    }
}

// Keeps at most one mode page in the sheet by removing the current one before adding the next. The
// page must be 2 to 5, since other numbers have no page to add. Asking for the page already shown
// leaves it untouched.
void CClockModePS::ShowModePage(int page) {
    if (page == m_shownPage)
        return;
    if (CPropertyPage* current = ModePage(m_shownPage))
        RemovePage(current);
    AddPage(ModePage(page));
    m_shownPage = page;
}

// May be called twice in a row, as happens when "none" is clicked and then confirmed: the second
// time the number is 1, ModePage returns null and nothing is removed.
void CClockModePS::RemoveModePage() {
    if (CPropertyPage* current = ModePage(m_shownPage))
        RemovePage(current);
    m_shownPage = 1;
}
