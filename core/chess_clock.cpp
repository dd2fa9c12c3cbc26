/*
 * Keeps the remaining time of both sides and runs it down on a thread of its own. Other threads
 * put command blocks into the channel; ClockThread takes them out in order and, between them,
 * charges the side to move. A set-up picks the mode and with it the tick operation, which
 * TickWhite and TickBlack then call through m_tick. A charge is the time since m_lastTick, so
 * starts, side switches and resumes must set that mark anew. New times and fallen flags go to the
 * clock view as posted messages.
 */
#include "core/chess_clock.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "core/user_settings.h"
#include "platform/win/window.h"

std::atomic<int> g_clockThreadRunning{0};
// Pause and Resume change this at once, before the clock thread has taken their command.
std::atomic<int> g_clockShownRunning{1};

namespace {

// The steady clock does not jump when the system time is changed, so such a change costs neither
// side any time.
int64_t SteadySeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(steady_clock::now().time_since_epoch()).count();
}

// Posts rather than sends, so the clock thread does not wait for the GUI. The handle is loaded
// once, so the window tested is the window used; without a view the message is dropped.
void PostToClockView(UINT message, WPARAM wParam, LPARAM lParam) {
    if (HWND view = g_hClockView.load())
        PostMessage(view, message, wParam, lParam);
}

// The record the clock uses until the application attaches its own.
core::UserSettings& OwnSettings() {
    static core::UserSettings settings;
    return settings;
}

constexpr int kMaxPeriodMoves = 9999;

CTimeSpan Seconds(int64_t seconds) {
    return CTimeSpan(seconds);
}

int32_t WholeSeconds(CTimeSpan span) {
    return int32_t(span.GetTotalSeconds());
}

}  // namespace

int HmsToSeconds(int hours, int minutes, int seconds) {
    return hours * 3600 + minutes * 60 + seconds;
}

// Stores each count twice: its low byte at 11 or 12, and all 16 bits, low byte first, from 13 or
// 15. For moves1 = 300 (0x012C), byte 11 is 44, byte 13 is 44 and byte 14 is 1. Negative counts
// become 0.
void ClockSettingsArgs::SetMoves(int moves1, int moves2) {
    const int moves[2] = {std::clamp(moves1, 0, 0xFFFF), std::clamp(moves2, 0, 0xFFFF)};
    for (int i = 0; i < 2; ++i) {
        bytes[11 + i] = int8_t(uint8_t(moves[i]));
        bytes[13 + 2 * i] = int8_t(uint8_t(moves[i]));
        bytes[14 + 2 * i] = int8_t(uint8_t(moves[i] >> 8));
    }
}

// Takes the 16-bit count when its low byte agrees with the single byte, otherwise the single byte
// alone. With 44 in byte 11 and 44, 1 in bytes 13 and 14 the result is 300; with 40 in byte 11 and
// zeros in the other two it is 40.
int ClockSettingsArgs::Moves(int which) const {
    const int i = which == 2 ? 1 : 0;
    const int cut = bytes[11 + i];
    const int whole = int(uint8_t(bytes[13 + 2 * i])) | int(uint8_t(bytes[14 + 2 * i])) << 8;
    return (whole & 0xFF) == (cut & 0xFF) ? whole : cut;
}

ChessClock& TheClock() {
    static ChessClock clock;
    return clock;
}

// ---- ClockChannel ----------------------------------------------------------------------------

void ClockChannel::Attach(CRITICAL_SECTION* lock, HANDLE event) {
    m_lock = lock;
    m_event = event;
    m_unread = false;
    m_queue.clear();
}

void ClockChannel::Write(uint8_t code, const uint8_t* args, size_t count) {
    if (!m_lock)
        return;  // no clock thread to read it
    // One byte of the block belongs to the code, so longer arguments are cut; bytes not supplied
    // stay 0.
    count = std::min(count, kBlockBytes - 1);
    std::vector<uint8_t> block(kBlockBytes, 0);
    block[0] = code;
    if (args)
        std::memcpy(block.data() + 1, args, count);
    EnterCriticalSection(m_lock);
    // m_block holds the oldest unread command and m_queue the ones behind it. Overwriting an
    // unread block would lose a command, and the queue keeps them in the order written.
    if (m_unread) {
        m_queue.push_back(std::move(block));
    } else {
        std::memcpy(m_block, block.data(), kBlockBytes);
        m_unread = true;
    }
    LeaveCriticalSection(m_lock);
    SetEvent(m_event);
}

