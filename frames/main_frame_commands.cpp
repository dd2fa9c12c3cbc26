// The main frame's command table: each command's handler beside its update rule. The rules are
// one pure function of the game state (EvaluateCommandRule); the frame reads the state, asks
// the function and applies its answer to the menu item, the toolbar button or the key.
#include "frames/main_frame_commands.h"

#include <array>
#include <cstdio>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "core/game_flow.h"
#include "core/spoken_numbers.h"
#include "core/user_settings.h"
#include "core/view_handles.h"
#include "core/window_handles.h"
#include "frames/captures_view.h"
#include "frames/game_views.h"
#include "frames/main_frame.h"
#include "frames/var_list_view.h"
#include "frames/view_broadcast.h"
#include "platform/afx/document.h"
#include "platform/afx/msgbox.h"
#include "platform/win/window.h"
#include "resources/string_ids.h"

namespace {

// Every id here has its own case in EvaluateCommandRule, and every case there is listed here, so a
// new rule needs both edits. The casts on the last two give all elements one type, which the
// deduction of the array's element type needs.
constexpr std::array kRuledIds = {
    ID_RESTART_GAME,
    ID_NEW_GAME_WIZARD,
    ID_SWITCH_SIDES,
    ID_TAKE_BACK,
    ID_RESIGN,
    ID_PAUSE_RESUME,
    ID_SETUP_POSITION,
    ID_HELP_TOPICS,
    ID_HELP_PLAYING,
    ID_HELP_INDEX,
    ID_SHOW_BOARD,
    ID_SHOW_MOVE_LIST,
    ID_SHOW_CLOCK,
    ID_EMPTY_32793,
    ID_SHOW_VAR_LIST,
    ID_SHOW_CAPTURES,
    ID_CHAT,
    ID_SETUP_DIALOG,
    ID_GREAT_GAMES,
    ID_REVIEW_GAMES,
    ID_OPTIONS,
    ID_CUSTOM_OPPONENT,
    ID_PLAYER_RECORD,
    ID_LEAVE_NETWORK_GAME,
    ID_IMPORT_PGN,
    ID_EXPORT_PGN,
    ID_LEAVE_NETWORK_GAME_ALT,
    ID_HINT,
    ID_BOARD_PROPERTIES_MENU,
    ID_VIEW_3D,
    ID_VIEW_2D,
    ID_FLIP_BOARD,
    ID_SHOW_LAST_MOVE,
    ID_CREDITS,
    ID_CLOCK_SETTINGS,
    ID_FILE_NEW,
    ID_FILE_OPEN,
    ID_FILE_CLOSE,
    ID_FILE_SAVE,
    ID_FILE_SAVE_AS,
    ID_WINDOW_CASCADE,
    ID_WINDOW_TILE_HORZ,
    ID_APP_EXIT,
    UINT(AFX_IDW_TOOLBAR),
    UINT(AFX_IDW_STATUS_BAR),
};

// Sends a message to the board view, only while its window lives.
LRESULT SendToBoard(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    // The handle is read once, so the window tested is the window written to. With no live board
    // window the result is 0, and the commands that go through here do nothing.
    HWND board = g_hBoardView;
    if (!board || !::IsWindow(board))
        return 0;
    // Sent, not posted: the caller continues only after the board has handled the message.
    return ::SendMessage(board, message, wParam, lParam);
}

}  // namespace

// The span points at a constant with static storage, so callers may keep it.
std::span<const UINT> RuledCommandIds() {
    return kRuledIds;
}

