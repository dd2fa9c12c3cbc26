// The board view's message table: every board message of the game thread, the players, the main
// frame and the other views, and the short handlers among them.
#include <cstring>

#include "board/board_dialogs.h"
#include "board/board_geometry.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/capture_log.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/view_handles.h"
#include "frames/view_broadcast.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/win_app.h"
#include "platform/win/crt.h"
#include "platform/win/debug.h"
#include "platform/win/kernel.h"
#include "platform/win/time.h"

namespace {

// OnMoveRejected cancels the drop for this reason alone; outside an import, other reasons pass
// without effect.
constexpr UINT kReasonRefusedDrop = 134;
constexpr UINT ID_CLOCK_SETTINGS = 32910;
// The clip of a shown piece (a hint, the last move) and its channel.
constexpr const char* kShowClip = "9209";
constexpr int kShowChannel = 8;
constexpr DWORD kShowMs = 1000;

// Raises the piece for a second with its sound, then lowers it again.
void ShowPieceBriefly(CChessPiece* piece) {
    piece->ShowRaised();
    TheApp().PlayClip(kShowChannel, kShowClip, 0, 0);
    // Sleep blocks the thread that handles the board's messages, so posted messages wait until the
    // second is over.
    Sleep(kShowMs);
    piece->ShowNormal();
}

}  // namespace

