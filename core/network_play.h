// Network play: the session with the lobby and network components, the network player (the
// person at the other machine) and the local player's exchanges with the peer. Everything the
// peer sends is checked before it is used: a malformed move ends the game as a lost link, a
// comment outside the line or a clock field out of range is dropped.
#pragma once

#include <string>

#include "core/net_message.h"
#include "core/player.h"

// StartNetworkSession's results.
constexpr int kNetStarted = 0;
constexpr int kNetFailed = -1;
constexpr int kNetLobbyTookOver = -2;
constexpr int kNetUnavailable = -10;
// The lobby answered neither 0, -1 nor -2 (the user cancelled): nothing more happens, no message.
constexpr int kNetNothingMore = 1;

// The component's status when the user cancelled the wait for the other player.
constexpr int kNetStatusCancelled = -3;

// Results of the peer polls beside the command codes.
constexpr int kPollCommand = -4;  // a GUI command waits (its code is in the game thread's copy)
constexpr int kPollNothing = -5;  // nothing that ends the user's turn

// ---- The session (GUI thread unless noted) ------------------------------------------------------

int StartNetworkSession();
// Waits for the connection: 1 when this machine is player 0 (the peer plays Black), 0 when it is
// player 1, -1 on failure. The result is kept as the connection state: the peer's colour.
int WaitForNetConnection();
// The component's connection status at the last wait (kept for the message after a failure).
int LastNetConnectStatus();
// Any thread: the player number (0 or 1) with both names filled, or -1 when not connected.
int GetNetPlayerNames();
int GetNetConnectStatus();
int GetNetPlayerStatus(int side);
bool NetLibraryLoaded();
// Ends the component's game (GameClose) when it is loaded.
void NetGameClose();
// GameClose, CloseDLL and the library freed; the network-game flag cleared.
void CloseNetworkLibrary();
// The game loop's request record of `type` with the clock, sent to the peer.
int SendNetRequest(int type);
// Whether the game of this session has started (its players made from the names); any thread.
bool NetGameStarted();
void MarkNetGameStarted();
// Installs StartNetworkSession and WaitForNetConnection in the flow hooks.
void InstallNetworkHooks();

// ---- The network player ----------------------------------------------------------------------

class NetworkPlayer : public Player {
  public:
    explicit NetworkPlayer(int side);
    int GetMove(Player* opponent) override;
    // Sends the current node (a move, or a resignation when it carries the flag) to the peer.
    void SendMove();
    // Waits for the peer's record or a GUI command: the receive's size, or kPollCommand.
    int PollPeer();
};

// The local player's poll of the peer during the user's turn: kPollCommand when a GUI command
// waits, 51 when the peer ended the game or the link is gone, else kPollNothing.
int ReceivePeerMessage(Player* opponent);

// The clock of the record: the whole set-up when `setUp`, and the remaining times. Fields out of
// range (mode 0-6, times 0-360000 s, moves 0-500) are ignored.
void TakePeerClock(const NetMessage& m, bool setUp);
// Four move characters [a-h][1-8][a-h][1-8] and a zero.
bool IsWellFormedMove(const char move[5]);
// Fills the record's clock fields from the running clock.
void FillClock(NetMessage* m);

// Chat lines received from the peer, oldest first, one per 0x425 posted to the chat dialog.
// False when none waits.
bool TakeReceivedChat(std::string* text, int* remark);
void ClearReceivedChat();
