/*
 * Lets the user choose board, pieces, size and viewpoint from lists and shows a stretched preview
 * of the choice. The base page composes background and sprites in a back buffer and stretches that
 * into a rectangle of the window; the board set page on top of it turns the lists into a
 * configuration record. A change handler first updates the kind and size, refills the lists that
 * depend on them, and then calls UpdatePreview, which builds the record, loads its picture and
 * remembers the selections. Kind is 0 for flat, 1 for fixed perspective and 2 for the variable
 * viewpoint; together with the size it decides which sets are offered, so it has to be settled
 * before the set lists are filled.
 */
#include "board/board_properties.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board_lineup.h"
#include "board/board_play_support.h"
#include "core/chess_app.h"
#include "core/file_utils.h"
#include "core/user_settings.h"
#include "core/view_handles.h"
#include "media/dib.h"
#include "media/dib_palette.h"
#include "platform/afx/msgbox.h"
#include "platform/gdi/paint_dc.h"
#include "platform/win/crt.h"
#include "platform/win/files.h"
#include "resources/string_ids.h"

IMPLEMENT_DYNAMIC(CSpritePreviewPage, CPropertyPage)
IMPLEMENT_DYNAMIC(CBoardSetPage, CSpritePreviewPage)
IMPLEMENT_DYNAMIC(CBoardPropertiesSheet, CPropertySheet)

namespace {

constexpr UINT kPresetList = 1170, kModeList = 1168, kSizeList = 1185, kStyleList = 1186;
constexpr UINT kViewpointList = 1191, kBoardList = 1166, kPiecesList = 1167;
constexpr UINT kColourCheck = 1014, kVerticalBar = 1008, kHorizontalBar = 1195;
constexpr UINT kLineupButton = 1178, kTestButton = 1171, kMoreButton = 1172;
constexpr UINT kBoardSetTemplate = 220;

// Refuses text that does not fit instead of cutting it, and then leaves the field untouched. A
// 14-byte field takes at most 13 characters.
template <std::size_t N>
bool CopyName(char (&field)[N], LPCSTR text) {
    if (!text || std::strlen(text) >= N)
        return false;
    std::snprintf(field, N, "%s", text);
    return true;
}

}  // namespace

// ---- The preview page
// ----------------------------------------------------------------------------

CSpritePreviewPage::CSpritePreviewPage(UINT templateId) : CPropertyPage(templateId) {}

// Frees what a page holds when OnDestroy has not run. After OnDestroy the list is empty and the
// pointer null, so nothing is deleted twice.
CSpritePreviewPage::~CSpritePreviewPage() {
    m_sprites.DeleteAll();
    delete m_pBackground;
}

int CSpritePreviewPage::OnCreate(CREATESTRUCT* cs) {
    if (CPropertyPage::OnCreate(cs) == -1)
        return -1;
    m_previewX = m_previewY = 0;
    m_previewWidth = m_previewHeight = 165;
    m_surface.Release();
    m_surface.OpenContext();
    // Connects the sprites to the dirty list, so that their changes can be collected for
    // FlushDirtyRects. OnDestroy breaks this link before it releases the surface.
    m_sprites.GetNotifier()->SetDirtyList(GetDirtyList());
    return 0;
}

void CSpritePreviewPage::OnDestroy() {
    CPropertyPage::OnDestroy();
    m_sprites.DeleteAll();
    m_sprites.GetNotifier()->SetDirtyList(nullptr);
    delete m_pBackground;
    m_pBackground = nullptr;
    m_surface.Release();
    // The board takes its palette back.
    if (HWND board = g_hBoardView)
        ::SendMessage(board, WM_QUERYNEWPALETTE, 0, 0);
}

void CSpritePreviewPage::OnPaint() {
    // Nothing is drawn through dc, but constructing it validates the update region; without it
    // Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    BlitRect(nullptr);
}