// Messages that carry text or a node pass a bare pointer in lParam, so the sender must keep that
// memory alive until the message is handled. Messages without a case here go on to CSpriteView.
LRESULT CChessBdView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    CChessApp& app = TheApp();
    switch (message) {
        // The low word of wParam holds the move's flags and lParam its text. OnMoveDelayTick
        // enters the same handler directly when it plays a held move.
        case UM_OPPONENT_MOVE:
            return OnEngineMoveDone(WORD(wParam), reinterpret_cast<const char*>(lParam));
        case UM_BOARD_NOOP:
            return 0;
        case UM_GAME_READY:
            app.m_gameReady = 1;
            UpdateGameStatus(0);
            return 0;
        case UM_MOVE_REJECTED:
            OnMoveRejected(wParam);
            return 0;
        case UM_BOARD_RESET:
            OnBoardReset();
            return 0;
        case UM_TAKE_BACK:
            return OnTakeBack(int(wParam));
        case UM_BOARD_NOTICE:
            AfxMessageBox(kTextBoardNotice);
            return 0;
        case UM_RESHOW_MOVE:
            return OnReshowMove();
        case UM_ASK_PROMOTION:
            return OnAskPromotion();
        case UM_OPEN_ANNOTATIONS:
            OnOpenAnnotations();
            return 0;
        case UM_SHOW_POSITION:
            OnShowRecordPosition(BOOL(wParam), reinterpret_cast<MoveRecord*>(lParam));
            return 0;
        case UM_ENTER_MOVE:
            // A null text is ignored.
            if (lParam)
                PlayScriptMove(reinterpret_cast<const char*>(lParam));
            return 0;
        case UM_SETUP_SNAPSHOT:
            OnSetupSnapshot();
            return 0;
        case UM_SETUP_SQUARE_CLICK:
            OnSetupSquareClick(wParam, lParam);
            return 0;
        case UM_SETUP_DONE:
            OnSetupDone(BOOL(wParam), int(lParam));
            return 0;
        case UM_SETUP_BEGIN:
            OnSetupBegin(lParam);
            return 0;
        case UM_OPEN_PRESENTATION:
            OnOpenPresentation();
            return 0;
        case UM_REVIEW_READY:
            // The count and the mark are stored before the handler runs, so both are already
            // current inside it.
            ++m_reviewsReceived;
            m_lastReviewMark = wParam;
            OnReviewReady();
            return 0;
        case UM_SHOW_HINT:
            OnShowHint(wParam);
            return 0;
        case UM_SHOW_LAST_MOVE:
            OnShowLastMove();
            return 0;
        case UM_CLEAR_BROWSE:
            OnClearBrowse();
            return 0;
        case UM_ARM_MOVE_DELAY:
            OnArmMoveDelay();
            return 0;
        case UM_GAME_STARTED:
            // Only an lParam of exactly 1 counts as a network start; it decides whether
            // OnGameStarted may open the clock settings.
            OnGameStarted(BOOL(wParam), lParam == 1);
            return 0;
        case UM_IMPORT_BEGIN:
            OnImportBegin();
            return 0;
        case UM_IMPORT_MOVE:
            return OnImportMove(reinterpret_cast<const char*>(lParam));
        case UM_IMPORT_END:
            OnImportEnd();
            return 0;
        case UM_SHOW_VIEW:
        case UM_HIDE_VIEW:
            // The board's open-views bit stays as it is.
            if (CFrameWnd* frame = GetParentFrame())
                frame->ShowWindow(message == UM_SHOW_VIEW ? SW_SHOW : SW_HIDE);
            return 0;
        case UM_UPDATE_TITLE:
            if (CFrameWnd* frame = GetParentFrame())
                frame->SetWindowText(app.m_statusText);
            return 0;
        case UM_FLIP_BOARD:
            OnFlipBoard();
            return 0;
        case UM_SET_3D:
        case UM_SET_2D:
            OnSetBoardKind(message == UM_SET_3D);
            return 0;
        case UM_OPEN_GREAT_GAME:
            OnOpenGreatGame();
            return 0;
        case UM_OPEN_REVIEW:
            OnReviewGames();
            return 0;
        case UM_ASK_YESNO_A:
            OnAskYesNo(kTextTakeBackAsked);
            return 0;
        case UM_ASK_YESNO_B:
            OnAskYesNo(kTextDrawOffered);
            return 0;
        case UM_NOTICE_A:
            // Any answer other than 1 is shown as a refusal; the draw notice below follows the
            // same rule.
            AfxMessageBox(wParam == 1 ? kTextTakeBackAgreed : kTextTakeBackRefused);
            return 0;
        case UM_NOTICE_B:
            AfxMessageBox(wParam == 1 ? kTextDrawAccepted : kTextDrawDeclined);
            return 0;
        case UM_TAKE_BACK_RELEASE:
            OnTakeBackRelease();
            return 0;
        case UM_PUSH_CAPTURED:
            OnPushCaptured();
            return 0;
        case UM_CLEAR_CAPTURED:
            ClearCapturedStack();
            return 0;
        case UM_REQUEST_NEW_GAME:
            StartTwoPlayerGame();
            return 0;
        case UM_GAME_OVER:
            OnGameOver(WORD(wParam));
            return 0;
        default:
            return CSpriteView::WindowProc(message, wParam, lParam);
    }
}

// ---- The short handlers -------------------------------------------------------------------------

void CChessBdView::OnBoardReset() {
    CChessApp& app = TheApp();
    UpdateGameStatus(0);
    ShowTurnStatus();
    ResumeClock();
    g_browseQuestion = 0;
    g_coloursSwapped = 0;

    // Without a record the pieces stay where they are, but the rest of the reset still runs.
    if (MoveRecord* root = GetLineNode(0))
        SyncPieces(root->board);
    FlushDirtyRects();

    ClearCapturedStack();
    m_hintActive = FALSE;
    // The function returns a reference, so this assignment clears the flag itself.
    MoveHeldBackFlag() = 0;
    app.m_userHasMoved = 0;
    m_sceneFinished = FALSE;
    // With this cleared, OnShowLastMove does nothing until another move has been stored.
    m_lastMoveValid = FALSE;
    m_browse = FALSE;
    m_pBrowseNode = nullptr;

    CloseCheckNotice();
}

