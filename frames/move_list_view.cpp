/*
 * Shows the current game line as rows of a report list, keeps a status text about whose turn it
 * is, and steps the game by command or timer. Rows store a ply number and no text: the list asks
 * through OnNotify, and CellText builds the answer from the move records at that moment. Messages
 * reach WindowProc, which appends, refills or clears rows, and the layout commands lead to
 * FillList. The row layout is held twice, as m_twoPlies in the view and m_rowMode in the list
 * control, and the two must change together. The last part answers text commands for automation.
 */
#include "frames/move_list_view.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/notation.h"
#include "core/player.h"
#include "core/user_settings.h"
#include "core/view_handles.h"
#include "frames/figurine_text.h"
#include "frames/main_frame.h"
#include "frames/move_comment.h"
#include "frames/view_broadcast.h"
#include "platform/afx/automation.h"
#include "platform/afx/client_dc.h"
#include "platform/afx/cstring.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/system_metrics.h"
#include "platform/afx/win_app.h"
#include "platform/gdi/dc.h"
#include "resources/string_ids.h"

IMPLEMENT_DYNAMIC(CMoveListCtrl, CListCtrl)
IMPLEMENT_DYNCREATE(CMoveListView, CView)

namespace {

CMoveListView* g_moveListView = nullptr;

constexpr int kTextBuffer = 1024;

int LastPly() {
    // Entry 0 of the line carries no move, so a line of 6 entries ends at ply 5. An empty line
    // gives -1, which the range check in PlyRecord turns into null.
    return TheApp().m_trees.Line().line.Count() - 1;
}

// The record of ply p of the current line, or null outside 1 .. line count - 1.
MoveRecord* PlyRecord(int ply) {
    // The end of the line is read afresh on each call because rows keep ply numbers, and the line
    // may have become shorter since a row was made.
    if (ply < 1 || ply > LastPly())
        return nullptr;
    return GetLineNode(ply);
}

bool IsWhitePly(int ply) {
    const MoveRecord* node = PlyRecord(ply);
    return node && IsWhitePieceCode(*node);
}

int TypeOf(const Player* player) {
    return player ? player->GetType() : -1;
}

}  // namespace

CMoveListView* TheMoveListView() {
    return g_moveListView;
}

// ---- CMoveListCtrl ------------------------------------------------------------------------------

int CMoveListCtrl::RowPly(int row) const {
    int ply = row + 1;
    if (m_rowMode == 1) {
        // With 5 plies in the line, rows 0, 1 and 2 give 2, 4 and 6, and the 6 is cut to 5 because
        // Black's reply is not there yet. FillList gives its rows the same plies, so both must
        // follow one scheme.
        ply = 2 * (row + 1);
        const int last = LastPly();
        if (ply > last)
            ply = last;
    }
    return ply;
}

int CMoveListCtrl::RowAtMessagePos() const {
    const DWORD pos = GetMessagePos();
    // The position is packed in screen coordinates. The casts to SHORT keep the sign, which is
    // negative on a monitor left of or above the primary one.
    POINT at{SHORT(LOWORD(pos)), SHORT(HIWORD(pos))};
    ScreenToClient(&at);
    return HitTest(at);
}

BOOL CMoveListCtrl::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* result) {
    if (message != WM_NOTIFY)
        return FALSE;
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    switch (hdr->code) {
        case NM_CLICK:
            *result = 0;
            return TRUE;
        case NM_DBLCLK: {
            const int row = RowAtMessagePos();
            if (row >= 0)
                if (MoveRecord* node = PlyRecord(RowPly(row)))
                    EditMoveComment(node);
            *result = 0;
            return TRUE;
        }
        case NM_RCLICK: {
            const int row = RowAtMessagePos();
            if (row >= 0 && IsTwoHumanGame())
                if (MoveRecord* node = PlyRecord(RowPly(row)))
                    SendToView(g_hBoardView, UM_SHOW_POSITION, 0, LPARAM(node));
            *result = 0;
            return TRUE;
        }
        case LVN_ITEMCHANGED: {
            const auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
            // Losing the selection raises this notification too, so the selected bit of the new
            // state is tested. Without it, moving from row 2 to row 3 would also show the position
            // of row 2.
            if (IsTwoHumanGame() && nm->iItem >= 0 && (nm->uNewState & LVIS_SELECTED))
                if (MoveRecord* node = PlyRecord(RowPly(nm->iItem)))
                    SendToView(g_hBoardView, UM_SHOW_POSITION, 1, LPARAM(node));
            *result = 0;
            return TRUE;
        }
        case LVN_ITEMCHANGING:
            *result = 0;  // the change is allowed
            return TRUE;
        default:
            return FALSE;
    }
}

