/*
 * Leads the user from the new game command to a running game. NewGameWizard hides the views, asks
 * for the kind of game and the opponent, lets PlanWizardPlayers turn the answers into player codes
 * and names, and passes the result to SetUpGame. The king's choice takes its own path through
 * StartProfileGame, which waits until the game is ready. The questions write into the shared
 * application object as they go, so KeptGame holds the earlier values for a cancelled wizard.
 */
#include "frames/new_game_wizard.h"

#include <cstdio>
#include <string>

#include <QCoreApplication>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "core/computer_player.h"
#include "core/engine.h"
#include "core/file_utils.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/install_paths.h"
#include "core/player_history.h"
#include "core/view_handles.h"
#include "frames/main_frame.h"
#include "frames/opponent_dialogs.h"
#include "frames/profile_steps.h"
#include "frames/view_broadcast.h"
#include "platform/afx/dialog.h"
#include "platform/afx/msgbox.h"
#include "platform/afx/view.h"
#include "platform/win/files.h"
#include "platform/win/kernel.h"
#include "resources/string_ids.h"

// ---- Who plays ----------------------------------------------------------------------------------

WizardGame PlanWizardPlayers(const WizardAnswers& a) {
    // Works from the answers alone and changes no shared state; the caller decides what to do with
    // the plan.
    WizardGame g;
    g.kind = a.kind;
    g.choice = a.choice;
    g.whiteName = a.whiteName;
    g.blackName = a.blackName;
    g.fresh = a.continuePosition ? 0 : 1;
    switch (a.kind) {
        case kKindComputer: {
            // The Nobles play from a chosen file (roster code 4); everyone else by the choice.
            const int opponent = a.choice == kChoiceNobles ? kRosterCustom : a.choice;
            if (a.userPlaysWhite) {
                g.white = kRosterLocal;
                g.black = opponent;
                g.whiteName = a.playerName;
                g.blackName = a.opponentName;
            } else {
                g.white = opponent;
                g.black = kRosterLocal;
                g.whiteName = a.opponentName;
                g.blackName = a.playerName;
            }
            if (a.choice == kChoicePrincess || a.choice == kChoicePrince)
                g.profileGame = a.choice;
            break;
        }
        case kKindComputerVsComputer:
            g.white = kRosterEngine;
            g.black = kRosterEngine;
            break;
        case kKindNetwork:
            // Without a ready connection the plan says not to start, and NewGameWizard then shows
            // a message and cancels.
            g.start = a.internetReady;
            g.white = kRosterNetwork;
            g.black = kRosterLocal;
            g.choice = kChoiceNetwork;
            break;
        case kKindTwoPlayers:
        default:
            g.white = kRosterLocal;
            g.black = kRosterLocal;
            g.choice = kChoiceNone;
            break;
    }
    return g;
}

bool CopyProfileForGame(const std::string& installFolder, const std::string& player,
                        bool userPlaysWhite) {
    if (!CheckPlayerName(player.c_str()))
        return false;
    // The ending is .prb when the user plays White and .prw when the user plays Black, so the
    // player "guest" as White has guest.prb copied to guest.tmp. The result true tells that the
    // name passed the check.
    const std::string saved = installFolder + player + (userPlaysWhite ? ".prb" : ".prw");
    const std::string copy = installFolder + player + ".tmp";
    // The old copy goes first, so that a leftover from an earlier game is not mistaken for this
    // one's.
    DeleteFile(copy.c_str());
    core::CopyFileOver(saved.c_str(), copy.c_str());
    return true;
}

// ---- The wizard ---------------------------------------------------------------------------------

namespace {

// What a cancelled wizard puts back.
struct KeptGame {
    std::string whiteName, blackName, opponentName, opponentFile;
    int networkGame = 0;
    BYTE profileGame = 0;

