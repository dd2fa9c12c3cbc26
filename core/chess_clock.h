// The chess clock of the game and the thread that runs it.
//
// One process-wide `ChessClock` (TheClock()) counts both sides' times in whole seconds. The
// game-loop thread tells the clock thread whose time runs through the clock command block
// (`ClockChannel`); the clock thread ticks every 250 ms, charges the running side and posts both
// remaining times to the clock view (g_hClockView, 0 while there is none).
//
// Time is read from a steady clock, so a change of the system time never charges a side. Tests
// inject their own time source (SetTimeSource).
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "core/window_handles.h"
#include "platform/afx/time_span.h"
#include "platform/win/kernel.h"

namespace core {
class UserSettings;
}

// Messages to the clock view.
constexpr UINT UM_CLOCK_RESET = 0x415;  // a new set-up: captions from the mode
constexpr UINT UM_CLOCK_TIME = 0x417;   // wParam side, lParam its remaining whole seconds
constexpr UINT UM_CLOCK_FLAG = 0x418;   // wParam side whose flag fell
constexpr UINT UM_CLOCK_OFF = 0x437;    // no clock

// The clock modes.
enum ClockMode : int32_t {
    kClockNone = 0,
    kClockSuddenDeath = 1,
    kClockFischer = 2,
    kClockOnePeriod = 3,
    kClockTwoPeriods = 4,
    kClockThreePeriods = 5,
    kClockHourGlass = 6,
    kClockTimePerMove = 7,
};

// The clock commands.
enum ClockCommand : uint8_t {
    kClockCmdSetUpForGame = 0,
    kClockCmdWhiteRuns = 2,  // Black has moved
    kClockCmdBlackRuns = 3,  // White has moved
    kClockCmdQuit = 5,
    kClockCmdPostTimes = 6,
    kClockCmdSettings = 7,  // arguments in bytes 1-17 (ClockSettingsArgs)
    kClockCmdPause = 8,
    kClockCmdResume = 9,
    kClockCmdSetTime = 10,  // byte 1 the side, bytes 2-5 its new time in seconds (little-endian)
};

// The clock command block: byte 0 the command, bytes 1-19 its arguments. Written under the clock
// lock; "ClockEvent" wakes the clock thread. A command written while the previous one is still
// unread waits behind it, so no side switch (and no increment) is lost.
class ClockChannel {
  public:
    static constexpr size_t kBlockBytes = 20;

    // The lock and the auto-reset event of the application (both must outlive the channel's use).
    void Attach(CRITICAL_SECTION* lock, HANDLE event);
    HANDLE Event() const { return m_event; }
    // Writes a command with up to 19 argument bytes and sets the event.
    void Write(uint8_t code, const uint8_t* args = nullptr, size_t count = 0);
    // The clock thread's read: copies the unread block (and moves the next queued command into
    // it). False when nothing is unread.
    bool Read(uint8_t out[kBlockBytes]);

  private:
    CRITICAL_SECTION* m_lock = nullptr;
    HANDLE m_event = nullptr;
    uint8_t m_block[kBlockBytes] = {};
    bool m_unread = false;
    std::deque<std::vector<uint8_t>> m_queue;
};

// Bytes 1-19 of a settings command (signed): 1 mode; 2 the count of value bytes that follow; 3-5
// hours, minutes, seconds of period 1 (hour glass: minutes and seconds in 3 and 4); 6-8 period 2
// (Fischer: the increment's minutes and seconds in 6 and 7); 9-11 period 3; 12 moves in period
// 1; 13 moves in period 2. A move count can reach 500, more than a byte holds, so bytes 14-15 and
// 16-17 carry the two counts whole (unsigned 16-bit, little-endian) beside their cut bytes.
struct ClockSettingsArgs {
    int8_t bytes[19] = {};

    // Writes both counts: the cut bytes 12 and 13 and the whole ones.
    void SetMoves(int moves1, int moves2);
    // Period 1's or 2's count (which 1 or 2): the whole value when it agrees with the cut byte,
    // else the cut byte as it stands (a sender that wrote only bytes 12 and 13).
    int Moves(int which) const;
};

// What the clock needs to know about the game; the game flow fills it in. Empty functions
// answer false (and the running side for the side to move).
struct ClockGameQuery {
    std::function<bool()> adaptiveType1;      // either player is the adaptive opponent of type 1
    std::function<bool()> twoUsersOrNetwork;  // two local users, or a network game
    std::function<bool()> whiteIsLocalUser;
    std::function<bool()> firstGameFlag;  // the application's first-game flag is set
    std::function<int()> sideToMove;      // the game's side to move, 0 White, 1 Black
};

class ChessClock {
  public:
    ChessClock();

    // ---- Wiring -------------------------------------------------------------------------------
    // The settings the clock reads and writes back (defaults to a record of its own).
    void AttachSettings(core::UserSettings* settings) { m_settings = settings; }
    // Where Pause and Resume write their commands.
    void AttachChannel(ClockChannel* channel) { m_channel = channel; }
    void SetGameQuery(ClockGameQuery query) { m_query = std::move(query); }
    // Steady whole seconds; null restores the process's steady clock.
    void SetTimeSource(std::function<int64_t()> now);
    int64_t Now() const;

