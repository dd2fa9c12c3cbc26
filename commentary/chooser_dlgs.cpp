/*
 * Runs two modal picture dialogs, one to choose a great game and one to choose a review, and
 * offers them to the board through two hooks. Each dialog stores its outcome in members before
 * EndDialog, and the chooser functions read them once DoModal has returned. In the first, a game
 * button shows a picture and plays a sting, and the view button starts the queen's introduction;
 * in return mode a timer instead shows the last game again and has her speak the closing words.
 * Messages still arrive while she speaks, so the code after a speech checks that the window is
 * there and has not ended.
 */
#include "commentary/chooser_dlgs.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "media/dib_palette.h"
#include "media/media_host.h"
#include "media/phased_sprite.h"
#include "platform/afx/client_dc.h"
#include "platform/afx/msgbox.h"
#include "platform/win/file_find.h"
#include "resources/string_ids.h"

namespace {

constexpr char kGreatArchive[] = "great2.bag";
constexpr char kGreatBackground[] = "ggtitle.bmp";
constexpr char kReviewArchive[] = "review.bag";
constexpr char kReviewBackground[] = "revmain.bmp";
constexpr char kClickClip[] = "9000";
constexpr int kNoGame = -1;

// One row of the great games: its button's top, its caption, the queen's introduction and her
// closing words (0 ends a list).
struct GreatGame {
    int buttonY;
    UINT caption;
    int introduction[3];
    int closing[2];
};
constexpr GreatGame kGreatGames[CGreatGamesDlg::kGames] = {
    {8, kTextGreatGame1, {4832, 4833, 0}, {4868, 0}},
    {68, kTextGreatGame2, {3855, 3856, 0}, {3966, 0}},
    {127, kTextGreatGame3, {4869, 4870, 4871}, {4933, 0}},
    {186, kTextGreatGame4, {4781, 4782, 0}, {4830, 4831}},
    {247, kTextGreatGame5, {5137, 5138, 0}, {5218, 0}},
    {307, kTextGreatGame6, {5043, 5044, 5046}, {5136, 0}},
    {366, kTextGreatGame7, {4429, 4430, 4431}, {4509, 0}},
};
constexpr int kGameButtonX = 7;

// Games are numbered from 1, while the table and the button array start at 0, hence the game - 1
// in their users. kNoGame fails this test.
bool IsGame(int game) {
    return game >= 1 && game <= CGreatGamesDlg::kGames;
}

// The topmost button sprite at the point, or null.
CButtonSprite* ButtonAt(CSpriteList& sprites, POINT p) {
    for (POSITION pos = sprites.GetTailPosition(); pos;) {
        auto* sprite = static_cast<CSprite*>(sprites.GetPrev(pos));
        // The first sprite hit from the tail ends the search whatever its type, so a picture lying
        // over a button hides it from clicks and gives null.
        if (sprite->HitTest(p.x, p.y))
            return dynamic_cast<CButtonSprite*>(sprite);
    }
    return nullptr;
}

// The open dialog of each type, set in OnCreate. OnDestroy and the destructor clear it only when
// it still points to the same object, so an old dialog cannot wipe out a newer one.
CGreatGamesDlg* g_greatGames = nullptr;
CReviewDlg* g_review = nullptr;

}  // namespace

// ---- CGreatGamesDlg ---------------------------------------------------------------------------

CGreatGamesDlg::CGreatGamesDlg() : CPresenterDlg(kTemplate) {}

CGreatGamesDlg::~CGreatGamesDlg() {
    if (g_greatGames == this)
        g_greatGames = nullptr;
}

CGreatGamesDlg* CGreatGamesDlg::Current() {
    return g_greatGames;
}

CButtonSprite* CGreatGamesDlg::GetGameButton(int game) const {
    return IsGame(game) ? m_buttons[game - 1] : nullptr;
}