// ---- CMoveListView ------------------------------------------------------------------------------

// The blanks widen the columns: each is as wide as its title's extent plus 15 pixels.
const char* const CMoveListView::kTitles[kTitleCount] = {
    "Move",      "White     ", "  Time   ", "Eval",
    "Black    ", "   Time  ",  "Eval",      "Annotation                  ",
};

// Row mode 1 must match m_twoPlies, which starts as TRUE. With a mismatch RowPly would map a row
// to another ply than the one it displays.
CMoveListView::CMoveListView() {
    m_list.m_rowMode = 1;
}

// Repeats cleanup from OnDestroy, because a view whose window was never created gets no such call.
// The pointer is cleared only if it still refers to this object, so a newer view keeps its entry.
CMoveListView::~CMoveListView() {
    if (g_moveListView == this)
        g_moveListView = nullptr;
    g_hMoveListView = nullptr;
    TheApp().ClearViewOpen(kViewMoveList);
}

// Builds the children in order of need: the list before its columns and font, the toolbar's
// pictures before the buttons that index them, the status bar before its first text. Returning -1
// makes the creation of the window fail.
int CMoveListView::OnCreate(CREATESTRUCT* cs) {
    if (CView::OnCreate(cs) == -1)
        return -1;
    g_moveListView = this;
    const RECT none{0, 0, 0, 0};
    if (!m_list.Create(
            WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS,
            none, this, IDC_MOVELIST_LIST))
        return -1;
    // An adaptive opponent limits the view to the brief columns from the start. SetColumns also
    // fills the rows, so a line already in play appears at once.
    SetColumns(RefuseAnnotations() ? kColumnsBrief : kColumnsAnnotated);
    CreateFigurineFont();

    m_toolbar.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | CCS_TOP | CCS_NOMOVEY | TBSTYLE_TOOLTIPS,
                     none, this, IDC_MOVELIST_TOOLBAR);
    m_toolbar.AddBitmap(5, IDB_MOVELIST_TOOLBAR);
    const TBBUTTON buttons[] = {
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0},
        {0, int(ID_MOVELIST_TWO_PLIES), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
        {1, int(ID_MOVELIST_ONE_PLY), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
        {0, 0, TBSTATE_ENABLED, TBSTYLE_SEP, 0, 0},
        {2, int(ID_MOVELIST_BRIEF), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
        {3, int(ID_MOVELIST_ANNOTATED), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
        {4, int(ID_MOVELIST_TIMED), TBSTATE_ENABLED, TBSTYLE_BUTTON, 0, 0},
    };
    m_toolbar.AddButtons(int(std::size(buttons)), buttons);

    m_status.Create(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, none, this, IDC_MOVELIST_STATUS);
    UpdateToolbarState(GetSideToMove());

    m_textColor = GetSysColor(COLOR_WINDOWTEXT);
    m_backColor = 0x00FF00;
    m_backBrush.DeleteObject();
    m_backBrush.CreateSolidBrush(m_backColor);
    return 0;
}

HBRUSH CMoveListView::OnCtlColor(CDC* dc, CWnd*, UINT) {
    if (!dc)
        return nullptr;
    // Transparent text lets the background brush show behind the letters. The handle returned
    // below stays owned by m_backBrush, so the receiver must not delete it.
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(m_textColor);
    return m_backBrush.GetHandle();
}

void CMoveListView::CreateFigurineFont() {
    m_font.DeleteObject();
    CClientDC dc(this);
    // Ten points in pixels: at 96 dots per inch, 10 * 96 / 72 gives 13 in whole numbers. The minus
    // sign asks for character height rather than cell height.
    const int height = -(10 * dc.GetDeviceCaps(LOGPIXELSY) / 72);
    m_font.CreateFont(height, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_CHARACTER_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                      "Kestrix");
    m_list.SetFont(&m_font, TRUE);
}

void CMoveListView::OnInitialUpdate() {
    // The title frame shows the view's text: the short part of the View command's string.
    std::string title = LoadResourceText(kTextMoveListTitle);
    if (const auto nl = title.find('\n'); nl != std::string::npos)
        title = title.substr(nl + 1);
    SetWindowText(title.c_str());
    CChessApp& app = TheApp();
    app.SetViewOpen(kViewMoveList);
    const core::WindowRecord& r = app.m_settings.windows[core::kRecordMoveList];
    m_initialRect = CRect(r.left, r.top, r.right, r.bottom);
    PlaceFrameFromRecord(GetParentFrame(), r);
    g_hMoveListView = m_hWnd;
    FillList();
    CView::OnInitialUpdate();
}

void CMoveListView::OnDestroy() {
    // Stopping the timer and storing the frame's place both need live windows, so they come before
    // the base class handles the destruction.
    StopAutoStep();
    if (CFrameWnd* frame = GetParentFrame())
        core::GetWindowRecord(frame, &TheApp().m_settings.windows[core::kRecordMoveList]);
    CView::OnDestroy();
    g_hMoveListView = nullptr;
    TheApp().ClearViewOpen(kViewMoveList);
}

void CMoveListView::OnSize(UINT type, int cx, int cy) {
    CView::OnSize(type, cx, cy);
    // A size message can come before OnCreate has made the list, and then there is nothing to lay
    // out.
    if (!m_list.GetSafeHwnd())
        return;
    // The bottom 30 pixels belong to the toolbar and the status line. A height of 400 gives the
    // list 370, puts the toolbar at 370 and the status line at 373. Below 30 pixels the list
    // height stops at 0 instead of going negative.
    m_list.MoveWindow(0, 0, cx, cy - 30 > 0 ? cy - 30 : 0);
    m_toolbar.AutoSize();
    RECT bar{};
    m_toolbar.GetClientRect(&bar);
    m_toolbar.MoveWindow(0, cy - 30, bar.right > 0 ? bar.right : 150, 30);
    m_status.MoveWindow(150, cy - 27, cx > 150 ? cx - 150 : 0, 27);
    const int edge = cx / 2;
    m_status.SetParts(1, &edge);
    // A later size may have uncovered part of the board.
    if (m_sized)
        PostToView(g_hBoardView, WM_PAINT);
    m_sized = true;
}

// ---- Messages -----------------------------------------------------------------------------------

LRESULT CMoveListView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (LRESULT answer = 0; AnswerGameViewMessage(*this, message, kViewMoveList, &answer))
        return answer;
    switch (message) {
        // wParam is the side for the status line, not a ply number; AddPly takes the ply from the
        // end of the line.
        case UM_MOVELIST_ADD_PLY:
            AddPly(int(wParam));
            return 0;
        case UM_MOVELIST_REBUILD:
            m_rowCount = 0;
            FillList();
            return 0;
        case UM_MOVELIST_REFILL:
            Refill();
            return 0;
        // The row count has to drop with the rows, since AddPly uses it as the insert position and
        // to find the last row.
        case UM_MOVELIST_CLEAR:
            m_list.DeleteAllItems();
            m_rowCount = 0;
            return 0;
        case UM_MOVELIST_STATUS:
            UpdateToolbarState(GetSideToMove());
            return 0;
        default:
            return CView::WindowProc(message, wParam, lParam);
    }
}

// Narrows the columns when an adaptive opponent is in the game. A wider set does not come back by
// itself once that opponent is gone; a column command has to choose it.
void CMoveListView::Refill() {
    if (RefuseAnnotations() && m_columnMask != kColumnsBrief)
        SetColumns(kColumnsBrief);  // refills
    else
        FillList();
}

// The game thread's stop flag is not a guard here: it is also the loop's idle state after a
// game against the computer ends, and the list would go blank then. Reading the line while the
// game thread runs is safe: its entries stay readable, nodes never move, and the thread's
// rebuilds of the line run while this thread waits for the command's answer. Only a comment
// being edited holds the list.
void CMoveListView::AddPly(int side) {
    if (TheApp().m_commentEditing)
        return;
    // The new move is taken to be the last one of the line, so the line must have grown before the
    // message arrives.
    const int last = LastPly();
    if (last < 1)
        return;
    // With two plies a row, Black's reply replaces the half-filled row: when ply 6 arrives, the
    // row holding ply 5 is deleted and inserted again with 6, from which CellText derives both
    // moves. Comparing the stored ply keeps a finished row, say ply 4, from being removed when ply
    // 5 never got a row.
    if (m_twoPlies && !IsWhitePly(last) && m_rowCount > 0) {
        const int lastRow = m_rowCount - 1;
        if (int(m_list.GetItemData(lastRow)) == last - 1) {
            m_list.DeleteItem(lastRow);
            --m_rowCount;
        }
    }
    InsertRow(m_rowCount, last);
    ++m_rowCount;
    UpdateToolbarState(side);
}

void CMoveListView::InsertRow(int row, int ply) {
    if (ply == 0)
        return;
    // The row carries the ply as its item data. With callback texts the list asks OnNotify for a
    // cell when it needs one, so a changed record calls for a repaint and not for a rewrite of the
    // row.
    LVITEM item;
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = row;
    item.pszText = LPSTR_TEXTCALLBACK;
    item.cchTextMax = kTextBuffer;
    item.lParam = LPARAM(ply);
    const int at = m_list.InsertItem(&item);
    if (at < 0)
        return;
    for (int sub = 1; sub <= 7; ++sub)
        m_list.SetItemText(at, sub, LPSTR_TEXTCALLBACK);
    m_list.EnsureVisible(at, FALSE);
}

void CMoveListView::FillList() {
    // Redrawing is off while the rows are replaced, so the list does not flicker or paint a
    // half-built state.
    m_list.SetRedraw(FALSE);
    m_list.DeleteAllItems();
    m_rowCount = 0;
    const int last = LastPly();
    if (m_twoPlies) {
        // A row takes the even ply that completes a pair, and an odd end gets a row to itself:
        // seven plies make rows for 2, 4, 6 and 7.
        for (int ply = 2; ply <= last; ply += 2)
            InsertRow(m_rowCount++, ply);
        if (last > 0 && last % 2 == 1)
            InsertRow(m_rowCount++, last);
    } else {
        for (int ply = 1; ply <= last; ++ply)
            InsertRow(m_rowCount++, ply);
    }
    m_list.SetRedraw(TRUE);
}

// Rebuilds the columns from the mask, where bit i selects title i: 19 is 1 + 2 + 16, so it shows
// titles 0, 1 and 4, which are Move, White and Black. When an insert fails, the mask has already
// been stored.
int CMoveListView::SetColumns(int mask) {
    m_columnMask = std::int16_t(mask);
    while (m_list.GetColumnCount() > 0)
        m_list.DeleteColumn(0);
    CClientDC dc(this);
    int position = 0;
    for (int i = 0; i < kTitleCount; ++i) {
        m_columnShown[i] = std::int16_t((mask >> i) & 1);
        if (!m_columnShown[i])
            continue;
        const int width = dc.GetTextExtent(kTitles[i]).cx + 15;
        // Columns are numbered by shown position, without gaps for hidden titles, and CellText
        // depends on that numbering.
        if (m_list.InsertColumn(position, kTitles[i], LVCFMT_LEFT, width, position) < 0)
            return 0;
        ++position;
    }
    FillList();
    return 1;
}

// ---- Cells --------------------------------------------------------------------------------------

std::string CMoveListView::MoveCell(int ply, bool white) const {
    MoveRecord* node = PlyRecord(ply);
    if (!node)
        return "";
    const char kind = node->GetMoveText()[1];
    // The second character of the move text can mark an ending instead of a move: 'r' for a
    // resignation, 'd' for an agreed draw. Black's text differs from White's by a final full stop.
    if (kind == 'r' || kind == 'd') {
        const std::string text = LoadResourceText(kind == 'r' ? kTextResigned : kTextDrawAgreed);
        return white ? text : text + ".";
    }
    if (!node->notation[0])
        if (const MoveRecord* previous = GetLineNode(ply - 1))
            FormatMoveSan(*node, *previous, node->notation);  // made once, kept on the record
    // The notation array is not relied on to end in a zero, so the copy is bounded by its size and
    // the buffer has one byte more.
    char text[sizeof node->notation + 1] = {};
    std::snprintf(text, sizeof text, "%.*s", int(sizeof node->notation), node->notation);
    ToFigurineText(white ? kFigurineWhite : kFigurineBlack, text);
    return text;
}

std::string CMoveListView::TimeCell(int ply) const {
    const MoveRecord* node = PlyRecord(ply);
    if (!node)
        return "";
    // Whole hours: the clock takes up to 100 hours, which the hours of a day would misread.
    const int seconds = node->clockStamp;
    // The sign is split off first, because dividing a negative number would give the parts their
    // own minus signs. So -75 becomes "-00:01:15", 3725 becomes "01:02:05" and 360000 becomes
    // "100:00:00".
    const int sign = seconds < 0 ? -1 : 1;
    const int whole = seconds * sign;
    char text[32];
    std::snprintf(text, sizeof text, "%s%.2d:%.2d:%.2d", sign < 0 ? "-" : "", whole / 3600,
                  whole / 60 % 60, whole % 60);
    return text;
}

std::string CMoveListView::CommentOf(int ply) const {
    const MoveRecord* node = PlyRecord(ply);
    const char* comment = node ? node->GetComment() : nullptr;
    return comment ? comment : "";
}

std::string CMoveListView::CommentPair(int whitePly, int blackPly) const {
    const std::string a = CommentOf(whitePly);
    const std::string b = CommentOf(blackPly);
    if (!a.empty() && !b.empty())
        return "( " + a + " )   ( " + b + " )";
    if (!a.empty())
        return "( " + a + " )";
    if (!b.empty())
        return "( " + b + " )";
    return "";
}

// Works from the ply stored in the row and ignores the row number. The column is a shown position,
// so its meaning past 1 depends on the mask: position 2 is Black's move in the brief and annotated
// sets, but White's time in the timed set.
std::string CMoveListView::CellText(int, int column, int ply) const {
    if (ply < 1 || ply > LastPly())
        return "";
    const bool white = IsWhitePly(ply);
    const bool two = m_twoPlies != FALSE;
    auto annotation = [&]() -> std::string {
        if (!two)
            return CommentOf(ply);
        if (white) {
            const std::string c = CommentOf(ply);
            return c.empty() ? "" : "( " + c + " )";
        }
        return CommentPair(ply - 1, ply);
    };
    if (column == 0) {
        // Plies 5 and 6 both give move 3, from 6 / 2 and 7 / 2 in whole numbers. With one ply a
        // row, Black's rows leave the number blank.
        if (two || white)
            return std::to_string((ply + 1) / 2);
        return "";
    }
    if (column == 1) {
        // With two plies a row, a row keyed by Black's ply finds White's move one ply earlier,
        // while a row still waiting for Black is keyed by White's own ply.
        if (white)
            return MoveCell(ply, true);
        return two ? MoveCell(ply - 1, true) : "";
    }
    switch (m_columnMask) {
        case kColumnsBrief:
            return column == 2 && !white ? MoveCell(ply, false) : "";
        case kColumnsAnnotated:
            if (column == 2)
                return white ? "" : MoveCell(ply, false);
            return column == 3 ? annotation() : "";
        case kColumnsTimed:
            switch (column) {
                case 2:
                    if (white)
                        return TimeCell(ply);
                    return two ? TimeCell(ply - 1) : "";
                case 3:
                    return white ? "" : MoveCell(ply, false);
                case 4:
                    return white ? "" : TimeCell(ply);
                case 5:
                    return annotation();
                default:
                    return "";
            }
        default:
            return "";
    }
}

// ---- Status line --------------------------------------------------------------------------------

void CMoveListView::UpdateToolbarState(int side) {
    CChessApp& app = TheApp();
    auto show = [this](UINT id) { m_status.SetText(LoadResourceText(id).c_str(), 0, SBT_POPOUT); };
    if (GetGameOverFlags()) {
        show(kTextGameOverInput);
        return;
    }
    if (!BothPlayersExist())
        return;
    const int white = TypeOf(app.m_pWhite);
    const int black = TypeOf(app.m_pBlack);
    int s = side;
    const int toMove = side == 0 ? white : black;
    const MoveRecord* current = GetCurrentNode();
    if (toMove == kTypeLocal && current && (current->GetFlags() & kFlagCheck))
        s = s ? 0 : 1;
    auto typeText = [&](int type) {
        switch (type) {
            case kTypeEngine:
                show(kTextEngineThinking);
                break;
            case kTypeAdaptive:
                show(kTextAdaptiveThinking);
                break;
            case kTypeAdaptive2:
                show(kTextType2Thinking);
                break;
            case kTypeAdaptive3:
                show(kTextType3Thinking);
                break;
            case kTypeEngine4:
            case kTypePersonality:
                m_status.SetText(app.m_opponentName, 0, SBT_POPOUT);
                break;
            case kTypeNetwork:
                show(kTextPeerThinking);
                break;
            default:
                break;  // the line keeps its text
        }
    };
    if ((white == kTypeLocal && black == kTypeLocal) ||
        (white == kTypeEngine && black == kTypeEngine)) {
        show(s == 0 ? kTextWhiteToMove : kTextBlackToMove);
    } else if (white == kTypeLocal) {
        if (s == 0)
            show(kTextYourMove);
        else
            typeText(black);
    } else {
        // White is not local here, so side 1 is addressed as the user and side 0 gets the text
        // that belongs to White's type.
        if (s == 1)
            show(kTextYourMove);
        else
            typeText(white);
    }
}

// ---- Notifications ------------------------------------------------------------------------------

BOOL CMoveListView::OnNotify(WPARAM, LPARAM lParam, LRESULT* result) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (!hdr)
        return FALSE;
    *result = 0;
    switch (hdr->code) {
        // The sender's id is the button's command id and serves as the string id as well, so a new
        // button needs a string under the same number.
        case TTN_NEEDTEXT: {
            auto* tip = reinterpret_cast<NMTTDISPINFO*>(lParam);
            std::string text = LoadResourceText(UINT(hdr->idFrom)).substr(0, 127);
            std::snprintf(tip->szText, sizeof tip->szText, "%s", text.c_str());
            tip->lpszText = tip->szText;
            return TRUE;
        }
        case TBN_CUSTHELP:
            AfxMessageBox(kTextMoveListHelp);
            return TRUE;
        default:
            break;
    }
    if (hdr->idFrom != IDC_MOVELIST_LIST)
        return FALSE;
    switch (hdr->code) {
        case LVN_GETDISPINFO: {
            auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
            // While a comment is being edited the cells are left unanswered and no record is read,
            // yet the request still counts as handled.
            if (TheApp().m_commentEditing || !(info->item.mask & LVIF_TEXT) ||
                !info->item.pszText || info->item.cchTextMax <= 0)
                return TRUE;
            const std::string text =
                CellText(info->item.iItem, info->item.iSubItem, int(info->item.lParam));
            std::snprintf(info->item.pszText, size_t(info->item.cchTextMax), "%s", text.c_str());
            return TRUE;
        }
        case LVN_BEGINLABELEDIT:
            if (CEdit* edit = m_list.GetEditControl())
                edit->LimitText(kMoveCommentMaxChars);
            return TRUE;
        case LVN_ENDLABELEDIT: {
            // The edited row's record takes the text, through the comment editor's own steps
            // (held game thread, the peer in a network game, both views refreshed).
            auto* info = reinterpret_cast<NMLVDISPINFO*>(lParam);
            // A null text means the edit was cancelled, and the record then keeps its comment.
            if (info->item.iItem >= 0 && info->item.pszText)
                if (MoveRecord* node = PlyRecord(int(info->item.lParam)))
                    SetMoveComment(node, info->item.pszText);
            return TRUE;  // the label itself stays a callback
        }
        case LVN_COLUMNCLICK: {
            const auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
            // The annotation title sits at position 3 or 5, depending on the column set, and the
            // brief set has none. A click on it edits the comment of the current move, not that of
            // the selected row.
            const bool annotation = (m_columnMask == kColumnsAnnotated && nm->iSubItem == 3) ||
                                    (m_columnMask == kColumnsTimed && nm->iSubItem == 5);
            if (annotation && LastPly() >= 1)
                if (MoveRecord* node = GetCurrentNode())
                    EditMoveComment(node);
            return TRUE;
        }
        default:
            return FALSE;
    }
}