// Reads nothing but its arguments, so equal states give equal answers. The result has three
// strengths: nullopt means the frame has no rule and leaves the item alone, an empty check or
// textId leaves just that part alone, and a value that is present is applied, a check of 0
// included.
std::optional<CommandRule> EvaluateCommandRule(UINT id, const CommandState& s) {
    const bool B = s.busy, S = s.setup, P = s.profileGame != 0, N = s.network, R = s.presentation,
               RR = s.presentationRunning, K2 = s.computerVsComputer, G = s.gameOverFlag,
               E = s.ended, U = s.userHasMoved;
    auto on = [](bool enabled) { return CommandRule{enabled, {}, {}}; };
    // The check is always present, so a closed view loses its mark. With openViews 12 (4 + 8) the
    // move list and the clock give 1, while the variation list (32) and the captures (64) give 0.
    auto viewBit = [&](WORD bit, bool enabled) {
        return CommandRule{enabled, (s.openViews & bit) ? 1 : 0, {}};
    };
    switch (id) {
        case ID_RESTART_GAME:
            // The text follows the kind of game even while the item is disabled, so it is right
            // again as soon as the item is enabled.
            return CommandRule{!B && !S && !P && !N && !R,
                               {},
                               s.twoHuman ? kTextRestartTwoPlayer : kTextRestartGame};
        case ID_NEW_GAME_WIZARD:
            return on(!B && !S && !P && !N && !R);
        case ID_SWITCH_SIDES:
            // At least two moves must be on the line: with one move plies is 1 and the test fails,
            // with two it passes. It must also be the human's turn in a game that is neither
            // profile, network, book engine, computer against computer nor two human players.
            return on(s.plies > 1 && !s.bookEngineOpponent && !B && s.humanToMove && !S && !E &&
                      !P && !N && !K2 && !R && !s.twoHuman);
        case ID_TAKE_BACK:
            return on(!B && !S && U && !P && !K2 && !R && !E);
        case ID_RESIGN:
            // Either sign of the end disables resigning: the board's own report, or end flags on
            // the current node. Profile and network games do not disable it.
            return on(!B && !S && !K2 && !R && !G && !E);
        case ID_PAUSE_RESUME:
            // A running presentation blocks pausing, but the presentation flag alone does not. The
            // early return exists to leave textId empty.
            if (B || N || RR || S)
                return on(false);  // and the text stays as it was
            // The text names what the command will do next, so a suspended game offers to resume.
            return CommandRule{true, {}, s.paused ? kTextResume : kTextPause};
        case ID_SETUP_POSITION:
            return on(!B && !S && !P && !N && !K2 && !R);
        case ID_HELP_TOPICS:
        case ID_HELP_PLAYING:
            return on(!B);
        case ID_HELP_INDEX:
            return on(true);
        case ID_SHOW_BOARD:
            // The mark means that the board can be seen, not just that its bit is set: pausing a
            // game against the adaptive opponent hides the board, so the mark goes even with bit 2
            // set. The item itself stays enabled then, and OnShowBoard does the refusing.
            return CommandRule{!B, (s.openViews & kViewBitBoard) && !(s.paused && s.adaptive), {}};
        case ID_SHOW_MOVE_LIST:
            return viewBit(kViewBitMoveList, !B && !R);
        case ID_SHOW_CLOCK:
            return viewBit(kViewBitClock, !B && !R);
        case ID_SHOW_VAR_LIST:
            // Only profile game 1, the adaptive one, closes off the variation list; kinds 2 and 3
            // leave it available.
            return viewBit(kViewBitVarList, !B && s.profileGame != 1 && !R);
        case ID_SHOW_CAPTURES:
            return viewBit(kViewBitCaptures, !B && !R);
        case ID_EMPTY_32793:
            // The default has enabled set to true, so OnUpdateByRule still enables the item.
            // Returning nullopt would leave it untouched instead.
            return CommandRule{};  // the rule says nothing: the item is as its handler makes it
        case ID_CHAT:
            // Depends on a network player taking part, not on the network-game flag, and ignores
            // the busy state. The check of 0 keeps the item unmarked even while the chat is open.
            return CommandRule{s.networkPlayer, 0, {}};
        case ID_SETUP_DIALOG:
        case ID_GREAT_GAMES:
        case ID_REVIEW_GAMES:
        case ID_PLAYER_RECORD:
            return on(!B && !N && !S && !P && !R);
        case ID_OPTIONS:
        case ID_BOARD_PROPERTIES_MENU:
        case ID_FLIP_BOARD:
        case ID_CREDITS:
        case ID_WINDOW_CASCADE:
        case ID_WINDOW_TILE_HORZ:
        case ID_APP_EXIT:
        case AFX_IDW_TOOLBAR:  // never checked: the frame's own rule that checks them is replaced
        case AFX_IDW_STATUS_BAR:
            return on(!B);
        case ID_CUSTOM_OPPONENT:
            return on(!B && !S && !P && !R);
        case ID_LEAVE_NETWORK_GAME:
        case ID_LEAVE_NETWORK_GAME_ALT:
            return on(!B && N && !R);
        case ID_IMPORT_PGN:
        case ID_EXPORT_PGN:
            return on(!B && !S && !P && !N && !K2 && !R);
        case ID_HINT:
            return on(!B && !S && !E && s.humanVsComputer);
        case ID_VIEW_3D:
            // Together with the next case this leaves exactly one of the two board kinds to choose
            // while the frame is not busy, namely the one not shown.
            return on(!B && !s.threeD);
        case ID_VIEW_2D:
            return on(!B && s.threeD);
        case ID_SHOW_LAST_MOVE:
            // Tests the running flag rather than the presentation flag, so a presentation that is
            // not running still lets the last move be shown.
            return on(!s.twoHuman && !B && !S && !RR);
        case ID_CLOCK_SETTINGS:
            return on(!B && !N && !RR && !S && !P);
        case ID_FILE_NEW:
        case ID_FILE_OPEN:
        case ID_FILE_SAVE:
        case ID_FILE_SAVE_AS:
            return on(!B && !S && !P && !R);
        case ID_FILE_CLOSE:
            // Unlike the other file commands, closing stays possible during position set-up.
            return on(!B && !P && !R);
        default:
            return std::nullopt;
    }
}

