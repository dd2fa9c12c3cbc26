// Playing moves on the board view: the opponent's move, the completion shared with the user's
// accepted moves (second piece, capture, check, game end), the captured-piece stack and the
// end of a game. The board knows no chess rules: the move text, the record's flags and its
// extra text say everything.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "board/board_dialogs.h"
#include "board/board_play_support.h"
#include "board/board_view.h"
#include "board/chess_piece.h"
#include "core/capture_log.h"
#include "core/chess_app.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"
#include "core/player_history.h"
#include "core/view_handles.h"
#include "platform/afx/cstring.h"
#include "platform/afx/frame_wnd.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/win_app.h"
#include "platform/win/files.h"
#include "platform/win/time.h"
#include "platform/win/window.h"

using namespace board_play;

namespace board_play {

std::string Text(UINT id) {
    CString text;
    return text.LoadString(id) ? std::string(LPCSTR(text)) : std::string();
}

void PlayPreloaded(int channel) {
    TheApp().PlayChannel(channel, 0, 0, TRUE);
}

void PlayOn(int channel, const char* id) {
    TheApp().StopChannel(channel);
    TheApp().PlayClip(channel, id, 0, 0);
}

int LineCount() {
    return TheApp().m_trees.Line().line.Count();
}

bool ExplanationsOn() {
    return TheApp().m_settings[core::kSetExplanations] != 0;
}

}  // namespace board_play

namespace {

// The application's two flags of a profile game's start: the opponent's first move is held
// back while the opening scene runs.
int& MoveHeldBack() {
    return TheApp().m_profileStartFlag1;
}
int ProfileStarting() {
    return TheApp().m_profileStartFlag2;
}

constexpr WORD kCastlingFlags = kFlagShortCastle | kFlagLongCastle;

bool BothPlayersType0Engines() {
    const CChessApp& app = TheApp();
    return app.m_pWhite && app.m_pBlack && app.m_pWhite->GetType() == 0 &&
           app.m_pBlack->GetType() == 0;
}

// The game-end messages, in the order their bits are tested.
struct GameEndMessage {
    WORD bit;
    UINT text;
};
constexpr GameEndMessage kGameEndMessages[] = {
    {kFlagMate, kTextCheckmate},       {0x100, kTextDrawAgreed},
    {kFlagDraw, kTextDrawn},           {kFlagFiftyMoves, kTextFiftyMoves},
    {kFlagStalemate, kTextStalemate},  {kFlagInsufficient, kTextInsufficientMaterial},
    {kFlagResignation, kTextResigned}, {kFlagTimeLoss, kTextLostOnTime},
};

void JumpToRecentRecord() {
    JumpToNode(GetLineNode(ClampPlyIndex()));
}

}  // namespace

BoardPlayHooks& PlayHooks() {
    static BoardPlayHooks hooks;
    return hooks;
}

void CChessBdView::CloseCheckNotice() {
    if (g_pCheckNotice)
        g_pCheckNotice->Close();
}

// ---- The opponent's move ------------------------------------------------------------------------

LRESULT CChessBdView::OnEngineMoveDone(WORD flags, const char* text) {
    CloseCheckNotice();
    CChessApp& app = TheApp();
    std::snprintf(m_lastMove, sizeof m_lastMove, "%.4s", text);
    m_lastMoveValid = TRUE;
    if (app.m_profileGame == 1 && ProfileStarting()) {
        MoveHeldBack() = 1;
        std::snprintf(m_heldMove, sizeof m_heldMove, "%.4s", text);
        m_heldFlags = short(flags);
        return 0;
    }
    ShowMoveStatus();
    SendToView(g_hMoveListView, UM_MOVELIST_ADD_PLY, GetSideToMove() == 0 ? 1 : 0, 0);
    SendToView(g_hVarListView, UM_VARLIST_REBUILD);
    PlayMoveOnBoard(flags, text);
    AfterMove(flags, FALSE);
    if (app.m_firstGame && app.m_settings[core::kSetIntroChoice] != 3) {
        app.PlayClip(kSpeechChannel, "5894", 0, 0);
        app.m_firstGame = 0;
    }
    return 0;
}

void CChessBdView::FormatEval(double score, char* out, int size) {
    // Four decimals first, then cut: truncation of the printed digits, not rounding.
    char digits[64];
    std::snprintf(digits, sizeof digits, "%.4f", std::fabs(score));
    char* point = std::strchr(digits, '.');
    const char* decimals = point ? point + 1 : "00";
    if (point)
        *point = 0;
    const char* whole = digits[0] ? digits : "0";
    std::snprintf(out, size_t(size), "%s%s.%.2s", score < 0 ? "-" : "", whole, decimals);
}