LPCSTR CGreatGamesDlg::GetGameCaption() {
    // The result points into this object and is rewritten by the next call; with no game selected
    // it is an empty string.
    m_caption[0] = '\0';
    if (IsGame(m_selectedGame)) {
        CString text;
        text.LoadString(kGreatGames[m_selectedGame - 1].caption);
        std::snprintf(m_caption, sizeof m_caption, "%s", LPCSTR(text));
    }
    return m_caption;
}

BOOL CGreatGamesDlg::OnInitDialog() {
    CPresenterDlg::OnInitDialog();
    CString title;
    title.LoadString(kTextGreatGamesTitle);
    SetWindowText(LPCSTR(title));
    return TRUE;
}

int CGreatGamesDlg::OnCreate(CREATESTRUCT* cs) {
    const std::string folder = media::DataFolder();
    SetImageSource(folder.c_str(), kGreatArchive, kGreatBackground);
    if (CPresenterDlg::OnCreate(cs) == -1)
        return -1;
    // The selected game is deliberately absent from these resets: ChooseGreatGame sets it before
    // DoModal, and the return timer needs it.
    m_result = -1;
    g_greatGames = this;
    m_pPressed = nullptr;
    m_pGamePicture = nullptr;
    m_pictureShown = FALSE;
    m_timerState = 0;
    m_waitForSting = FALSE;
    m_closingGame = 0;
    m_lastButton = 0;
    if (!GetBackground())
        return 0;  // closing: the background could not be loaded
    // Sprites keep their transparent key (the default): the queen and her crown are the intro's
    // pictures, cut out on a key colour.
    for (int n = 1; n <= kGames; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "great_%d.bmp", n);
        auto* button = new CButtonSprite;
        if (!button->Load(folder.c_str(), kGreatArchive, name)) {
            delete button;
            // A game whose picture is missing gets no button, and the other games stay usable.
            continue;
        }
        button->Setup(kGameButtonX, kGreatGames[n - 1].buttonY, kClickClip, kClickClip);
        button->SetID(n);
        if (GetPalette())
            button->MapColorsToPalette(GetPalette());
        GetSpriteList().Insert(button);
        m_buttons[n - 1] = button;
    }
    AddViewExitButtons();  // the view button waits off screen until a game is clicked
    if (m_returnMode)
        m_timer = SetTimer(kReturnTimer, 100, nullptr);
    return 0;
}

void CGreatGamesDlg::OnDestroy() {
    if (m_timer)
        KillTimer(kReturnTimer);
    m_timer = 0;
    m_pPressed = nullptr;
    m_pGamePicture = nullptr;
    // Only the pointers are dropped here; the buttons were handed to the sprite list.
    std::fill(std::begin(m_buttons), std::end(m_buttons), nullptr);
    if (g_greatGames == this)
        g_greatGames = nullptr;
    CPresenterDlg::OnDestroy();
}

void CGreatGamesDlg::PostNcDestroy() {
    TheApp().StopChannel(kStingChannel);
    CPresenterDlg::PostNcDestroy();
}

void CGreatGamesDlg::Finish(int result) {
    // Set before EndDialog because ChooseGreatGame reads it afterwards. The timer is stopped
    // first, so that no return step starts in a closing dialog.
    m_result = result;
    if (m_timer)
        KillTimer(kReturnTimer);
    m_timer = 0;
    EndDialog(IDOK);
}

void CGreatGamesDlg::OnCancel() {
    if (m_timer)
        KillTimer(kReturnTimer);
    m_timer = 0;
    m_result = -1;
    EndDialog(IDCANCEL);
}

