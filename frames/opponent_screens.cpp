/*
 * Runs the picture screens on which an opponent is picked: a chooser page that opens, as nested
 * modal dialogs, either the tall character tree with its cards or one of three category pages. The
 * result travels in two shared variables. The chooser's OnCreate resets them, a card stores the
 * choice, and the chooser stores the kind once the nested screen returns IDOK, so two chooser runs
 * must not overlap. Clicks are matched in picture coordinates, with the scroll offset added.
 * Sprite buttons are marked on the press and act on the release.
 */
#include "frames/opponent_screens.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/chess_app.h"
#include "core/computer_player.h"
#include "core/user_settings.h"
#include "frames/new_game_wizard.h"
#include "media/dib.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/system_metrics.h"
#include "platform/afx/win_app.h"
#include "platform/win/paths.h"
#include "resources/opponent_screens.h"
#include "resources/string_ids.h"

namespace {

// The table is the screens' layout, which the pictures are drawn from too.
constexpr std::array<OpponentRow, kOpponentRows> MakeOpponentTable() {
    // Copies row for row, and the order matters: TreeRowAt addresses the rows by fixed indices.
    // Being constexpr, the table is filled at compile time and is ready before any dynamic
    // initialisation runs.
    std::array<OpponentRow, kOpponentRows> rows{};
    for (int i = 0; i < kOpponentRows; ++i) {
        const opponent_screens::Row& r = opponent_screens::kTable[size_t(i)];
        rows[size_t(i)] = {r.name,       r.stem,        r.tree.x,      r.tree.y,
                           r.tree.width, r.tree.height, r.voiceOffset, r.typeId};
    }
    return rows;
}
constexpr std::array<OpponentRow, kOpponentRows> kOpponentTable = MakeOpponentTable();

}  // namespace

const OpponentRow* const OpponentTable = kOpponentTable.data();

namespace {

// The shared results of the screens: 0 until a screen ends with OK, and 5 until a character
// is picked.
int g_kind = 0;
int g_choice = kChoiceNone;

// The largest source offset. With a window 480 high, the offset of 440 brings picture rows 440 to
// 919 into view.
constexpr int kTreeRange = 440;
constexpr int kTreeStep = 4;
constexpr int kScrollBarWidth = 20;
constexpr int kScreenHeight = 480;
constexpr char kButtonClip[] = "9000";
constexpr int kVoiceChannel = 6;
constexpr int kPickChannel = 7;
constexpr int kEnterChannel = 2;
// A row's voice offset is added to this number, so an offset of 3 plays clip 8083. A negative
// offset means the row has no voice.
constexpr int kFirstVoiceClip = 8080;

// Makes a sprite button and shows it, or returns null when its picture cannot be loaded. Callers
// keep that null and test it before a hit, so a button without a picture cannot be pressed.
CButtonSprite* AddButton(COSBDlg& dialog, const std::string& picture, int x, int y, int id) {
    auto* button = new CButtonSprite;
    if (!button->Load(dialog.GetImageFolder(), dialog.GetArchiveName(), picture.c_str())) {
        // Not yet in the dialog's sprite list at this point, so it has to be deleted here.
        delete button;
        return nullptr;
    }
    button->Setup(x, y, kButtonClip, kButtonClip);
    button->SetID(id);
    button->SetOwnerDialog(&dialog);
    dialog.GetSpriteList().Insert(button);
    dialog.MatchSpriteAndRedraw(button);
    return button;
}

void PostHelpIndex() {
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_COMMAND, ID_HELP_INDEX, 0);
}

// Scrolls a tall picture by moving the source offset; the hits stay in picture coordinates.
void ScrollPicture(COSBDlg& dialog, UINT code, UINT pos, CScrollBar* bar) {
    // Only the screen's own scroll bar moves the picture. The card's text box has a scroll bar
    // too, and a null `bar` must not be followed.
    if (!bar || bar->GetDlgCtrlID() != int(IDC_SCREEN_SCROLL))
        return;
    dialog.ScrollSource(code, pos, bar, kTreeStep, kTreeRange, CRect(0, 0, 500, 490));
}