BOOL CSpritePreviewPage::SetImageSource(LPCSTR folder, LPCSTR archive, LPCSTR background) {
    // The three names go into local copies first, so if one of them is refused the previous source
    // stays complete rather than half replaced.
    char f[260], a[14], b[14];
    if (!CopyName(f, folder) || !CopyName(a, archive) || !CopyName(b, background))
        return FALSE;
    std::memcpy(m_imageFolder, f, sizeof f);
    std::memcpy(m_archiveName, a, sizeof a);
    std::memcpy(m_backgroundName, b, sizeof b);
    return TRUE;
}

// A picture that cannot be loaded is freed here and the old background stays in place. A loaded
// one passes to SetBackground, which keeps it as the page's own.
int CSpritePreviewPage::LoadBackground() {
    auto* bitmap = new CDIB;
    if (!bitmap->Load(m_imageFolder, m_archiveName, m_backgroundName)) {
        delete bitmap;
        return 0;
    }
    return SetBackground(bitmap);
}

// Takes ownership of the bitmap and drops all sprites of the old picture. The comparison allows
// the current background to be passed again without being deleted before use. The bitmap stays
// with the page even when 0 is returned.
int CSpritePreviewPage::SetBackground(CDIB* bitmap) {
    m_sprites.DeleteAll();
    if (bitmap != m_pBackground)
        delete m_pBackground;
    m_pBackground = bitmap;
    return ApplyBackground(bitmap);
}

// The buffer comes first because rendering needs it to draw into. The colours are mapped before
// RenderRect copies the bitmap's pixels there.
int CSpritePreviewPage::ApplyBackground(CDIB* bitmap) {
    if (!CreateBackBuffer(bitmap))
        return 0;
    bitmap->MapColorsToPalette(GetPalette());
    RenderRect(nullptr);
    BlitRect(nullptr);
    return 1;
}

int CSpritePreviewPage::CreateBackBuffer(CDIB* bitmap) {
    return m_surface.Create(bitmap);
}

void CSpritePreviewPage::AddDirtyRect(const RECT& rect) {
    m_surface.AddDirtyRect(rect);
}

void CSpritePreviewPage::ClearDirtyRects() {
    m_surface.ClearDirtyRects();
}

void CSpritePreviewPage::FlushDirtyRects() {
    // Every rectangle rendered, then the preview shown once (it is stretched as a whole).
    CRectList* list = GetDirtyList();
    if (list->IsEmpty())
        return;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        RenderRect(list->GetNext(pos));
    ClearDirtyRects();
    BlitRect(nullptr);
}

// Rebuilds part of the back buffer, or all of it when clip is null. The background is copied
// first, which wipes old sprite images, and the sprites are then drawn over it in list order. A
// clip outside the picture does nothing. The window itself is not touched; that is left to
// BlitRect.
void CSpritePreviewPage::RenderRect(const RECT* clip) {
    CDIB* buffer = m_surface.BackBuffer();
    if (!m_pBackground || !buffer)
        return;
    CRect r(0, 0, m_pBackground->Width(), m_pBackground->Height());
    if (clip && !r.IntersectRect(r, CRect(*clip)))
        return;
    m_pBackground->CopyBits(buffer, r.left, r.top, r.Width(), r.Height(), r.left, r.top, -1);
    for (POSITION pos = m_sprites.GetHeadPosition(); pos;)
        m_sprites.GetNextSprite(pos)->Render(buffer, &r);
}

// With a null rect the entire buffer is stretched into the preview place. A 320 x 200 buffer shown
// at (160, 24) with size 165 x 124 fills the window area from (160, 24) to (325, 148). It does
// nothing before the window or the buffer exists.
void CSpritePreviewPage::BlitRect(const RECT* rect) {
    CDIB* buffer = m_surface.BackBuffer();
    if (!buffer || !GetSafeHwnd())
        return;
    const int left = rect ? rect->left : 0, top = rect ? rect->top : 0;
    const RECT source{left, top, left + buffer->Width(), top + buffer->Height()};
    const RECT target{left + m_previewX, top + m_previewY, left + m_previewX + m_previewWidth,
                      top + m_previewY + m_previewHeight};
    m_surface.StretchBlit(*this, source, target);
}

