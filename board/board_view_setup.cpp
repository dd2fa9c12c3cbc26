// Position set-up: the palette dialog, the board's set-up handlers and commands, and the
// hand-over of the position to the game thread.
#include <string>

#include "board/board_geometry.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "board/position_setup_dlg.h"
#include "core/capture_log.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/setup_position.h"
#include "core/view_handles.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/win_app.h"
#include "platform/win/paths.h"

namespace {

// The palette's buttons: control, picture stem, selection (colour, kind).
struct SetupButton {
    UINT id;
    const char* stem;
    // 1 is black and 0 is white, the same numbering the side to move uses in this file.
    WORD colour;
    WORD kind;
};
// OnInitDialog binds m_buttons[i] to entry i and counts to 13 itself, so a change in the number of
// entries must be matched there and in the button array.
constexpr SetupButton kSetupButtons[13] = {
    {1209, "BQ", 1, kQueenKind},           {1216, "BK", 1, kKingKind},
    {1217, "BB", 1, kBishopKind},          {1214, "BR", 1, kRookKind},
    {1221, "BN", 1, kKnightKind},          {1219, "BP", 1, kPawnKind},
    {1210, "WQ", 0, kQueenKind},           {1212, "WK", 0, kKingKind},
    {1211, "WB", 0, kBishopKind},          {1213, "WR", 0, kRookKind},
    {1218, "WN", 0, kKnightKind},          {1215, "WP", 0, kPawnKind},
    {1222, "EMPTY", 0, kSetupEmptySquare},
};

// The board's set-up commands and the piece each places.
struct SetupCommand {
    UINT id;
    WORD colour;
    WORD kind;
};
constexpr SetupCommand kSetupCommands[] = {
    {32853, 1, kRookKind}, {32854, 1, kBishopKind}, {32855, 1, kKnightKind}, {32856, 1, kPawnKind},
    {32865, 1, kKingKind}, {32866, 1, kQueenKind},  {32858, 0, kQueenKind},  {32859, 0, kKingKind},
    {32860, 0, kRookKind}, {32861, 0, kBishopKind}, {32862, 0, kKnightKind}, {32863, 0, kPawnKind},
};

constexpr UINT ID_SETUP_START_POSITION = 32857;
constexpr UINT ID_SETUP_CLEAR_BOARD = 32867;
constexpr UINT ID_SETUP_REMOVE_PIECE = 32810;
constexpr UINT ID_SETUP_COPY_PIECE = 32811;
constexpr UINT ID_SETUP_NOTICE = 32812;
constexpr UINT ID_SETUP_DIALOG_BOARD = 32813;

// WritePositionFile and OnOK read g_setupBoard straight after this call, so they depend on the
// board having handled the message by the time it returns.
LRESULT SendToBoard(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    return SendToView(g_hBoardView, message, wParam, lParam);
}

// The position a cancelled set-up goes back to: the current record's, or the root's.
const Board* CurrentPosition() {
    MoveRecord* node = GetCurrentNode();
    return node ? &node->board : nullptr;
}

}  // namespace

// ---- CPositionSetupDlg --------------------------------------------------------------------------

CPositionSetupDlg::CPositionSetupDlg() : CDialog(IDD_POSITION_SETUP, AfxGetMainWnd()) {}

BOOL CPositionSetupDlg::CreateModeless() {
    return Create(IDD_POSITION_SETUP, AfxGetMainWnd());
}

BOOL CPositionSetupDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // PostNcDestroy deletes the object only once this is set; if creation fails before this point,
    // the object still belongs to whoever allocated it.
    m_shown = true;
    for (int i = 0; i < 13; ++i) {
        const std::string stem = kSetupButtons[i].stem;
        // The suffix picks the button state: stem "BQ" gives "BQU", "BQD", "BQF" and "BQX" for up,
        // down, focused and disabled.
        const std::string up = stem + "U", down = stem + "D", focus = stem + "F",
                          disabled = stem + "X";
        // A button without its pictures keeps its text and works the same.
        m_buttons[i].LoadBitmaps(up.c_str(), down.c_str(), focus.c_str(), disabled.c_str());
        m_buttons[i].SubclassDlgItem(kSetupButtons[i].id, this);
    }
    return TRUE;
}

void CPositionSetupDlg::DoDataExchange(CDataExchange* dx) {
    // m_side is the index within the radio group that starts at the black-to-move button, so 0
    // means black to move. The handlers below turn that into side 1, and any other index into side
    // 0.
    DDX_Radio(dx, IDC_SETUP_BLACK_TO_MOVE, m_side);
}