// A tall picture's window: the picture's width plus the scroll bar at the right edge, 480
// high, at the top-left corner. The frame the decoration metrics give is worked out too.
SIZE PlaceTallPicture(COSBDlg& dialog) {
    CDIB* background = dialog.GetBackground();
    if (!background)
        return {0, 0};
    const int width = background->Width();
    dialog.MoveWindow(0, 0, width + kScrollBarWidth, kScreenHeight, TRUE);
    // During OnCreate the template's controls do not exist yet, so this part is skipped then. It
    // takes effect when OnInitDialog places the picture a second time.
    if (auto* bar = dynamic_cast<CScrollBar*>(dialog.GetDlgItem(IDC_SCREEN_SCROLL))) {
        bar->MoveWindow(width, 0, kScrollBarWidth, kScreenHeight, TRUE);
        bar->SetScrollRange(0, kTreeRange, FALSE);
        bar->SetScrollPos(dialog.GetSourceY(), TRUE);
    }
    // For a picture 500 wide the window is 520 wide with the bar at x 500, and this size adds the
    // two dialog frames to the 520.
    return {width + 2 * GetSystemMetrics(SM_CXDLGFRAME) + kScrollBarWidth, kScreenHeight};
}

}  // namespace

// Adds the scroll offset to the mouse point and compares in picture coordinates. Both edges count:
// x 10 with width 5 is hit from 10 to 15. Rectangles that touch therefore share a border, and the
// caller's order of tests decides who gets it.
bool HitsHotRect(int px, int py, int dx, int dy, int x, int y, int width, int height) {
    const int sx = px + dx, sy = py + dy;
    return x <= sx && sx <= x + width && y <= sy && sy <= y + height;
}

// The first hit wins, so where areas overlap rows 4 to 8 go before rows 9 to 28, and within each
// group the higher row goes first. Rows 0 to 3 are never returned, and -1 means the click met no
// character. The table must have at least 29 rows.
int TreeRowAt(int px, int py, int dx, int dy) {
    auto hits = [&](int row) {
        const OpponentRow& r = OpponentTable[row];
        return HitsHotRect(px, py, dx, dy, r.x, r.y, r.width, r.height);
    };
    for (int row = 8; row >= 4; --row)
        if (hits(row))
            return row;
    for (int row = 28; row >= 9; --row)
        if (hits(row))
            return row;
    return -1;
}

// The letter replaces the first one and is not put before it: the stem "rook" gives "took.bmp".
std::string CardPictureName(const char* stem) {
    return WithFirstLetter(std::string(stem) + ".bmp", 't');
}

std::string WithFirstLetter(const std::string& picture, char letter) {
    std::string name = picture;
    if (!name.empty())
        name[0] = letter;
    return name;
}

// Rewrites the line ends as the CR LF a Windows edit control needs. "a\nb" becomes "a\r\nb\r\n": a
// bare line feed gains its CR, and a last line without an end gets one. Empty content stays empty.
std::string CardEditText(const std::string& content) {
    constexpr size_t kLine = 1022;
    std::string text;
    size_t at = 0;
    while (at < content.size()) {
        // A line as a read of at most 1022 characters gives it: up to and with its line feed.
        size_t end = content.find('\n', at);
        size_t take = end == std::string::npos ? content.size() - at : end - at + 1;
        // A longer line is split: 1500 characters without a line feed come out as lines of 1022
        // and 478.
        if (take > kLine)
            take = kLine;
        std::string line = content.substr(at, take);
        at += take;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
        }
        text += line + "\r\n";
    }
    return text;
}

std::string ScreenFolder() {
    std::string folder = TheApp().m_paths.dataFolder;
    // The application's own folder stands in while the paths have none. LoadText joins a file name
    // straight to the result, so it needs its trailing separator.
    if (folder.empty())
        folder = TheApp().m_dataFolder;
    return folder;
}

std::string ScreenArchive() {
    CString name;
    name.LoadString(kTextScreenArchive);
    return name.str();
}

INT_PTR RunOpponentChooser(int* kind, int* choice) {
    COpponentChooserDlg chooser(IDD_OPPONENT_CHOOSER);
    chooser.SetImageSource(ScreenFolder().c_str(), ScreenArchive().c_str(), "layout1.bmp");
    // The kind and the choice are read after the modal run and handed over on a cancel too, when
    // they are 0 and kChoiceNone. The caller has to go by the result.
    const INT_PTR result = chooser.DoModal();
    *kind = chooser.GetKind();
    *choice = chooser.GetChoice();
    return result;
}