// Takes the oldest command and moves the next queued one into m_block. When nothing is unread it
// returns false and leaves out untouched.
bool ClockChannel::Read(uint8_t out[kBlockBytes]) {
    if (!m_lock)
        return false;
    EnterCriticalSection(m_lock);
    const bool had = m_unread;
    if (had) {
        std::memcpy(out, m_block, kBlockBytes);
        if (m_queue.empty()) {
            m_unread = false;
        } else {
            std::memcpy(m_block, m_queue.front().data(), kBlockBytes);
            m_queue.pop_front();
        }
    }
    LeaveCriticalSection(m_lock);
    return had;
}

// ---- Wiring ----------------------------------------------------------------------------------

ChessClock::ChessClock() {
    m_lastTick = Now();
}

void ChessClock::SetTimeSource(std::function<int64_t()> now) {
    m_now = std::move(now);
}

int64_t ChessClock::Now() const {
    return m_now ? m_now() : SteadySeconds();
}

core::UserSettings& ChessClock::Settings() {
    return m_settings ? *m_settings : OwnSettings();
}

// ---- Set-up ----------------------------------------------------------------------------------

void ChessClock::Reset() {
    // Ticks charge nothing until a set-up has chosen its operation.
    m_tick = &ChessClock::TickNothing;
    m_flag[0] = m_flag[1] = 0;
    m_mode = kClockSuddenDeath;
    m_side = 0;
    m_timedPeriods = -1;
    for (int& moves : m_periodMoves)
        moves = -1;
    for (CTimeSpan& time : m_periodTime)
        time = CTimeSpan();
    m_increment = m_timePerMove = CTimeSpan();
    for (int side = 0; side < 2; ++side) {
        m_remaining[side] = m_used[side] = m_lastCharge[side] = CTimeSpan();
        m_incrementActive[side] = 0;
        m_period[side] = 1;
    }
    // The first start counts as Black's move and brings Black's count to 0.
    m_movesInPeriod[0] = 0;
    m_movesInPeriod[1] = -1;
    // Charges start afresh: the time since the previous game's last tick is no one's.
    m_lastTick = Now();
    // Neither side runs yet, so SideSwitch cannot mistake the first switch for a repeated one.
    m_running = -1;
    Settings()[core::kSetClockRunning] = 1;
}

// The part common to the modes: both sides get the same base time. It leaves m_start alone, so
// callers that need start times set them afterwards.
void ChessClock::SetBase(int mode, TickOperation tick, CTimeSpan base) {
    m_mode = mode;
    m_tick = tick;
    m_periodTime[0] = base;
    m_remaining[0] = m_remaining[1] = base;
}

void ChessClock::SetUpOff() {
    SetBase(kClockNone, &ChessClock::TickNothing, CTimeSpan());
    PostToClockView(UM_CLOCK_OFF, 0, 0);
}

void ChessClock::SetUpSuddenDeath(CTimeSpan base) {
    SetBase(kClockSuddenDeath, &ChessClock::TickSuddenDeath, base);
}

void ChessClock::SetUpFischerMode(CTimeSpan base, CTimeSpan increment) {
    SetBase(kClockFischer, &ChessClock::TickFischer, base);
    m_increment = increment;
}

void ChessClock::SetUpPeriods(int mode, int moves1, CTimeSpan period1, int moves2,
                              CTimeSpan period2, CTimeSpan period3) {
    SetBase(mode, &ChessClock::TickPeriods, period1);
    // TickPeriods treats periods up to this number as timed, so the number of a period mode must
    // be two more than its count of timed periods.
    m_timedPeriods = mode - 2;
    m_periodMoves[0] = moves1;
    m_periodMoves[1] = moves2;
    m_periodMoves[2] = 120;
    m_periodTime[1] = period2;
    m_periodTime[2] = period3;
}

void ChessClock::SetUpHourGlass(CTimeSpan base) {
    SetBase(kClockHourGlass, &ChessClock::TickHourGlass, base);
}

