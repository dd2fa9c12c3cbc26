// The board view's 32 piece sprites: building them for a position and making them show another
// position with as few changes as possible, reusing sprites of the right colour and kind.
#include "board/board_dialogs.h"
#include "board/board_geometry.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "platform/afx/msgbox.h"

namespace {

constexpr const char* kTextNoPicture = "problem loading image";

// The position the board shows when it is rebuilt: a presentation's own board, else the
// current position of the game record (its root while no move has been played).
Board PositionToShow() {
    if (g_presentationRunning)
        return g_setupBoard;
    const int count = TheApp().m_trees.Line().line.Count();
    MoveRecord* node = count > 1 ? GetCurrentNode() : GetLineNode(0);
    return node ? node->board : StartingBoard();
}

char RankOf(int index) {
    return RankCharOf(index);
}
char FileOf(int index) {
    return FileCharOf(index);
}

}  // namespace

void CChessBdView::BuildPieceSprites(BOOL showProgress, const char* name) {
    FlowWaitCursor wait;
    CloseCheckNotice();

    if (showProgress) {
        m_pProgress = new CProgressDlg(this);
        if (m_pProgress->CreateModeless()) {
            CString text, caption;
            text.LoadString(kTextBuildingPieces);
            caption.Format("%s %s...", LPCSTR(text), name ? name : "");
            m_pProgress->SetCaptionText(caption);
        } else {
            delete m_pProgress;
            m_pProgress = nullptr;
        }
    }

    const Board board = PositionToShow();
    CreatePieceSprites(board);
    SyncPieces(board);

    if (m_pProgress) {
        m_pProgress->Close();  // the dialog deletes itself with its window
        m_pProgress = nullptr;
    }
}

void CChessBdView::CreatePieceSprites(const Board& board) {
    int slot = 0;
    auto add = [&](CChessPiece* piece) {
        m_pieces[slot++] = piece;
        m_pieceList.Insert(piece);
        RefreshSprite(piece);
        if (m_pProgress)
            m_pProgress->Step();
    };
    // The set has 32 pieces: a position with more shows the first 32, rank 8 first.
    for (int i = 0; i < 64 && slot < 32; ++i) {
        const int code = board[i];
        if (code == kEmpty)
            continue;
        auto* piece = new CChessPiece(m_pGeometry);
        piece->SetView(this);
        if (!piece->SetPiece(WORD(IsBlackPiece(code)), WORD(IndexFromPiece(code)), FALSE))
            AfxMessageBox(kTextNoPicture);
        add(piece);
    }
    while (slot < 32) {
        auto* piece = new CChessPiece(m_pGeometry);
        piece->SetView(this);
        if (!piece->SetPiece(0, kPawnKind, FALSE))
            AfxMessageBox(kTextNoPicture);
        piece->TakeOffBoard();  // a spare is kept out of sight
        add(piece);
    }
}

void CChessBdView::SyncPieces(const Board& board) {
    if (m_pGeometry)
        m_pGeometry->RemoveAllMarkers();
    for (CChessPiece* piece : m_pieces)
        if (piece)
            piece->SetMatched(FALSE);

    for (int i = 0; i < 64; ++i) {
        const char rank = RankOf(i), file = FileOf(i);
        CChessPiece* piece = FindPieceOn(rank, file);
        const int code = board[i];
        if (code == kEmpty) {
            if (piece)
                piece->TakeOffBoard();
            continue;
        }
        const WORD colour = WORD(IsBlackPiece(code)), kind = WORD(IndexFromPiece(code));
        if (piece && piece->GetColour() == colour && piece->GetKind() == kind) {
            if (piece->IsRaised())
                piece->ShowNormal();
            if (!piece->IsOnBoard())
                piece->PutOnBoard();
            piece->SetMatched(TRUE);
            continue;
        }
        if (piece)
            piece->TakeOffBoard();
        PlacePieceSprite(colour, kind, rank, file);
    }
}

void CChessBdView::PlacePieceSprite(WORD colour, WORD kind, char rank, char file) {
    CChessPiece* found = nullptr;
    for (CChessPiece* piece : m_pieces) {
        if (piece && !piece->IsMatched() && piece->GetColour() == colour &&
            piece->GetKind() == kind) {
            found = piece;
            break;
        }
    }
    if (!found) {
        for (CChessPiece* piece : m_pieces) {
            if (piece && !piece->IsMatched()) {
                piece->Setup(colour, kind, rank, file, TRUE, FALSE);
                piece->SetMatched(TRUE);
                return;
            }
        }
        return;  // every sprite is in use
    }
    if (found->GetRank() == rank && found->GetFile() == file) {
        if (!found->IsOnBoard())
            found->PutOnBoard();
    } else {
        found->PlaceOnSquare(rank, file);
        found->PutOnBoard();
    }
    if (found->IsRaised())
        found->ShowNormal();
    found->SetMatched(TRUE);
}