// ---- Commands -----------------------------------------------------------------------------------

BOOL CMoveListView::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    static const win::CommandEntry<CMoveListView> table[] = {
        win::OnCommand<CMoveListView>(ID_MOVELIST_TWO_PLIES, &CMoveListView::OnTwoPlies),
        win::OnCommand<CMoveListView>(ID_MOVELIST_ONE_PLY, &CMoveListView::OnOnePly),
        win::OnCommand<CMoveListView>(ID_MOVELIST_BRIEF, &CMoveListView::OnBrief),
        win::OnCommand<CMoveListView>(ID_MOVELIST_ANNOTATED, &CMoveListView::OnAnnotated),
        win::OnCommand<CMoveListView>(ID_MOVELIST_TIMED, &CMoveListView::OnTimed),
        win::OnCommand<CMoveListView>(ID_MOVELIST_STEP_BACK, &CMoveListView::OnStepBack),
        win::OnCommand<CMoveListView>(ID_MOVELIST_STEP_FORWARD, &CMoveListView::OnStepForward),
        win::OnCommand<CMoveListView>(ID_MOVELIST_AUTO_FORWARD, &CMoveListView::OnAutoForward),
        win::OnCommand<CMoveListView>(ID_MOVELIST_AUTO_BACKWARD, &CMoveListView::OnAutoBackward),
        win::OnCommandRange<CMoveListView>(ID_FILE_NEW, ID_FILE_OPEN,
                                           &CMoveListView::OnFileCommand),
        win::OnCommandRange<CMoveListView>(ID_FILE_SAVE, ID_FILE_SAVE_AS,
                                           &CMoveListView::OnFileCommand),
    };
    return win::DispatchCommand<CMoveListView>(this, table, id, code, cmdUI) ||
           CView::OnCommandTable(id, code, cmdUI);
}