void ChessClock::SetUpTimePerMove(CTimeSpan base) {
    SetBase(kClockTimePerMove, &ChessClock::TickSuddenDeath, base);
    // Every side switch refills both sides from this, so it must hold the base from the start.
    m_timePerMove = base;
}

void ChessClock::SetUpFromSettings() {
    core::UserSettings& s = Settings();
    // A new game's set-up: flags, periods and counts of the previous game go.
    Reset();
    const CTimeSpan p1 = Seconds(s[core::kSetPeriod1Time]);
    const CTimeSpan p2 = Seconds(s[core::kSetPeriod2Time]);
    const CTimeSpan p3 = Seconds(s[core::kSetPeriod3Time]);
    const CTimeSpan increment = Seconds(s[core::kSetIncrement]);
    // Move counts from the file, kept where the moves-left count cannot overflow; -1 is unset.
    const int moves1 = std::clamp(s[core::kSetPeriod1Moves], -1, kMaxPeriodMoves);
    const int moves2 = std::clamp(s[core::kSetPeriod2Moves], -1, kMaxPeriodMoves);
    switch (s[core::kSetClockMode]) {
        case kClockSuddenDeath:
            SetUpSuddenDeath(p1);
            break;
        case kClockFischer:
            SetUpFischerMode(p1, increment);
            break;
        case kClockOnePeriod:
        case kClockTwoPeriods:
        case kClockThreePeriods:
            SetUpPeriods(s[core::kSetClockMode], moves1, p1, moves2, p2, p3);
            break;
        case kClockHourGlass:
            SetUpHourGlass(p1);
            break;
        case kClockTimePerMove:
            SetUpTimePerMove(p1);
            break;
        default:
            SetUpOff();
            break;
    }
    // The separate start times replace the base that the mode's set-up gave both sides, so White
    // and Black can begin with different times.
    m_start[0] = m_remaining[0] = Seconds(s[core::kSetWhiteStartTime]);
    m_start[1] = m_remaining[1] = Seconds(s[core::kSetBlackStartTime]);
    // The refill was taken from period 1's time; it has to follow White's start time, or the first
    // side switch would bring the old base back.
    if (m_mode == kClockTimePerMove)
        m_timePerMove = m_remaining[0];
}

void ChessClock::SetUpFischer(int minutes, int incrementSeconds) {
    Reset();
    const CTimeSpan base = Seconds(int64_t(minutes) * 60);
    SetUpFischerMode(base, Seconds(incrementSeconds));
    m_start[0] = m_start[1] = base;
    PostToClockView(UM_CLOCK_RESET, 0, 0);
}

void ChessClock::SetUpSuddenDeathPair() {
    Reset();
    const CTimeSpan user(30 * 60), other(3 * 60);
    SetUpSuddenDeath(user);
    // If White is the local user, White gets 1800 seconds and Black 180; otherwise, also when no
    // query is set, it is the other way round.
    const bool whiteUser = m_query.whiteIsLocalUser && m_query.whiteIsLocalUser();
    m_start[0] = m_remaining[0] = whiteUser ? user : other;
    m_start[1] = m_remaining[1] = whiteUser ? other : user;
}

void ChessClock::SetUpNone() {
    Reset();
    m_mode = kClockNone;
    m_tick = &ChessClock::TickNothing;
    PostToClockView(UM_CLOCK_RESET, 0, 0);
}

// Cases are tried in order: an adaptive opponent changes nothing, clock source 0 uses the stored
// settings, two users or a network game get 30 minutes plus 30 seconds a move, a game with the
// first-game flag gets the unequal pair, and the remaining games get 3 minutes plus 3 seconds.
void ChessClock::SetUpForGame() {
    // A query that was not supplied counts as false; calling an empty std::function would throw.
    auto holds = [](const std::function<bool()>& f) { return f && f(); };
    if (holds(m_query.adaptiveType1))
        return;  // the adaptive opponent keeps the clock of the previous game
    core::UserSettings& s = Settings();
    if (s[core::kSetClockSource] == 0) {
        SetUpFromSettings();
    } else if (holds(m_query.twoUsersOrNetwork)) {
        SetUpFischer(30, 30);
    } else if (!holds(m_query.firstGameFlag)) {
        // The values go into the record first and are set up from there, so the record matches the
        // clock of the game.
        s[core::kSetClockMode] = kClockFischer;
        s[core::kSetPeriod1Time] = 180;
        s[core::kSetPeriod2Time] = s[core::kSetPeriod3Time] = 0;
        s[core::kSetIncrement] = 3;
        s[core::kSetWhiteStartTime] = s[core::kSetBlackStartTime] = 180;
        s[core::kSetPeriod1Moves] = s[core::kSetPeriod2Moves] = 0;
        SetUpFromSettings();
    } else {
        SetUpSuddenDeathPair();
    }
    PostToClockView(UM_CLOCK_RESET, 0, 0);
}