// Shows the position of one record node, with null standing for the start of the line. Unless
// forced, it acts only when a move is held back, the user has moved or a browse question is open.
void CChessBdView::OnShowRecordPosition(BOOL force, MoveRecord* node) {
    FlowWaitCursor wait;
    if (!force && !MoveHeldBackFlag() && !TheApp().m_userHasMoved && !g_browseQuestion)
        return;
    // The message is posted: a new game or an opened game may have replaced the record since,
    // and with it the memory the node was in. A node no longer in the record is not shown; the
    // jump that replaced the record posts the position to show.
    GameTreeFile* tree = CurrentTree();
    // The node's index is looked up and turned back into a node; only a pointer that survives this
    // round trip belongs to the current tree. A null node skips the test because it is replaced by
    // the line's first node below.
    if (node && !(tree && tree->Node(tree->IndexOf(node)) == node))
        return;
    m_pShownNode = node ? node : GetLineNode(0);
    if (!m_pShownNode)
        return;  // no game record to show
    // The browse state changes only after every early return, so a message that is dropped leaves
    // the view as it was.
    m_browse = TRUE;
    m_pBrowseNode = m_pShownNode;
    SyncPieces(m_pShownNode->board);
    g_setupBoard = m_pShownNode->board;
    // The captures are recounted before the captures view is told, so that it finds the new counts
    // when it handles the message.
    RecountCapturesFromBoard(g_setupBoard, 1);
    PostToView(g_hCapturesView, UM_CAPTURES_RECOUNT);
    FlushDirtyRects();
}

void CChessBdView::OnShowHint(WPARAM show) {
    CChessApp& app = TheApp();
    if (show != 1) {
        m_hintActive = FALSE;
        AfxMessageBox(kTextNoHint);
        return;
    }
    m_hintActive = TRUE;
    // The lock covers only the copying, so code that takes the same lock cannot change the text
    // halfway. It is released before the message box and the one-second pause, which would
    // otherwise hold up other users of the lock.
    EnterCriticalSection(&app.m_commandLock);
    std::memset(m_hintMove, 0, sizeof m_hintMove);
    // The length is that of the application's buffer, so m_hintMove must be at least as large; any
    // bytes beyond it stay zero from the line above.
    std::memcpy(m_hintMove, app.m_hintMove, sizeof app.m_hintMove);
    LeaveCriticalSection(&app.m_commandLock);
    // The move text is file, rank, file, rank.
    CChessPiece* piece = FindPieceOn(m_hintMove[1], m_hintMove[0]);
    UpdateGameStatus(0);
    // No piece on the starting square is treated like a missing hint, and the active flag set
    // above is taken back.
    if (!piece) {
        m_hintKind = 0;
        m_hintActive = FALSE;
        AfxMessageBox(kTextNoHint);
        return;
    }
    m_hintKind = piece->GetKind();
    ShowPieceBriefly(piece);
}

void CChessBdView::OnShowLastMove() {
    if (!m_lastMoveValid)
        return;
    // The destination square is used here, not the origin as for a hint, because the piece has
    // already moved: for "e2e4" the lookup is rank '4', file 'e'.
    if (CChessPiece* piece = FindPieceOn(m_lastMove[3], m_lastMove[2]))
        ShowPieceBriefly(piece);
}

void CChessBdView::OnClearBrowse() {
    g_browseQuestion = 0;
    MoveHeldBackFlag() = 0;
    m_sceneFinished = FALSE;
    // With no review deferred, a result scene that ends later sets m_boardGameOver instead of
    // opening the review.
    m_reviewDeferred = FALSE;
    TheApp().m_boardGameOver = 0;
    m_browse = FALSE;
    m_pBrowseNode = nullptr;
}

// Starts the countdown for the move that OnEngineMoveDone put aside in m_heldMove and m_heldFlags;
// without a held move it does nothing.
void CChessBdView::OnArmMoveDelay() {
    if (!MoveHeldBackFlag())
        return;
    StartMoveDelayTimer();
    // The remainder runs from 0 to 499, so the delay is 100 to 599 ms; a random value of 1234
    // gives 100 + 234 = 334 ms.
    m_delayLength = DWORD(100 + win::rand() % 500);
    m_delayStart = timeGetTime();
    MoveHeldBackFlag() = 0;
}