bool CMoveListView::RefuseAnnotations() const {
    return HasAdaptiveOpponent();
}

void CMoveListView::OnTwoPlies() {
    // The view's flag and the list's row mode change together before the refill: FillList reads
    // the first, RowPly the second.
    m_twoPlies = TRUE;
    m_list.m_rowMode = 1;
    FillList();
}

void CMoveListView::OnOnePly() {
    m_twoPlies = FALSE;
    m_list.m_rowMode = 2;
    FillList();
}

void CMoveListView::OnBrief() {
    SetColumns(kColumnsBrief);
}

void CMoveListView::OnAnnotated() {
    // Tested at the command as well, because the opponent may have changed since the columns were
    // last set. A refusal leaves the present columns as they are.
    if (RefuseAnnotations()) {
        AfxMessageBox(kTextBriefColumnsOnly);
        return;
    }
    SetColumns(kColumnsAnnotated);
}

void CMoveListView::OnTimed() {
    if (RefuseAnnotations()) {
        AfxMessageBox(kTextBriefColumnsOnly);
        return;
    }
    SetColumns(kColumnsTimed);
}

void CMoveListView::OnStepBack() {
    PostGameCommand(kCmdTakeBack);
}

void CMoveListView::OnStepForward() {
    PostToView(g_hBoardView, UM_RESHOW_MOVE);
}