// Takes period2 before moves2, unlike SetUpPeriods, so arguments cannot be passed straight through
// in the same order.
void ChessClock::SetUp(int mode, int moves1, CTimeSpan period1, CTimeSpan period2, int moves2,
                       CTimeSpan period3, CTimeSpan increment) {
    switch (mode) {
        case kClockNone:
            SetUpOff();
            break;
        case kClockSuddenDeath:
            SetUpSuddenDeath(period1);
            break;
        case kClockFischer:
            SetUpFischerMode(period1, increment);
            break;
        case kClockOnePeriod:
        case kClockTwoPeriods:
        case kClockThreePeriods:
            SetUpPeriods(mode, moves1, period1, moves2, period2, period3);
            break;
        case kClockHourGlass:
            SetUpHourGlass(period1);
            break;
        case kClockTimePerMove:
            SetUpTimePerMove(period1);
            break;
        default:
            break;
    }
    Settings()[core::kSetClockRunning] = 1;
    PostToClockView(UM_CLOCK_RESET, 0, 0);
}

void ChessClock::ApplyReceivedSettings(const ClockSettingsArgs& args) {
    const int8_t* a = args.bytes;  // a[0] is byte 1 of the block
    // Source 0 makes a later SetUpForGame use the settings written back below.
    Settings()[core::kSetClockSource] = 0;
    Reset();
    const int mode = a[0];
    // Hours, minutes and seconds take one byte each: 1, 30, 0 gives 5400 seconds.
    const CTimeSpan p1 = Seconds(HmsToSeconds(a[2], a[3], a[4]));
    const CTimeSpan p2 = Seconds(HmsToSeconds(a[5], a[6], a[7]));
    const CTimeSpan p3 = Seconds(HmsToSeconds(a[8], a[9], a[10]));
    CTimeSpan base = p1;
    switch (mode) {
        case kClockNone:
            SetUpOff();
            break;
        case kClockSuddenDeath:
            SetUpSuddenDeath(p1);
            break;
        case kClockFischer:
            // This mode has no second period, so the bytes of period 2 carry the increment as
            // minutes and seconds: 0, 5 is five seconds.
            SetUpFischerMode(p1, Seconds(HmsToSeconds(0, a[5], a[6])));
            break;
        case kClockOnePeriod:
        case kClockTwoPeriods:
        case kClockThreePeriods:
            SetUpPeriods(mode, args.Moves(1), p1, args.Moves(2), p2, p3);
            break;
        case kClockHourGlass:
            // Here the first two time bytes are minutes and seconds, not hours and minutes: 5, 0
            // gives 300 seconds. base is changed too, so that the start times below agree with it.
            base = Seconds(HmsToSeconds(0, a[2], a[3]));
            SetUpHourGlass(base);
            break;
        case kClockTimePerMove:
            SetUpTimePerMove(p1);
            break;
        default:
            break;
    }
    m_start[0] = m_start[1] = base;
    // Must follow the start times, which it copies into the record.
    WriteSettingsBack();
    // Must follow Reset, which sets this to 1 whatever the mode.
    Settings()[core::kSetClockRunning] = mode != kClockNone ? 1 : 0;
    PostTimes();
}