// Always redraws the complete preview, even for a null sprite; only the colour mapping depends on
// the sprite and a palette.
void CSpritePreviewPage::MatchSpriteAndRedraw(CSprite* sprite) {
    if (sprite && GetPalette())
        sprite->MapColorsToPalette(GetPalette());
    RenderRect(nullptr);
    BlitRect(nullptr);
}

void CSpritePreviewPage::AddTestSprite() {
    auto* sprite = new CSprite;
    if (!sprite->Load(TheApp().m_dataFolder, m_archiveName, "sprite.bmp")) {
        AfxMessageBox(kTextNoTestSprite);
        delete sprite;
        return;
    }
    // The position is in picture pixels, x from 0 to 319 and y from 0 to 199, not in window
    // pixels. Once inserted, the sprite is freed by the list's DeleteAll.
    sprite->SetPosition(win::rand() % 320, win::rand() % 200);
    m_sprites.Insert(sprite);
    MatchSpriteAndRedraw(sprite);
}

// Moves the preview's place in the window, not the picture within it. The erase is needed to
// remove the image from its old place.
void CSpritePreviewPage::ScrollPreview(int dx, int dy) {
    m_previewX += dx;
    m_previewY += dy;
    Invalidate(TRUE);
}

// Stores the place only; the caller has to invalidate the window, as FillModeLists does.
void CSpritePreviewPage::SetPreviewPlace(int x, int y, int width, int height) {
    m_previewX = x;
    m_previewY = y;
    m_previewWidth = width;
    m_previewHeight = height;
}

// ---- The board set page -----------------------------------------------------------------------

CBoardSetPage::CBoardSetPage() : CSpritePreviewPage(kBoardSetTemplate) {
    m_built.record.tileSet = 5;
}

CBoardSetPage::~CBoardSetPage() = default;

// One function-level static shared by every page object, so a sheet opened later in the same run
// starts from these values. Except for the size, they are list positions and not table indexes.
CBoardSetPage::LastSelections& CBoardSetPage::Last() {
    static LastSelections last;
    return last;
}

void CBoardSetPage::DoDataExchange(CDataExchange* dx) {
    CSpritePreviewPage::DoDataExchange(dx);
    DDX_Control(dx, int(kLineupButton), m_lineupButton);
    DDX_Control(dx, int(kTestButton), m_testButton);
    DDX_Control(dx, int(kMoreButton), m_moreButton);
    DDX_Check(dx, int(kColourCheck), m_colourVariant);
}

// Null when the control is missing or is no combo box, so callers test the result.
CComboBox* CBoardSetPage::Combo(UINT id) const {
    return dynamic_cast<CComboBox*>(GetDlgItem(id));
}

// A position outside the list keeps the present selection, or picks the first entry if there is
// none. SetCurSel sends no CBN_SELCHANGE, so the change handlers do not run from here.
void CBoardSetPage::SelectPosition(UINT id, int position) {
    CComboBox* list = Combo(id);
    if (!list)
        return;
    if (position >= 0 && position < list->GetCount())
        list->SetCurSel(position);
    else if (list->GetCurSel() < 0 && list->GetCount() > 0)
        list->SetCurSel(0);
}

// Returns the table index stored with the entry, not its position. The set lists hold just the
// offered sets, so the second entry may well carry index 4.
int CBoardSetPage::SelectedData(UINT id, int fallback) const {
    CComboBox* list = Combo(id);
    const int sel = list ? list->GetCurSel() : -1;
    return sel >= 0 ? int(list->GetItemData(sel)) : fallback;
}

