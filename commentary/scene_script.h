// The King's cut-scene script and the speech it says, made from the player's record.
//
// The scene (CKingSceneDlg) runs one step list, built when the scene is made: frames, fades,
// music and the speech the three builders below append from the player's record. Their choices
// among clips are weighted picks (WeightedPick) over 0..100 rolls; the product takes the rolls
// from the C runtime's generator, tests give a scripted sequence (SceneRolls).
#pragma once

#include <cstdint>
#include <set>
#include <vector>

class PlayerHistory;

struct SceneStep {
    std::int32_t op;
    std::int32_t arg;  // -1 when the op has none
};

// The scene's ops that the speech uses: the queen says a clip with lip-sync, the King says a
// clip on the speech channel, a spoken number (stored as the queen's part clips).
constexpr int kSceneOpKingSays = 1;
constexpr int kSceneOpSleep = 3;
constexpr int kSceneOpQueenSays = 6;
constexpr int kSceneOpNumber = 7;

// The process-wide step list of the King's cut-scene: 500 steps at most.
class SceneScript {
  public:
    static constexpr int kMaxSteps = 500;
    void Clear();
    // Op 7 (a spoken number) becomes one op-6 step per non-zero part clip (thousands, hundreds,
    // tens, units, the spoken numbers' rules); every other op is stored as it is. False (nothing
    // stored) when the list is full.
    bool AddStepArg(int op, int arg = -1);
    int Count() const;
    // The step at i; op 0 with argument -1 outside 0..Count()-1.
    SceneStep At(int i) const;

  private:
    bool Store(int op, int arg);

    int m_count = 0;
    SceneStep m_steps[kMaxSteps] = {};
};

SceneScript& TheSceneScript();

// What the builders read: from the current PlayerHistory and, for the result, the game.
struct SceneFacts {
    int n = 0;                 // games recorded (this game included after a game)
    int wins = 0;              // W: records 1..n with result +1
    int draws = 0;             // D: result 0
    int losses = 0;            // L: result -1
    int change = 1;            // rating(n) - rating(n-1); 1 when n = 0
    std::vector<int> results;  // result(k) of records firstRecord..n
    std::vector<int> moves;    // moves(k) of records firstRecord..n
    // The game just ended (the result speech only).
    int flags = 0;               // the current node's flags masked with 0x3F90
    bool userMovedLast = false;  // IsLastMoverHuman
    int m = 0;                   // plies / 2
    int t = 1;                   // the user's average seconds a move (1 when none reported)
    float lastScore = 0;         // the last ply's score, 0 when the last ply has none
    // results and moves hold records firstRecord..n.
    int firstRecord = 0;

    // result(k) and moves(k); 0 outside firstRecord..n.
    int Result(int k) const;
    int Moves(int k) const;
};
// The speech reads records back to n - kSceneFactsRecordsBack (and the first when n is 1).
constexpr int kSceneFactsRecordsBack = 4;
// The ending flags the result speech tells apart (every ending, a loss on time included).
constexpr int kSceneEndingMask = 0x3F90;
// Reads the profile's counts and last records; with `withGame` also the game just ended (the
// current node's flags, who moved last, its length, the user's pace and the last score).
SceneFacts ReadSceneFacts(const PlayerHistory& history, bool withGame);

// Where the builders' picks take their 0..100 rolls: the C runtime's generator (as WeightedPick
// itself does) unless a sequence is given; a used-up sequence rolls 0.
class SceneRolls {
  public:
    SceneRolls() = default;
    explicit SceneRolls(std::vector<int> scripted);
    int Next();
    int Used() const { return m_next; }

  private:
    bool m_scripted = false;
    std::vector<int> m_rolls;
    int m_next = 0;
};

// Appends the scene kinds' speech (welcome: kind 0; result: kinds 1 and 2; rating change:
// kind 3) to `out`. Without `rolls` the picks roll the C runtime's generator.
void BuildWelcomeSpeech(SceneScript& out, const SceneFacts& facts, SceneRolls* rolls = nullptr);
void BuildResultSpeech(SceneScript& out, const SceneFacts& facts, SceneRolls* rolls = nullptr);
void BuildRatingChangeSpeech(SceneScript& out, const SceneFacts& facts,
                             SceneRolls* rolls = nullptr);
// The ending speech of a user's resignation that no ending case selects (closing kind -1
// follows it); the result speech does not call it.
void BuildResignationSpeech(SceneScript& out, const SceneFacts& facts, SceneRolls* rolls = nullptr);

// Every clip the builders can have the queen say (op 6, spoken numbers' parts excluded) and
// every clip they can have the King say (op 1): what the sound archives must hold.
std::set<int> SceneQueenClips();
std::set<int> SceneKingClips();
