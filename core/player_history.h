// The player profile: a small binary file in the install folder ("<name>.krx") that holds the
// games recorded, the player's 1000 script variables, and one record per game with the
// player's rating after it, the result, the game's length and the adaptive opponent's rating.
// PlayerHistory loads and extends it; the application holds one current profile.
//
// Nothing the user has is lost by a write cut short: every write of the profile and of its
// backups replaces the file whole (WriteFileReplacing), and a failed record leaves the files
// and the object as they were. A profile that exists but cannot be read is never overwritten.
//
// Every query and write goes to the file of the application's current player name and profile
// extension; loading a profile makes its name the current player name.
#pragma once

#include <bit>
#include <cstdint>
#include <istream>
#include <mutex>
#include <ostream>
#include <string>

#include "core/player_vars.h"
#include "core/script_vars.h"
#include "platform/afx/object.h"

static_assert(std::endian::native == std::endian::little, "profiles are little-endian");

constexpr int kHistoryVarCount = 1000;

struct HistoryHeader {
    std::int16_t games = 0;     // games recorded (n)
    std::int16_t varCount = 0;  // values read from "vars.txt" when the profile was made
    std::int16_t vars[kHistoryVarCount] = {};
};
static_assert(sizeof(HistoryHeader) == 2004);

struct HistoryRecord {
    std::int32_t zero = 0;
    std::int16_t rating = 0;          // the player's rating after this game
    std::int16_t moves = 0;           // the game's length in moves
    std::int16_t result = 0;          // +1 win, 0 draw, -1 loss
    std::int16_t zero2 = 0;           // always 0
    std::int16_t opponentRating = 0;  // the adaptive opponent's rating after this game
    std::int16_t unused = 0;          // written 0, ignored
};
static_assert(sizeof(HistoryRecord) == 16);

// Raw reads and writes of the stored bytes; false when the stream falls short.
bool ReadHistoryHeader(std::istream& in, HistoryHeader* header);
bool WriteHistoryHeader(std::ostream& out, const HistoryHeader& header);
bool ReadHistoryRecord(std::istream& in, HistoryRecord* record);
bool WriteHistoryRecord(std::ostream& out, const HistoryRecord& record);

// The opponent rating record 0 starts from for a starting rating.
int StartingOpponentRating(int rating);

class PlayerHistory : public CObject {
    DECLARE_DYNCREATE(PlayerHistory)

  public:
    // Loads "unnamed.hst"'s profile made for rating 100.
    PlayerHistory();
    PlayerHistory(const char* name, int rating);
    ~PlayerHistory() override;

    // Makes `name` the current player name and reads its profile, or makes the profile for
    // `rating` when none exists. A profile that exists but cannot be read is left as it is (a
    // message says so) and nothing is recorded into it. Leftovers of cut writes are removed.
    virtual void Load(const char* name, int rating);
    // Whether the profile was read or made (false: it could not be read, or not be made).
    bool IsUsable() const { return m_usable; }

    // Adds the game just ended: the last node's game-over flags, whether the user made the
    // last move, the plies played. Rotates the backups ("krx" profiles only), updates both
    // ratings and replaces the profile. False (nothing changed) when it could not be written.
    bool RecordGame(std::uint16_t nodeFlags, bool lastMoverHuman, int plies);
    // Sets the current record's result and moves from the game's ending.
    void SetResultFromGame(std::uint16_t nodeFlags, bool lastMoverHuman, int plies);
    // Sets the current record's ratings from the records before it (games already counted).
    void ApplyRatingUpdate();
    bool SeedVars(const char* fileName);

    int GetGameCount() const;
    void SetGameCount(int games);
    int GetVarCount() const;
    // Variables from 1000 read 0 and are never changed.
    std::int16_t GetVar(int index) const;
    void SetVar(int index, std::int16_t value);

    // These read the file (a missing one answers as a profile made for rating 0).
    HistoryRecord* ReadRecord(int k) const;  // a copy the caller deletes
    int GetRating(int k) const;
    int GetOpponentRating(int k) const;
    int GetResult(int k) const;
    int GetMoveCount(int k) const;
    int GetCurrentRating() const;
    void LoadCurrentRecord(int k);
    int CountResults(int result) const;

    void SetRating(int rating) { m_current.rating = std::int16_t(rating); }
    void SetOpponentRating(int rating) { m_current.opponentRating = std::int16_t(rating); }
    int CurrentOpponentRating() const { return m_current.opponentRating; }
    const HistoryRecord& CurrentRecord() const { return m_current; }

    // The members no one calls: a record's first field, the last record's result, two setters
    // of a copy of the last record, a zero, and a + b x m truncated.
    int ReadRecordZero(int k) const;
    int GetLastResult() const;
    void SetLastRatingCopy(int rating);
    void SetLastResultCopy(int result);
    int Zero() const { return 0; }
    static int Scaled(int a, int b, double m) { return int(a + b * m); }

    // The profile's file, from the install folder, the current player name and extension.
    static std::string ProfilePath();
    static std::string PathWithSuffix(const char* suffix);

    // Tests: called before each step of RecordGame (1..n backup writes, then the profile).
    static void (*s_stepHook)(int step);

    core::PlayerVars& PlayerVarsView() { return m_playerVars; }
    core::ScriptVars& ScriptVarsView() { return m_scriptVars; }

  private:
    struct PlayerVarsAdapter : core::PlayerVars {
        PlayerHistory* owner = nullptr;
        int GetVarCount() const override { return owner->GetVarCount(); }
        int GetVar(int index) const override { return owner->GetVar(index); }
    };
    struct ScriptVarsAdapter : core::ScriptVars {
        PlayerHistory* owner = nullptr;
        int GetVarCount() const override { return kHistoryVarCount; }
        std::int16_t GetVar(int index) const override { return owner->GetVar(index); }
        void SetVar(int index, std::int16_t value) override { owner->SetVar(index, value); }
    };

    // The file's bytes as header and records 0..n (n bounded by the records present); false
    // when it is missing (error 2) or too short or unreadable.
    bool ReadFile(HistoryHeader* header, std::string* records, DWORD* error) const;
    HistoryRecord RecordAt(int k) const;

    HistoryHeader m_header;
    HistoryRecord m_current;
    bool m_usable = false;
    mutable std::mutex m_lock;  // the header's variables against the spool thread
    PlayerVarsAdapter m_playerVars;
    ScriptVarsAdapter m_scriptVars;
};

// Makes `history` the application's current profile (deleting the one before) and registers
// its variables for the screens and the node scripts; null leaves no profile.
void SetCurrentHistory(PlayerHistory* history);

// Deletes the player's files in the install folder: the profile, its backups, the review
// presentations ("<name>-<n>.pre") and the ".tmp" copy; files of players whose names merely
// begin with `name` stay.
void DeletePlayerFiles(const char* name);

// Takes the last recorded game back: `games` is the count after recording it. The first game
// deletes the player's files; later ones restore ".~kr" over the profile and ".~pb" or ".~pw"
// over theirs, each checked for its size first and written whole. Reloads the current profile.
void RestoreLastGameFiles(int games);

// The line count (ending included) of the last game ending the recording hook handled,
// recorded or not; -1 before any and once cleared. The board's game-over handling, which can
// run before the game thread records, waits for it so that the scenes read this game's counts
// and a take-back undoes only a game recorded at this end.
int LastRecordedEnding();
void ClearRecordedEnding();

// The profile's hooks into the game flow and the opponents: recording, the game count the
// colours alternate by, and the ratings and variables the opponents read.
void InstallProfileFlowHooks();
