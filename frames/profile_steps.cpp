/*
 * Lets the user pick, create or delete a player profile, shows a player's rating chart, and
 * installs the hooks through which game code reaches profiles. A profile is a file in the install
 * folder, named after the player with a "krx" extension. Both the list page and the new-player
 * pages end by building a PlayerHistory and making it the application's current one, which the
 * record page and the hooks then read. The extension in the application object is shared state: it
 * is set just before a PlayerHistory is built, and stays as set until the next such call.
 */
#include "frames/profile_steps.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/file_utils.h"
#include "core/player_history.h"
#include "media/charts.h"
#include "platform/afx/cstring.h"
#include "platform/afx/msgbox.h"
#include "platform/gdi/paint_dc.h"
#include "platform/win/debug.h"
#include "platform/win/file_find.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"
#include "resources/string_ids.h"

namespace {

// The default name is cut to this length and a typed one is validated against it, so both routes
// into the name box share one limit.
constexpr int kMaxNameChars = 31;
constexpr const char* kProfileExtension = "krx";

// Callers append a file name or pattern directly to this, so the folder must already end with its
// separator.
std::string InstallFolder() {
    return TheApp().m_paths.installFolder;
}

std::string TextOf(unsigned int id) {
    CString text;
    text.LoadString(id);
    return text.str();
}

// The text is cut to the size of the application's field and is still terminated, so a long
// extension cannot overrun it.
void UseProfileExtension(const char* extension) {
    CChessApp& app = TheApp();
    std::snprintf(app.m_profileExtension, sizeof app.m_profileExtension, "%s", extension);
}

// Makes `name`'s profile current (made for `rating` when it has none).
PlayerHistory* MakeCurrentPlayer(const std::string& name, int rating) {
    // The extension goes in before the history is constructed; an earlier UseProfileCopyHistory
    // may have left "tmp" there. The new object is handed to SetCurrentHistory and nothing here
    // deletes it, so the returned pointer is for further setup, not for ownership.
    UseProfileExtension(kProfileExtension);
    auto* history = new PlayerHistory(name.c_str(), rating);
    SetCurrentHistory(history);
    return history;
}

}  // namespace

// Returns true silently for an acceptable name; otherwise it shows the refused name and returns
// false, leaving the caller's page open. A null name is shown as empty text.
bool CheckPlayerName(const char* name) {
    if (core::IsAcceptablePlayerName(name))
        return true;
    const std::string shown = TextOf(kTextBadPlayerName) + " " + (name ? name : "");
    AfxMessageBox(shown.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// ---- CPlayerProfileDlg --------------------------------------------------------------------------

CPlayerProfileDlg::CPlayerProfileDlg(Mode mode, bool showNewPlayer, CWnd* parent)
    : CDialog(IDD_PLAYER_PROFILE, parent),
      m_mode(mode),
      m_showNewPlayer(showNewPlayer),
      m_parent(parent) {}

BOOL CPlayerProfileDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    if (CWnd* button = GetDlgItem(IDC_PROFILE_NEW))
        button->ShowWindow(m_showNewPlayer ? SW_SHOW : SW_HIDE);
    // Filling the list sets m_listed, which decides below whether OK is shown, so it has to come
    // first.
    FillList();
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->ShowWindow(m_listed ? SW_SHOW : SW_HIDE);
    return TRUE;
}

BOOL CPlayerProfileDlg::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    using D = CPlayerProfileDlg;
    static const win::CommandEntry<D> table[] = {
        win::OnCommand<D>(IDC_PROFILE_NEW, &D::OnNewPlayer),
        win::OnNotify<D>(IDC_PROFILE_LIST, LBN_DBLCLK, &D::OnDoubleClick),
        win::OnCommand<D>(IDC_PROFILE_DELETE, &D::OnDelete),
    };
    return win::DispatchCommand<D>(this, table, id, code, cmdUI) ||
           CDialog::OnCommandTable(id, code, cmdUI);
}