// Takes a fresh copy of the flags for each item being updated; nothing is cached between calls.
// The flags become plain booleans, but profileGame keeps its number because the variation list's
// rule tells 1 from 2 and 3.
CommandState ReadCommandState(bool busy) {
    CChessApp& app = TheApp();
    CommandState s;
    s.busy = busy;
    s.setup = g_setupMode != 0;
    s.profileGame = app.m_profileGame;
    s.network = app.m_networkGame != 0;
    s.presentation = app.m_presentation != 0;
    s.presentationRunning = g_presentationRunning != 0;
    s.computerVsComputer = app.m_computerVsComputer != 0;
    s.gameOverFlag = app.m_boardGameOver != 0;
    s.ended = GetGameOverFlags() != 0;
    s.userHasMoved = app.m_userHasMoved != 0;
    s.paused = app.m_gameThreadSuspended != 0;
    s.adaptive = HasAdaptiveOpponent();
    s.threeD = app.m_settings.values[core::kSetBoardKind] != 0;
    s.openViews = app.m_openViews;
    // The line holds one entry more than its moves: three entries mean two plies, the least that
    // allows switching sides.
    s.plies = app.m_trees.Line().line.Count() - 1;
    s.twoHuman = IsTwoHumanGame();
    s.networkPlayer = IsNetworkGame();
    s.humanVsComputer = IsHumanVsComputer();
    s.humanToMove = IsHumanToMove();
    s.bookEngineOpponent = HasBookEngineOpponent();
    return s;
}

// ---- The frame's table -------------------------------------------------------------------------