void ChessClock::WriteSettingsBack() {
    core::UserSettings& s = Settings();
    s[core::kSetClockMode] = m_mode;
    s[core::kSetPeriod1Time] = WholeSeconds(m_periodTime[0]);
    s[core::kSetPeriod2Time] = WholeSeconds(m_periodTime[1]);
    s[core::kSetPeriod3Time] = WholeSeconds(m_periodTime[2]);
    s[core::kSetIncrement] = WholeSeconds(m_increment);
    s[core::kSetWhiteStartTime] = WholeSeconds(m_start[0]);
    s[core::kSetBlackStartTime] = WholeSeconds(m_start[1]);
    // Counts the mode does not use are still -1 from Reset, and SetUpFromSettings accepts -1 as
    // unset.
    s[core::kSetPeriod1Moves] = m_periodMoves[0];
    s[core::kSetPeriod2Moves] = m_periodMoves[1];
}

// ---- Getters and setters ---------------------------------------------------------------------

CTimeSpan ChessClock::GetPeriodTime(int period) const {
    return period >= 1 && period <= 3 ? m_periodTime[period - 1] : CTimeSpan();
}

int ChessClock::GetPeriodMoves(int period) const {
    return period >= 1 && period <= 3 ? m_periodMoves[period - 1] : -1;
}

// Counts down within the current period: with 40 moves in period 1 and 12 made, 28 are left. Modes
// without move periods give -1.
int ChessClock::MovesLeftInPeriod(int side) const {
    const int made = m_movesInPeriod[side];
    const int period = m_period[side];
    switch (m_mode) {
        case kClockOnePeriod:
            return period == 1 ? m_periodMoves[0] - made : 120;
        case kClockTwoPeriods:
            return period <= 2 ? m_periodMoves[period - 1] - made : 120;
        case kClockThreePeriods:
            // The third timed period lasts as many moves as the second, as the tick counts it.
            if (period <= 2)
                return m_periodMoves[period - 1] - made;
            return period == 3 ? m_periodMoves[1] - made : 120;
        default:
            return -1;
    }
}

// Moves the start time as well as the remaining time, also in the record, so a later
// SetUpFromSettings begins from the new value.
void ChessClock::SetWhiteTime(CTimeSpan span) {
    m_start[0] = m_remaining[0] = span;
    Settings()[core::kSetWhiteStartTime] = WholeSeconds(span);
}

void ChessClock::SetBlackTime(CTimeSpan span) {
    m_start[1] = m_remaining[1] = span;
    Settings()[core::kSetBlackStartTime] = WholeSeconds(span);
}

// The game's own answer comes first. Without a query the side last started by SideSwitch is used,
// and White before any switch.
int ChessClock::GameSideToMove() const {
    if (m_query.sideToMove)
        return m_query.sideToMove() ? 1 : 0;
    return m_running == 1 ? 1 : 0;
}

// ---- Ticking ---------------------------------------------------------------------------------

void ChessClock::TickWhite() {
    m_side = 0;
    (this->*m_tick)();
}

void ChessClock::TickBlack() {
    m_side = 1;
    (this->*m_tick)();
}

// Takes the whole seconds since m_lastTick from the side's time. With 5 seconds left, a mark of
// 100 and a reading of 101, 4 remain. Ticks come several times a second, so many charge 0; as the
// mark moves to the reading just used, no second is lost or charged twice. False means the flag is
// down, and the callers then skip their period step.
bool ChessClock::Charge(int side) {
    const int64_t now = Now();
    const CTimeSpan elapsed(now - m_lastTick);
    m_lastCharge[side] = elapsed;
    if (m_mode >= kClockFischer && m_mode <= kClockThreePeriods)
        m_used[side] += elapsed;
    m_remaining[side] -= elapsed;
    // What one side spends the other gains, so the sum of both times stays the same until a flag
    // falls.
    if (m_mode == kClockHourGlass)
        m_remaining[1 - side] += elapsed;
    if (m_remaining[side] <= CTimeSpan()) {
        FlagFall(side);
        return false;
    }
    m_lastTick = now;
    return true;
}

void ChessClock::TickSuddenDeath() {
    Charge(m_side);
}

void ChessClock::TickHourGlass() {
    Charge(m_side);
}