// Rebuilds the list from the files on disk, so it also serves as the refresh after a deletion.
// Names are gathered and sorted before being added because the file search promises no order. The
// first name ends up selected, or none when the list is empty.
void CPlayerProfileDlg::FillList() {
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PROFILE_LIST));
    if (!list)
        return;
    list->ResetContent();
    m_listed = 0;
    std::vector<std::string> names;
    WIN32_FIND_DATA found;
    HANDLE find = FindFirstFile((InstallFolder() + "*.krx").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string file = found.cFileName;
            // The four characters are ".krx": "Anna.krx" gives "Anna", while a file called just
            // ".krx" has no name left and is skipped.
            if (file.size() > 4)
                names.push_back(file.substr(0, file.size() - 4));
        } while (FindNextFile(find, &found));
        FindClose(find);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        list->AddString(name.c_str());
        ++m_listed;
    }
    list->SetCurSel(m_listed ? 0 : -1);
}

// An empty string means that nothing is selected or the list control is not there; callers treat
// both as no choice.
std::string CPlayerProfileDlg::Selected() {
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_PROFILE_LIST));
    if (!list || list->GetCurSel() < 0)
        return {};
    CString text;
    list->GetText(list->GetCurSel(), text);
    return text.str();
}

void CPlayerProfileDlg::OnNewPlayer() {
    // This page ends with IDOK for a new player as well as for a listed one, so m_existing is what
    // tells the caller which was asked for.
    m_existing = false;
    EndDialog(IDOK);
}

void CPlayerProfileDlg::OnDoubleClick() {
    if (m_listed)
        OnOK();
    else
        AfxMessageBox(kTextNoPlayersYet, MB_OK);
}

void CPlayerProfileDlg::OnDelete() {
    const std::string name = Selected();
    if (name.empty()) {
        AfxMessageBox(kTextChoosePlayerToDelete, MB_OK);
        return;
    }
    const std::string question = TextOf(kTextDeletePlayerQuestion) + " " + name + "?";
    if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // The current history is let go before the files are deleted, and only when the deleted name
    // is the current user's; deleting another player leaves the current one in place.
    PlayerHistory* current = TheApp().m_pHistory;
    if (current && name == TheApp().m_userName)
        SetCurrentHistory(nullptr);  // its files are going
    DeletePlayerFiles(name.c_str());
    FillList();
    // Deleting the last player leaves nothing to confirm, so OK is hidden again.
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->ShowWindow(m_listed ? SW_SHOW : SW_HIDE);
}

// With nothing chosen the page stays open (a game or a record needs a player).
void CPlayerProfileDlg::OnOK() {
    const std::string name = Selected();
    if (name.empty()) {
        AfxMessageBox(kTextChoosePlayerFirst, MB_OK);
        return;
    }
    // The name is stored and the dialog told to end before the length page opens, which is why
    // that page gets m_parent as its parent instead of this dialog. The result of the length page
    // is not looked at: cancelling it still makes the player current.
    m_name = name;
    m_existing = true;
    EndDialog(IDOK);
    if (m_mode == kFirstRun) {
        CGameLengthDlg length(m_parent);
        length.DoModal();
    }
    // Rating 0 is passed because the player comes from an existing profile file, and the rating
    // matters only when one has to be made.
    MakeCurrentPlayer(name, 0);
}

// ---- The new-player pages -----------------------------------------------------------------------

std::string CNewPlayerNameDlg::ReadDefaultName() {
    // Proposes the system user's name, cut at the first comma: "Smith, Room 4" becomes "Smith".
    // Control characters and slashes are dropped because the name becomes part of a file name. If
    // the result is still not acceptable, the box starts empty.
    std::string name = win::UserFullName();
    const auto comma = name.find(',');
    if (comma != std::string::npos)
        name.resize(comma);
    std::string cleaned;
    for (char c : name) {
        // The cast keeps characters above 0x7F; where char is signed they would be negative and
        // fail the comparison.
        if (static_cast<unsigned char>(c) >= 0x20 && c != '/' && c != '\\' && c != 0x7F)
            cleaned += c;
    }
    if (cleaned.size() > size_t(kMaxNameChars))
        cleaned.resize(kMaxNameChars);
    return core::IsAcceptablePlayerName(cleaned.c_str()) ? cleaned : std::string();
}

void CNewPlayerNameDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_NEW_PLAYER_NAME, m_name);
    DDV_MaxChars(dx, m_name, kMaxNameChars);
    DDX_Radio(dx, IDC_NEW_PLAYER_LEVEL, m_level);
}