void CMoveListView::StartAutoStep() {
    if (m_timerId)
        KillTimer(m_timerId);
    m_timerId = SetTimer(kAutoStepTimer, kAutoStepMs);
}

void CMoveListView::StopAutoStep() {
    // Clearing both direction flags along with the id means that a timer message still waiting in
    // the queue finds nothing to do in AutoStep.
    if (m_timerId)
        KillTimer(m_timerId);
    m_timerId = 0;
    m_autoForward = FALSE;
    m_autoBackward = FALSE;
}

void CMoveListView::OnAutoForward() {
    StartAutoStep();
    m_autoForward = TRUE;
    m_autoBackward = FALSE;  // one direction at a time
}

void CMoveListView::OnAutoBackward() {
    StartAutoStep();
    m_autoBackward = TRUE;
    m_autoForward = FALSE;
}

void CMoveListView::OnTimer(UINT_PTR id) {
    if (id == kAutoStepTimer)
        AutoStep();
    else
        CView::OnTimer(id);
}

void CMoveListView::AutoStep() {
    if (m_stepping)
        return;  // the last step still waits for its answer
    if (m_autoForward) {
        if (SendToView(g_hBoardView, UM_RESHOW_MOVE) == 0)
            StopAutoStep();
        return;
    }
    if (!m_autoBackward)
        return;
    const int before = TheApp().m_trees.Line().line.Count();
    if (before - 1 < 1) {
        StopAutoStep();
        return;
    }
    // Marks the wait inside PostGameCommand, during which another timer tick could enter this
    // method and ask for a second take-back.
    m_stepping = true;
    PostGameCommand(kCmdTakeBack);
    m_stepping = false;
    // A game thread that answers without taking back (idle, or a resigned game) would be asked
    // for ever: stop once a take-back leaves the line as it was.
    if (TheApp().m_trees.Line().line.Count() >= before)
        StopAutoStep();
}

