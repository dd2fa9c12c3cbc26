// The computer opponents that are more than a bare engine. The adaptive opponents (types 1-3)
// follow the user's rating, the game's course and the clock, and open from a book whose moves
// carry conditions on the user's script variables; the personality (type 7) is a character
// whose playing settings come from its opponent file and who opens from its own weighted tree.
// Both give their book moves to the engine as a person's moves, leave the book with "g" in
// engine mode 3, and then let the engine play.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "core/opponent_record.h"
#include "core/player.h"

class GameTreeFile;
struct MoveRecord;

class ComputerPlayer : public EnginePlayer {
  public:
    // The operation that plays the next move: opening play, then the engine's turn.
    using Strategy = int (ComputerPlayer::*)(Player* opponent);

    ComputerPlayer(int side, int type);
    std::uint8_t GetCode() const { return m_code; }
    void SetCode(std::uint8_t code) { m_code = code; }

    virtual int LeaveBook(Player* opponent) = 0;
    virtual int EngineTurn(Player* opponent) = 0;
    // From now on the engine plays this side (the engine was told to move).
    void UseEngineTurn() { m_strategy = static_cast<Strategy>(&ComputerPlayer::EngineTurn); }

    // Plays the book node at `bookIndex` of the open book on the engine: 1, 0 when the engine
    // refused the move, or kCmdEngineGone.
    int PlayBookNode(std::uint32_t bookIndex);
    // Gives the move to the engine as a person's and enters the accepted move into the tree
    // and the current line: 1, 0 refused, kCmdEngineGone.
    static int PlayBookMoveOnEngine(const char* move);
    // The pause before a book move, in milliseconds.
    int BookMoveDelay() const;
    int GetThinkTime() const { return m_thinkTime; }

  protected:
    // Finds the opponent's last move among the book's children of the book line's top and
    // pushes it on the book line; the book index, or 0 when the move is not in the book.
    std::uint32_t FollowOpponentInBook();

    template <class T>
    void SetStrategy(int (T::*op)(Player*)) {
        m_strategy = static_cast<Strategy>(op);
    }
    int CallStrategy(Player* opponent) { return (this->*m_strategy)(opponent); }

    std::uint8_t m_code = 0;
    Strategy m_strategy = nullptr;
    int m_thinkTime = 0;  // seconds of human-like pause before the engine's answer
};

class AdaptivePlayer : public ComputerPlayer {
  public:
    explicit AdaptivePlayer(int side);
    int GetMove(Player* opponent) override;
    int LeaveBook(Player* opponent) override;
    int EngineTurn(Player* opponent) override;
    int OpenAsWhite(Player* opponent);
    int FollowBook(Player* opponent);
    // The engine's level and this side's pacing for its next move, before the user's move
    // goes to the engine.
    void PlanMoveTime();
};

class AdaptivePlayer2 : public AdaptivePlayer {
  public:
    explicit AdaptivePlayer2(int side);
};

class AdaptivePlayer3 : public AdaptivePlayer {
  public:
    explicit AdaptivePlayer3(int side);
};

class PersonalityPlayer : public ComputerPlayer {
  public:
    PersonalityPlayer(int side, int rosterCode);
    // Loads the opponent file and opening tree of `name`.
    void SetOpponentName(const char* name) override { LoadOpponent(name); }
    void LoadOpponent(const char* name);
    int GetMove(Player* opponent) override { return CallStrategy(opponent); }
    int LeaveBook(Player* opponent) override;
    int EngineTurn(Player* opponent) override { return EnginePlayer::GetMove(opponent); }
    int OpenAsWhite(Player* opponent);
    int FollowBook(Player* opponent);
    // The character's engine settings for its next move, before the user's move goes to it.
    void ConfigurePersonality();

    const OpponentRecord& Record() const { return m_record; }
    void SetRecord(const OpponentRecord& record) { m_record = record; }
    int BookMoves() const { return m_bookMoves; }

  private:
    OpponentRecord m_record;
    int m_bookMoves = 0;
};

// ---- Book choices (on the open book) ------------------------------------------------------------

// Among the book node `index` and its following siblings, the first whose move text is `move`;
// 0 when none.
std::uint32_t FindBookSibling(std::uint32_t index, const char* move);
// The user's last move looked up among the children of the book line's top and appended to the
// book line; its index, or 0 when it is not in the book. The game thread (following the book)
// and the commentary (a game that ended on that move) can both push it: this checks and pushes
// under the command lock, and a move pushed already is found at the top, never pushed twice.
std::uint32_t PushUserBookMove();
// The first child of book node `parent` whose condition holds for the user's script
// variables; 0 when none does.
std::uint32_t ChooseConditionalChild(std::uint32_t parent);
// A weighted child of book node `parent`: a child without a weight at once; else its weight
// adds to a running sum and it is taken when a new random percent is at most the sum (or, when
// `takeAtHundred`, when the sum reaches 100). 0 when none is taken.
std::uint32_t ChooseWeightedChild(std::uint32_t parent, bool takeAtHundred);
// The weight in a personality's book comment: its decimal number (a larger one counts as 100),
// or -1 when it has none.
int BookWeight(const char* comment);

// ---- Shared adaptive-play state -----------------------------------------------------------------

extern std::atomic<int> AdaptiveLevelByPly[100];  // engine seconds planned per ply (mod 100)
extern std::atomic<int> AdaptiveGamesPlayed;
extern std::atomic<int> AdaptiveUserRating;
extern std::atomic<int> AdaptiveStrengthState;
extern std::atomic<int> AdaptiveMoveBudget;
extern std::atomic<int> AdaptiveLevelCap;  // 240 at start; not reset by a new opponent
extern std::atomic<int> BookDelayChoice;

// The pauses of opening play in milliseconds (the adaptive White's first move, the
// personality's book moves). Tests shorten them.
struct OpeningPauses {
    int whiteStartMs = 3000;
    int personalityMs = 1000;
};
OpeningPauses& OpeningPauseTimes();

// What the opponents read from the user's profile. Until a profile installs these, the
// computer's and the user's ratings are 1200, no game is recorded and every variable is 0.
struct OpponentProfileHooks {
    int (*computerRating)() = nullptr;
    int (*gamesPlayed)() = nullptr;
    int (*userRating)() = nullptr;
    int (*scriptVariable)(int index) = nullptr;
};
OpponentProfileHooks& OpponentProfile();

// The custom opponent's file name that the opponent dialogs chose (roster code 4).
std::string& ChosenOpponentName();

// Installs the opponents into the game flow's hooks.
void InstallComputerOpponents();