void CGreatGamesDlg::ShowGame(int game) {
    // Clicking the game already shown restarts neither its picture nor its sting.
    if (!IsGame(game) || game == m_selectedGame)
        return;
    if (m_pGamePicture) {
        RemoveSprite(m_pGamePicture);
        m_pGamePicture = nullptr;
    }
    const std::string folder = media::DataFolder();
    char name[16];
    std::snprintf(name, sizeof name, "game_%d.bmp", game);
    auto* picture = new CSprite;
    // The message box runs its own message loop, in which the dialog may be closed; hence the
    // window test below. Until AddSprite the picture belongs to this function and has to be
    // deleted here. If the window is still there, the game is selected even without its picture.
    if (!picture->Load(folder.c_str(), kGreatArchive, name))
        AfxMessageBox(kTextGreatGamePictureMissing);
    else if (GetPalette())
        picture->MapColorsToPalette(GetPalette());
    if (!m_hWnd) {
        delete picture;  // the box's loop saw the window go
        return;
    }
    picture->SetPosition(kPictureAt.x, kPictureAt.y);
    m_pGamePicture = picture;
    m_pictureShown = TRUE;
    AddSprite(picture, TRUE);
    char sting[8];
    // Game 1 plays clip "8050" and game 7 plays "8056".
    std::snprintf(sting, sizeof sting, "805%d", game - 1);
    TheApp().PlayClip(kStingChannel, sting, 0, 0);
    m_selectedGame = game;
}

void CGreatGamesDlg::Introduce() {
    // Needs a valid selected game, which OnLButtonUp checks before calling.
    const GreatGame& row = kGreatGames[m_selectedGame - 1];
    ShowQueen();
    for (int clip : row.introduction)
        if (clip)
            QueenSay(clip);
    PlaySpeech();
    if (!m_hWnd || m_bEnded)
        return;  // Escape or the program's close came during her words
    if (!WasInterrupted())
        Finish(kViewId);
    else
        m_result = -1;  // she was cut short: the dialog stays
}

void CGreatGamesDlg::OnLButtonDown(UINT, POINT point) {
    if (m_bEnded)
        return;
    // With the mouse captured, the button-up arrives here even if the pointer has left the window,
    // so a pressed button is released again.
    SetCapture();
    m_result = -1;
    CButtonSprite* button = ButtonAt(GetSpriteList(), point);
    if (!button)
        return;
    if (IsSpeaking())
        StopSpeech();
    m_pPressed = button;
    button->Press();
    FlushDirtyRects();
    m_lastButton = button->GetID();
    m_interrupted = FALSE;
    if (m_lastButton > kGames)
        m_result = m_lastButton;
}

void CGreatGamesDlg::OnLButtonUp(UINT, POINT) {
    ReleaseCapture();
    if (m_bEnded)
        return;
    if (!m_pPressed) {
        // A click that cut the queen short means: go on to the game.
        if (WasInterrupted())
            Finish(kViewId);
        return;
    }
    CButtonSprite* button = m_pPressed;
    // Cleared before acting, since ShowGame and Introduce can let further clicks in while they
    // run. The release point is not compared with the button, so letting go elsewhere still counts
    // as a click.
    m_pPressed = nullptr;
    button->Release();
    FlushDirtyRects();
    const int id = button->GetID();
    if (id > kGames + 1)
        m_result = id;
    if (IsGame(id)) {
        ShowGame(id);
        SetButtonState(TRUE);
    } else if (id == kViewId) {
        if (WasInterrupted())
            Finish(kViewId);
        else if (!IsSpeaking() && IsGame(m_selectedGame))
            Introduce();
    } else if (id == kExitId) {
        Finish(kExitId);
    }
}