void CChessBdView::OnMoveDelayTick() {
    if (timeGetTime() < m_delayStart + m_delayLength)
        return;
    // Stopped first: the slide of the move runs the message loop, where a further tick must
    // not play the move again.
    StopMoveDelayTimer();
    // The extra zeroed byte guarantees a terminator. The local copy also matters because
    // OnEngineMoveDone prints its text into m_heldMove if it holds the move back again, and source
    // and target must not overlap.
    char text[sizeof m_heldMove + 1] = {};
    std::memcpy(text, m_heldMove, sizeof m_heldMove);
    // The flags were stored as a short; the cast brings back the same 16 bits, so 0x8000, held as
    // -32768, becomes 0x8000 again.
    OnEngineMoveDone(WORD(m_heldFlags), text);
}

void CChessBdView::OnGameStarted(BOOL whiteAtBottom, bool networkStart) {
    CChessApp& app = TheApp();
    if (CWnd* main = AfxGetMainWnd()) {
        main->ShowWindow(SW_SHOW);
        main->BringWindowToTop();
        main->SetForegroundWindow();
    }
    if (!IsTwoHumanGame() && !IsEngineModeZero()) {
        CString vs, title;
        vs.LoadString(kTextVersus);
        title.Format("%s %s %s", app.m_whiteName, LPCSTR(vs), app.m_blackName);
        if (CFrameWnd* frame = GetParentFrame())
            frame->SetWindowText(title);
    }
    const bool network = IsNetworkGame();
    if (network && FlowHooks().clockSetUpNone)
        FlowHooks().clockSetUpNone();
    // A view without geometry counts as not flipped. The board is turned only when its present
    // side differs from the requested one, so a repeated message for the same side leaves it
    // alone.
    const bool flipped = m_pGeometry && m_pGeometry->IsFlipped();
    if (whiteAtBottom) {
        if (flipped)
            OnFlipBoard();
        // The side change that comes with the start (and the one after the game) sends
        // this message too: the sheet opens once, for the start.
        if (network && networkStart)
            if (CWnd* main = AfxGetMainWnd())
                main->PostMessage(WM_COMMAND, ID_CLOCK_SETTINGS, 0);
    } else if (!flipped) {
        OnFlipBoard();
    }
}

void CChessBdView::OnMoveRejected(WPARAM reason) {
    // During an import every rejection is reported with the move text in m_moveBuffer, whatever
    // the reason, and no drop is cancelled.
    if (m_importRunning) {
        CString text, message;
        text.LoadString(kTextImportRefused);
        message.Format("%s %s", LPCSTR(text), m_moveBuffer);
        AfxMessageBox(message);
    } else if (reason == kReasonRefusedDrop) {
        CancelDrop();
    }
}

void CChessBdView::OnAskYesNo(UINT stringId) {
    // The game thread waits on the event and then reads the answer.
    g_questionAnswer = AfxMessageBox(stringId, MB_YESNO);
    // The event is set only after the answer is stored; in the other order the waiting thread
    // could read an old answer.
    SetEvent(TheApp().m_fanMailEvent);
}

void CChessBdView::OnTakeBackRelease() {
    // The ply notification comes before the event, so it is complete when the waiting thread
    // continues.
    NotifyBoardPly();
    SetEvent(TheApp().m_fanMailEvent);
}

void CChessBdView::OnPushCaptured() {
    // The capture is read from a global, not from the message, so it must be filled in before the
    // message is handled. A full stack drops the entry silently.
    const ReplayCapture& c = g_replayCapture;
    PushCapturedRecord(WORD(c.colour), c.kind, c.rank, c.file);
}

void CChessBdView::OnSetBoardKind(int threeD) {
    // The setting is stored before the board is recreated, so the new kind is already in place
    // during the rebuild.
    TheApp().m_settings.values[core::kSetBoardKind] = threeD ? 1 : 0;
    RecreateBoard(TRUE, FALSE);
}