BOOL CBoardSetPage::OnInitDialog() {
    CSpritePreviewPage::OnInitDialog();
    m_previewX = core::IsSmallFonts() ? 107 : 160;
    // The middle of both ranges, 1 to 3 and 1 to 9.
    m_vertical = m_lastVertical = 2;
    m_horizontal = m_lastHorizontal = 5;
    m_viewpoint = board_sets::ViewpointIndex(m_vertical, m_horizontal);
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(kVerticalBar)))
        bar->SetScrollRange(1, 3, FALSE);
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(kHorizontalBar)))
        bar->SetScrollRange(1, 9, FALSE);
    // One row for each of the 3 x 9 viewpoints: the text runs from 1 to 27, the item data from 0
    // to 26.
    if (CComboBox* list = Combo(kViewpointList))
        for (int i = 0; i < 27; ++i) {
            char text[8];
            std::snprintf(text, sizeof text, "%d", i + 1);
            list->SetItemData(list->AddString(text), DWORD_PTR(i));
        }
    if (CComboBox* list = Combo(kPresetList))
        for (int i = 0; i < int(board_sets::kPresets.size()); ++i)
            list->SetItemData(list->AddString(board_sets::kPresets[std::size_t(i)].name),
                              DWORD_PTR(i));
    if (CComboBox* list = Combo(kModeList))
        for (int i = 0; i < 2; ++i)
            list->SetItemData(list->AddString(board_sets::kModes[std::size_t(i)].name),
                              DWORD_PTR(i));
    // The last selections, as a preset row.
    const LastSelections last = Last();
    SelectPosition(kPresetList, last.preset);
    SelectPosition(kModeList, last.mode);
    // The variable viewpoint is not remembered: the page opens with kind 0 or 1, and kind 2 is
    // reached through the style list or a preset.
    m_kind = last.mode == 0 ? 0 : 1;
    m_sizeIndex = last.size;
    // The order matters. FillModeLists may correct the size that FillSetLists reads, and filling
    // the set lists selects their first entries, so the remembered board and pieces can only be
    // selected afterwards.
    FillModeLists();
    FillSetLists();
    SelectPosition(kBoardList, last.board);
    SelectPosition(kPiecesList, last.pieces);
    // Until this is set UpdatePreview returns at once, so half-filled lists are never built into a
    // record or stored as the last selections.
    m_filled = true;
    UpdatePreview();
    return TRUE;
}

void CBoardSetPage::OnShowWindow(BOOL show, UINT status) {
    CSpritePreviewPage::OnShowWindow(show, status);
    // Shown again: the record is built afresh from what the lists show.
    if (show && m_filled)
        UpdatePreview();
}

// The size list and the viewpoint controls take turns: showing one hides the other. Showing the
// viewpoint controls also brings back the last position the user chose.
void CBoardSetPage::ShowViewpointControls(bool show) {
    for (UINT id : {kVerticalBar, kHorizontalBar, kViewpointList})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(show ? SW_SHOW : SW_HIDE);
    if (CWnd* size = GetDlgItem(kSizeList))
        size->ShowWindow(show ? SW_HIDE : SW_SHOW);
    if (show) {
        m_vertical = m_lastVertical;
        m_horizontal = m_lastHorizontal;
        SyncViewpointControls();
    }
}

// Copies the two positions to the bars, the viewpoint index and the list; the positions are the
// source, so set them first. Selecting by m_viewpoint relies on the list keeping its rows in index
// order.
void CBoardSetPage::SyncViewpointControls() {
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(kVerticalBar)))
        bar->SetScrollPos(m_vertical);
    if (auto* bar = dynamic_cast<CScrollBar*>(GetDlgItem(kHorizontalBar)))
        bar->SetScrollPos(m_horizontal);
    m_viewpoint = board_sets::ViewpointIndex(m_vertical, m_horizontal);
    if (CComboBox* list = Combo(kViewpointList))
        list->SetCurSel(m_viewpoint);
}

