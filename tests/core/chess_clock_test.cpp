#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <string>
#include <vector>

#include "core/chess_clock.h"
#include "core/user_settings.h"
#include "platform/win/window.h"

namespace {

constexpr int kWhite = 0;
constexpr int kBlack = 1;

// A window on the test thread that keeps what the clock posts to the clock view.
class ClockViewRecorder : public win::WindowObject {
  public:
    ClockViewRecorder() { g_hClockView = win::AttachWindow(this); }
    ~ClockViewRecorder() override {
        g_hClockView = nullptr;
        win::DetachWindow(Handle());
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == UM_CLOCK_TIME)
            times[wParam ? 1 : 0].push_back(int64_t(lParam));
        else
            others.push_back({message, wParam});
        return 0;
    }
    void Drain() {
        MSG msg;
        while (PeekMessage(&msg, Handle(), 0, 0, PM_REMOVE))
            DispatchMessage(&msg);
    }
    int Count(UINT message, WPARAM side = WPARAM(-1)) {
        Drain();
        int n = 0;
        for (const auto& [m, w] : others)
            n += m == message && (side == WPARAM(-1) || w == side);
        return n;
    }

    std::vector<int64_t> times[2];
    std::vector<std::pair<UINT, WPARAM>> others;
};

class ChessClockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        clock.SetTimeSource([this] { return now.load(); });
        clock.AttachSettings(&settings);
    }

    // The clock thread's first command: White's time starts.
    void Start() { clock.SideSwitch(kBlack); }
    // `side` thinks for `seconds`, ticked once a second as the thread's ticks see it.
    void Think(int side, int seconds) {
        for (int i = 0; i < seconds; ++i) {
            ++now;
            side == kWhite ? clock.TickWhite() : clock.TickBlack();
        }
    }
    // `side` thinks, then moves.
    void Play(int side, int seconds) {
        Think(side, seconds);
        clock.SideSwitch(side);
    }
    int64_t White() const { return clock.GetWhiteTime().GetTotalSeconds(); }
    int64_t Black() const { return clock.GetBlackTime().GetTotalSeconds(); }

    std::atomic<int64_t> now{1000};
    core::UserSettings settings;
    ChessClock clock;
    ClockViewRecorder view;
};

TEST_F(ChessClockTest, FischerGivesNoIncrementForTheFirstMoveAndTheWholeOneLater) {
    clock.SetUpFischer(5, 10);
    EXPECT_EQ(clock.GetWhiteStart().GetTotalSeconds(), 300);
    EXPECT_EQ(view.Count(UM_CLOCK_RESET), 1);
    Start();
    Play(kWhite, 20);
    EXPECT_EQ(White(), 280);
    Play(kBlack, 30);
    EXPECT_EQ(Black(), 270);
    Play(kWhite, 5);
    EXPECT_EQ(White(), 285);  // 280 - 5 + 10
    Play(kBlack, 100);        // however long it took
    EXPECT_EQ(Black(), 180);
    Play(kWhite, 0);
    EXPECT_EQ(White(), 295);
}

TEST_F(ChessClockTest, RepeatedSideSwitchCountsOneMove) {
    clock.SetUpFischer(5, 10);
    Start();
    Play(kWhite, 1);
    Play(kBlack, 1);
    Play(kWhite, 1);
    // The turn loop writes its command on every pass: only the first switch is a move.
    for (int i = 0; i < 3; ++i)
        clock.SideSwitch(kWhite);
    EXPECT_EQ(White(), 308);
}

TEST_F(ChessClockTest, HourGlassMovesTimeToTheOtherSideAndAFlagStopsIt) {
    clock.SetUpHourGlass(CTimeSpan(60));
    Start();
    Think(kWhite, 10);
    EXPECT_EQ(White(), 50);
    EXPECT_EQ(Black(), 70);
    clock.SideSwitch(kWhite);
    Think(kBlack, 75);
    EXPECT_TRUE(clock.HasFlagFallen(kBlack));
    EXPECT_EQ(view.Count(UM_CLOCK_FLAG, kBlack), 1);
    EXPECT_EQ(Black(), 0);
    const int64_t white = White();
    clock.SideSwitch(kBlack);
    Think(kWhite, 30);  // stopped for good
    EXPECT_EQ(White(), white);
    EXPECT_FALSE(clock.HasFlagFallen(kWhite));
}