BOOL CNewPlayerNameDlg::OnInitDialog() {
    // The member is set before the base call, whose data exchange copies it into the edit box.
    m_name = ReadDefaultName().c_str();
    CDialog::OnInitDialog();
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_NEW_PLAYER_NAME))) {
        GotoDlgCtrl(edit);
        edit->SetSel(0, -1);
        // FALSE tells the dialog manager that the focus was set here; TRUE would move it to the
        // default control and lose the selected text.
        return FALSE;
    }
    return TRUE;
}

void CNewPlayerNameDlg::OnOK() {
    // A failed exchange, such as a name over the length limit, keeps the page open with the
    // message already given by the exchange.
    if (!UpdateData(TRUE))
        return;
    if (!CheckPlayerName(m_name.str().c_str()))
        return;  // the page stays for another name
    EndDialog(IDOK);
}

void CNewPlayerRatingDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_RATING_SCALE, m_scale);
    DDX_Text(dx, IDC_RATING_VALUE, m_value);
}

// Converts the entered value to the program's own scale. On scale 2 a value of 150 gives 8 * 150 +
// 600 = 1800; on scale 5, where lower values are stronger, 130 gives 8 * (280 - 130) + 600 = 1800.
// Other scales pass the value through. The result is not range-checked here; RunNewPlayerPages
// does that.
int CNewPlayerRatingDlg::Rating() const {
    switch (m_scale) {
        case 2:
            return 8 * m_value + 600;
        case 5:
            return 8 * (280 - m_value) + 600;
        default:
            return m_value;
    }
}

void CGameLengthDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_GAME_LENGTH, m_choice);
}

BOOL CGameLengthDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    core::LoadTextIntoEdit(dynamic_cast<CEdit*>(GetDlgItem(IDC_GAME_LENGTH_TEXT)),
                           TheApp().m_paths.dataFolder.c_str(), "KCLOCK.txt");
    // This is the value that stands if the page is cancelled, since OnOK alone replaces it.
    TheApp().m_profileGameMinutes = 30;
    return TRUE;
}

void CGameLengthDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    static const int minutes[] = {15, 30, 45, 60};
    // Choices 1 to 3 give 30, 45 and 60 minutes; choice 0, and -1 for no button selected, both
    // give 15.
    TheApp().m_profileGameMinutes = m_choice >= 1 && m_choice <= 3 ? minutes[m_choice] : 15;
    EndDialog(IDOK);
}

// Levels 2 to 6 give 300, 400, 600, 750 and 900; levels 0 and 1 and anything outside the table
// give 0.
int LevelToRating(int level) {
    static const int ratings[] = {0, 0, 300, 400, 600, 750, 900};
    return level >= 0 && level <= 6 ? ratings[level] : 0;
}