BOOL CPositionSetupDlg::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    using D = CPositionSetupDlg;
    static const win::CommandEntry<D> table[] = {
        win::OnCommandRange<D>(IDC_SETUP_FIRST_PIECE, IDC_SETUP_LAST_PIECE, &D::OnPieceButton),
        win::OnCommand<D>(IDC_SETUP_CLEAR, &D::OnClearBoard),
        win::OnCommand<D>(IDC_SETUP_START, &D::OnStartPosition),
    };
    return win::DispatchCommand<D>(this, table, id, code, cmdUI) ||
           CDialog::OnCommandTable(id, code, cmdUI);
}

// Only records the selection in the shared globals; the board is not changed here. An id without a
// table entry leaves the previous selection standing.
void CPositionSetupDlg::OnPieceButton(UINT id) {
    for (const SetupButton& b : kSetupButtons)
        if (b.id == id) {
            g_setupColour = b.colour;
            g_setupKind = b.kind;
        }
}

void CPositionSetupDlg::OnClearBoard() {
    SendToBoard(WM_COMMAND, ID_SETUP_CLEAR_BOARD);
}

void CPositionSetupDlg::OnStartPosition() {
    SendToBoard(WM_COMMAND, ID_SETUP_START_POSITION);
}

bool CPositionSetupDlg::WritePositionFile() {
    // Refreshes g_setupBoard from the pieces on the board, so the file never depends on an earlier
    // snapshot.
    SendToBoard(UM_SETUP_SNAPSHOT);
    const std::string path = win::MapPath(std::string(TheApp().m_installFolder) + "zuzuza.epd");
    if (!WriteSetupPositionFile(path, g_setupBoard, m_side == 0 ? 1 : 0)) {
        AfxMessageBox(kTextSetupFileFailed);
        return false;
    }
    return true;
}

// The order matters: the radio choice is read into m_side first, then the board is captured,
// checked and written to file, and only then is the board told to finish. Each failure returns
// with the dialog still open. The base OnOK is not called because it would end a modal dialog,
// while this one is modeless and has to be destroyed.
void CPositionSetupDlg::OnOK() {
    if (!UpdateData(TRUE))
        return;
    SendToBoard(UM_SETUP_SNAPSHOT);
    // Zero means the position passed; any other value is the id of the message to show.
    if (const unsigned int broken = CheckSetupBoard(g_setupBoard)) {
        AfxMessageBox(broken);
        return;
    }
    // A file that was not written would leave the engine an older position: stay open.
    if (!WritePositionFile())
        return;
    SendToBoard(UM_SETUP_DONE, 1, m_side == 0 ? 1 : 0);
    // Destroying the window leads to PostNcDestroy, which deletes this object, so no member may be
    // touched afterwards.
    DestroyWindow();
}

void CPositionSetupDlg::OnCancel() {
    SendToBoard(UM_SETUP_DONE, 0, 0);
    DestroyWindow();
}

void CPositionSetupDlg::PostNcDestroy() {
    CDialog::PostNcDestroy();
    if (m_shown)
        delete this;
}

// ---- The board's set-up handlers ----------------------------------------------------------------

void CChessBdView::OnSetupBegin(LPARAM reason) {
    if (g_setupMode) {
        AfxMessageBox(kTextSetupAlreadyOpen);
        return;
    }
    // Set before the message boxes, which keep dispatching messages while open, so a second
    // request arriving then is turned away above.
    g_setupMode = 1;
    // Kept until OnSetupDone, where it decides what a cancelled set-up goes back to.
    m_setupReason = reason;
    if (reason == 1)
        AfxMessageBox(kTextSetupLacksMaterial);
    else if (reason == 2)
        AfxMessageBox(kTextSetupRefused);
    auto* dialog = new CPositionSetupDlg;
    if (!dialog->CreateModeless()) {
        delete dialog;
        g_setupMode = 0;
    }
}

void CChessBdView::SetupPlacePiece(WORD colour, WORD kind) {
    // The square comes from the last stored pointer position, which is how the menu commands,
    // having no point of their own, know where to place a piece.
    char rank = 0, file = 0;
    if (!m_pGeometry ||
        !m_pGeometry->PointToSquare(POINT{m_lastPointX, m_lastPointY}, &rank, &file))
        return;
    if (kind > kKnightKind)
        return;  // the empty square, or no piece at all, places nothing
    // Both pawn tests come before the standing piece is removed, so a refused pawn leaves the
    // square as it was.
    if (kind == kPawnKind && rank == '1') {
        AfxMessageBox(kTextSetupPawnFirstRank);
        return;
    }
    if (kind == kPawnKind && rank == '8') {
        AfxMessageBox(kTextSetupPawnLastRank);
        return;
    }
    if (CChessPiece* standing = FindPieceOn(rank, file)) {
        standing->TakeOffBoard();
        standing->SetMatched(FALSE);
    }
    PlacePieceSprite(colour, kind, rank, file);
    FlushDirtyRects();
}

