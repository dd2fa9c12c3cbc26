// The board's part of bringing games in: the PGN replay's messages, through which the main
// frame feeds an imported game's moves to the game thread as if they had been entered.
#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/view_handles.h"
#include "platform/win/kernel.h"

void CChessBdView::OnImportBegin() {
    StartDefaultGame();
    m_pgnBusy = TRUE;
}

LRESULT CChessBdView::OnImportMove(const char* text) {
    return text && SubmitMoveText(text) ? 0 : -1;
}

bool CChessBdView::SubmitMoveText(const char* text) {
    CChessApp& app = TheApp();
    app.m_userHasMoved = 1;
    CChessDoc::SendMove(text);
    EnterCriticalSection(&app.m_commandLock);
    const WORD status = app.m_moveReply[0];
    LeaveCriticalSection(&app.m_commandLock);
    // An engine that has ended refuses every move (it has said so in a box).
    return status != kMoveRefused && status != kMoveEngineStopped;
}

void CChessBdView::OnImportEnd() {
    if (MoveRecord* node = GetCurrentNode()) {
        SyncPieces(node->board);
        FlushDirtyRects();
    }
    PostToView(g_hMoveListView, UM_MOVELIST_REFILL);
    PostToView(g_hVarListView, UM_VARLIST_REBUILD);
    m_pgnBusy = FALSE;
}