BOOL CMainFrame::OnCommandTable(UINT id, int code, CCmdUI* cmdUI) {
    using F = CMainFrame;
    using Row = win::CommandEntry<F>;
    // One id with its handler. OnUpdateByRule serves every such row, since it takes the id from
    // the item being updated.
    auto row = [](UINT id, void (F::*handler)()) {
        return Row{id, id, handler, nullptr, &F::OnUpdateByRule};
    };
    // A row without a handler, covering first to last inclusive. Every id inside such a range
    // should have a case in EvaluateCommandRule, or its item is left as it was.
    auto ruleOnly = [](UINT first, UINT last) {
        return Row{first, last, nullptr, nullptr, &F::OnUpdateByRule};
    };
    // Built once, on the first call. The rows hold member pointers and no object; the frame is
    // passed to DispatchCommand each time.
    static const Row table[] = {
        row(ID_RESTART_GAME, &F::OnRestartGame),
        row(ID_NEW_GAME_WIZARD, &F::NewGameWizard),
        row(ID_SWITCH_SIDES, &F::OnSwitchSides),
        row(ID_TAKE_BACK, &F::OnTakeBack),
        row(ID_RESIGN, &F::OnResign),
        row(ID_PAUSE_RESUME, &F::OnPauseResume),
        row(ID_SETUP_POSITION, &F::OnSetupPosition),
        row(ID_HELP_TOPICS, &F::OnHelp32783),
        row(ID_HELP_PLAYING, &F::OnHelp32784),
        row(ID_HELP_INDEX, &F::OnHelpIndex),
        row(ID_SHOW_BOARD, &F::OnShowBoard),
        row(ID_SHOW_MOVE_LIST, &F::ShowMoveListView),
        row(ID_SHOW_CLOCK, &F::ShowClockView),
        row(ID_EMPTY_32793, &F::OnEmpty32793),
        row(ID_SHOW_VAR_LIST, &F::ShowVarListView),
        row(ID_SHOW_CAPTURES, &F::ShowCapturesView),
        row(ID_CHAT, &F::OnChat),
        ruleOnly(ID_SETUP_DIALOG, ID_SETUP_DIALOG),
        row(ID_GREAT_GAMES, &F::OnGreatGames),
        row(ID_REVIEW_GAMES, &F::OnReviewGames),
        row(ID_OPTIONS, &F::OnOptions),
        row(ID_CUSTOM_OPPONENT, &F::OnCustomOpponent),
        row(ID_PLAYER_RECORD, &F::OnPlayerRecord),
        row(ID_LEAVE_NETWORK_GAME, &F::OnLeaveNetworkGame),
        row(ID_IMPORT_PGN, &F::ImportPgn),
        row(ID_EXPORT_PGN, &F::ExportPgn),
        row(ID_LEAVE_NETWORK_GAME_ALT, &F::OnLeaveNetworkGameAlt),
        row(ID_HINT, &F::OnHint),
        row(ID_BOARD_PROPERTIES_MENU, &F::OnBoardProperties),
        row(ID_VIEW_3D, &F::OnView3D),
        row(ID_VIEW_2D, &F::OnView2D),
        row(ID_FLIP_BOARD, &F::OnFlipBoard),
        row(ID_SHOW_LAST_MOVE, &F::OnShowLastMove),
        row(ID_CREDITS, &F::OnCredits),
        row(ID_CLOCK_SETTINGS, &F::OnClockSettings),
        // The views' and the board frame's file commands, the MDI frame's window commands and
        // the bar toggles: their handlers are further along the route; the rules are here.
        ruleOnly(ID_FILE_NEW, ID_FILE_SAVE_AS),
        ruleOnly(ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ),
        ruleOnly(AFX_IDW_TOOLBAR, AFX_IDW_STATUS_BAR),
        row(ID_APP_EXIT, &F::OnAppExit),
        win::OnCommand<F>(ID_SHOW_COMBO_BAR, &F::OnShowComboBar),
        win::OnCommand<F>(ID_HIDE_COMBO_BAR, &F::OnHideComboBar),
        win::OnCommand<F>(ID_QUICK_TWO_PLAYER_GAME, &F::OnQuickTwoPlayerGame),
        win::OnCommand<F>(ID_QUICK_COMPUTER_GAME, &F::OnQuickComputerGame),
    };
    // The base class is asked only when no row here has dealt with the command, so a row in this
    // table takes precedence over the base's handling of the same id.
    return win::DispatchCommand<F>(this, table, id, code, cmdUI) ||
           CMDIRememberFrame::OnCommandTable(id, code, cmdUI);
}

void CMainFrame::OnUpdateByRule(CCmdUI* cmdUI) {
    // The state is read anew for this item, with the frame's own busy count reduced to a flag.
    const std::optional<CommandRule> rule =
        EvaluateCommandRule(cmdUI->m_nID, ReadCommandState(m_busy != 0));
    if (!rule)
        return;
    // This and the check below test whether a value is present, not whether it is nonzero. A check
    // of 0 therefore still reaches SetCheck and removes the mark.
    if (rule->textId) {  // the text is set before the enable state
        CString text;
        text.LoadString(*rule->textId);
        cmdUI->SetText(text);
    }
    cmdUI->Enable(rule->enabled);
    if (rule->check)
        cmdUI->SetCheck(*rule->check);
}