TEST_F(ChessClockTest, SuddenDeathFlagsEachSideOnceAndStopsWhenBothFell) {
    clock.SetUpSuddenDeath(CTimeSpan(10));
    Start();
    Think(kWhite, 15);
    EXPECT_TRUE(clock.HasFlagFallen(kWhite));
    EXPECT_EQ(White(), 0);
    EXPECT_EQ(view.Count(UM_CLOCK_FLAG, kWhite), 1);  // not again on the later ticks
    clock.SideSwitch(kWhite);
    Think(kBlack, 4);
    EXPECT_EQ(Black(), 6);
    Think(kBlack, 6);
    EXPECT_EQ(view.Count(UM_CLOCK_FLAG, kBlack), 1);
    clock.SideSwitch(kBlack);
    Think(kWhite, 5);
    EXPECT_EQ(view.Count(UM_CLOCK_FLAG), 2);
}

TEST_F(ChessClockTest, TimePerMoveRefillsBothSidesOnEveryMove) {
    clock.SetUpTimePerMove(CTimeSpan(10));
    Start();
    Play(kWhite, 8);
    EXPECT_EQ(White(), 10);
    EXPECT_EQ(Black(), 10);
    Play(kBlack, 9);
    EXPECT_FALSE(clock.HasFlagFallen(kBlack));
    EXPECT_EQ(Black(), 10);
    Think(kWhite, 10);
    EXPECT_TRUE(clock.HasFlagFallen(kWhite));
}