    // ---- Set-up -------------------------------------------------------------------------------
    void Reset();
    void SetUpOff();  // posts UM_CLOCK_OFF
    void SetUpSuddenDeath(CTimeSpan base);
    void SetUpFischerMode(CTimeSpan base, CTimeSpan increment);
    // Modes 3, 4, 5; period 3's moves are 120.
    void SetUpPeriods(int mode, int moves1, CTimeSpan period1, int moves2, CTimeSpan period2,
                      CTimeSpan period3);
    void SetUpHourGlass(CTimeSpan base);
    void SetUpTimePerMove(CTimeSpan base);

    void SetUpFromSettings();
    void SetUpFischer(int minutes, int incrementSeconds);
    void SetUpSuddenDeathPair();
    void SetUpNone();
    void SetUpForGame();
    // A set-up without a reset (the network peer's clock).
    void SetUp(int mode, int moves1, CTimeSpan period1, CTimeSpan period2, int moves2,
               CTimeSpan period3, CTimeSpan increment);
    void ApplyReceivedSettings(const ClockSettingsArgs& args);

    // ---- Getters ------------------------------------------------------------------------------
    int GetMode() const { return m_mode; }
    CTimeSpan GetWhiteStart() const { return m_start[0]; }
    CTimeSpan GetBlackStart() const { return m_start[1]; }
    CTimeSpan GetWhiteTime() const { return m_remaining[0]; }
    CTimeSpan GetBlackTime() const { return m_remaining[1]; }
    CTimeSpan GetIncrement() const { return m_increment; }
    CTimeSpan GetTimePerMove() const { return m_timePerMove; }
    CTimeSpan GetPeriodTime(int period) const;  // 1..3
    int GetPeriodMoves(int period) const;       // 1..3
    int GetCurrentPeriod(int side) const { return m_period[side]; }
    bool HasFlagFallen(int side) const { return m_flag[side] != 0; }
    // Moves the side has left in its period; -1 unless a period mode runs.
    int MovesLeftInPeriod(int side) const;

    void SetWhiteTime(CTimeSpan span);
    void SetBlackTime(CTimeSpan span);

    // ---- Running ------------------------------------------------------------------------------
    void TickWhite();
    void TickBlack();
    // A side has moved: the other side's time runs. A switch to the side whose time already
    // runs counts nothing (the turn loop repeats its command on every pass).
    void SideSwitch(int mover);
    // The clock thread's pause and resume.
    void PauseTicking();
    void ResumeTicking();
    bool IsPaused() const { return m_paused; }
    // The side whose time runs, or -1 before the first switch of a set-up.
    int RunningSide() const { return m_running; }
    int GameSideToMove() const;

    // Clock commands 8 and 9 (any thread).
    void Pause();
    void Resume();
    void PostTimes();
    // Posts UM_CLOCK_TIME for the side with its remaining seconds.
    void PostTime(int side);
    // Writes clock command 10: the side's time is set on the clock thread, between two ticks.
    static void SendSetTime(ClockChannel& channel, int side, CTimeSpan span);
    void FlagFall(int side);

  private:
    using TickOperation = void (ChessClock::*)();
    void TickNothing() {}
    void TickSuddenDeath();
    void TickFischer();
    void TickPeriods();
    void TickHourGlass();
    bool Charge(int side);  // false after a flag fall
    void SetBase(int mode, TickOperation tick, CTimeSpan base);
    void WriteSettingsBack();
    core::UserSettings& Settings();

    // Fields by role, as the clock keeps them.
    int64_t m_lastTick = 0;
    CTimeSpan m_lastElapsed;
    int32_t m_side = 0;
    int32_t m_mode = kClockSuddenDeath;
    int32_t m_timedPeriods = -1;
    int32_t m_periodMoves[3] = {-1, -1, -1};
    CTimeSpan m_periodTime[3];
    int32_t m_flag[2] = {};
    CTimeSpan m_increment;
    CTimeSpan m_timePerMove;
    CTimeSpan m_start[2];
    CTimeSpan m_remaining[2];
    CTimeSpan m_used[2];
    int32_t m_incrementActive[2] = {};
    CTimeSpan m_lastCharge[2];
    int32_t m_period[2] = {1, 1};
    int32_t m_movesInPeriod[2] = {0, -1};
    TickOperation m_tick = &ChessClock::TickNothing;

    // Read by other threads while the clock thread writes them.
    std::atomic<int> m_running{-1};
    std::atomic<bool> m_paused{false};
    core::UserSettings* m_settings = nullptr;
    ClockChannel* m_channel = nullptr;
    ClockGameQuery m_query;
    std::function<int64_t()> m_now;
};

// The process-wide clock.
ChessClock& TheClock();

int HmsToSeconds(int hours, int minutes, int seconds);

// Set by the clock thread while it runs (the game control's pause and resume look at it).
extern std::atomic<int> g_clockThreadRunning;
// Whether the clock is shown running (the clock view reads it; pause and resume write it).
extern std::atomic<int> g_clockShownRunning;

// What the clock thread runs on.
struct ClockThreadContext {
    ChessClock* clock = nullptr;
    ClockChannel* channel = nullptr;
};

// The clock thread. `param` is a ClockThreadContext*, which must outlive the thread. It ends on
// the quit command (5), whatever it is waiting for.
UINT ClockThread(LPVOID param);
