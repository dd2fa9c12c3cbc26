// The board view's input: picking a piece up and dropping it, the user's move to the game
// thread and back, the square-marking keys held during a click, promotion, the context menus
// and the two letter keys. The board checks only whose turn and whose piece it is; legality is
// the engine's.
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board_dialogs.h"
#include "board/board_geometry.h"
#include "board/board_play_support.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/capture_log.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/view_handles.h"
#include "core/weighted_pick.h"
#include "platform/afx/cursor.h"
#include "platform/afx/menu.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/win_app.h"
#include "platform/win/crt.h"
#include "platform/win/kernel.h"
#include "platform/win/keyboard.h"

using namespace board_play;

namespace {

constexpr const char* kIllegalMoveText = "Illegal move!";
// Shown from the third refusal in a row on, and only when explanations are on; the short text
// above goes to the status bar for each illegal drop.
constexpr const char* kIllegalMoveBox =
    "ILLEGAL MOVE:  \nSorry, you can't make that move!\n The laws of chess won't allow it.  "
    "You'll find a list of illegal moves in Help, under Frequently Asked Questions.";
constexpr const char* kDetourCaption = "DETOUR ON THE MAIN LINE!";
constexpr const char* kDetourText =
    "If you move a piece, you may create a new position.\nWould you like to change the main "
    "line so you can move pieces and add new positions to it?";
constexpr UINT kCmdHelpKey = 32780;
constexpr UINT kCmdShowLastMove = 32907;
constexpr UINT kMenuHint = 32900;
constexpr UINT kCmdTakeBackMenu = 32775;
// One half of a blink, slept on the thread that handles the click: BlinkPiece takes 4 x 2 x 250 ms
// = 2 seconds and BlinkSquare 5 x 2 x 250 ms = 2.5 seconds, during which the board handles no
// other input.
constexpr int kBlinkMs = 250;
constexpr UINT kDragCursor = 365;

// The remarks on a move that ignores the hint (clip id, weight in percent).
constexpr WeightedEntry kHintRemarks[] = {
    {4633, 20}, {2093, 5}, {2114, 5}, {2153, 5}, {2177, 5}, {2045, 5},
    {2670, 5},  {4633, 5}, {4639, 5}, {4748, 5}, {4747, 5}, {4733, 5},
    {4706, 5},  {4734, 5}, {4692, 5}, {4694, 5}, {4693, 5}, {0, 0},
};
// PraiseHintMove picks with "% 4", so the number of clips here and that modulus must change
// together.
constexpr const char* kHintPraise[] = {"2082", "2086", "2649", "2087"};

// The last rank the dragged piece crossed.
char g_lastRankCrossed = '1';

// The high bit says the key is down at the moment of the call. The low bit, which may tell of an
// earlier press, is masked off, so a key already released does not count.
bool Held(int key) {
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

void ShowStatus(const std::string& text) {
    SetStatusBarText(text.c_str());
}

void ShowCursor(UINT id) {
    SetCursor(LoadCursorResource(id));
}

// The game thread's answer to the last move sent (MoveReply status).
WORD LastReplyStatus() {
    CChessApp& app = TheApp();
    EnterCriticalSection(&app.m_commandLock);
    const WORD status = app.m_moveReply[0];
    LeaveCriticalSection(&app.m_commandLock);
    return status;
}

}  // namespace

// ---- May the board take input now ---------------------------------------------------------------

bool CChessBdView::CheckGameState() {
    // These states refuse the click silently; only a finished game, tested further down, is
    // explained in a box. Browsing is among them, which is why OnLButtonUp has to deal with browse
    // mode before it calls this.
    const CChessApp& app = TheApp();
    if (m_presentationPlaying || g_presentationRunning || app.m_boardGameOver ||
        app.m_gameThreadSuspended || m_browse || !app.m_gameReady || m_takeBackPending ||
        m_importRunning || m_pgnBusy)
        return false;
    // Without a current node the flags count as 0, so a missing record does not block input.
    const MoveRecord* node = GetCurrentNode();
    const WORD flags = node ? node->GetFlags() : 0;
    // A loss on time ends only the games that are scored or played over the network.
    const bool timeLossEnds = HasAdaptiveOpponent() || IsNetworkGame();
    if (((flags & kFlagTimeLoss) && timeLossEnds) || (flags & kGameOverMask)) {
        AfxMessageBox(kTextGameOverInput);
        return false;
    }
    return true;
}

bool CChessBdView::IsPieceOfSideToMove(CChessPiece* piece) {
    // Side 1 goes with colour 1 and any other side value with colour 0. A null piece belongs to
    // nobody and gives false.
    return piece && piece->GetColour() == (GetSideToMove() == 1 ? 1 : 0);
}

bool CChessBdView::CanPickUp(CChessPiece* piece) {
    // Whose turn it is comes first: a player who is not to move hears about the turn, whichever
    // piece was clicked.
    if (!IsHumanToMove()) {
        PlayPreloaded(kRefusalChannel);
        const std::string text = Text(kTextNotYourTurn);
        if (ExplanationsOn())
            AfxMessageBox(text.c_str());
        ShowStatus(text);
        return false;
    }
    if (!IsPieceOfSideToMove(piece)) {
        PlayPreloaded(kRefusalChannel);
        // With two humans at the board the other side's piece belongs to a player too, so the side
        // to move is shown instead of the "not your piece" text.
        if (IsTwoHumanGame()) {
            ShowSideToMove();
        } else {
            const std::string text = Text(kTextNotYourPiece);
            if (ExplanationsOn())
                AfxMessageBox(text.c_str());
            ShowStatus(text);
        }
        return false;
    }
    return true;
}

// ---- Dragging -----------------------------------------------------------------------------------

void CChessBdView::BeginDrag(POINT point, CChessPiece* piece) {
    m_dragging = TRUE;
    m_pDragged = piece;
    ShowCursor(kDragCursor);
    SetCapture();
    // The pointer's offset inside the sprite, which OnMouseMove subtracts again so that the piece
    // does not jump. A piece at x 100 grabbed at 130 gives 30; with the pointer at 200 it is drawn
    // at 170.
    m_grabX = point.x - piece->GetX();
    m_grabY = point.y - piece->GetY();
    // The buffer starts all zero and takes the square of origin as its first two characters.
    // OnLButtonUp and CancelDrop read that square from here, so the piece must still stand on it
    // when the drag begins.
    std::memset(m_moveBuffer, 0, sizeof m_moveBuffer);
    m_moveCount = 0;
    AppendMoveSquare(piece->GetRank(), piece->GetFile());
}

void CChessBdView::AppendMoveSquare(char rank, char file) {
    // Refuses a square that would fill the last byte, so the zero from BeginDrag's memset stays
    // behind the text as its terminator.
    if (m_moveCount < 0 || m_moveCount + 2 >= int(sizeof m_moveBuffer))
        return;
    // The parameters come rank first, but the text is written file first: rank '2' and file 'e'
    // give "e2". A whole move "e2e4" thus has its origin in [0] and [1] and its destination in [2]
    // and [3].
    m_moveBuffer[m_moveCount++] = file;
    m_moveBuffer[m_moveCount++] = rank;
}

// Ends only the mouse side of the drag. The move buffer and its count stay as they are, because
// OnLButtonUp compares them with the hint afterwards.
void CChessBdView::EndDrag() {
    ReleaseCapture();
    ShowCursor(IDC_ARROW);
    m_dragging = FALSE;
    m_pDragged = nullptr;
}

POINT CChessBdView::ProbePoint(POINT pointer) const {
    // For this kind of geometry the square is judged by the middle of the sprite's bottom edge,
    // not by the pointer. A rectangle's bottom lies one past its last row, hence the - 1: a sprite
    // from 100 to 160 across and 40 to 140 down is probed at (130, 139).
    if (m_pGeometry && m_pGeometry->GetKind() == 2 && m_pDragged) {
        RECT r;
        m_pDragged->GetRect(&r);
        return POINT{r.left + (r.right - r.left) / 2, r.bottom - 1};
    }
    return pointer;
}

void CChessBdView::OnLButtonDown(UINT, POINT point) {
    // Comes before the state check, so the notice is closed even by a click that the board then
    // refuses.
    CloseCheckNotice();
    if (!CheckGameState())
        return;
    // The click is used up by the question whatever the answer; Yes jumps to the node of the
    // current ply, and a move needs a new click.
    if (IsEngineModeZero()) {
        if (AfxMessageBox(kTextEngineModeZero, MB_YESNO) == IDYES)
            JumpToNode(GetLineNode(ClampPlyIndex()));
        return;
    }
    if (m_dragging)
        return;
    // From window to source coordinates. The hit test, the marking and the drag below all work
    // with the shifted point, and OnMouseMove and OnLButtonUp add the same offsets.
    point.x += GetSourceX();
    point.y += GetSourceY();
    // The list's hit test answers the first sprite from its head.
    auto* piece = dynamic_cast<CChessPiece*>(m_pieceList.HitTest(point.x, point.y));
    // The marking keys go before the piece: with one held, a click on a piece marks and does not
    // start a drag.
    if (MarkWithKeys(point))
        return;
    if (piece) {
        ShowStatus(Text(kTextMovePiece));
        if (Held(VK_SHIFT)) {
            piece->ShowRaised();
        } else if (Held(VK_CONTROL)) {
            piece->ShowNormal();
        } else if (Held(VK_HOME)) {
            BlinkPiece(piece);
        } else if (!g_setupMode) {
            // Only play asks whose piece it is. In setup mode a piece of either colour may be
            // dragged, or, when the empty square is the chosen kind, is taken off by the click.
            if (CanPickUp(piece))
                BeginDrag(point, piece);
        } else if (g_setupKind == kSetupEmptySquare) {
            piece->TakeOffBoard();
            piece->SetMatched(FALSE);
            FlushDirtyRects();
        } else {
            BeginDrag(point, piece);
        }
        return;
    }
    OnMarkingClick(point);
}

// A click beside every piece's picture: marks with Shift, Ctrl and Home, else the piece on the
// clicked square is taken up centred under the pointer.
void CChessBdView::OnMarkingClick(POINT point) {
    char rank = 0, file = 0;
    const bool onSquare = m_pGeometry && m_pGeometry->PointToSquare(point, &rank, &file);
    // Each of the three keys ends the click even beside the board, so a marking click that misses
    // never picks up a piece.
    if (Held(VK_SHIFT)) {
        if (onSquare)
            m_pGeometry->AddMarker(rank, file);
        return;
    }
    if (Held(VK_CONTROL)) {
        if (onSquare)
            m_pGeometry->RemoveMarker(rank, file);
        return;
    }
    if (Held(VK_HOME)) {
        if (onSquare)
            BlinkSquare(rank, file);
        return;
    }
    if (!onSquare)
        return;
    if (CChessPiece* piece = FindPieceOn(rank, file)) {
        if (!g_setupMode && !CanPickUp(piece))
            return;
        RECT r;
        piece->GetRect(&r);
        // Must come before BeginDrag, which measures the grab offset from the sprite's position. A
        // sprite 60 wide clicked at x 130 moves to 100, and the offset becomes 30, its middle.
        piece->SetPosition(point.x - (r.right - r.left) / 2, point.y - (r.bottom - r.top) / 2);
        FlushDirtyRects();
        BeginDrag(point, piece);
    } else if (g_setupMode) {
        m_lastPointX = point.x;
        m_lastPointY = point.y;
        if (g_setupKind != kSetupEmptySquare)
            SetupPlacePiece(g_setupColour, g_setupKind);
    }
}

// The marking keys held during a click, in their order; true when one of them acted.
bool CChessBdView::MarkWithKeys(POINT point) {
    if (!m_pGeometry)
        return false;
    auto showAllNormal = [this] {
        for (CChessPiece* piece : m_pieces)
            if (piece)
                piece->ShowNormal();
        FlushDirtyRects();
    };
    // Insert clears both markers and raised pieces, Delete only the pieces and End only the
    // markers. They are tested in this order, so Insert wins if several are held, and none of them
    // needs the click to be on a square.
    if (Held(VK_INSERT)) {
        m_pGeometry->RemoveAllMarkers();
        showAllNormal();
        return true;
    }
    if (Held(VK_DELETE)) {
        showAllNormal();
        return true;
    }
    if (Held(VK_END)) {
        m_pGeometry->RemoveAllMarkers();
        return true;
    }
    const bool up = Held(VK_UP), down = Held(VK_DOWN), left = Held(VK_LEFT), right = Held(VK_RIGHT),
               pageUp = Held(VK_PRIOR), pageDown = Held(VK_NEXT);
    // False lets OnLButtonDown go on with the click as an ordinary one; the same happens below
    // when the point is on no square.
    if (!(up || down || left || right || pageUp || pageDown))
        return false;
    char rank = 0, file = 0;
    if (!m_pGeometry->PointToSquare(point, &rank, &file))
        return false;
    const bool unmark = Held(VK_CONTROL);
    // Screen directions as rank and file steps: the walk follows what the user sees.
    const int screenUp = m_pGeometry->IsFlipped() ? -1 : 1;
    // On a flipped board both steps change sign. A click on e4 with Up held then walks e4, e3, e2,
    // e1, which is upward on the screen; with Right held it walks e4, d4, c4, b4, a4.
    const int screenRight = screenUp;
    int rankStep = 0, fileStep = 0;
    FlowWaitCursor wait;
    // Page Up marks the whole file and Page Down the whole rank: from e4 these are e1 to e8 and a4
    // to h4. Starting at the edge covers the full line, so flipping does not matter here. Both go
    // before the arrow keys.
    if (pageUp) {
        MarkRay('1', file, 1, 0, unmark);
        return true;
    }
    if (pageDown) {
        MarkRay(rank, 'a', 0, 1, unmark);
        return true;
    }
    // Up wins over Down and Right over Left when both of a pair are held.
    if (up)
        rankStep = screenUp;
    else if (down)
        rankStep = -screenUp;
    if (right)
        fileStep = screenRight;
    else if (left)
        fileStep = -screenRight;
    // Up or Down with a side key is a diagonal; Up and Down alone or a side key alone a line.
    MarkRay(rank, file, rankStep, fileStep, unmark);
    return true;
}

void CChessBdView::MarkRay(char rank, char file, int rankStep, int fileStep, bool unmark) {
    // With no step the loop below would stay on the same square for ever.
    if (rankStep == 0 && fileStep == 0)
        return;
    // The clicked square itself is included and the walk stops at the edge: d4 with steps 1 and 1
    // marks d4, e5, f6, g7 and h8.
    for (; rank >= '1' && rank <= '8' && file >= 'a' && file <= 'h';
         rank = char(rank + rankStep), file = char(file + fileStep)) {
        if (unmark)
            m_pGeometry->RemoveMarker(rank, file);
        else
            m_pGeometry->AddMarker(rank, file);
    }
}

void CChessBdView::BlinkPiece(CChessPiece* piece) {
    for (int i = 0; i < 4; ++i) {
        piece->ShowRaised();
        // Flushed before each pause, since the thread sleeps and handles no paint message until
        // the blinking is over.
        FlushDirtyRects();
        Sleep(kBlinkMs);
        piece->ShowNormal();
        FlushDirtyRects();
        Sleep(kBlinkMs);
    }
}

void CChessBdView::BlinkSquare(char rank, char file) {
    for (int i = 0; i < 5; ++i) {
        m_pGeometry->AddMarker(rank, file);
        Sleep(kBlinkMs);
        m_pGeometry->RemoveMarker(rank, file);
        Sleep(kBlinkMs);
    }
}

void CChessBdView::OnMouseMove(UINT, POINT point) {
    if (!m_dragging || !m_pDragged)
        return;
    point.x += GetSourceX();
    point.y += GetSourceY();
    m_lastPointX = point.x;
    m_lastPointY = point.y;
    m_pDragged->SetPosition(point.x - m_grabX, point.y - m_grabY);
    const POINT probe = ProbePoint(point);
    char rank = 0, file = 0;
    if (m_pGeometry && m_pGeometry->PointToSquare(probe, &rank, &file)) {
        m_pDragged->UpdateDepth(rank, file);
        // Remembered for when the probe leaves the board: a piece that went off past rank 8 gets a
        // fixed depth below, 0 on a flipped board and 100 otherwise. After any other rank it keeps
        // the depth it had.
        g_lastRankCrossed = rank;
    } else if (g_lastRankCrossed == '8') {
        m_pDragged->SetZ(m_pGeometry && m_pGeometry->IsFlipped() ? 0 : 100);
    }
    FlushDirtyRects();
}

void CChessBdView::OnLButtonUp(UINT, POINT point) {
    if (m_browse && m_pBrowseNode) {
        // Cleared before the box opens, so the question comes once. It is skipped when the browsed
        // node is the current one or the start of the line. Cancel shows the current position
        // again; OK replays the line up to the browsed node to the engine.
        if (g_browseQuestion) {
            g_browseQuestion = 0;
            MoveRecord* node = m_pBrowseNode;
            if (node != GetCurrentNode() && node != GetLineNode(0)) {
                CWnd* main = AfxGetMainWnd();
                const int answer = ::MessageBox(main ? main->GetSafeHwnd() : nullptr, kDetourText,
                                                kDetourCaption, MB_OKCANCEL | MB_ICONEXCLAMATION);
                if (answer == IDCANCEL)
                    OnShowRecordPosition(FALSE, GetCurrentNode());
                else
                    ReplayLineToEngine(node);
            }
        }
        m_browse = FALSE;
        m_pBrowseNode = nullptr;
        return;
    }
    if (!CheckGameState())
        return;
    point.x += GetSourceX();
    point.y += GetSourceY();
    // The drop needs m_pDragged, also while the move is with the engine, so EndDrag, which clears
    // it, has to follow.
    if (m_pDragged)
        DropDraggedPiece(point);
    if (m_dragging)
        EndDrag();
    // Only a buffer with two different squares is compared with the hint. A drop beside the board
    // has set the count to 0, and a piece put back on its square gives something like "e2e2"; in
    // both cases the hint stays active.
    if (m_moveCount != 4 ||
        (m_moveBuffer[0] == m_moveBuffer[2] && m_moveBuffer[1] == m_moveBuffer[3]))
        return;
    if (!m_hintActive)
        return;
    if (std::strncmp(m_moveBuffer, m_hintMove, 4) == 0)
        PraiseHintMove();
    else
        ExplainHintMove();
    m_hintActive = FALSE;
}

void CChessBdView::DropDraggedPiece(POINT point) {
    PlayPreloaded(kDropChannel);
    const POINT probe = ProbePoint(point);
    m_lastPointX = probe.x;
    m_lastPointY = probe.y;
    char rank = 0, file = 0;
    // Dropped beside the board: the piece slides home to the square in the buffer, and the count
    // of 0 tells OnLButtonUp that there was no move.
    if (!m_pGeometry || !m_pGeometry->PointToSquare(probe, &rank, &file)) {
        PlayPreloaded(kRefusalChannel);
        m_pDragged->SlideFromPoint(m_pDragged->GetX(), m_pDragged->GetY(), m_moveBuffer[1],
                                   m_moveBuffer[0]);
        m_moveCount = 0;
        return;
    }
    AppendMoveSquare(rank, file);
    // Tells CancelDrop whether a captured piece must be restored. The capture is shown before the
    // engine has judged the move, so the flag has to be right for each drop.
    m_captureFlag = FALSE;
    if (CChessPiece* target = FindPieceOn(rank, file)) {
        if (!g_setupMode) {
            m_captureFlag = TRUE;
            CapturePiece(target);
        } else {
            target->TakeOffBoard();
            target->SetMatched(FALSE);
        }
    }
    m_pDragged->SlideFromPoint(m_pDragged->GetX(), m_pDragged->GetY(), rank, file);
    // Arranging a position sends nothing to the engine, and neither does a piece put back where it
    // came from.
    if (g_setupMode || (m_moveBuffer[1] == rank && m_moveBuffer[0] == file))
        return;
    {
        FlowWaitCursor wait;
        m_lastSubmitResult = SubmitUserMove();
    }
    if (m_lastSubmitResult) {
        g_refusedMoves = 0;
        return;
    }
    if (LastReplyStatus() == kMoveEngineStopped) {
        // Not the move's fault: the engine has ended, as the game thread's box says.
        ShowStatus(Text(kTextEngineStopped));
        return;
    }
    // The count is raised first, so it grows even with explanations off. An accepted move sets it
    // back to 0, while a stopped engine returns above and leaves it unchanged.
    if (++g_refusedMoves >= 3 && ExplanationsOn())
        AfxMessageBox(kIllegalMoveBox, MB_ICONINFORMATION);
    SetStatusBarText(kIllegalMoveText);
}

// ---- The move to the game thread ----------------------------------------------------------------

int CChessBdView::SubmitUserMove() {
    CChessApp& app = TheApp();
    app.m_userHasMoved = 1;
    char text[6] = {};
    // Four characters into a zeroed array of six, so the text is terminated whatever follows in
    // the move buffer.
    std::memcpy(text, m_moveBuffer, 4);
    CChessDoc::SendMove(text);
    // Status and ply are copied under one lock so that both come from the same reply.
    EnterCriticalSection(&app.m_commandLock);
    const WORD status = app.m_moveReply[0];
    const WORD ply = app.m_moveReply[1];
    LeaveCriticalSection(&app.m_commandLock);
    if (status == kMoveRefused || status == kMoveEngineStopped) {
        // A refused script move is said in a box; the board is put back as for a drop.
        if (m_importRunning && status == kMoveRefused)
            AfxMessageBox((std::string("illegal move!:") + text).c_str());
        CancelDrop();
        return 0;
    }
    ShowStatus(Text(kTextThinking));
    // The text is a local array, so its pointer is good only until this method returns; a message
    // that was merely queued could not carry it.
    SendToView(g_hMoveListView, UM_MOVELIST_ADD_PLY, WPARAM(GetSideToMove()), LPARAM(text));
    SendToView(g_hMoveListView, UM_MOVELIST_STATUS);
    SendToView(g_hVarListView, UM_VARLIST_REBUILD);
    // The record of the move just accepted, found by the ply in the reply. Its flags say what else
    // must change on the board; without a record only the plain move is shown.
    const MoveRecord* node = GetLineNode(ply);
    const WORD flags = node ? node->GetFlags() : 0;
    const char* extra = node ? node->GetExtraText() : "";
    // The new kind is the one OnAskPromotion left in m_promotionKind, and the piece keeps its
    // colour.
    if (flags & kFlagPromotion) {
        // The dragged sprite already stands there; look past it for the piece to change.
        CChessPiece* dragged = m_pDragged;
        m_pDragged = nullptr;
        CChessPiece* piece = FindPieceOn(text[3], text[2]);
        m_pDragged = dragged;
        if (!piece)
            piece = dragged;
        if (piece)
            piece->SetPiece(piece->GetColour(), m_promotionKind, FALSE);
    } else if (extra[0]) {
        // The captured pawn is not on the square of arrival, so the drop did not find it. The
        // extra text names its square, file first: for e5d6 the pawn stands on d5.
        if (flags & kFlagEnPassant) {
            if (CChessPiece* pawn = FindPieceOn(extra[1], extra[0]))
                CapturePiece(pawn);
        } else if (flags & (kFlagShortCastle | kFlagLongCastle)) {
            MoveSecondPiece(extra);
        }
    }
    AfterMove(flags, TRUE);
    if (!IsTwoHumanGame())
        UpdateGameStatus(1);
    return 1;
}

void CChessBdView::CancelDrop() {
    const char toRank = m_moveBuffer[3], toFile = m_moveBuffer[2];
    // A re-shown or script move has no dragged sprite: the piece that went there goes back.
    CChessPiece* mover = m_pDragged ? m_pDragged : FindPieceOn(toRank, toFile);
    // The mover was looked up above, before the captured piece returns to the same square;
    // afterwards a search of that square could find the wrong piece.
    if (m_captureFlag) {
        PlayPreloaded(kDropChannel);
        if (CChessPiece* piece = RestoreCapturedOn(toRank, toFile))
            SendToView(g_hCapturesView, UM_CAPTURES_TAKE_BACK,
                       WPARAM(PieceFromIndex(piece->IsBlack(), piece->GetKind())));
        PopCapture();
        m_captureFlag = FALSE;
    }
    if (mover)
        mover->SlideFromTo(toRank, toFile, m_moveBuffer[1], m_moveBuffer[0]);
    PlayPreloaded(kRefusalChannel);
}

LRESULT CChessBdView::OnAskPromotion() {
    // A script runs without a user to ask, so the pawn becomes a queen with no dialog.
    if (m_importRunning || TheApp().m_importRunning) {
        m_promotionKind = kQueenKind;
        return 'q';
    }
    // The dialog is answered with the normal pointer; the drag then goes on under the cross.
    if (m_dragging) {
        ReleaseCapture();
        ShowCursor(IDC_ARROW);
    }
    CPromotionDlg dialog(this);
    dialog.DoModal();
    if (m_dragging) {
        ShowCursor(IDC_CROSS);
        SetCapture();
    }
    // The queen is the default: any choice other than 1, 2 or 3 keeps it. The letter is the answer
    // to the message, while the kind stays in the member for SubmitUserMove to put on the board.
    char letter = 'q';
    m_promotionKind = kQueenKind;
    switch (dialog.m_choice) {
        case 1:
            letter = 'b';
            m_promotionKind = kBishopKind;
            break;
        case 2:
            letter = 'n';
            m_promotionKind = kKnightKind;
            break;
        case 3:
            letter = 'r';
            m_promotionKind = kRookKind;
            break;
        default:
            break;
    }
    return letter;
}

// ---- The hint's answer --------------------------------------------------------------------------

void CChessBdView::PraiseHintMove() {
    PlayOn(kRemarkChannel, kHintPraise[win::rand() % 4]);
}

void CChessBdView::ExplainHintMove() {
    const char toRank = m_hintMove[3], toFile = m_hintMove[2];
    if (m_pGeometry)
        m_pGeometry->AddMarker(toRank, toFile);
    char clip[8];
    // The weights add up to 100, with clip 4633 listed twice, so it stands for 25 of them. The
    // number is turned into text because PlayOn is given clips by name.
    std::snprintf(clip, sizeof clip, "%u",
                  unsigned(WeightedPick(int(std::size(kHintRemarks)), kHintRemarks)));
    PlayOn(kRemarkChannel, clip);
    // Waits for the remark to end before the piece and square are spoken. The marker stays on the
    // hint's square all the while and for one more second after the speaking calls.
    while (TheApp().IsChannelPlaying(kRemarkChannel))
        Sleep(10);
    SpeakPieceLetter(m_hintKind);
    SpeakSquare(toRank, toFile);
    Sleep(1000);
    if (m_pGeometry)
        m_pGeometry->RemoveMarker(toRank, toFile);
}

// ---- Right button and keys ----------------------------------------------------------------------

void CChessBdView::OnRButtonDown(UINT, POINT point) {
    // A right click during a drag calls it off: the piece returns to its origin and the count of 0
    // voids the move. The piece is placed before EndDrag, which forgets it.
    if (m_dragging) {
        if (m_pDragged)
            m_pDragged->PlaceOnSquare(m_moveBuffer[1], m_moveBuffer[0]);
        m_moveCount = 0;
        EndDrag();
        return;
    }
    UINT menuId = IDR_BOARD_MENU;
    if (g_setupMode) {
        // Kept in source coordinates, like the points the left button stores, whereas the menu
        // itself needs screen coordinates and gets them from a copy further down.
        m_lastPointX = point.x + GetSourceX();
        m_lastPointY = point.y + GetSourceY();
        char rank = 0, file = 0;
        const bool onSquare = m_pGeometry && m_pGeometry->PointToSquare(
                                                 POINT{m_lastPointX, m_lastPointY}, &rank, &file);
        menuId = onSquare && (rank == '1' || rank == '8') ? IDR_BOARD_SETUP_EDGE_MENU
                                                          : IDR_BOARD_SETUP_MENU;
    }
    CMenu menu;
    if (!menu.LoadMenu(menuId))
        return;
    CMenu* popup = menu.GetSubMenu(0);
    if (!popup)
        return;
    POINT screen = point;
    ClientToScreen(&screen);
    // Show last move, hint and take back are the main window's commands; the rest are the
    // board's own.
    const UINT chosen =
        UINT(popup->TrackPopupMenu(TPM_RIGHTBUTTON | TPM_RETURNCMD, screen.x, screen.y, this));
    // Posted commands run only after this handler has returned, while the board's own are sent and
    // are finished before the views are updated below. A menu closed without a choice gives 0 and
    // runs neither.
    if (chosen == kCmdShowLastMove || chosen == kMenuHint || chosen == kCmdTakeBackMenu) {
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, chosen, 0);
    } else if (chosen) {
        SendMessage(WM_COMMAND, chosen, 0);
    }
    if (CDocument* doc = GetDocument())
        doc->UpdateAllViews(this);
}

void CChessBdView::OnKeyDown(UINT key, UINT, UINT) {
    CWnd* main = AfxGetMainWnd();
    if (!main)
        return;
    // Key codes, not characters: the letter keys match with or without Shift.
    if (key == 'H')
        main->SendMessage(WM_COMMAND, kCmdHelpKey);
    else if (key == 'L')
        main->SendMessage(WM_COMMAND, kCmdShowLastMove);
}