void ChessClock::TickFischer() {
    const int s = m_side;
    if (!Charge(s))
        return;
    // The first tick of a side's second turn switches its increment on, so the first move earns
    // none. With 180 seconds, an increment of 3 and two moves of 10 seconds each, the side has 170
    // after the first and 163 after the second.
    if (m_period[s] == 1 && m_movesInPeriod[s] >= 1) {
        m_movesInPeriod[s] = 0;
        m_incrementActive[s] = 1;
        m_period[s] = 2;
    }
}

// The period changes on the side's own tick, at the start of the turn after its last move of the
// period. With 40 moves in period 1, the 40th brings the count to 40, and the next tick for that
// side loads the new time and starts the count at 0.
void ChessClock::TickPeriods() {
    const int s = m_side;
    if (!Charge(s))
        return;
    const int period = m_period[s];
    if (period > m_timedPeriods)
        return;  // the rest of the game
    // Period 3 of the three-period mode ends after as many moves as period 2.
    const int movesToEnd = m_periodMoves[std::min(period, 2) - 1];
    if (m_movesInPeriod[s] < movesToEnd)
        return;
    // The next period's time replaces what is left; the rest of the game runs on period 3's.
    const int next = period + 1;
    m_used[s] = CTimeSpan();
    m_remaining[s] = m_periodTime[std::min(next, 3) - 1];
    // In this mode period 2 is already the rest of the game, so period 3's time replaces the
    // period 2 time just loaded.
    if (m_timedPeriods == 1)
        m_remaining[s] = m_periodTime[2];
    m_movesInPeriod[s] = 0;
    m_period[s] = next;
}

// Ends the mover's turn and starts the other side's time. The increment is added and the move
// counted here, while the ticks decide from that count when a period ends.
void ChessClock::SideSwitch(int mover) {
    const int runs = 1 - mover;
    if (m_running == runs)
        return;  // that side's time runs already: no move was made
    if (m_incrementActive[mover])
        m_remaining[mover] += m_increment;
    m_movesInPeriod[mover] += 1;
    if (m_mode == kClockTimePerMove)
        m_remaining[0] = m_remaining[1] = m_timePerMove;
    // Without a new mark, the mover's time since the last tick would be charged to the opponent.
    m_lastTick = Now();
    m_running = runs;
    PostTimes();
}

// The flag message goes out once per side until Reset clears the flags, although later ticks can
// come here again. The time is held at zero instead of going negative.
void ChessClock::FlagFall(int side) {
    if (!m_flag[side]) {
        m_flag[side] = 1;
        PostToClockView(UM_CLOCK_FLAG, WPARAM(side), 0);
    }
    m_remaining[side] = CTimeSpan();
    // With one flag down the other side's time runs on; ticking ends when both are down, or at the
    // first fall in hourglass mode.
    if ((m_flag[0] && m_flag[1]) || m_mode == kClockHourGlass)
        m_tick = &ChessClock::TickNothing;
}

void ChessClock::PauseTicking() {
    if (m_paused)
        return;  // a second pause would save a span that includes the first
    // Keeps the time used but not yet charged, so that the resume can hand it back. With a mark of
    // 100, a pause at 101 and a resume at 161, the mark becomes 160 and the next charge is 1
    // second, not 61.
    m_lastElapsed = CTimeSpan(Now() - m_lastTick);
    m_paused = true;
}

void ChessClock::ResumeTicking() {
    if (!m_paused)
        return;
    m_lastTick = Now() - m_lastElapsed.GetTotalSeconds();
    m_paused = false;
}

// Only asks for the pause: IsPaused changes when the clock thread acts on the command, so a caller
// that depends on it has to wait.
void ChessClock::Pause() {
    if (m_channel)
        m_channel->Write(kClockCmdPause);
    g_clockShownRunning = 0;
}

void ChessClock::Resume() {
    if (m_channel)
        m_channel->Write(kClockCmdResume);
    g_clockShownRunning = 1;
}

void ChessClock::PostTime(int side) {
    // By value: the clock thread charges the field again before the GUI reads the message.
    PostToClockView(UM_CLOCK_TIME, WPARAM(side), LPARAM(m_remaining[side].GetTotalSeconds()));
}