void CChessBdView::ShowMoveStatus() {
    std::string text;
    if (IsTwoHumanGame()) {
        text = Text(kTextMovePiece);
    } else {
        UpdateGameStatus(0);
        if (IsHumanVsComputer()) {
            const MoveRecord* node = GetCurrentNode();
            char eval[48];
            FormatEval(node ? node->GetScore() : 0.0, eval, sizeof eval);
            text = Text(kTextYourMove) + ".  Eval: " + eval;
        } else if (BothPlayersType0Engines()) {
            text = Text(GetSideToMove() == 1 ? kTextWhiteToMove : kTextBlackToMove);
        } else {
            text = Text(kTextYourMove);
        }
    }
    SetStatusBarText(text.c_str());
}

void CChessBdView::ShowTurnStatus() {
    // A new game, a take-back or an opened game: whose turn it is now, so the status bar
    // never keeps the last move's text while the engine thinks.
    std::string text;
    if (IsTwoHumanGame())
        text = Text(kTextMovePiece);
    else if (BothPlayersType0Engines())
        text = Text(GetSideToMove() == 1 ? kTextBlackToMove : kTextWhiteToMove);
    else if (IsHumanToMove())
        text = Text(kTextYourMove);
    else
        text = Text(kTextThinking);
    SetStatusBarText(text.c_str());
}

void CChessBdView::PlayMoveOnBoard(WORD flags, const char* text) {
    const MoveRecord* node = GetCurrentNode();
    const char* extra = node ? node->GetExtraText() : "";
    CChessPiece* captured =
        (flags & kFlagEnPassant) ? FindPieceOn(extra[1], extra[0]) : FindPieceOn(text[3], text[2]);
    m_captureFlag = captured != nullptr;
    if (CChessPiece* mover = FindPieceOn(text[1], text[0])) {
        mover->SlideFromTo(text[1], text[0], text[3], text[2]);
        if ((flags & kFlagPromotion) && node) {
            m_promotionKind = WORD(IndexFromPiece(node->GetPiece()));
            mover->SetPiece(mover->GetColour(), m_promotionKind, FALSE);
        }
    }
    // Only castling carries a second piece's move; a promotion's extra text is its letter.
    if ((flags & kCastlingFlags) && extra[0])
        MoveSecondPiece(extra);
    if (captured)
        CapturePiece(captured);
}

void CChessBdView::MoveSecondPiece(const char* text) {
    PlayOn(kRemarkChannel, "8021");
    if (CChessPiece* piece = FindPieceOn(text[1], text[0]))
        piece->SlideFromTo(text[1], text[0], text[3], text[2]);
}

// ---- Captures and the captured-piece stack
// --------------------------------------------------------

void CChessBdView::CapturePiece(CChessPiece* piece) {
    CChessApp& app = TheApp();
    if (app.IsChannelPlaying(kCaptureChannel))
        app.StopChannel(kCaptureChannel);
    PlayPreloaded(kCaptureChannel);
    piece->TakeOffBoard();
    FlushDirtyRects();
    PushCapturedPiece(piece);
    const int code = PieceFromIndex(piece->IsBlack(), piece->GetKind());
    PushCapture(code);
    SendToView(g_hCapturesView, UM_CAPTURES_ADD, WPARAM(code));
}

void CChessBdView::PushCapturedRecord(WORD colour, int kind, char rank, char file) {
    // More captures than pieces cannot come from a legal line; refuse rather than overrun.
    if (m_capturedCount < 0)
        m_capturedCount = 0;
    if (m_capturedCount >= kCapturedStackSize)
        return;
    m_captured[m_capturedCount++] = CapturedPiece{colour, kind, rank, file};
}

void CChessBdView::PushCapturedPiece(CChessPiece* piece) {
    PushCapturedRecord(piece->GetColour(), piece->GetKind(), piece->GetRank(), piece->GetFile());
}

CChessPiece* CChessBdView::PopCapturedPiece() {
    if (--m_capturedCount < 0) {
        m_capturedCount = 0;
        return nullptr;
    }
    const CapturedPiece& entry = m_captured[m_capturedCount];
    CChessPiece* piece = FindSparePiece();
    if (!piece)
        return nullptr;
    piece->Setup(entry.colour, WORD(entry.kind), entry.rank, entry.file, TRUE, FALSE);
    m_pLastResurrected = piece;
    return piece;
}

CChessPiece* CChessBdView::RestoreCapturedOn(char rank, char file) {
    CChessPiece* piece = PopCapturedPiece();
    if (piece) {
        piece->PlaceOnSquare(rank, file);
        piece->PutOnBoard();
    }
    return piece;
}

// ---- After a move: check and the end of the game
// --------------------------------------------------