    static KeptGame Take(const CChessApp& app) {
        // The values fill the fields by position, so this list must follow the order of the
        // declarations. The names are held as strings of their own, apart from the buffers that
        // are overwritten later.
        return {app.m_whiteName,      app.m_blackName,   app.m_opponentName,
                ChosenOpponentName(), app.m_networkGame, app.m_profileGame};
    }
    void Restore(CChessApp& app) const {
        std::snprintf(app.m_whiteName, sizeof app.m_whiteName, "%s", whiteName.c_str());
        std::snprintf(app.m_blackName, sizeof app.m_blackName, "%s", blackName.c_str());
        std::snprintf(app.m_opponentName, sizeof app.m_opponentName, "%s", opponentName.c_str());
        ChosenOpponentName() = opponentFile;
        app.m_networkGame = networkGame;
        app.m_profileGame = profileGame;
    }
};

bool AskUserPlaysWhite() {
    return AfxMessageBox(kTextPlayWhiteQuestion, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void SetName(char* field, size_t size, const std::string& name) {
    std::snprintf(field, size, "%s", name.c_str());
}

// The Queen after a two-player game with moves played: whether to play on from the position.
bool AskContinuePosition() {
    if (!IsTwoHumanGame())
        return false;
    MoveRecord* node = GetCurrentNode();
    // Entry 0 is the position before any move, and standing there leaves nothing to continue.
    if (!node || node == GetLineNode(0))
        return false;
    CDialog question(IDD_CONTINUE_POSITION, AfxGetMainWnd());
    if (question.DoModal() != IDOK)
        return false;
    // A yes takes effect at once: the engine is brought to the position and the board is told to
    // show it, before the wizard asks for the colour.
    ReplayLineToEngine(node);
    PostToView(g_hBoardView, UM_SHOW_POSITION, 1, LPARAM(node));
    return true;
}

void ShowFrame(CFrameWnd* frame) {
    if (frame)
        frame->ShowWindow(SW_SHOW);
}

}  // namespace

void CMainFrame::NewGameWizard() {
    CChessApp& app = TheApp();
    PauseClock();
    CView* board = FindBoardView();
    if (!board)
        return;
    CFrameWnd* boardFrame = board->GetParentFrame();
    HideGameViews();
    // Has to be taken before the names and the opponent change below, since cancel writes these
    // values back.
    const KeptGame kept = KeptGame::Take(app);
    auto cancel = [&] {
        kept.Restore(app);
        ResumeClock();
    };
    // Used where the views hidden above must come back as well, before the old values and the
    // clock are restored.
    auto cancelShowingViews = [&] {
        ShowFrame(boardFrame);
        ShowGameViews();
        cancel();
    };
    CString player;
    player.LoadString(kTextBlackName);
    std::snprintf(app.m_userName, sizeof app.m_userName, "%s", player.str().c_str());

    int kind = 0;
    int choice = kChoiceNone;
    if (app.m_startedWithStartNet) {
        // The restart the lobby asked for goes to the network once; later games are chosen.
        app.m_startedWithStartNet = 0;
        kind = kKindNetwork;
        choice = kChoiceNetwork;
    } else {
        m_busy = 1;
        const INT_PTR chosen = RunOpponentChooser(&kind, &choice);
        m_busy = 0;
        if (chosen != IDOK) {
            cancelShowingViews();
            return;
        }
    }
    MoveHeldBackFlag() = 0;

    WizardAnswers answers;
    answers.kind = kind;
    answers.choice = choice;
    answers.internetReady = app.m_paths.internetReady != 0 || app.m_internetReady != 0;
    answers.playerName = app.m_userName;
    answers.opponentName = app.m_opponentName;
    answers.whiteName = app.m_whiteName;
    answers.blackName = app.m_blackName;
    if (kind == kKindComputer) {
        // These names are provisional. The king's path returns before the plan is made and keeps
        // them, while the other paths overwrite them with the planned names further down.
        SetName(app.m_whiteName, sizeof app.m_whiteName, app.m_userName);
        SetName(app.m_blackName, sizeof app.m_blackName, app.m_opponentName);
        switch (choice) {
            case kChoiceKing: {
                // StartProfileGame reads the minutes for the clock, so they are set before the
                // call.
                app.m_profileGameMinutes = 20;
                m_busy = 1;  // the start pumps messages: no second wizard meanwhile
                const BOOL started = StartProfileGame();
                m_busy = 0;
                if (!started) {
                    ShowFrame(boardFrame);
                    cancel();
                    return;
                }
                app.m_profileGame = 1;
                ResumeClock();
                ShowFrame(boardFrame);
                SendToView(g_hBoardView, UM_ARM_MOVE_DELAY);
                return;
            }
            case kChoicePrincess:
            case kChoicePrince: {
                CPlayerProfileDlg profiles(CPlayerProfileDlg::kChoose, false, this);
                if (profiles.DoModal() != IDOK) {
                    cancelShowingViews();
                    return;
                }
                answers.userPlaysWhite = AskUserPlaysWhite();
                if (!CopyProfileForGame(app.m_paths.installFolder, app.m_userName,
                                        answers.userPlaysWhite)) {
                    cancelShowingViews();
                    return;
                }
                UseProfileCopyHistory(choice);
                break;
            }
            case kChoiceNobles: {
                CPersonalityDlg files(this);
                if (files.DoModal() != IDOK) {
                    ShowFrame(boardFrame);
                    cancel();
                    return;
                }
                // The file dialog may have changed the opponent's name, which was copied into the
                // answers before it ran.
                answers.opponentName = app.m_opponentName;
                answers.userPlaysWhite = AskUserPlaysWhite();
                break;
            }
            case kChoiceQueen:
                answers.continuePosition = AskContinuePosition();
                answers.userPlaysWhite = AskUserPlaysWhite();
                break;
            default:
                answers.userPlaysWhite = AskUserPlaysWhite();
                break;
        }
    }
    const WizardGame game = PlanWizardPlayers(answers);
    if (!game.start) {
        AfxMessageBox(kTextInternetNotReady, MB_OK);
        cancelShowingViews();
        return;
    }
    SetName(app.m_whiteName, sizeof app.m_whiteName, game.whiteName);
    SetName(app.m_blackName, sizeof app.m_blackName, game.blackName);
    if (game.profileGame)
        core::ChdirDataDir(app.m_paths);
    // Written for ordinary games too, so that a 0 removes the mark of an earlier profile game.
    app.m_profileGame = BYTE(game.profileGame);

    ShowGameKindStatus(game.kind);
    // Paints the window now, before SetUpGame starts its work.
    UpdateWindow();
    SetUpGame(game.kind, game.choice, game.white, game.black, game.fresh);
    TheClock().Resume();
    if (app.m_lobbyHandOff)
        return;  // the lobby took the network game over: it restarts the program itself
    ShowFrame(boardFrame);
    ShowGameViews();
}

// ---- The profile game ---------------------------------------------------------------------------

void CMainFrame::HideVarList() {
    if (g_hVarListView)
        SendToView(g_hVarListView, UM_HIDE_VIEW);
}

void CMainFrame::PresetProfilePlayers() {
    StartNewGame(kKindComputer, kChoiceKing, kRosterLocal, kRosterAdaptive);
}

// Returns FALSE when the player dialog is cancelled, when the welcome does not succeed, or when
// the program is told to quit during the wait. The first two happen before the new game is set up.
BOOL CMainFrame::StartProfileGame() {
    CChessApp& app = TheApp();
    CPlayerProfileDlg profiles(CPlayerProfileDlg::kFirstRun, true, this);
    if (profiles.DoModal() == IDCANCEL)
        return FALSE;
    // An existing player skips the welcome, because the second test runs just for a new one.
    if (!profiles.IsExistingPlayer() && !RunWelcome(this))
        return FALSE;
    SendToView(g_hBoardView, UM_CLEAR_BROWSE);
    HideVarList();
    ClearRecordedEnding();  // an earlier game's ending is not this one's
    PresetProfilePlayers();
    if (app.m_pEngine)
        app.m_pEngine->WriteRaw("j\r\n");
    // Stays 1 while the start is under way; the exit on WM_QUIT and the normal end both set it
    // back to 0.
    ProfileStartFlag() = 1;
    while (!app.m_gameReady) {
        // Readiness is signalled from outside this loop, so it rests for 600 ms and then works off
        // the waiting messages. Without that the windows would stay frozen until the game is
        // ready.
        Sleep(600);
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // PeekMessage has already removed the quit message, so it is posted again for the
                // outer message loop to see.
                PostQuitMessage(int(msg.wParam));
                ProfileStartFlag() = 0;
                return FALSE;
            }
            DispatchMessage(&msg);
        }
        for (int idle = 0; idle < 2; ++idle)  // repaints and the other idle work
            QCoreApplication::processEvents();
    }
    PauseGame();
    // The scene is an optional hook, and the game is paused before it and resumed after it.
    if (ProfileScenes().runKingScene)
        ProfileScenes().runKingScene(0, this);
    ProfileStartFlag() = 0;
    ResumeGame();
    // Both arguments take the same number, 20 when the wizard starts the game.
    TheClock().SetUpFischer(app.m_profileGameMinutes, app.m_profileGameMinutes);
    ShowClockView();
    NotifyListsReset();
    return TRUE;
}

void CMainFrame::OnPlayerRecord() {
    CPlayerProfileDlg profiles(CPlayerProfileDlg::kRecord, false, this);
    // The record opens only after a confirmed choice and takes its name from the first dialog
    // object, which lives until the second one has closed.
    if (profiles.DoModal() == IDOK) {
        CPlayerRecordDlg record(profiles.PlayerName(), this);
        record.DoModal();
    }
}

void CMainFrame::OnCustomOpponent() {
    SaveCustomOpponent(this);
}