// ---- COpponentChooserDlg ------------------------------------------------------------------------

COpponentChooserDlg::COpponentChooserDlg(UINT templateId) : CPictureDlg(templateId) {
    SetCaptioned(FALSE);
}

COpponentChooserDlg::~COpponentChooserDlg() = default;

INT_PTR COpponentChooserDlg::DoModal() {
    return CPictureDlg::DoModal();
}

int COpponentChooserDlg::GetKind() const {
    return g_kind;
}

int COpponentChooserDlg::GetChoice() const {
    return g_choice;
}

void COpponentChooserDlg::SetChoice(int choice) {
    g_choice = choice;
}

// The Enter key arrives here as the dialog's default command. Ending as a cancel keeps IDOK for
// the case where a nested screen was accepted and a kind is set.
void COpponentChooserDlg::OnOK() {
    EndDialog(IDCANCEL);
}

int COpponentChooserDlg::OnCreate(CREATESTRUCT* cs) {
    // The variables outlive the dialog, so without this reset a cancelled run would report the
    // pick of the one before.
    g_kind = 0;
    g_choice = kChoiceNone;
    m_pPressed = nullptr;
    m_pCancel = nullptr;
    if (CPictureDlg::OnCreate(cs) == -1)
        return -1;
    if (!GetBackground())
        return 0;  // closing: the background could not be loaded
    m_pCancel = AddButton(*this, "Cancel.bmp", opponent_screens::kChooserCancel.x,
                          opponent_screens::kChooserCancel.y, kScreenBack);
    return 0;
}

void COpponentChooserDlg::PlayEnterSound() {
    TheApp().PlayChannel(kEnterChannel, 0, 0, TRUE);
}

// Opens a screen over the chooser with the same folder and archive but its own picture. After IDOK
// the chooser stays hidden, because the caller ends it at once; after any other result it is shown
// again for another pick.
INT_PTR COpponentChooserDlg::RunNested(COSBDlg& nested, const char* picture) {
    nested.SetImageSource(GetImageFolder(), GetArchiveName(), picture);
    HideAndRaiseMain();
    const INT_PTR result = nested.DoModal();
    if (result != IDOK)
        ShowAndRaise();
    return result;
}

// Areas are tried in the order character tree, categories, Cancel. The first two open their screen
// on the press itself, while Cancel is only marked here and acts in OnLButtonUp.
void COpponentChooserDlg::OnLButtonDown(UINT, POINT p) {
    Invalidate(FALSE);
    m_pPressed = nullptr;
    const int dx = GetSourceX(), dy = GetSourceY();
    struct Category {
        opponent_screens::Area area;
        int mode;
        const char* picture;
        int kind;
    };
    // Ties each area to the page's mode and picture and to the kind reported if the page is
    // accepted. These pages leave the choice at kChoiceNone.
    static const Category categories[] = {
        {opponent_screens::kChooserAuto, 3, "auto.bmp", kKindComputerVsComputer},
        {opponent_screens::kChooserLab, 2, "lab.bmp", kKindTwoPlayers},
        {opponent_screens::kChooserInternet, 1, "net.bmp", kKindNetwork},
    };
    auto hits = [&](const opponent_screens::Area& a) {
        return HitsHotRect(p.x, p.y, dx, dy, a.x, a.y, a.width, a.height);
    };
    if (hits(opponent_screens::kChooserVirtual)) {
        PlayEnterSound();
        COpponentTreeDlg tree(core::IsSmallFonts() ? IDD_OPPONENT_TREE_SMALL
                                                   : IDD_OPPONENT_TREE_LARGE);
        if (RunNested(tree, "opptree.bmp") == IDOK) {
            // Set only after the tree returned IDOK, by which time a card has already stored the
            // choice.
            g_kind = kKindComputer;
            EndDialog(IDOK);
        }
        return;
    }
    for (const Category& c : categories) {
        if (!hits(c.area))
            continue;
        PlayEnterSound();
        COpponentCategoryDlg page(IDD_OPPONENT_CHOOSER);
        page.SetMode(c.mode);
        page.SetCaptioned(FALSE);
        if (RunNested(page, c.picture) == IDOK) {
            g_kind = c.kind;
            EndDialog(IDOK);
        }
        return;
    }
    // The pointer is null when the Cancel picture could not be loaded, and its area is then dead.
    if (m_pCancel && hits(opponent_screens::kChooserCancel)) {
        m_pPressed = m_pCancel;
        m_pPressed->Press();
        FlushDirtyRects();
    }
}