// Refills sizes and styles for the kind, selects the fixed style and hides the viewpoint controls.
// A caller that wants the variable viewpoint must therefore switch to it after this call.
void CBoardSetPage::FillModeLists() {
    CComboBox* sizes = Combo(kSizeList);
    CComboBox* styles = Combo(kStyleList);
    if (!sizes || !styles)
        return;
    sizes->ResetContent();
    styles->ResetContent();
    const int previewY = core::IsSmallFonts() ? 14 : 24;
    if (m_kind == 0) {
        SetPreviewPlace(m_previewX, previewY, 186, 123);
        for (int i = 0; i < 4; ++i)
            sizes->SetItemData(sizes->AddString(board_sets::kSizes2D[std::size_t(i)].name),
                               DWORD_PTR(i));
        styles->SetItemData(styles->AddString(board_sets::kStyles3D[0].name), 0);
    } else {
        // Kind 2 falls back to 1 here, to match the fixed style selected below.
        m_kind = 1;
        SetPreviewPlace(m_previewX, previewY, 165, 124);
        for (int i = 0; i < 3; ++i)
            sizes->SetItemData(sizes->AddString(board_sets::kSizes3D[std::size_t(i)].name),
                               DWORD_PTR(i));
        for (int i = 0; i < 2; ++i)
            styles->SetItemData(styles->AddString(board_sets::kStyles3D[std::size_t(i)].name),
                                DWORD_PTR(i));
    }
    styles->SetCurSel(0);
    ShowViewpointControls(false);
    // A remembered size the list does not hold keeps the first entry.
    if (m_sizeIndex < 0 || m_sizeIndex >= sizes->GetCount())
        m_sizeIndex = 0;
    sizes->SetCurSel(m_sizeIndex);
    // The two modes use previews of different width and height, so the old one has to be erased.
    Invalidate(TRUE);
}

// Needs m_kind and m_sizeIndex to be final, since they decide what is offered. The earlier board
// and pieces are dropped and the first entries selected; callers that want others select them
// afterwards.
void CBoardSetPage::FillSetLists() {
    CComboBox* boards = Combo(kBoardList);
    CComboBox* pieces = Combo(kPiecesList);
    if (!boards || !pieces)
        return;
    // Index 3 exists only among the four flat sizes; the perspective list has 0 to 2.
    if (m_kind == 1 && m_sizeIndex == 3)
        m_sizeIndex = 0;
    m_flying = m_kind == 2 ? 1 : 0;
    boards->ResetContent();
    pieces->ResetContent();
    const bool flat = m_kind == 0;
    for (int i : board_sets::OfferedBoards(m_kind, m_sizeIndex))
        boards->SetItemData(boards->AddString(flat ? board_sets::kBoards2D[std::size_t(i)].name
                                                   : board_sets::kBoards3D[std::size_t(i)].name),
                            DWORD_PTR(i));
    for (int i : board_sets::OfferedPieces(m_kind, m_sizeIndex))
        pieces->SetItemData(pieces->AddString(flat ? board_sets::kPieces2D[std::size_t(i)].name
                                                   : board_sets::kPieces3D[std::size_t(i)].name),
                            DWORD_PTR(i));
    boards->SetCurSel(0);
    pieces->SetCurSel(0);
}

