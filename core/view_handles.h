// The window handles of the views that the core reaches by message, and the message numbers
// it uses. Each view stores its handle here while it exists and clears it when it goes; every
// sender tests the handle for 0 first. The numbers are private to the receiving window: 0x406
// is a reset to the board view but a full refresh to the move list and the captures view.
#pragma once

#include <atomic>

#include "platform/win/types.h"

extern std::atomic<HWND> g_hBoardView;
extern std::atomic<HWND> g_hMoveListView;
extern std::atomic<HWND> g_hVarListView;
extern std::atomic<HWND> g_hCapturesView;
extern std::atomic<HWND> g_hChatDialog;

// ---- The board view ---------------------------------------------------------------------------
constexpr UINT UM_OPPONENT_MOVE = 0x401;  // flags / four move characters; sent, waits
constexpr UINT UM_GAME_READY = 0x403;
constexpr UINT UM_BOARD_RESET = 0x406;
constexpr UINT UM_TAKE_BACK = 0x407;      // line count before the take-back
constexpr UINT UM_ASK_PROMOTION = 0x40f;  // returns the promotion letter
constexpr UINT UM_SHOW_POSITION = 0x412;  // force / node
constexpr UINT UM_SETUP_BEGIN = 0x420;    // - / 1 insufficient material, 2 refused
constexpr UINT UM_SHOW_HINT = 0x426;      // 1 show the hint, 0 none
constexpr UINT UM_GAME_STARTED = 0x42a;   // 1 White at the bottom; lParam 1 a network start
constexpr UINT UM_UPDATE_TITLE = 0x431;
constexpr UINT UM_NOTICE_A = 0x439;
constexpr UINT UM_NOTICE_B = 0x43c;
constexpr UINT UM_PUSH_CAPTURED = 0x43d;
constexpr UINT UM_CLEAR_CAPTURED = 0x43e;
constexpr UINT UM_REQUEST_NEW_GAME = 0x43f;
constexpr UINT UM_GAME_OVER = 0x440;  // the node's flags

// ---- The move list, the variation tree, the captures view, the chat dialog ---------------------
constexpr UINT UM_MOVELIST_REBUILD = 0x406;
constexpr UINT UM_MOVELIST_REFILL = 0x409;
constexpr UINT UM_MOVELIST_STATUS = 0x40b;
constexpr UINT UM_VARLIST_REBUILD = 0x40d;
constexpr UINT UM_CAPTURES_REBUILD = 0x406;
constexpr UINT UM_CAPTURES_RECOUNT = 0x419;
constexpr UINT UM_CHAT_LINE = 0x425;

// Sends (SendToView) or posts (PostToView) when the handle is set; 0 otherwise.
LRESULT SendToView(const std::atomic<HWND>& view, UINT message, WPARAM wParam = 0,
                   LPARAM lParam = 0);
BOOL PostToView(const std::atomic<HWND>& view, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The piece taken by a replayed move, filled before each UM_PUSH_CAPTURED (the board view
// copies it onto its captured-piece stack).
struct ReplayCapture {
    int colour;  // 1 black
    int kind;    // PieceKind
    char rank;
    char file;
};
extern ReplayCapture g_replayCapture;