// Acts for the button marked by the press, wherever the mouse is let go; the position is not
// looked at. A release without such a press does nothing.
void COpponentChooserDlg::OnLButtonUp(UINT, POINT) {
    if (!m_pPressed)
        return;
    m_pPressed->Release();
    m_pPressed = nullptr;
    FlushDirtyRects();
    EndDialog(IDCANCEL);
}

// ---- COpponentTreeDlg ---------------------------------------------------------------------------

COpponentTreeDlg::COpponentTreeDlg(UINT templateId) : COSBDlg(templateId) {}
COpponentTreeDlg::~COpponentTreeDlg() = default;

int COpponentTreeDlg::OnCreate(CREATESTRUCT* cs) {
    if (COSBDlg::OnCreate(cs) == -1)
        return -1;
    if (!LoadBackground()) {
        SendMessage(WM_CLOSE);
        // Returning 0 lets the creation itself succeed; the WM_CLOSE just sent is what ends a
        // screen without a picture.
        return 0;
    }
    m_frameSize = PlaceTallPicture(*this);
    return 0;
}

BOOL COpponentTreeDlg::OnInitDialog() {
    COSBDlg::OnInitDialog();
    if (GetBackground())
        m_frameSize = PlaceTallPicture(*this);
    return TRUE;
}

void COpponentTreeDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    ScrollPicture(*this, code, pos, bar);
}

void COpponentTreeDlg::OnLButtonDown(UINT, POINT p) {
    const int row = TreeRowAt(p.x, p.y, GetSourceX(), GetSourceY());
    if (row < 0)
        return;
    const OpponentRow& r = OpponentTable[row];
    CChessApp& app = TheApp();
    const std::string picture = CardPictureName(r.stem);
    // The name must be stored before the card opens, since the card reads it in its OnCreate. Name
    // and stem stay stored even if the card is then cancelled.
    std::snprintf(app.m_opponentName, sizeof app.m_opponentName, "%s", r.name);
    ChosenOpponentName() = r.stem;
    COpponentInfoDlg card(core::IsSmallFonts() ? IDD_OPPONENT_CARD_SMALL : IDD_OPPONENT_CARD_LARGE,
                          0);
    card.SetChoiceId(r.type);
    card.SetImageSource(GetImageFolder(), GetArchiveName(), picture.c_str());
    if (r.voice >= 0) {
        card.SetVoiceClip(WORD(kFirstVoiceClip + r.voice));
    } else {
        // A row without a voice plays the button's clip now, and the card is told to stay silent.
        card.SetPlayVoice(0);
        app.PlayClip(kPickChannel, kButtonClip, 0, 0);
    }
    // The tree is hidden while the card is up. Choosing there ends the tree with IDOK too, which
    // the chooser turns into the game kind; going back shows the tree again.
    HideAndRaiseMain();
    if (card.DoModal() == IDOK)
        EndDialog(IDOK);
    else
        ShowAndRaise();
}

// ---- COpponentInfoDlg ---------------------------------------------------------------------------

COpponentInfoDlg::COpponentInfoDlg(UINT templateId, int layoutMode)
    : COSBDlg(templateId), m_layoutMode(layoutMode) {}

COpponentInfoDlg::~COpponentInfoDlg() = default;