// Turns the controls into table indexes. The offered lists must not be empty, because their first
// elements serve as fallbacks. If the combination is not offered, board and pieces are both
// replaced, not just the one that does not fit.
board_sets::Choice CBoardSetPage::CurrentChoice() const {
    board_sets::Choice c;
    c.kind = m_kind;
    // The variable viewpoint has no size choice, so whatever the hidden size list last held is
    // ignored.
    c.size = m_kind == 2 ? 0 : m_sizeIndex;
    const std::vector<int> boards = board_sets::OfferedBoards(m_kind, c.size);
    const std::vector<int> pieces = board_sets::OfferedPieces(m_kind, c.size);
    c.board = SelectedData(kBoardList, boards.front());
    c.pieces = SelectedData(kPiecesList, pieces.front());
    c.viewpoint = std::clamp(m_viewpoint, 0, 26);
    c.colourVariant = m_colourVariant != 0;
    // A selection the lists cannot hold (a list not filled yet) never indexes the tables.
    if (!board_sets::IsOffered(c)) {
        c.board = boards.front();
        c.pieces = pieces.front();
    }
    return c;
}

void CBoardSetPage::BuildConfig() {
    const board_sets::Choice c = CurrentChoice();
    const std::string description =
        board_play::Text(c.kind == 0 ? kTextDescription2D : kTextDescription3D);
    m_built = board_sets::BuildConfig(c, description);
}

// The common last step of the change handlers. It is also the one place where the last selections
// are written, so a path that skips it is forgotten when the sheet is next opened.
void CBoardSetPage::UpdatePreview() {
    if (!m_filled)
        return;
    BuildConfig();
    const std::string folder = std::string(TheApp().m_dataFolder) + m_built.previewFolder;
    // If a name does not fit its field or the bitmap cannot be loaded, the flag becomes FALSE and
    // the previous picture stays on screen.
    if (SetImageSource(folder.c_str(), m_built.previewArchive.c_str(),
                       m_built.previewBitmap.c_str()))
        m_previewLoaded = LoadBackground() ? TRUE : FALSE;
    else
        m_previewLoaded = FALSE;
    FlushDirtyRects();
    LastSelections& last = Last();
    // Gives the list position, because SelectPosition restores by position. Without a selection
    // the fallback is stored.
    auto position = [this](UINT id, int fallback) {
        CComboBox* list = Combo(id);
        const int sel = list ? list->GetCurSel() : -1;
        return sel >= 0 ? sel : fallback;
    };
    last.preset = position(kPresetList, last.preset);
    last.mode = position(kModeList, last.mode);
    last.size = m_sizeIndex;
    last.board = position(kBoardList, 0);
    last.pieces = position(kPiecesList, 0);
    // Has to follow BuildConfig, which replaces the entire record. The lookup counts viewpoints
    // from 1, so index 0 is passed as 1; the other kinds store 0.
    m_built.record.depthMode =
        m_kind == 2 ? std::uint32_t(board_sets::DepthModeOfViewpoint(m_viewpoint + 1)) : 0;
    Invalidate(FALSE);
}

// TRUE only when the set's archive is absent from the data folder and present in the second disc's
// folder. A copy in the data folder wins, and an empty disc folder always answers FALSE.
BOOL CBoardSetPage::SetOnSecondDisc() const {
    CChessApp& app = TheApp();
    std::string folder = m_built.record.setFolder;
    const std::string archive = m_built.record.archive;
    const std::string first = std::string(app.m_dataFolder) + folder + archive;
    if (GetFileAttributes(first.c_str()) != INVALID_FILE_ATTRIBUTES)
        return FALSE;
    const std::string second = app.m_paths.disc2Folder + folder + archive;
    return !app.m_paths.disc2Folder.empty() &&
                   GetFileAttributes(second.c_str()) != INVALID_FILE_ATTRIBUTES
               ? TRUE
               : FALSE;
}

// ---- Handlers ---------------------------------------------------------------------------------