// Returns true only once the new player has been made current. Each cancelled page, refused
// question or notice for a too low level or rating returns false.
bool RunNewPlayerPages(CWnd* parent) {
    CNewPlayerNameDlg names(parent);
    if (names.DoModal() != IDOK)
        return false;
    const std::string name = names.m_name.str();
    // The attributes test also catches an empty file, which the first test does not count as
    // existing, so such a leftover is asked about too.
    if (core::FileExistsNonEmpty((InstallFolder() + name + ".krx").c_str()) ||
        GetFileAttributes((InstallFolder() + name + ".krx").c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (AfxMessageBox(kTextReplacePlayerQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES)
            return false;
        if (TheApp().m_pHistory && name == TheApp().m_userName)
            SetCurrentHistory(nullptr);
        DeletePlayerFiles(name.c_str());
    }
    int rating = 0;
    if (names.m_level <= 1) {
        CBeginnerNoticeDlg notice(parent);
        notice.DoModal();
        return false;
    }
    if (names.m_level == 7) {
        // The page object lives outside the loop, so an entry refused for its range is still there
        // when the page opens again.
        CNewPlayerRatingDlg entry(parent);
        for (;;) {
            if (entry.DoModal() != IDOK)
                return false;
            rating = entry.Rating();
            if (rating >= 1 && rating <= 2700)
                break;
            AfxMessageBox(kTextRatingRange, MB_OK | MB_ICONEXCLAMATION);
        }
        if (rating < 300) {
            CLowRatingNoticeDlg notice(parent);
            notice.DoModal();
            return false;
        }
        // Ratings above 1949 are stored as 1950. From 2400 up the user must confirm first: 2100
        // becomes 1950 at once, 2500 only after OK.
        if (rating > 1949) {
            if (rating > 2399) {
                CHighRatingConfirmDlg confirm(parent);
                if (confirm.DoModal() != IDOK)
                    return false;
            }
            rating = 1950;
        }
    } else {
        rating = LevelToRating(names.m_level);
    }
    PlayerHistory* history = MakeCurrentPlayer(name, rating);
    // The narrowing loses nothing: for levels 2 to 7 the rating is between 300 and 1950 here.
    history->SetVar(196, std::int16_t(rating));
    return true;
}

// The player is already current when the length page opens, so FALSE from that page does not mean
// that no player was made.
BOOL RunWelcome(CWnd* parent) {
    if (!RunNewPlayerPages(parent))
        return FALSE;
    CKingInDlg splash(parent);
    splash.DoModal();
    CGameLengthDlg length(parent);
    return length.DoModal() == IDOK;
}

// ---- The King's scenes and the splash pictures --------------------------------------------------

ProfileSceneHooks& ProfileScenes() {
    // One instance is built on the first call and shared by reference, so hooks assigned by one
    // caller are seen by the others.
    static ProfileSceneHooks hooks;
    return hooks;
}

CSplashDlg::CSplashDlg(UINT templateId, const char* picture, CWnd* parent)
    : CPictureDlg(templateId), m_picture(picture) {
    // The base constructor is given only the template, so the parent is set here, before the
    // dialog is run.
    m_pParentWnd = parent;
}

int CSplashDlg::OnCreate(CREATESTRUCT* cs) {
    // The caption setting and picture source are in place before the base OnCreate runs.
    SetCaptioned(FALSE);
    SetImageSource(TheApp().m_paths.dataFolder.c_str(), "kinginfo.bag", m_picture);
    return CPictureDlg::OnCreate(cs);
}

BOOL CSplashDlg::OnInitDialog() {
    CPictureDlg::OnInitDialog();
    CenterWindow();
    return TRUE;
}

void CSplashDlg::OnKeyDown(UINT, UINT, UINT) {
    EndDialog(IDOK);
}

void CSplashDlg::OnLButtonDown(UINT, POINT) {
    EndDialog(IDOK);
}

CKingInDlg::CKingInDlg(CWnd* parent) : CSplashDlg(kTemplate, "kingin.bmp", parent) {}
CKingOutDlg::CKingOutDlg(CWnd* parent) : CSplashDlg(kTemplate, "kingout.bmp", parent) {}

// ---- CPlayerRecordDlg ---------------------------------------------------------------------------

CPlayerRecordDlg::CPlayerRecordDlg(const std::string& player, CWnd* parent)
    : CDialog(IDD_PLAYER_RECORD, parent), m_player(player) {}

BOOL CPlayerRecordDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    PlayerHistory* history = TheApp().m_pHistory;
    m_first = 0;
    // An end of -1 is the state before the first page, from which NextPage produces the page
    // starting at 0.
    m_end = -1;
    // There is one record more than there are games, indexed from 0 to the game count. Without a
    // history there are none, and OnPaint then draws no chart.
    m_records = history ? history->GetGameCount() + 1 : 0;
    m_index.clear();
    m_rating.clear();
    for (int k = 0; k < m_records; ++k) {
        m_index.push_back(std::int16_t(k));
        m_rating.push_back(std::int16_t(history->GetRating(k)));
    }
    NextPage();
    const std::string title = TextOf(kTextPlayerRecordTitle) + " " + TheApp().m_userName;
    SetWindowText(title.c_str());
    if (history) {
        SetDlgItemInt(IDC_RECORD_GAMES, UINT(history->GetGameCount()));
        SetDlgItemInt(IDC_RECORD_WINS, UINT(history->CountResults(1)));
        SetDlgItemInt(IDC_RECORD_LOSSES, UINT(history->CountResults(-1)));
        SetDlgItemInt(IDC_RECORD_DRAWS, UINT(history->CountResults(0)));
        SetDlgItemInt(IDC_RECORD_RATING, UINT(history->GetCurrentRating()));
    }
    // A page holds ten records, so the button is of use from the eleventh on.
    if (CWnd* next = GetDlgItem(IDC_RECORD_NEXT))
        next->ShowWindow(m_records >= 11 ? SW_SHOW : SW_HIDE);
    return TRUE;
}

void CPlayerRecordDlg::OnShowWindow(BOOL show, UINT status) {
    CDialog::OnShowWindow(show, status);
    if (CWnd* next = GetDlgItem(IDC_RECORD_NEXT))
        next->ShowWindow(m_records >= 11 ? SW_SHOW : SW_HIDE);
}

// Moves to the next ten records, kept as the half-open range m_first to m_end. With 25 records the
// pages are 0-10, 10-20 and 20-25. After the last, m_end + 1 is 26, past the count, so the state
// is reset and the second pass of the loop gives 0-10 again.
void CPlayerRecordDlg::NextPage() {
    for (int tries = 0; tries < 2; ++tries) {
        m_first = m_end + 1;
        if (m_first > m_records) {
            m_first = 0;
            m_end = -1;
            continue;
        }
        if (m_first == 0) {
            m_end = 10;
        } else {
            // m_end is exclusive, so the next page starts at m_end itself; the 1 added above
            // serves the starting value of -1 and the test for the last page.
            m_first -= 1;
            m_end = m_first + 10;
        }
        m_end = std::min(m_end, m_records);
        return;
    }
}

void CPlayerRecordDlg::OnPaint() {
    // The paint DC is created before the early return because its construction validates the
    // window; otherwise Windows would keep sending paint messages.
    CPaintDC dc(this);
    if (m_records <= 0 || m_first >= m_end)
        return;
    // Each page is its own points, labelled from its first record + 1.
    LineGraph chart;
    const RECT rect{60, 40, 440, 290};
    chart.SetRect(rect);
    chart.SetDC(&dc);
    // The fixed range keeps the vertical scale equal from page to page.
    chart.SetFixedYRange(1, 0, 2500);
    chart.SetData(m_index.data() + m_first, m_rating.data() + m_first, m_end - m_first);
    chart.FillBackground();
    chart.DrawAxes(RGB(255, 255, 255));
    chart.DrawXLabels(1, m_first + 1);
    chart.DrawYLabels();
    chart.Draw(0, m_end - m_first, 0xFFFF00);
}

void CPlayerRecordDlg::OnDestroy() {
    CDialog::OnDestroy();
    m_index.clear();
    m_rating.clear();
}

BOOL CPlayerRecordDlg::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    using D = CPlayerRecordDlg;
    static const win::CommandEntry<D> table[] = {
        win::OnCommand<D>(IDC_RECORD_NEXT, &D::OnNext),
        win::OnCommand<D>(IDC_RECORD_MORE, &D::OnMore),
    };
    return win::DispatchCommand<D>(this, table, id, code, cmdUI) ||
           CDialog::OnCommandTable(id, code, cmdUI);
}