int COpponentInfoDlg::OnCreate(CREATESTRUCT* cs) {
    if (COSBDlg::OnCreate(cs) == -1)
        return -1;
    if (!LoadBackground()) {
        SendMessage(WM_CLOSE);
        return 0;
    }
    m_opponentName = TheApp().m_opponentName;
    // Layout 0 is the tall scrolling picture with its button areas taken from the layout tables.
    // Any other value gives a fixed page with a read-only text box and three rectangles set here.
    // Either way `m_rects` must be filled before AddButtons reads it.
    if (m_layoutMode == 0) {
        PlaceTallPicture(*this);
        for (size_t i = 0; i < 3; ++i) {
            const opponent_screens::Area& a = opponent_screens::kCardButtons[i];
            m_rects[i] = {a.x, a.y, a.x + a.width, a.y + a.height};
        }
    } else {
        SetWindowText(m_opponentName.c_str());  // again once the template is loaded
        m_text.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_READONLY,
                      CRect(24, 24, 276, 389), this, IDC_CARD_TEXT);
        CString name;
        name.Format("%s.txt", GetBackgroundName());
        LoadText(name);
        m_rects[0] = {324, 371, 395, 441};
        m_rects[1] = {425, 371, 500, 441};
        m_rects[2] = {530, 371, 601, 441};
    }
    AddButtons();
    // The voice needs both the music setting and a card that was not told to stay silent.
    if (TheApp().m_settings[core::kSetMusic] && m_playVoice) {
        char clip[8];
        // Clips are played by name, so the number is written out as text; a 16-bit number takes at
        // most five digits and the zero.
        std::snprintf(clip, sizeof clip, "%d", int(m_voiceClip));
        TheApp().PlayClip(kVoiceChannel, clip, 0, 0);
    }
    return 0;
}

BOOL COpponentInfoDlg::OnInitDialog() {
    COSBDlg::OnInitDialog();
    if (GetBackground() && m_layoutMode == 0)
        PlaceTallPicture(*this);
    else if (GetBackground())
        SetWindowText(m_opponentName.c_str());
    return TRUE;
}

void COpponentInfoDlg::AddButtons() {
    m_pPressed = nullptr;
    const std::string picture = GetBackgroundName();
    const int ids[3] = {kScreenBack, kScreenChoose, kScreenHelp};
    // The index ties picture, rectangle and id together. A card picture "took.bmp" gives
    // "1ook.bmp" for back, "2ook.bmp" for choose and "3ook.bmp" for help.
    for (int i = 0; i < 3; ++i)
        m_buttons[i] = AddButton(*this, WithFirstLetter(picture, char('1' + i)), m_rects[i].left,
                                 m_rects[i].top, ids[i]);
}

void COpponentInfoDlg::LoadText(const char* fileName) {
    std::string name = fileName ? fileName : "";
    // Cuts at the first dot, so the "took.bmp.txt" that OnCreate passes is opened as "took.txt". A
    // name without a dot is used as it is.
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
        name = name.substr(0, dot + 1) + "txt";
    const std::string path = win::MapPath(ScreenFolder() + name);
    // Opened as binary so the line ends arrive unchanged; CardEditText does the conversion.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        MessageBox("Unable to open file", "Error", MB_OK);
        return;
    }
    std::string content;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
        content.append(chunk, n);
    std::fclose(file);
    m_text.SetReadOnly(FALSE);
    m_text.SetWindowText("");
    m_text.SetMargins(10, 10);
    m_text.SetSel(-1, -1);
    m_text.ReplaceSel(CardEditText(content).c_str());
    m_text.SetReadOnly(TRUE);
}

// Remembers the button under the mouse and its id for OnLButtonUp. Both are cleared first, so a
// press beside the buttons cannot leave an earlier one armed.
void COpponentInfoDlg::OnLButtonDown(UINT, POINT p) {
    Invalidate(FALSE);
    m_pressedId = -1;
    m_pPressed = nullptr;
    for (int i = 0; i < 3; ++i) {
        const RECT& r = m_rects[i];
        // The rectangles hold right and bottom edges, which are turned back into a width and
        // height for the test.
        if (m_buttons[i] && HitsHotRect(p.x, p.y, GetSourceX(), GetSourceY(), r.left, r.top,
                                        r.right - r.left, r.bottom - r.top)) {
            m_pPressed = m_buttons[i];
            m_pressedId = m_buttons[i]->GetID();
            m_pPressed->Press();
            FlushDirtyRects();
            return;
        }
    }
}

