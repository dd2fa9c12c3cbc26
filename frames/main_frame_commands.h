// The main frame's commands: their ids, the game state their update rules read, and the rules
// themselves as one pure function of that state, so that every menu item and toolbar button
// follows one place and the rules can be checked over any state.
#pragma once

#include <optional>
#include <span>

#include "platform/win/types.h"

class CWnd;

// ---- Command ids of the main frame ------------------------------------------------------------
constexpr UINT ID_RESTART_GAME = 32771;
constexpr UINT ID_SWITCH_SIDES = 32773;
constexpr UINT ID_TAKE_BACK = 32775;
constexpr UINT ID_PAUSE_RESUME = 32778;
constexpr UINT ID_SETUP_POSITION = 32779;
constexpr UINT ID_HELP_TOPICS = 32783;
constexpr UINT ID_HELP_PLAYING = 32784;
constexpr UINT ID_SHOW_BOARD = 32790;
constexpr UINT ID_SHOW_MOVE_LIST = 32791;
constexpr UINT ID_SHOW_CLOCK = 32792;
constexpr UINT ID_EMPTY_32793 = 32793;
constexpr UINT ID_SHOW_VAR_LIST = 32794;
constexpr UINT ID_SHOW_CAPTURES = 32795;
constexpr UINT ID_CHAT = 32796;
constexpr UINT ID_SETUP_DIALOG = 32813;  // the board view's set-up dialog
constexpr UINT ID_GREAT_GAMES = 32882;
constexpr UINT ID_REVIEW_GAMES = 32883;
constexpr UINT ID_OPTIONS = 32884;
constexpr UINT ID_CUSTOM_OPPONENT = 32887;
constexpr UINT ID_PLAYER_RECORD = 32893;
constexpr UINT ID_LEAVE_NETWORK_GAME = 32896;
constexpr UINT ID_IMPORT_PGN = 32897;
constexpr UINT ID_EXPORT_PGN = 32898;
constexpr UINT ID_LEAVE_NETWORK_GAME_ALT = 32899;
constexpr UINT ID_HINT = 32900;
constexpr UINT ID_BOARD_PROPERTIES_MENU = 32901;
constexpr UINT ID_VIEW_3D = 32902;
constexpr UINT ID_VIEW_2D = 32903;
constexpr UINT ID_FLIP_BOARD = 32906;
constexpr UINT ID_SHOW_LAST_MOVE = 32907;
constexpr UINT ID_CREDITS = 32909;
constexpr UINT ID_CLOCK_SETTINGS = 32910;
constexpr UINT ID_FILE_CLOSE = 57602;
constexpr UINT ID_SHOW_COMBO_BAR = 61458;
constexpr UINT ID_HIDE_COMBO_BAR = 61459;
constexpr UINT ID_QUICK_TWO_PLAYER_GAME = 61466;
constexpr UINT ID_QUICK_COMPUTER_GAME = 61467;
// The clock view's command that opens its settings sheet.
constexpr UINT ID_CLOCK_VIEW_SETTINGS = 32839;

// The open-views bits the view commands check.
constexpr WORD kViewBitBoard = 2;
constexpr WORD kViewBitMoveList = 4;
constexpr WORD kViewBitClock = 8;
constexpr WORD kViewBitVarList = 32;
constexpr WORD kViewBitCaptures = 64;

// Everything an update rule reads. Each field is owned elsewhere and copied here.
struct CommandState {
    bool busy = false;                 // the frame's busy flag (the wizard's first screen)
    bool setup = false;                // the board's position set-up mode
    int profileGame = 0;               // 0 free, 1 the adaptive profile game, 2 or 3 a profile
    bool network = false;              // the application's network-game flag
    bool presentation = false;         // a presentation runs from the replay control
    bool presentationRunning = false;  // the board's presentation-running flag
    bool computerVsComputer = false;   // game kind 2
    bool gameOverFlag = false;         // the board has reported the end of the game
    bool ended = false;                // the current node carries end flags
    bool userHasMoved = false;
    bool paused = false;  // the game thread is suspended
    bool adaptive = false;
    bool threeD = false;  // the 3-D board is shown
    WORD openViews = 0;
    int plies = 0;  // moves on the current line
    bool twoHuman = false;
    bool networkPlayer = false;  // a network player takes part
    bool humanVsComputer = false;
    bool humanToMove = false;
    bool bookEngineOpponent = false;
};

// What a rule says: enabled, and optionally a check mark and a text (a string id).
struct CommandRule {
    bool enabled = true;
    std::optional<int> check;
    std::optional<UINT> textId;
};

// The rule of command `id` over `state`; nothing for a command that has no rule of the frame.
std::optional<CommandRule> EvaluateCommandRule(UINT id, const CommandState& state);
// Every command that has a rule of the frame.
std::span<const UINT> RuledCommandIds();
// The state as it stands now (GUI thread).
CommandState ReadCommandState(bool busy);

// ---- Entry points of the dialogs and tools that the commands open ------------------------------
// Each is filled by the work that brings its dialog; until then it says it is not available.
void RunOptionsDialog();                 // the options dialog, modal (32884)
BOOL OpenHelpContents(HWND owner);       // the help file's contents page; FALSE when it cannot open
void RunCreditsDialog(UINT templateId);  // the credits, modal, with template 362 or 363
void OpenChatDialog(CWnd* parent);       // the modeless network chat dialog