// ---- Handlers ----------------------------------------------------------------------------------

void CMainFrame::OnRestartGame() {
    StartDefaultGame();
}

void CMainFrame::OnSwitchSides() {
    PostGameCommand(kCmdSwap);
    g_coloursSwapped = 1;
}

void CMainFrame::OnTakeBack() {
    PostGameCommand(kCmdTakeBack);
}

void CMainFrame::OnResign() {
    PostGameCommand(kCmdResign);
}

// One command toggles both ways, by the same suspended flag that chooses the item's text, so what
// the text offers is what happens. The kind of opponent is read before anything changes.
void CMainFrame::OnPauseResume() {
    const bool adaptive = HasAdaptiveOpponent();
    if (TheApp().m_gameThreadSuspended) {
        // Against the adaptive opponent the board comes back before the game resumes, and in the
        // other branch it is hidden before the game pauses.
        if (adaptive)
            ShowBoardAndResume();
        ResumeGame();
    } else {
        if (adaptive)
            HideBoardAndPause();
        PauseGame();
        g_clockShownRunning = 0;
    }
    // Runs after either branch, so the status is worked out from the new state.
    UpdateGameStatus(0);
}

void CMainFrame::OnSetupPosition() {
    SendToBoard(UM_SETUP_BEGIN);
}

// Shared by the three help commands, which all open the contents page. The flag records one
// success for the closing code; a later failure shows the message but does not clear it.
void CMainFrame::OpenHelp() {
    if (OpenHelpContents(m_hWnd))
        m_helpOpened = 1;
    else
        AfxMessageBox(kTextNoHelpFile, MB_OK);
}

void CMainFrame::OnHelp32783() {
    OpenHelp();
}

void CMainFrame::OnHelp32784() {
    OpenHelp();
}

void CMainFrame::OnHelpIndex() {
    OpenHelp();
}

void CMainFrame::OnShowBoard() {
    CChessApp& app = TheApp();
    if (app.m_gameThreadSuspended && HasAdaptiveOpponent())
        return;  // the paused board stays hidden until the game resumes
    ShowViewOfClass(app.m_pBoardTemplate, RUNTIME_CLASS(CChessBdView));
}

void CMainFrame::ShowMoveListView() {
    // EvaluateCommandRule takes the menu's check mark from this bit. The handler has no closing
    // branch, so choosing a marked item brings its view up again rather than shutting it. The
    // three handlers below follow the same pattern.
    TheApp().SetViewOpen(kViewBitMoveList);
    ShowViewOfClass(TheApp().m_pMoveListTemplate, RUNTIME_CLASS(CMoveListView));
}

void CMainFrame::ShowClockView() {
    TheApp().SetViewOpen(kViewBitClock);
    ShowViewOfClass(TheApp().m_pClockTemplate, RUNTIME_CLASS(CClockView));
}

void CMainFrame::ShowVarListView() {
    TheApp().SetViewOpen(kViewBitVarList);
    ShowViewOfClass(TheApp().m_pVarListTemplate, RUNTIME_CLASS(CVarListView));
}

void CMainFrame::ShowCapturesView() {
    TheApp().SetViewOpen(kViewBitCaptures);
    ShowViewOfClass(TheApp().m_pCapturesTemplate, RUNTIME_CLASS(CCapturesView));
}

void CMainFrame::OnEmpty32793() {
    // What this command stands for is not settled; it is known so that its item is enabled.
}

void CMainFrame::OnChat() {
    // The chat dialog is modeless, so the command can come again while it is open; the handle
    // keeps it to one dialog.
    if (!g_hChatDialog)
        OpenChatDialog(this);
}

void CMainFrame::OnGreatGames() {
    SendToBoard(UM_OPEN_GREAT_GAME);
}

void CMainFrame::OnReviewGames() {
    SendToBoard(UM_OPEN_REVIEW);
}

void CMainFrame::OnOptions() {
    RunOptionsDialog();
}

void CMainFrame::OnLeaveNetworkGame() {
    StartNewGame(4, 5, kRosterLocal, kRosterLocal);
}