void CChessBdView::OnSetupSquareClick(WPARAM code, LPARAM point) {
    // The cast through short keeps the sign: a low word of 0xFFFE becomes -2, not 65534.
    m_lastPointX = int(short(LOWORD(point)));
    m_lastPointY = int(short(HIWORD(point)));
    // IndexFromPiece gives 0 for a pawn as well as for a code that is no piece, so the pawn codes
    // have to be tested by name.
    const int c = int(code);
    // Only the twelve piece codes place a piece.
    if (IndexFromPiece(c) == 0 && c != kBlackPawn && c != kWhitePawn)
        return;
    SetupPlacePiece(WORD(IsBlackPiece(c)), WORD(IndexFromPiece(c)));
}

void CChessBdView::OnSetupSnapshot() {
    // All 64 entries are rewritten, empty squares included, so nothing of an earlier snapshot
    // remains.
    for (int i = 0; i < 64; ++i) {
        CChessPiece* piece = FindPieceOn(RankCharOf(i), FileCharOf(i));
        g_setupBoard[i] =
            piece ? std::int8_t(PieceFromIndex(piece->IsBlack(), piece->GetKind())) : kEmpty;
    }
}

void CChessBdView::OnSetupDone(BOOL ok, int side) {
    g_setupMode = 0;
    // Copied before the member is cleared, because the cancel branch still needs it.
    const LPARAM reason = m_setupReason;
    m_setupReason = 0;
    if (!ok) {
        // After a refused set-up the engine holds the start while the refused position is
        // the root: a fresh game puts both back in step.
        if (reason == 1 || reason == 2) {
            StartDefaultGame();
            return;
        }
        // Without a current position the pieces stay as the set-up left them.
        if (const Board* board = CurrentPosition())
            SyncPieces(*board);
        FlushDirtyRects();
        return;
    }
    OnSetupSnapshot();
    RecountCapturesFromBoard(g_setupBoard, 1);
    CChessDoc::SendPosition(side, &g_setupBoard);
    // The status argument is 1 when the side to move is not the one IsWhiteHuman points to: with a
    // human White, side 1 (black to move) gives 1 and side 0 gives 0.
    if (IsWhiteHuman())
        UpdateGameStatus(side == 1 ? 1 : 0);
    else
        UpdateGameStatus(side == 0 ? 1 : 0);
}

void CChessBdView::OnSetupStartPosition() {
    // Only the pieces on the board change; g_setupBoard follows at the next snapshot.
    SyncPieces(StartingBoard());
    FlushDirtyRects();
}

void CChessBdView::OnSetupClearBoard() {
    for (CChessPiece* piece : m_pieces)
        if (piece) {
            piece->TakeOffBoard();
            piece->SetMatched(FALSE);
        }
    FlushDirtyRects();
}

void CChessBdView::OnSetupRemovePiece() {
    if (m_pSetupSelected) {
        m_pSetupSelected->TakeOffBoard();
        m_pSetupSelected->SetMatched(FALSE);
    }
    FlushDirtyRects();
}

void CChessBdView::OnSetupCopyPiece() {
    if (m_pSetupSelected) {
        // Scans from a1 along each rank and takes the first free square: with the starting
        // position on the board the copy lands on a3. A full board gets no copy.
        for (char rank = '1'; rank <= '8'; ++rank)
            for (char file = 'a'; file <= 'h'; ++file)
                if (!FindPieceOn(rank, file)) {
                    PlacePieceSprite(m_pSetupSelected->GetColour(), m_pSetupSelected->GetKind(),
                                     rank, file);
                    FlushDirtyRects();
                    return;
                }
    }
    FlushDirtyRects();
}

void CChessBdView::OnSetupNotice() {
    AfxMessageBox(kTextSetupHowTo);
}

void CChessBdView::OnSetupPieceCommand(UINT id) {
    for (const SetupCommand& c : kSetupCommands)
        if (c.id == id)
            SetupPlacePiece(c.colour, c.kind);
}

void CChessBdView::OnSetupDialogCommand() {
    // Reason 0 shows no explanation first, and cancelling then restores the current position
    // instead of starting a fresh game.
    OnSetupBegin(0);
}