// Sends the side in the first argument byte and the seconds in the next four, lowest byte first:
// 300 becomes 44, 1, 0, 0. Negative times are sent as 0. ActOnCommand puts the bytes together in
// the same order.
void ChessClock::SendSetTime(ClockChannel& channel, int side, CTimeSpan span) {
    const int64_t seconds = std::clamp<int64_t>(span.GetTotalSeconds(), 0, INT32_MAX);
    uint8_t args[5] = {uint8_t(side ? 1 : 0)};
    for (int i = 0; i < 4; ++i)
        args[1 + i] = uint8_t(uint64_t(seconds) >> (8 * i));
    channel.Write(kClockCmdSetTime, args, sizeof args);
}

void ChessClock::PostTimes() {
    PostTime(0);
    PostTime(1);
}

// ---- The clock thread ------------------------------------------------------------------------

namespace {

// Acts on one command; false on quit.
bool ActOnCommand(ChessClock& clock, const uint8_t* block) {
    switch (block[0]) {
        case kClockCmdSetUpForGame:
            clock.SetUpForGame();
            clock.PostTimes();
            break;
        case kClockCmdWhiteRuns:
            // White's time runs because Black has moved, so the mover passed is the opposite side.
            clock.SideSwitch(1);
            break;
        case kClockCmdBlackRuns:
            clock.SideSwitch(0);
            break;
        case kClockCmdQuit:
            return false;
        case kClockCmdPostTimes:
            clock.PostTimes();
            break;
        case kClockCmdSettings: {
            ClockSettingsArgs args;
            std::memcpy(args.bytes, block + 1, sizeof args.bytes);
            clock.ApplyReceivedSettings(args);
            // A pause still in force would keep the new clock from ticking.
            clock.ResumeTicking();
            break;
        }
        case kClockCmdPause:
            clock.PauseTicking();
            break;
        case kClockCmdResume:
            clock.ResumeTicking();
            break;
        case kClockCmdSetTime: {
            int64_t seconds = 0;
            for (int i = 0; i < 4; ++i)
                seconds |= int64_t(block[2 + i]) << (8 * i);
            if (block[1])
                clock.SetBlackTime(CTimeSpan(seconds));
            else
                clock.SetWhiteTime(CTimeSpan(seconds));
            clock.PostTimes();
            break;
        }
        default:
            break;
    }
    return true;
}

// Before the first move: every command but a side switch is acted on without ticking. The
// first side switch, whichever it is, counts as Black's move (White's time runs). False on quit.
bool WaitForFirstMove(ChessClock& clock, ClockChannel& channel) {
    uint8_t block[ClockChannel::kBlockBytes];
    for (;;) {
        // Nothing is charged before the first move, so the thread can sleep until a command
        // arrives.
        WaitForSingleObject(channel.Event(), INFINITE);
        while (channel.Read(block)) {
            if (block[0] == kClockCmdWhiteRuns || block[0] == kClockCmdBlackRuns) {
                // The mover is given as Black for either command, which raises Black's count from
                // -1 to 0.
                clock.SideSwitch(1);
                return true;
            }
            if (!ActOnCommand(clock, block))
                return false;
        }
    }
}

}  // namespace

UINT ClockThread(LPVOID param) {
    auto* context = static_cast<ClockThreadContext*>(param);
    ChessClock& clock = *context->clock;
    ClockChannel& channel = *context->channel;
    g_clockThreadRunning = 1;
    bool running = WaitForFirstMove(clock, channel);
    uint8_t block[ClockChannel::kBlockBytes];
    while (running) {
        // A command wakes the thread at once; otherwise it ticks about every quarter second.
        if (WaitForSingleObject(channel.Event(), 250) == WAIT_OBJECT_0) {
            // Several writes can leave the event signalled just once, so one wake-up reads until
            // the channel is empty.
            while (running && channel.Read(block))
                running = ActOnCommand(clock, block);
            if (!running)
                break;
        }
        // A pause stops the charging but not the reading of commands, or the resume could not
        // arrive.
        if (!clock.IsPaused()) {
            const int side = clock.GameSideToMove();
            if (side == 0)
                clock.TickWhite();
            else
                clock.TickBlack();
            clock.PostTime(side);
            // The other side's time is posted too, since a charge in hourglass mode changes both.
            clock.PostTime(1 - side);
        }
        Sleep(0);
    }
    g_clockThreadRunning = 0;
    return 0;
}