// Makes the same call as OnLeaveNetworkGame, and the two ids share one rule, so a change to one
// belongs in both.
void CMainFrame::OnLeaveNetworkGameAlt() {
    StartNewGame(4, 5, kRosterLocal, kRosterLocal);
}

void CMainFrame::OnHint() {
    // Repeats the rule's tests of the game kind and its end, so a request that arrives when no
    // hint can be given gets a message instead of a command to the game.
    if (IsHumanVsComputer() && GetGameOverFlags() == 0) {
        UpdateGameStatus(1);
        PostGameCommand(kCmdHint);
    } else {
        AfxMessageBox(kTextHintUnavailable, MB_OK);
    }
}

void CMainFrame::OnBoardProperties() {
    // The board's own properties command; without a board the message goes nowhere.
    ::SendMessage(g_hBoardView.load(), WM_COMMAND, ID_BOARD_PROPERTIES, 0);
}

void CMainFrame::OnView3D() {
    SendToBoard(UM_SET_3D);
}

void CMainFrame::OnView2D() {
    SendToBoard(UM_SET_2D);
}

void CMainFrame::OnFlipBoard() {
    SendToBoard(UM_FLIP_BOARD);
}

void CMainFrame::OnShowLastMove() {
    SendToBoard(UM_SHOW_LAST_MOVE);
}

void CMainFrame::OnCredits() {
    // The credits dialog is modal, so the two restoring calls run only after it closes. They undo
    // the hiding in reverse order: the views first, then the board.
    HideBoardAndPause();
    HideGameViews();
    RunCreditsDialog(core::IsSmallFonts() ? 362 : 363);
    ShowGameViews();
    ShowBoardAndResume();
}

// Without a clock view one is opened first, and the global handle is read again afterwards so that
// the command goes to the new window.
void CMainFrame::OnClockSettings() {
    if (!g_hClockView)
        ShowClockView();
    PostToView(g_hClockView, WM_COMMAND, ID_CLOCK_VIEW_SETTINGS, 0);
}

// Posted rather than sent, so this handler has returned before the close is handled.
void CMainFrame::OnAppExit() {
    // Exit closes the main window, which asks the close's own questions.
    PostMessage(WM_CLOSE, 0, 0);
}

void CMainFrame::OnShowComboBar() {
    // The bar may never have been given a window; the command then does nothing. The last FALSE
    // asks for the change at once, without delay.
    if (m_wndComboBar.GetSafeHwnd())
        ShowControlBar(&m_wndComboBar, TRUE, FALSE);
}

void CMainFrame::OnHideComboBar() {
    if (m_wndComboBar.GetSafeHwnd())
        ShowControlBar(&m_wndComboBar, FALSE, FALSE);
}

void CMainFrame::OnQuickTwoPlayerGame() {
    StartTwoPlayerGame();
}

void CMainFrame::OnQuickComputerGame() {
    StartGameVsEngine();
}

// ---- Spoken numbers ----------------------------------------------------------------------------

void CMainFrame::AnnounceMove(WORD number) {
    // The clips are spoken from thousands down to units, and a part whose clip is 0 is skipped.
    // PlayMoveClip waits for the channel to fall silent, which keeps them in sequence.
    for (UINT clip :
         {ThousandsClip(number), HundredsClip(number), TensClip(number), UnitsClip(number)})
        if (clip)
            PlayMoveClip(clip);
}

void CMainFrame::PlayMoveClip(UINT clip) {
    constexpr UINT kRepeatedClip = 2354;  // not said twice in a row
    constexpr int kChannel = 5;
    // Only this one clip is held back, and only directly after itself: 2354 twice in a row is
    // heard once, but with another clip between them both are heard.
    if (clip == kRepeatedClip && m_lastMoveClip == kRepeatedClip)
        return;
    m_lastMoveClip = clip;
    CChessApp& app = TheApp();
    while (app.IsChannelPlaying(kChannel)) {
    }
    // Clips are named by their decimal number, so 2354 becomes "2354". The largest UINT has ten
    // digits, which fits with its terminator.
    char name[16];
    std::snprintf(name, sizeof name, "%u", clip);
    app.PlayClip(kChannel, name, 0, 0);
}
