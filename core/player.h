// The players: one side of the game each. The game-loop thread calls GetMove of the side to
// move with the opponent; it returns 1 when the side has moved, or the code of a command of the
// user interface that the loop must handle. LocalPlayer is the user at this machine (its moves
// are checked by the engine), EnginePlayer the engine's side.
#pragma once

#include <cstdint>

#include "core/net_message.h"
#include "platform/afx/object.h"

class Engine;

// Player types.
enum PlayerType : int {
    kTypeEngine = 0,
    kTypeAdaptive = 1,
    kTypeAdaptive2 = 2,
    kTypeAdaptive3 = 3,
    kTypeEngine4 = 4,
    kTypeLocal = 5,
    kTypeNetwork = 6,
    kTypePersonality = 7,
};

class Player : public CObject {
    DECLARE_DYNCREATE(Player)

  public:
    Player();
    Player(int side, int type);
    // Deletes the main engine when the other side's player pointer is already empty.
    ~Player() override;

    virtual void SetOpponentName(const char* name);
    virtual void SetType(int type) { m_type = type; }
    virtual int GetMove(Player* opponent);

    int GetType() const { return m_type; }
    int GetSide() const { return m_side; }
    void SetSide(int side) { m_side = std::int8_t(side); }

    // Gives the move to the main engine and waits for its verdict: the reply's count, or
    // kEngineGone when there is no engine or it ended. Nothing is taken off the pipe.
    static int SendMoveToEngine(const char* move);
    // Enters the move the engine has just accepted ("HUM" in the buffer) into the tree and
    // the current line; the node, or null when the reply holds no usable move.
    static struct MoveRecord* ApplyEngineMove(const char* move);
    // Gives the promotion letter asked for by "Promote" and waits for the engine's "HUM".
    static int SendPromotionToEngine(char letter);
    // The engine's level line for this (engine) side's next move, from the clock.
    void SetLevelForClock();

    // ---- The network peer (core/network_play.cpp) ----
    // Sends request `type` (17 or 27) to the peer and waits for its answer: 1 yes, 0 no, 51 the
    // peer ended the game, 52 the link is lost. Comments and chat lines meanwhile are served.
    int AskPeer(int type, Player* opponent);
    // The peer's comment on a ply of the current line; dropped when the ply is outside it.
    void AttachPeerComment(const NetMessage& m);
    // The peer's chat line, queued for the chat dialog (dropped when there is none).
    void ShowPeerChat(const NetMessage& m);
    NetMessage& Message() { return m_message; }

  protected:
    std::int8_t m_side = 0;
    int m_type = 0;
    NetMessage m_message;  // the record this side sends to a network peer
};

class LocalPlayer : public Player {
  public:
    explicit LocalPlayer(int side);
    int GetMove(Player* opponent) override { return RunTurnLoop(opponent); }
    int RunTurnLoop(Player* opponent);
    char AskPromotion();
    void SuggestMove();

  private:
    // The move steps of command 1: 1 played, 0 refused.
    int PlayUserMove(Player* opponent, const char* move);
};

class EnginePlayer : public Player {
  public:
    EnginePlayer(int side, int type);
    int GetMove(Player* opponent) override;
    int ParseEngineMove();
    static float ParseScore(const char* line);
};

class EngineOpponent : public EnginePlayer {
  public:
    explicit EngineOpponent(int side) : EnginePlayer(side, kTypeEngine) {}
};

class EngineOpponent4 : public EnginePlayer {
  public:
    explicit EngineOpponent4(int side) : EnginePlayer(side, kTypeEngine4) {}
};

// The engine's level line for a side with `t` seconds left and `movesLeft` moves to make in
// its clock period; with clockLine set, the clock line "w" with `seconds` for that side follows.
struct ClockLevel {
    const char* line;
    bool clockLine;
    long seconds;
};
ClockLevel LevelForClock(int mode, long t, int movesLeft, long increment);

// Answers a pending user move as refused: MoveReply status 0, or 2 (kMoveEngineStopped) when
// the refusal is because the engine has ended and nothing can check the move.
void RejectUserMove(WORD status = 0);

// The hint flag: 1 while the engine's game equals the shown game, 0 while a suggestion the
// engine computed stands in it.
extern int g_hintFlag;