void COpponentInfoDlg::OnLButtonUp(UINT, POINT) {
    if (!m_pPressed)
        return;
    m_pPressed->Release();
    m_pPressed = nullptr;
    FlushDirtyRects();
    switch (m_pressedId) {
        case kScreenBack:
            EndDialog(IDCANCEL);
            break;
        case kScreenChoose:
            // Stored before the dialog ends, because IDOK then passes through the tree to the
            // chooser and RunOpponentChooser reads the value there. Back leaves it alone, and help
            // keeps the card open.
            g_choice = m_choiceId;
            EndDialog(IDOK);
            break;
        case kScreenHelp:
            PostHelpIndex();
            break;
        default:
            break;
    }
}

void COpponentInfoDlg::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    ScrollPicture(*this, code, pos, bar);
}

void COpponentInfoDlg::OnDestroy() {
    COSBDlg::OnDestroy();
    // Ends a voice that is still speaking when the card closes, and stops the channel before
    // giving it up.
    TheApp().StopChannel(kVoiceChannel);
    TheApp().ReleaseChannel(kVoiceChannel);
}

// ---- COpponentCategoryDlg -----------------------------------------------------------------------

COpponentCategoryDlg::COpponentCategoryDlg(UINT templateId) : CPictureDlg(templateId) {
    SetCaptioned(FALSE);
}

COpponentCategoryDlg::~COpponentCategoryDlg() = default;

INT_PTR COpponentCategoryDlg::DoModal() {
    return CPictureDlg::DoModal();
}

int COpponentCategoryDlg::OnCreate(CREATESTRUCT* cs) {
    if (CPictureDlg::OnCreate(cs) == -1)
        return -1;
    m_pPressed = nullptr;
    m_pressedId = -1;
    if (!GetBackground())
        return 0;
    // The "x" is a placeholder for WithFirstLetter to replace, so the page's name is kept whole:
    // "auto.bmp" gives "1auto.bmp", "2auto.bmp" and "3auto.bmp". The cards lose their first letter
    // instead.
    const std::string picture = std::string("x") + GetBackgroundName();
    const std::array<int, 3>& x =
        m_mode == 2 ? opponent_screens::kCategoryButtonXLab : opponent_screens::kCategoryButtonX;
    const int ids[3] = {kScreenBack, kScreenOk, kScreenHelp};
    for (int i = 0; i < 3; ++i)
        m_buttons[i] = AddButton(*this, WithFirstLetter(picture, char('1' + i)), x[size_t(i)],
                                 opponent_screens::kCategoryButtonY, ids[i]);
    return 0;
}

// Left empty so that key presses do nothing on these pages.
void COpponentCategoryDlg::OnKeyDown(UINT, UINT, UINT) {}

void COpponentCategoryDlg::OnCancel() {
    // While the picture is up, Escape is ignored and the buttons are the way out. A page whose
    // background failed has no buttons, so there the cancel must go through.
    if (!GetBackground())
        CPictureDlg::OnCancel();
}

void COpponentCategoryDlg::OnLButtonDown(UINT, POINT p) {
    // Tested in this order: OK, back, help (indices into the buttons and the layout's areas).
    static const int order[] = {1, 0, 2};
    m_pPressed = nullptr;
    m_pressedId = -1;
    // The loop stops at the first hit, so OK wins a point that its area shares with another.
    for (int i : order) {
        const opponent_screens::Area& a = opponent_screens::kCategoryHotAreas[size_t(i)];
        if (m_buttons[i] &&
            HitsHotRect(p.x, p.y, GetSourceX(), GetSourceY(), a.x, a.y, a.width, a.height)) {
            m_pPressed = m_buttons[i];
            m_pressedId = m_pPressed->GetID();
            m_pPressed->Press();
            FlushDirtyRects();
            return;
        }
    }
}

void COpponentCategoryDlg::OnLButtonUp(UINT, POINT) {
    if (!m_pPressed)
        return;
    m_pPressed->Release();
    m_pPressed = nullptr;
    FlushDirtyRects();
    switch (m_pressedId) {
        case kScreenBack:
            EndDialog(IDCANCEL);
            break;
        case kScreenOk:
            // This result makes the chooser take the kind from its category table and end as well;
            // back returns the user to the chooser.
            EndDialog(IDOK);
            break;
        case kScreenHelp:
            PostHelpIndex();
            break;
        default:
            break;
    }
}