void CPlayerRecordDlg::OnNext() {
    NextPage();
    // The background is erased too, so the previous page's line does not remain under the new one.
    Invalidate(TRUE);
}

void CPlayerRecordDlg::OnMore() {
    AfxMessageBox("Not implemented yet.", MB_OK);
}

// ---- Profile games and hooks --------------------------------------------------------------------

void UseProfileCopyHistory(int choice) {
    // Makes a history for the same user current, but under the "tmp" extension, so it is kept
    // apart from the "krx" profile. With choice 3 the opponent's rating comes from the last
    // record, whose index n - 1 equals the game count; other choices use 5000.
    CChessApp& app = TheApp();
    UseProfileExtension("tmp");
    auto* history = new PlayerHistory(app.m_userName, 0);
    const int n = history->GetGameCount() + 1;
    history->SetOpponentRating(choice == 3 ? history->GetOpponentRating(n - 1) : 5000);
    SetCurrentHistory(history);
}

void InstallPlayerProfiles() {
    InstallProfileFlowHooks();
    // The hooks look up the current history or user name when called, not when installed, so they
    // follow a later change of player; with no history the game count is 0.
    PlayHooks().profileGameCount = [] {
        PlayerHistory* history = TheApp().m_pHistory;
        return history ? history->GetGameCount() : 0;
    };
    PlayHooks().deletePlayerFiles = [] { DeletePlayerFiles(TheApp().m_userName); };
    PresentationHooks().runFarewell = [](CChessBdView*) {
        CKingOutDlg farewell;
        farewell.DoModal();
    };
}