void CMoveListView::OnFileCommand(UINT id) {
    RunGameFileCommand(id);
}

// ---- Automation ---------------------------------------------------------------------------------

namespace {

std::string Escaped(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        // The loop variable is unsigned so that bytes from 0x80 up compare as large values and not
        // as negative ones. Escaping the separators and the backslash keeps the output splittable:
        // a semicolon inside a comment becomes \x3b.
        if (c < 0x20 || c >= 0x7f || c == '\\' || c == '|' || c == ';') {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += char(c);
        }
    }
    return out;
}

std::string MoveListText(const std::string& what) {
    CMoveListView* view = TheMoveListView();
    if (!view)
        return "error";
    CMoveListCtrl& list = view->List();
    if (what == "status")
        return std::string(LPCSTR(view->StatusLine().GetText(0)));
    if (what.rfind("dblclick ", 0) == 0) {
        auto* tree = qobject_cast<QTreeWidget*>(list.GetWidget());
        const int row = std::atoi(what.c_str() + 9);
        if (!tree || row < 0 || row >= tree->topLevelItemCount())
            return "error";
        // Scrolling comes first, because the click point is taken in viewport coordinates and has
        // to lie in the visible part.
        tree->scrollToItem(tree->topLevelItem(row));
        QWidget* port = tree->viewport();
        const QPoint at = tree->visualItemRect(tree->topLevelItem(row)).center();
        const QPointF global = port->mapToGlobal(QPointF(at));
        auto post = [&](QEvent::Type type) {
            // postEvent takes ownership of the event, so nothing is deleted here. The clicks are
            // handled later by the event loop, and "ok" means that they were queued.
            QCoreApplication::postEvent(
                port,
                new QMouseEvent(type, QPointF(at), global, Qt::LeftButton,
                                type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                Qt::NoModifier));
        };
        post(QEvent::MouseButtonPress);
        post(QEvent::MouseButtonRelease);
        post(QEvent::MouseButtonDblClick);
        post(QEvent::MouseButtonRelease);
        return "ok";
    }
    if (!what.empty())
        return "error";
    // One row with the cells a, b and c in the brief set gives "19 1;a|b|c".
    std::string out =
        std::to_string(view->ColumnMask()) + " " + std::to_string(list.GetItemCount());
    for (int r = 0; r < list.GetItemCount(); ++r) {
        out += ";";
        for (int c = 0; c < list.GetColumnCount(); ++c)
            out += (c ? "|" : "") + Escaped(std::string(LPCSTR(list.GetItemText(r, c))));
    }
    return out;
}

}  // namespace

void RegisterMoveListAutomation() {
    win::RegisterAutomationCommand("movelist", MoveListText);
}