BOOL CBoardSetPage::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CBoardSetPage> table[] = {
        win::OnCommand<CBoardSetPage>(kLineupButton, &CBoardSetPage::OnLineup),
        win::OnCommand<CBoardSetPage>(kTestButton, &CBoardSetPage::OnTest),
        win::OnCommand<CBoardSetPage>(kMoreButton, &CBoardSetPage::OnMoreSets),
        win::OnCommand<CBoardSetPage>(kColourCheck, &CBoardSetPage::OnColourVariant),
        win::OnNotify<CBoardSetPage>(kPresetList, CBN_SELCHANGE, &CBoardSetPage::OnPresetChanged),
        win::OnNotify<CBoardSetPage>(kModeList, CBN_SELCHANGE, &CBoardSetPage::OnModeChanged),
        win::OnNotify<CBoardSetPage>(kSizeList, CBN_SELCHANGE, &CBoardSetPage::OnSizeChanged),
        win::OnNotify<CBoardSetPage>(kStyleList, CBN_SELCHANGE, &CBoardSetPage::OnStyleChanged),
        win::OnNotify<CBoardSetPage>(kViewpointList, CBN_SELCHANGE,
                                     &CBoardSetPage::OnViewpointChanged),
        win::OnNotify<CBoardSetPage>(kBoardList, CBN_SELCHANGE, &CBoardSetPage::OnSetChanged),
        win::OnNotify<CBoardSetPage>(kPiecesList, CBN_SELCHANGE, &CBoardSetPage::OnSetChanged),
    };
    // The page's own table is tried first; the base class sees only what it does not handle.
    return win::DispatchCommand<CBoardSetPage>(this, table, id, code, cmdUI) ||
           CSpritePreviewPage::OnCommandTable(id, code, cmdUI);
}

void CBoardSetPage::OnLineup() {
    if (m_kind == 0) {
        AfxMessageBox(kTextLineupIn2D);
        return;
    }
    CLineupDlg lineup;
    // The first two characters of the archive name are the set code with which the lineup opens.
    const std::string code(m_built.record.archive, 2);
    lineup.SelectPieceSet(code.c_str());
    // The result is not looked at: however the dialog is closed, the row it last showed counts as
    // the answer.
    lineup.DoModal();
    // The answer by item data: a set the size does not offer keeps the current one.
    const int index = lineup.GetSetIndex();
    if (CComboBox* list = Combo(kPiecesList))
        for (int i = 0; i < list->GetCount(); ++i)
            if (int(list->GetItemData(i)) == index) {
                list->SetCurSel(i);
                break;
            }
    UpdatePreview();
    Invalidate(TRUE);
}

// Writes the current choice to TEST.CFG. The record is copied byte for byte, so it must be plain
// data of at least kBoardConfigBytes bytes.
void CBoardSetPage::OnTest() {
    AfxMessageBox(kTextTestConfigNotice);
    BuildConfig();
    std::array<BYTE, core::kBoardConfigBytes> bytes{};
    std::memcpy(bytes.data(), &m_built.record, bytes.size());
    core::WriteBoardConfig(TheApp().m_paths, "TEST.CFG", bytes);
}

void CBoardSetPage::OnMoreSets() {
    AfxMessageBox(kTextNoMoreSets);
}

void CBoardSetPage::OnColourVariant() {
    // Brings the check box into m_colourVariant; without this the preview would be built from the
    // old value.
    UpdateData(TRUE);
    UpdatePreview();
}

// Applies a preset from the outside in: mode and size, then style, then the sets these allow. A
// preset with mode 1 and style 1 passes through kind 1 in FillModeLists and becomes kind 2 before
// the set lists are filled.
void CBoardSetPage::OnPresetChanged() {
    const int row = SelectedData(kPresetList, -1);
    if (row < 0 || row >= int(board_sets::kPresets.size()))
        return;
    const board_sets::Preset& p = board_sets::kPresets[std::size_t(row)];
    m_kind = p.mode;
    m_sizeIndex = p.size;
    SelectPosition(kModeList, p.mode);
    FillModeLists();
    SelectPosition(kStyleList, p.style);
    if (p.style == 1 && m_kind == 1) {
        m_kind = 2;
        ShowViewpointControls(true);
    }
    FillSetLists();
    // A position past a list's end keeps the list's first entry.
    SelectPosition(kBoardList, p.board);
    SelectPosition(kPiecesList, p.pieces);
    UpdatePreview();
}