void CGreatGamesDlg::OnTimer(UINT_PTR id) {
    if (id != kReturnTimer) {
        CPresenterDlg::OnTimer(id);
        return;
    }
    if (m_busy || m_bEnded)
        return;  // the queen's speech loop delivers ticks too
    // Set while a step runs, so that a tick delivered during speech or a message box cannot start
    // the next step. Every way out from here has to clear it again.
    m_busy = TRUE;
    if (m_waitForSting && TheApp().IsChannelPlaying(kStingChannel)) {
        m_busy = FALSE;
        return;
    }
    m_waitForSting = FALSE;
    // State 0 shows the last game again, state 1 waits for the sting to finish and then speaks the
    // closing words, and state 2 stops the timer. Without a valid last game the first two pass
    // with nothing shown or said.
    switch (m_timerState) {
        case 0:
            if (IsGame(m_selectedGame)) {
                // Kept apart from the selection because the user may click another game before the
                // closing words begin.
                m_closingGame = m_selectedGame;
                // Without this ShowGame would take the game as already shown and return at once;
                // it sets the selection again itself.
                m_selectedGame = kNoGame;
                ShowGame(m_closingGame);
                m_waitForSting = TRUE;
            }
            m_timerState = 1;
            break;
        case 1:
            m_timerState = 2;
            if (IsGame(m_closingGame)) {
                ShowQueen();
                for (int clip : kGreatGames[m_closingGame - 1].closing)
                    if (clip)
                        QueenSay(clip);
                PlaySpeech();
                // Cutting the closing words short leaves the dialog as exit does. Heard to the
                // end, they leave it open for another choice.
                if (m_hWnd && !m_bEnded && WasInterrupted())
                    Finish(kExitId);
            }
            break;
        default:
            if (m_timer)
                KillTimer(kReturnTimer);
            m_timer = 0;
            break;
    }
    m_busy = FALSE;
}

// ---- CReviewDlg -------------------------------------------------------------------------------

CReviewDlg::CReviewDlg() : CPresenterDlg(kTemplate) {}

CReviewDlg::~CReviewDlg() {
    FreeSelectedName();
    if (g_review == this)
        g_review = nullptr;
}

CReviewDlg* CReviewDlg::Current() {
    return g_review;
}

void CReviewDlg::FreeSelectedName() {
    // Setting the pointer to null makes repeated calls harmless, which matters because OnCreate,
    // OnLButtonUp, ChooseReview and the destructor all call this.
    delete[] m_pSelectedName;
    m_pSelectedName = nullptr;
}

int CReviewDlg::OnCreate(CREATESTRUCT* cs) {
    const std::string folder = media::DataFolder();
    SetImageSource(folder.c_str(), kReviewArchive, kReviewBackground);
    if (CPresenterDlg::OnCreate(cs) == -1)
        return -1;
    g_review = this;
    m_pPressed = nullptr;
    m_selection = -1;
    m_result = 0;
    FreeSelectedName();
    if (!GetBackground())
        return 0;  // closing: the background could not be loaded
    m_pList = new CListBox;
    // Without a list the dialog still opens: the other methods test the pointer, and a click on
    // view then ends as exit.
    if (!m_pList->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, kListRect,
                         this, IDC_REVIEW_LIST)) {
        delete m_pList;
        m_pList = nullptr;
    }
    FillList();
    AddViewExitButtons();
    SetButtonState(TRUE);
    return 0;
}

void CReviewDlg::FillList() {
    if (!m_pList)
        return;
    const char* install = TheApp().m_installFolder ? TheApp().m_installFolder : "";
    // The folder is joined without a separator, so it must end in one. A null folder leaves a
    // pattern relative to the current directory.
    const std::string pattern = std::string(install) + "*.pre";
    WIN32_FIND_DATA found;
    HANDLE search = ::FindFirstFile(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = found.cFileName;
        // Cuts off the four characters of ".pre", so "queen.pre" is listed as "queen"; a file
        // named just ".pre" would leave nothing and is skipped.
        if (name.size() > 4)
            m_pList->AddString(name.substr(0, name.size() - 4).c_str());
    } while (::FindNextFile(search, &found));
    ::FindClose(search);
    // The first review is preselected, so that view works without a click in the list.
    if (m_pList->GetCount() > 0)
        m_pList->SetCurSel(0);
}

BOOL CReviewDlg::OnInitDialog() {
    CPresenterDlg::OnInitDialog();
    CClientDC dc(this);
    // The nearest colours the display can show are used for both text and brush. They are known
    // only now, after the list was created, so the list is repainted below.
    m_textColor = dc.GetNearestColor(kTextColor);
    m_backColor = dc.GetNearestColor(kBackColor);
    m_brush.DeleteObject();
    m_brush.CreateSolidBrush(m_backColor);
    if (m_pList)
        m_pList->Invalidate();
    return TRUE;
}