TEST_F(ChessClockTest, PeriodsHandOverTheNextPeriodsTimeAfterTheirMoves) {
    // White makes its moves in 1 s each, Black at once; after each move the table gives White's
    // remaining time on its next tick, its period and the moves it has left there.
    struct Step {
        int64_t remaining;
        int period;
        int movesLeft;
    };
    struct Case {
        const char* name;
        int mode;
        int period3;
        std::vector<Step> steps;
    } cases[] = {
        // 2 moves in 100 s, then the rest in 50 s (period 3's time).
        {"one period", kClockOnePeriod, 50, {{99, 1, 1}, {50, 2, 120}, {49, 2, 120}}},
        // 2 moves in 100 s, 1 in 60 s, then the rest in 30 s.
        {"two periods", kClockTwoPeriods, 30, {{99, 1, 1}, {60, 2, 1}, {30, 3, 120}, {29, 3, 120}}},
        // Period 3 lasts as many moves as period 2, then the rest again gets period 3's time.
        {"three periods",
         kClockThreePeriods,
         30,
         {{99, 1, 1}, {60, 2, 1}, {30, 3, 1}, {30, 4, 120}, {29, 4, 120}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clock.Reset();
        clock.SetUpPeriods(c.mode, 2, CTimeSpan(100), 1, CTimeSpan(60), CTimeSpan(c.period3));
        Start();
        EXPECT_EQ(clock.MovesLeftInPeriod(kWhite), 2);
        for (const Step& step : c.steps) {
            Play(kWhite, 1);
            Play(kBlack, 0);
            Think(kWhite, 0);
            clock.TickWhite();
            EXPECT_EQ(White(), step.remaining);
            EXPECT_EQ(clock.GetCurrentPeriod(kWhite), step.period);
            EXPECT_EQ(clock.MovesLeftInPeriod(kWhite), step.movesLeft);
        }
    }
}

TEST_F(ChessClockTest, PauseKeepsBothTimes) {
    clock.SetUpSuddenDeath(CTimeSpan(300));
    Start();
    Think(kWhite, 5);
    clock.PauseTicking();
    now += 300;
    clock.PauseTicking();  // a second pause saves nothing new
    now += 300;
    clock.ResumeTicking();
    clock.TickWhite();
    EXPECT_EQ(White(), 295);
    EXPECT_EQ(Black(), 300);
    Think(kWhite, 3);
    EXPECT_EQ(White(), 292);
}

TEST_F(ChessClockTest, ANewSetUpChargesNothingOfThePreviousGame) {
    clock.SetUpSuddenDeath(CTimeSpan(60));
    Start();
    now += 3600;  // the previous game's last tick lies an hour back
    clock.SetUpFischer(1, 0);
    clock.TickWhite();
    EXPECT_EQ(White(), 60);
    EXPECT_FALSE(clock.HasFlagFallen(kWhite));
}

TEST_F(ChessClockTest, SetUpFromSettingsAndReceivedSettings) {
    settings[core::kSetClockMode] = kClockTimePerMove;
    settings[core::kSetPeriod1Time] = 20;
    settings[core::kSetWhiteStartTime] = 20;
    settings[core::kSetBlackStartTime] = 25;
    clock.SetUpFromSettings();
    EXPECT_EQ(clock.GetMode(), kClockTimePerMove);
    EXPECT_EQ(White(), 20);
    EXPECT_EQ(Black(), 25);
    EXPECT_EQ(clock.GetTimePerMove().GetTotalSeconds(), 20);

    struct Case {
        const char* name;
        std::vector<int8_t> args;  // bytes 1.. of the block
        int mode;
        int64_t base;
        int64_t increment;
        int moves1;
    } cases[] = {
        {"Fischer 1:05 + 0:07", {2, 0, 0, 1, 5, 0, 7}, kClockFischer, 65, 7, -1},
        {"hour glass 3:20", {6, 0, 3, 20}, kClockHourGlass, 200, 0, -1},
        {"40 moves in 2 h",
         {3, 0, 2, 0, 0, 0, 0, 0, 0, 30, 0, 40, 0},
         kClockOnePeriod,
         7200,
         0,
         40},
        {"time per move 0:00:15", {7, 0, 0, 0, 15}, kClockTimePerMove, 15, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClockSettingsArgs args;
        for (size_t i = 0; i < c.args.size(); ++i)
            args.bytes[i] = c.args[i];
        settings[core::kSetClockSource] = 1;
        clock.ApplyReceivedSettings(args);
        EXPECT_EQ(clock.GetMode(), c.mode);
        EXPECT_EQ(White(), c.base);
        EXPECT_EQ(Black(), c.base);
        EXPECT_EQ(settings[core::kSetClockSource], 0);
        EXPECT_EQ(settings[core::kSetClockMode], c.mode);
        EXPECT_EQ(settings[core::kSetWhiteStartTime], c.base);
        EXPECT_EQ(settings[core::kSetIncrement], c.increment);
        EXPECT_EQ(settings[core::kSetPeriod1Moves], c.moves1);
        EXPECT_EQ(settings[core::kSetClockRunning], 1);
    }
}

// Move counts above 127 reach the clock whole through the spare bytes, beside their cut bytes;
// a block with only the cut bytes still reads as it did.
TEST_F(ChessClockTest, SettingsCommandCarriesWholeMoveCounts) {
    struct Case {
        int moves1, moves2;
    } cases[] = {{40, 0}, {127, 128}, {200, 255}, {300, 500}, {0, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.moves1) + " " + std::to_string(c.moves2));
        ClockSettingsArgs args;
        args.bytes[0] = kClockTwoPeriods;
        args.bytes[2] = 1;  // period 1 one hour
        args.SetMoves(c.moves1, c.moves2);
        EXPECT_EQ(uint8_t(args.bytes[11]), uint8_t(c.moves1)) << "the cut byte stays in place";
        clock.ApplyReceivedSettings(args);
        EXPECT_EQ(clock.GetPeriodMoves(1), c.moves1);
        EXPECT_EQ(clock.GetPeriodMoves(2), c.moves2);
        EXPECT_EQ(settings[core::kSetPeriod1Moves], c.moves1);
        EXPECT_EQ(settings[core::kSetPeriod2Moves], c.moves2);
    }
    ClockSettingsArgs cutOnly;
    cutOnly.bytes[11] = 40;
    cutOnly.bytes[12] = 20;
    EXPECT_EQ(cutOnly.Moves(1), 40);
    EXPECT_EQ(cutOnly.Moves(2), 20);
}

// Move counts straight from the settings file: any value gives a clock whose counts stay sound.
TEST_F(ChessClockTest, PeriodMoveCountsFromTheFileAreKeptInRange) {
    struct Case {
        int stored, kept;
    } cases[] = {{40, 40}, {-1, -1}, {0, 0}, {INT_MIN, -1}, {-7, -1}, {INT_MAX, 9999}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        settings[core::kSetClockMode] = kClockTwoPeriods;
        settings[core::kSetPeriod1Time] = 60;
        settings[core::kSetPeriod2Time] = 30;
        settings[core::kSetPeriod1Moves] = c.stored;
        settings[core::kSetPeriod2Moves] = c.stored;
        settings[core::kSetWhiteStartTime] = 60;
        settings[core::kSetBlackStartTime] = 60;
        clock.SetUpFromSettings();
        EXPECT_EQ(clock.GetPeriodMoves(1), c.kept);
        EXPECT_EQ(clock.GetPeriodMoves(2), c.kept);
        // Black has made -1 moves before the first start.
        EXPECT_EQ(clock.MovesLeftInPeriod(kBlack), c.kept + 1);
        EXPECT_EQ(clock.MovesLeftInPeriod(kWhite), c.kept);
    }
}

TEST_F(ChessClockTest, SetUpForGameBranches) {
    bool adaptive = false, twoUsers = false, firstGame = false;
    ClockGameQuery query;
    query.adaptiveType1 = [&] { return adaptive; };
    query.twoUsersOrNetwork = [&] { return twoUsers; };
    query.firstGameFlag = [&] { return firstGame; };
    query.whiteIsLocalUser = [] { return false; };
    clock.SetGameQuery(query);

    settings[core::kSetClockSource] = 1;
    twoUsers = true;
    clock.SetUpForGame();
    EXPECT_EQ(clock.GetMode(), kClockFischer);
    EXPECT_EQ(White(), 1800);
    EXPECT_EQ(clock.GetIncrement().GetTotalSeconds(), 30);

    adaptive = true;  // keeps the previous clock
    Start();
    Think(kWhite, 7);
    clock.SetUpForGame();
    EXPECT_EQ(White(), 1793);

    adaptive = twoUsers = false;
    firstGame = true;  // the user (Black here) gets 30 minutes, the computer 3
    clock.SetUpForGame();
    EXPECT_EQ(clock.GetMode(), kClockSuddenDeath);
    EXPECT_EQ(White(), 180);
    EXPECT_EQ(Black(), 1800);

    firstGame = false;  // three minutes and three seconds, written to the settings
    clock.SetUpForGame();
    EXPECT_EQ(clock.GetMode(), kClockFischer);
    EXPECT_EQ(White(), 180);
    EXPECT_EQ(settings[core::kSetIncrement], 3);
    EXPECT_EQ(settings[core::kSetClockMode], kClockFischer);

    settings[core::kSetClockSource] = 0;  // the user's own settings
    settings[core::kSetClockMode] = kClockHourGlass;
    settings[core::kSetWhiteStartTime] = settings[core::kSetBlackStartTime] = 90;
    clock.SetUpForGame();
    EXPECT_EQ(clock.GetMode(), kClockHourGlass);
    EXPECT_EQ(Black(), 90);
}

TEST(ClockChannel, CommandsWrittenBeforeTheReadWaitInOrder) {
    CRITICAL_SECTION lock;
    InitializeCriticalSection(&lock);
    HANDLE event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    ClockChannel channel;
    channel.Attach(&lock, event);
    const uint8_t args[] = {2, 0, 0, 5};
    channel.Write(kClockCmdWhiteRuns);
    channel.Write(kClockCmdBlackRuns);
    channel.Write(kClockCmdSettings, args, sizeof args);
    uint8_t block[ClockChannel::kBlockBytes];
    std::vector<int> codes;
    while (WaitForSingleObject(event, 0) == WAIT_OBJECT_0)
        while (channel.Read(block))
            codes.push_back(block[0]);
    EXPECT_EQ(codes, (std::vector<int>{2, 3, 7}));
    EXPECT_EQ(block[1], 2);
    EXPECT_EQ(block[4], 5);
    EXPECT_FALSE(channel.Read(block));
    CloseHandle(event);
    DeleteCriticalSection(&lock);
}

// The real thread, on the test's time source.
class ClockThreadTest : public ChessClockTest {
  protected:
    void SetUp() override {
        ChessClockTest::SetUp();
        InitializeCriticalSection(&lock);
        event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        channel.Attach(&lock, event);
        clock.AttachChannel(&channel);
        context = ClockThreadContext{&clock, &channel};
        thread = CreateThread(nullptr, 0, ClockThread, &context, 0, nullptr);
    }
    void TearDown() override {
        if (thread) {
            channel.Write(kClockCmdQuit);
            WaitForSingleObject(thread, 10000);
            CloseHandle(thread);
        }
        CloseHandle(event);
        DeleteCriticalSection(&lock);
    }
    // Ends the thread; true when it ended within the (generous) deadline.
    bool Quit() {
        channel.Write(kClockCmdQuit);
        const bool ended = WaitForSingleObject(thread, 10000) == WAIT_OBJECT_0;
        CloseHandle(thread);
        thread = nullptr;
        return ended;
    }
    // Waits until `done` holds, pumping the clock view's messages.
    template <class F>
    bool WaitFor(F done) {
        for (int i = 0; i < 1000; ++i) {
            view.Drain();
            if (done())
                return true;
            Sleep(10);
        }
        return false;
    }

    CRITICAL_SECTION lock{};
    HANDLE event = nullptr;
    ClockChannel channel;
    ClockThreadContext context;
    HANDLE thread = nullptr;
};

TEST_F(ClockThreadTest, EndsOnQuitBeforeTheFirstMove) {
    EXPECT_TRUE(WaitFor([] { return g_clockThreadRunning.load() == 1; }));
    EXPECT_TRUE(Quit());
    EXPECT_EQ(g_clockThreadRunning.load(), 0);
}

TEST_F(ClockThreadTest, TicksTheRunningSideAndEndsOnQuit) {
    clock.SetUpFischer(5, 10);
    channel.Write(kClockCmdWhiteRuns);
    EXPECT_TRUE(WaitFor([&] { return clock.RunningSide() == kWhite; }));
    now += 4;
    EXPECT_TRUE(WaitFor([&] { return !view.times[0].empty() && view.times[0].back() == 296; }));
    // White's move and Black's reply, written before the thread reads either: neither is lost.
    channel.Write(kClockCmdBlackRuns);
    channel.Write(kClockCmdWhiteRuns);
    channel.Write(kClockCmdBlackRuns);
    EXPECT_TRUE(WaitFor([&] { return clock.RunningSide() == kBlack; }));
    EXPECT_TRUE(WaitFor([&] { return clock.GetCurrentPeriod(kBlack) == 2; }));
    // The first move earns no increment; White's second earns it only when the thread ticked
    // while White ran between the queued commands, which the test cannot order.
    EXPECT_TRUE(White() == 296 || White() == 306) << White();
    clock.Pause();
    EXPECT_TRUE(WaitFor([&] { return clock.IsPaused(); }));
    EXPECT_EQ(g_clockShownRunning.load(), 0);
    now += 100;
    clock.Resume();
    EXPECT_TRUE(WaitFor([&] { return !clock.IsPaused(); }));
    Sleep(300);
    EXPECT_EQ(Black(), 300);
    EXPECT_TRUE(Quit());
}

// A set time goes through the clock thread: the next tick charges the new time, never the old
// one, and the post carries the seconds themselves (30 hours here).
TEST_F(ClockThreadTest, SetTimeIsAppliedOnTheClockThread) {
    clock.SetUpSuddenDeath(CTimeSpan(300));
    channel.Write(kClockCmdWhiteRuns);
    EXPECT_TRUE(WaitFor([&] { return clock.RunningSide() == kWhite; }));
    now += 10;
    EXPECT_TRUE(WaitFor([&] { return !view.times[0].empty() && view.times[0].back() == 290; }));
    ChessClock::SendSetTime(channel, kWhite, CTimeSpan(0, 30, 0, 0));
    ChessClock::SendSetTime(channel, kBlack, CTimeSpan(0, 0, 1, 40));
    EXPECT_TRUE(WaitFor([&] { return !view.times[0].empty() && view.times[0].back() == 108000; }));
    EXPECT_TRUE(WaitFor([&] { return !view.times[1].empty() && view.times[1].back() == 100; }));
    now += 2;
    EXPECT_TRUE(WaitFor([&] { return view.times[0].back() == 107998; }));
    EXPECT_EQ(clock.GetWhiteStart().GetTotalSeconds(), 108000);
    EXPECT_EQ(settings[core::kSetWhiteStartTime], 108000);
    EXPECT_EQ(settings[core::kSetBlackStartTime], 100);
    EXPECT_TRUE(Quit());
}

TEST_F(ClockThreadTest, PostsTheFlagFall) {
    clock.SetUpSuddenDeath(CTimeSpan(3));
    channel.Write(kClockCmdWhiteRuns);
    EXPECT_TRUE(WaitFor([&] { return clock.RunningSide() == kWhite; }));
    now += 5;
    EXPECT_TRUE(WaitFor([&] { return view.Count(UM_CLOCK_FLAG, kWhite) == 1; }));
    EXPECT_TRUE(Quit());
}

}  // namespace
