// The main frame's update rules over the states that matter: the wizard's screen, a new game,
// switching sides, the 2-D/3-D pair, a reported end, pause against the adaptive opponent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/chess_app.h"
#include "frames/main_frame_commands.h"
#include "platform/afx/control_bar.h"
#include "platform/afx/frame_wnd.h"
#include "resources/string_ids.h"

namespace {

bool Enabled(UINT id, const CommandState& s) {
    auto rule = EvaluateCommandRule(id, s);
    EXPECT_TRUE(rule.has_value()) << id;
    return rule && rule->enabled;
}

// A game against the engine with the user to move after a few moves: every game command is
// open.
CommandState Playing() {
    CommandState s;
    s.plies = 4;
    s.userHasMoved = true;
    s.humanVsComputer = true;
    s.humanToMove = true;
    s.openViews = kViewBitBoard | kViewBitMoveList;
    return s;
}

TEST(CommandRules, WhileBusyOnlyHelpIndexAndChatEscape) {
    CommandState s = Playing();
    s.busy = true;
    for (UINT id : RuledCommandIds()) {
        if (id == ID_EMPTY_32793 || id == ID_HELP_INDEX || id == ID_CHAT)
            continue;
        EXPECT_FALSE(Enabled(id, s)) << id << " is enabled while the wizard is up";
    }
    EXPECT_TRUE(Enabled(ID_HELP_INDEX, s));
    EXPECT_FALSE(Enabled(ID_CHAT, s)) << "no network player";
    s.networkPlayer = true;
    EXPECT_TRUE(Enabled(ID_CHAT, s)) << "chat follows only the network rule";
    EXPECT_FALSE(Enabled(ID_SHOW_BOARD, s));
    // Nothing else is busy: the same state without the flag opens them again.
    s.busy = false;
    for (UINT id : {ID_TAKE_BACK, ID_RESIGN, ID_HINT, ID_SHOW_BOARD, ID_OPTIONS, ID_APP_EXIT,
                    UINT(ID_FILE_NEW), ID_WINDOW_CASCADE, UINT(AFX_IDW_TOOLBAR)})
        EXPECT_TRUE(Enabled(id, s)) << id;
}

TEST(CommandRules, EachConditionOfARowClosesIt) {
    struct Case {
        const char* what;
        UINT id;
        void (*change)(CommandState&);
    };
    const Case cases[] = {
        {"take back before the first user move", ID_TAKE_BACK,
         [](CommandState& s) { s.userHasMoved = false; }},
        {"take back in a profile game", ID_TAKE_BACK, [](CommandState& s) { s.profileGame = 2; }},
        {"take back, computer against computer", ID_TAKE_BACK,
         [](CommandState& s) { s.computerVsComputer = true; }},
        {"take back after the end", ID_TAKE_BACK, [](CommandState& s) { s.ended = true; }},
        {"take back in set-up", ID_TAKE_BACK, [](CommandState& s) { s.setup = true; }},
        {"resign once the board reported the end (browsed back: no end flags)", ID_RESIGN,
         [](CommandState& s) { s.gameOverFlag = true; }},
        {"resign during a presentation", ID_RESIGN, [](CommandState& s) { s.presentation = true; }},
        {"switch sides in the first ply", ID_SWITCH_SIDES, [](CommandState& s) { s.plies = 1; }},
        {"switch sides against a book engine", ID_SWITCH_SIDES,
         [](CommandState& s) { s.bookEngineOpponent = true; }},
        {"switch sides in a two-player game", ID_SWITCH_SIDES,
         [](CommandState& s) { s.twoHuman = true; }},
        {"switch sides in a network game", ID_SWITCH_SIDES,
         [](CommandState& s) { s.network = true; }},
        {"switch sides with the opponent to move", ID_SWITCH_SIDES,
         [](CommandState& s) { s.humanToMove = false; }},
        {"hint after the end", ID_HINT, [](CommandState& s) { s.ended = true; }},
        {"hint in a two-player game", ID_HINT, [](CommandState& s) { s.humanVsComputer = false; }},
        {"restart in a network game", ID_RESTART_GAME, [](CommandState& s) { s.network = true; }},
        {"restart in a profile game", ID_RESTART_GAME, [](CommandState& s) { s.profileGame = 1; }},
        {"file new in set-up", ID_FILE_NEW, [](CommandState& s) { s.setup = true; }},
        {"close board in a profile game", ID_FILE_CLOSE,
         [](CommandState& s) { s.profileGame = 3; }},
        {"variations in the adaptive profile game", ID_SHOW_VAR_LIST,
         [](CommandState& s) { s.profileGame = 1; }},
        {"pause during a presentation run", ID_PAUSE_RESUME,
         [](CommandState& s) { s.presentationRunning = true; }},
        {"last move in a two-player game", ID_SHOW_LAST_MOVE,
         [](CommandState& s) { s.twoHuman = true; }},
        {"clock settings in a network game", ID_CLOCK_SETTINGS,
         [](CommandState& s) { s.network = true; }},
        {"leave network game outside one", ID_LEAVE_NETWORK_GAME,
         [](CommandState& s) { s.network = false; }},
        {"import during a computer game", ID_IMPORT_PGN,
         [](CommandState& s) { s.computerVsComputer = true; }},
    };
    for (const Case& c : cases) {
        CommandState s = Playing();
        if (c.id == ID_LEAVE_NETWORK_GAME)
            s.network = true;
        EXPECT_TRUE(Enabled(c.id, s)) << "open before: " << c.what;
        c.change(s);
        EXPECT_FALSE(Enabled(c.id, s)) << c.what;
    }
}

TEST(CommandRules, ThePairsAndTheOtherRules) {
    CommandState s = Playing();
    // Exactly one of 2-D and 3-D is offered: the board not shown.
    EXPECT_TRUE(Enabled(ID_VIEW_3D, s));
    EXPECT_FALSE(Enabled(ID_VIEW_2D, s));
    s.threeD = true;
    EXPECT_FALSE(Enabled(ID_VIEW_3D, s));
    EXPECT_TRUE(Enabled(ID_VIEW_2D, s));
    // Profile games 2 and 3 still show the variations; only the adaptive game hides them.
    s.profileGame = 2;
    EXPECT_TRUE(Enabled(ID_SHOW_VAR_LIST, s));
    // The two-player pair and the combo bar have no rule: their handlers enable them.
    for (UINT id : {ID_QUICK_TWO_PLAYER_GAME, ID_QUICK_COMPUTER_GAME, ID_SHOW_COMBO_BAR})
        EXPECT_FALSE(EvaluateCommandRule(id, s).has_value()) << id;
    // The bar toggles are ruled but never checked.
    EXPECT_FALSE(EvaluateCommandRule(AFX_IDW_STATUS_BAR, s)->check.has_value());
}

TEST(CommandRules, TextsAndCheckMarksFollowTheGame) {
    CommandState s = Playing();
    EXPECT_EQ(EvaluateCommandRule(ID_RESTART_GAME, s)->textId, kTextRestartGame);
    EXPECT_EQ(EvaluateCommandRule(ID_PAUSE_RESUME, s)->textId, kTextPause);
    s.twoHuman = true;
    EXPECT_EQ(EvaluateCommandRule(ID_RESTART_GAME, s)->textId, kTextRestartTwoPlayer);
    s = Playing();
    s.paused = true;
    EXPECT_EQ(EvaluateCommandRule(ID_PAUSE_RESUME, s)->textId, kTextResume);
    EXPECT_TRUE(Enabled(ID_PAUSE_RESUME, s));
    // A pause that cannot be asked leaves the text alone.
    s.setup = true;
    auto rule = EvaluateCommandRule(ID_PAUSE_RESUME, s);
    EXPECT_FALSE(rule->enabled);
    EXPECT_FALSE(rule->textId.has_value());

    // Each view item is checked by its bit; the board's loses it while paused against the
    // adaptive opponent, whose pause hides the board.
    s = Playing();
    EXPECT_EQ(EvaluateCommandRule(ID_SHOW_BOARD, s)->check, 1);
    EXPECT_EQ(EvaluateCommandRule(ID_SHOW_MOVE_LIST, s)->check, 1);
    EXPECT_EQ(EvaluateCommandRule(ID_SHOW_CLOCK, s)->check, 0);
    s.paused = true;
    EXPECT_EQ(EvaluateCommandRule(ID_SHOW_BOARD, s)->check, 1);
    s.adaptive = true;
    EXPECT_EQ(EvaluateCommandRule(ID_SHOW_BOARD, s)->check, 0);
    EXPECT_TRUE(Enabled(ID_SHOW_BOARD, s));
}

}  // namespace