void CChessBdView::AfterMove(WORD flags, BOOL byUser) {
    CChessApp& app = TheApp();
    if (m_importRunning || app.m_importRunning)
        return;
    if (flags & kFlagCheck) {
        SuspendGameThread();
        app.PlayClip(kCheckChannel, byUser ? "8014" : "8023", 0, 0);
        if (app.m_settings[core::kSetCheckNotice] && !IsEngineModeZero() && !g_pCheckNotice) {
            auto* notice = new CCheckNoticeDlg();
            if (notice->CreateModeless())
                g_pCheckNotice = notice;
            else
                delete notice;
        }
        ResumeGameThread();
    }
    if ((flags & (kGameOverMask | kFlagTimeLoss)) && byUser)
        OnGameOver(flags);
}

namespace {
// Waits, bounded and handling the messages sent meanwhile (the game thread's boxes), until the
// profile has handled the ending now on the line; whether it did.
bool WaitForProfileRecord() {
    const int line = TheApp().m_publishedLineCount.load();
    const DWORD start = GetTickCount();
    while (LastRecordedEnding() != line) {
        if (GetTickCount() - start > 5000)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_SENDMESSAGE);
    }
    ClearRecordedEnding();
    return true;
}
}  // namespace

void CChessBdView::OnGameOver(WORD flags) {
    CChessApp& app = TheApp();
    PauseClock();
    for (const GameEndMessage& end : kGameEndMessages) {
        if (!(flags & end.bit))
            continue;
        if (end.bit == kFlagMate)
            app.PlayClip(kCheckChannel, "8015", 0, 0);
        AfxMessageBox(end.text);
        break;
    }
    if (IsNetworkGame()) {
        if (AfxMessageBox(kTextNetworkSave, MB_YESNO) == IDYES)
            app.SaveGameAs();
        if (PlayHooks().networkGameClose)
            PlayHooks().networkGameClose();
        StartDefaultGame();
        // The idle step closes the ended game's link; a two-player game started meanwhile (a
        // lost link asks for one) plays on.
        if (IsNetworkGame()) {
            app.m_gameLoopStop = 1;
            app.m_networkSession = 1;
        }
        return;
    }
    if (IsVsComputerKind() && !HasAdaptiveOpponent() && !HasType2Player() && !HasType3Player()) {
        const bool ask = IsHumanVsComputer() || !g_coloursSwapped;
        if (ask && AfxMessageBox(kTextNewGameQuestion, MB_YESNO) == IDYES) {
            StartDefaultGame();
            return;
        }
        app.m_profileGame = 0;
        JumpToRecentRecord();
        return;
    }
    if (!app.m_userHasMoved && app.m_profileGame) {
        if (app.m_profileGame == 1 && WaitForProfileRecord())
            RestoreProfileFiles();
        app.m_profileGame = 0;
        if (app.m_exiting && AfxGetMainWnd())
            AfxGetMainWnd()->PostMessage(WM_CLOSE);
        StartTwoPlayerGame();
        return;
    }
    if (app.m_profileGame == 1) {
        WaitForProfileRecord();  // the scene speaks of this game's counts
        RunResultScene(GetUserResult() == 1 ? 1 : 2);
    } else if (app.m_profileGame >= 2) {
        // Every game against a saved profile (marks 2 and 3) ends the same way.
        app.m_profileGame = 0;
        JumpToRecentRecord();
    }
}

void CChessBdView::RunResultScene(int kind) {
    CChessApp& app = TheApp();
    CFrameWnd* frame = GetParentFrame();
    if (frame) {
        frame->ShowWindow(SW_HIDE);
        frame->SetWindowText(Text(kTextSceneTitle).c_str());
    }
    if (BoardHooks().hideGameViews)
        BoardHooks().hideGameViews();
    m_sceneFinished = FALSE;
    if (PlayHooks().runResultScene)
        PlayHooks().runResultScene(this, kind);
    m_sceneFinished = TRUE;
    if (frame)
        frame->ShowWindow(SW_SHOW);
    if (m_reviewDeferred) {
        OnReviewReady();
        m_reviewDeferred = FALSE;
        app.m_boardGameOver = 0;
        if (frame)
            frame->SetWindowText(Text(kTextPresentation).c_str());
    } else {
        app.m_boardGameOver = 1;
    }
}

void CChessBdView::RestoreProfileFiles() {
    SayClip(5758);
    const int games = PlayHooks().profileGameCount ? PlayHooks().profileGameCount() : 0;
    if (games == 1) {
        if (PlayHooks().deletePlayerFiles)
            PlayHooks().deletePlayerFiles();
        return;
    }
    RestoreLastGameFiles(games);  // each file checked and written whole
}
