// The application's clock thread as start-up starts it: set up from the settings, paused and
// resumed by the game control with both running flags, stamping new nodes, stopped at exit.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "core/game_flow.h"
#include "core/move_record.h"
#include "core/user_settings.h"

// The sound forwarding lives above the core, in the program's own folder.
void CChessApp::ResetSoundState() {}
void CChessApp::DeleteSound() {}

namespace {

using core::UserSettings;

long long NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

template <class F>
bool WaitFor(F done) {
    for (const long long until = NowMs() + 10000; !done();) {
        if (NowMs() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

std::atomic<int64_t> now{1000};

TEST(AppClockThread, StartsFromTheSettingsPausesWithBothFlagsAndStampsNodes) {
    CChessApp app;
    InitializeCriticalSection(&app.m_sideToMoveLock);
    UserSettings& s = app.m_settings;
    s[core::kSetClockMode] = kClockSuddenDeath;
    s[core::kSetPeriod1Time] = 300;
    s[core::kSetWhiteStartTime] = 300;
    s[core::kSetBlackStartTime] = 240;
    ChessClock& clock = TheClock();
    clock.SetTimeSource([] { return now.load(); });

    app.StartClockThread();
    EXPECT_EQ(clock.GetMode(), kClockSuddenDeath);
    EXPECT_EQ(clock.GetWhiteTime().GetTotalSeconds(), 300);
    EXPECT_EQ(clock.GetBlackTime().GetTotalSeconds(), 240);
    EXPECT_EQ(g_clockThreadRunning.load(), 1);

    // White's time runs.
    FlowHooks().clockCommand(kClockCmdWhiteRuns);
    ASSERT_TRUE(WaitFor([&] { return clock.RunningSide() == 0; }));
    now += 5;
    ASSERT_TRUE(WaitFor([&] { return clock.GetWhiteTime().GetTotalSeconds() == 295; }));

    // A node made now is stamped with the side to move's time.
    MoveRecord node{};
    node.StampClock();
    EXPECT_EQ(node.clockStamp, 295);
    SetSideToMove(1);
    node.StampClock();
    EXPECT_EQ(node.clockStamp, 240);
    SetSideToMove(0);

    // Ten minutes of pause charge nothing; both flags are clear meanwhile.
    PauseClock();
    EXPECT_TRUE(clock.IsPaused());
    EXPECT_EQ(g_clockThreadRunning.load(), 0);
    EXPECT_EQ(g_clockShownRunning.load(), 0);
    now += 600;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(clock.GetWhiteTime().GetTotalSeconds(), 295);
    ResumeClock();
    EXPECT_EQ(g_clockThreadRunning.load(), 1);
    EXPECT_EQ(g_clockShownRunning.load(), 1);
    ASSERT_TRUE(WaitFor([&] { return !clock.IsPaused(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_EQ(clock.GetWhiteTime().GetTotalSeconds(), 295);
    now += 2;
    EXPECT_TRUE(WaitFor([&] { return clock.GetWhiteTime().GetTotalSeconds() == 293; }));

    // A clock thread held by a pause still ends at exit, at once.
    PauseClock();
    const long long start = NowMs();
    app.StopClockThread();
    EXPECT_LT(NowMs() - start, 2000);
    EXPECT_EQ(g_clockThreadRunning.load(), 0);

    clock.SetTimeSource(nullptr);
    DeleteCriticalSection(&app.m_sideToMoveLock);
}

}  // namespace