HBRUSH CReviewDlg::OnCtlColor(CDC* dc, CWnd* control, UINT kind) {
    // Other controls, and the list before its brush exists, keep the base class's colours.
    if (!dc || !control || !m_pList || control->GetSafeHwnd() != m_pList->GetSafeHwnd() ||
        !m_brush.GetHandle())
        return CPresenterDlg::OnCtlColor(dc, control, kind);
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_textColor);
    // The brush stays owned by m_brush and has to live as long as the list can paint.
    return m_brush.GetHandle();
}

void CReviewDlg::OnDestroy() {
    if (m_pList) {
        // The list is freed along with the window, but the selected name is kept, because
        // ChooseReview reads it after DoModal.
        m_pList->DestroyWindow();
        delete m_pList;
        m_pList = nullptr;
    }
    m_pPressed = nullptr;
    if (g_review == this)
        g_review = nullptr;
    CPresenterDlg::OnDestroy();
}

void CReviewDlg::OnCancel() {
    m_result = 0;
    EndDialog(IDCANCEL);
}

void CReviewDlg::OnLButtonDown(UINT, POINT point) {
    if (m_bEnded)
        return;
    m_pPressed = ButtonAt(GetSpriteList(), point);
    if (!m_pPressed)
        return;
    m_pPressed->Press();
    FlushDirtyRects();
    // Recorded on the press and kept by the release, unless no review is selected.
    m_result = m_pPressed->GetID();
}

void CReviewDlg::OnLButtonUp(UINT, POINT) {
    if (m_bEnded || !m_pPressed)
        return;
    m_pPressed->Release();
    m_pPressed = nullptr;
    FlushDirtyRects();
    // The selection is copied out now because OnDestroy deletes the list. Exit comes through here
    // too, so a name can be stored even when nothing is to be viewed.
    m_selection = m_pList ? m_pList->GetCurSel() : -1;
    if (m_selection < 0) {
        m_result = kExitId;  // nothing chosen: view acts as exit
    } else {
        CString name;
        m_pList->GetText(m_selection, name);
        FreeSelectedName();
        // One more byte than the length, so that the copy takes the terminator along: "queen"
        // needs 6.
        m_pSelectedName = new char[std::size_t(name.GetLength()) + 1];
        std::memcpy(m_pSelectedName, LPCSTR(name), std::size_t(name.GetLength()) + 1);
    }
    EndDialog(IDOK);
}

// ---- The board's choosers ---------------------------------------------------------------------

namespace {

int ChooseGreatGame(CChessBdView*, BOOL returnMode, int lastGame, int* game) {
    CGreatGamesDlg dlg;
    dlg.SetReturnMode(returnMode);
    // Only return mode starts with a game; otherwise the dialog opens with none selected.
    dlg.SetSelectedGame(returnMode ? lastGame : kNoGame);
    dlg.DoModal();
    // The selection is handed back even after a cancel, so the returned result has to tell whether
    // to use it.
    if (game)
        *game = dlg.GetSelectedGame();
    return dlg.GetResult();
}

int ChooseReview(CChessBdView*, std::string* name) {
    CReviewDlg dlg;
    dlg.DoModal();
    const int result = dlg.GetResult();
    // Only a review chosen to be viewed names one.
    if (name)
        *name =
            result == CPresenterDlg::kViewId && dlg.GetSelectedName() ? dlg.GetSelectedName() : "";
    // Freed only after its text has been copied into the caller's string.
    dlg.FreeSelectedName();
    return result;
}

}  // namespace

// Has to run before the board asks for a chooser through these hooks. Both functions ignore the
// view they are given and build a new dialog on each call.
void InstallChooserHooks() {
    PresentationHooks().chooseGreatGame = ChooseGreatGame;
    PresentationHooks().chooseReview = ChooseReview;
}
