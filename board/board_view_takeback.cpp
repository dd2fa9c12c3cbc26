// Take-back on the board view: the last move undone on the sprites (the piece slides back, a
// captured piece comes back from the captured-piece stack) instead of a rebuild, and the
// re-show of the line's next move. The move's record and the position before it say what to
// undo.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board_play_support.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/capture_log.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/view_handles.h"
#include "platform/afx/msgbox.h"

using namespace board_play;

namespace {

// Whether the position before record k (record k - 1's) had a piece on (rank, file).
bool WasOccupiedBefore(int k, char rank, char file) {
    // Record k - 1 holds the board as its own move left it, which is the board just before move k.
    // Record 0 has no predecessor, so the answer for it is false.
    const MoveRecord* before = k > 0 ? GetLineNode(k - 1) : nullptr;
    const int square = SquareIndex(file, rank);
    return before && square >= 0 && before->board[square] != kEmpty;
}

}  // namespace

LRESULT CChessBdView::OnTakeBack(int lineCount) {
    CloseCheckNotice();
    // A board that shows a browsed record is first set to the line's last position, because the
    // undo below looks for the moved piece on its destination square.
    if (m_browse) {
        OnShowRecordPosition(TRUE, GetLineNode(lineCount - 1));
        m_browse = FALSE;
        m_pBrowseNode = nullptr;
    }
    // Cleared before the undo, so that a non-null pointer afterwards means a captured piece came
    // back during this call. Only then do the captures view and the capture list each give up an
    // entry.
    m_pLastResurrected = nullptr;
    const int k = lineCount - 1;
    const MoveRecord* record = k > 0 ? GetLineNode(k) : nullptr;
    // Move text runs file, rank, file, rank, so a first letter 'r' cannot be a file and no sprite
    // is moved for it.
    if (record && record->GetMoveText()[0] != 'r') {
        const WORD flags = record->GetFlags();
        if (flags & (kFlagShortCastle | kFlagLongCastle))
            UndoCastling(lineCount);
        else if (flags & kFlagPromotion)
            UndoPromotion(lineCount);
        else if (flags & kFlagEnPassant)
            UndoEnPassant(lineCount);
        else
            UndoNormalMove(lineCount);
        if (m_pLastResurrected) {
            SendToView(g_hCapturesView, UM_CAPTURES_TAKE_BACK, 0);
            PopCapture();
        }
    }
    m_takeBackPending = FALSE;
    UpdateGameStatus(0);
    return 0;
}

void CChessBdView::UndoNormalMove(int lineCount) {
    const int k = lineCount - 1;
    const MoveRecord* record = GetLineNode(k);
    if (!record)
        return;
    // For "e2e4" the slide goes from ('4', 'e') to ('2', 'e'): the piece calls take the rank
    // first, the text has the file first.
    const char* m = record->GetMoveText();
    if (CChessPiece* piece = FindPieceOn(m[3], m[2]))
        piece->SlideFromTo(m[3], m[2], m[1], m[0]);
    // The mover has to leave the square before the captured piece returns, or two sprites would
    // stand on it.
    if (WasOccupiedBefore(k, m[3], m[2]))
        RestoreCapturedOn(m[3], m[2]);
}

void CChessBdView::UndoEnPassant(int lineCount) {
    const MoveRecord* record = GetLineNode(lineCount - 1);
    if (!record)
        return;
    const char* m = record->GetMoveText();
    const char* extra = record->GetExtraText();
    if (CChessPiece* pawn = FindPieceOn(m[3], m[2]))
        pawn->SlideFromTo(m[3], m[2], m[1], m[0]);
    // The captured pawn stood beside the destination, not on it, so the earlier board is not
    // asked; the extra text names its square, file then rank.
    RestoreCapturedOn(extra[1], extra[0]);
}

void CChessBdView::UndoCastling(int lineCount) {
    const MoveRecord* record = GetLineNode(lineCount - 1);
    if (!record)
        return;
    const char* m = record->GetMoveText();
    const char* rook = record->GetExtraText();
    // The extra text is the rook's own move: "h1f1" sends the rook from f1 back to h1. An empty
    // text leaves the rook where it is.
    if (rook[0]) {
        if (CChessPiece* piece = FindPieceOn(rook[3], rook[2]))
            piece->SlideFromTo(rook[3], rook[2], rook[1], rook[0]);
    }
    if (CChessPiece* king = FindPieceOn(m[3], m[2]))
        king->SlideFromTo(m[3], m[2], m[1], m[0]);
}

void CChessBdView::UndoPromotion(int lineCount) {
    const int k = lineCount - 1;
    const MoveRecord* record = GetLineNode(k);
    if (!record)
        return;
    const char* m = record->GetMoveText();
    if (CChessPiece* piece = FindPieceOn(m[3], m[2])) {
        // Changed back before the slide, so that a pawn is seen going back and not the promoted
        // piece.
        piece->SetPiece(piece->GetColour(), kPawnKind, FALSE);
        piece->SlideFromTo(m[3], m[2], m[1], m[0]);
    }
    if (WasOccupiedBefore(k, m[3], m[2]))
        RestoreCapturedOn(m[3], m[2]);
}

LRESULT CChessBdView::OnReshowMove() {
    const MoveRecord* next = GetLineNode(LineCount());
    if (!next)
        return 0;
    const char* m = next->GetMoveText();
    // Checked here so that a missing piece ends quietly instead of raising the message box in
    // PlayScriptMove.
    if (!FindPieceOn(m[1], m[0]))
        return 0;
    PlayScriptMove(m);
    return 1;
}

int CChessBdView::PlayScriptMove(const char* text) {
    std::memset(m_moveBuffer, 0, sizeof m_moveBuffer);
    std::memcpy(m_moveBuffer, text, strnlen(text, 4));
    m_moveCount = 4;
    CChessPiece* mover = FindPieceOn(text[1], text[0]);
    if (!mover) {
        char message[96];
        std::snprintf(message, sizeof message, "%s %s", Text(kTextScriptNoPiece).c_str(),
                      m_moveBuffer);
        AfxMessageBox(message);
        return 0;
    }
    m_captureFlag = FALSE;
    // The target is looked up before the slide, while the mover is not yet on that square. En
    // passant finds the square empty and leaves the flag FALSE.
    if (CChessPiece* target = FindPieceOn(text[3], text[2])) {
        m_captureFlag = TRUE;
        CapturePiece(target);
    }
    mover->SlideFromPoint(mover->GetX(), mover->GetY(), text[3], text[2]);
    return SubmitUserMove();
}