void CBoardSetPage::OnModeChanged() {
    // The same index names a different size in each mode, so the old one is not carried over.
    m_sizeIndex = 0;
    m_kind = SelectedData(kModeList, 1) == 0 ? 0 : 1;
    FillModeLists();
    FillSetLists();
    UpdatePreview();
}

void CBoardSetPage::OnSizeChanged() {
    m_sizeIndex = SelectedData(kSizeList, 0);
    FillSetLists();
    UpdatePreview();
}

// The flat mode lists just the first style, so it takes the else branch and keeps kind 0. Only
// kind 2 has to be turned back to 1.
void CBoardSetPage::OnStyleChanged() {
    const bool variable = SelectedData(kStyleList, 0) == 1;
    if (variable) {
        m_kind = 2;
        ShowViewpointControls(true);
    } else {
        if (m_kind == 2)
            m_kind = 1;
        ShowViewpointControls(false);
    }
    FillSetLists();
    UpdatePreview();
}

// The reverse of scrolling: the chosen index is split into the two bar positions. If that fails
// the bars stay where they were, and the preview is still updated.
void CBoardSetPage::OnViewpointChanged() {
    m_viewpoint = SelectedData(kViewpointList, m_viewpoint);
    int v = 0, h = 0;
    if (board_sets::ViewpointPosition(m_viewpoint, &v, &h)) {
        m_vertical = m_lastVertical = v;
        m_horizontal = m_lastHorizontal = h;
        SyncViewpointControls();
    }
    UpdatePreview();
}

void CBoardSetPage::OnSetChanged() {
    UpdatePreview();
}

namespace {

// Gives the new bar position for a scroll message, held within low and high. From 8 with page 2
// and a range of 1 to 9, a page down gives 10 and is cut to 9. Codes without a case, such as the
// end of scrolling, leave the position unchanged.
int Scrolled(UINT code, UINT pos, int current, int low, int high, int page) {
    int next = current;
    switch (code) {
        case SB_LINEUP:
            next -= 1;
            break;
        case SB_LINEDOWN:
            next += 1;
            break;
        case SB_PAGEUP:
            next -= page;
            break;
        case SB_PAGEDOWN:
            next += page;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            next = int(pos);
            break;
        case SB_TOP:
            next = low;
            break;
        case SB_BOTTOM:
            next = high;
            break;
        default:
            return current;
    }
    return std::clamp(next, low, high);
}

}  // namespace

// A null bar means the message came from the window's own scroll bar, and other bars are ignored
// too. With three positions a page step equals a line step.
void CBoardSetPage::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar || bar->GetDlgCtrlID() != int(kVerticalBar))
        return;
    m_vertical = m_lastVertical = Scrolled(code, pos, m_vertical, 1, 3, 1);
    SyncViewpointControls();
    UpdatePreview();
}

void CBoardSetPage::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar || bar->GetDlgCtrlID() != int(kHorizontalBar))
        return;
    // The last position is stored as well, so ShowViewpointControls can restore it after the
    // controls were hidden. Nine positions make a page step of 2 useful.
    m_horizontal = m_lastHorizontal = Scrolled(code, pos, m_horizontal, 1, 9, 2);
    SyncViewpointControls();
    UpdatePreview();
}

// ---- The sheet ----------------------------------------------------------------------------------

CBoardPropertiesSheet::CBoardPropertiesSheet(CWnd* parent)
    : CPropertySheet("Properties", parent, 0) {
    // The page is a member of the sheet, so the base class receives the address of an object that
    // it must not delete.
    AddPage(&m_page);
}

CBoardPropertiesSheet::~CBoardPropertiesSheet() = default;

INT_PTR CBoardPropertiesSheet::DoModal() {
    return CPropertySheet::DoModal();
}
