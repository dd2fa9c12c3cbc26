// queen's clock plan over simulated games: a real clock in milliseconds, told to the plan in
// whole seconds the way the senders round it, run down by the moves and the move's cost outside
// the engine, and filled up by the increment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>
#include <string>

#include "engine/clock_plan.h"
#include "engine/protocol.h"

namespace {

using chess::ClockPlan;
using chess::IterationPlan;

enum class Rounding { DOWN_AT_LEAST_ONE, UP, NEAREST };

int Told(double realMs, Rounding r) {
    switch (r) {
        case Rounding::DOWN_AT_LEAST_ONE:  // the match runner: whole seconds, at least 1
            return std::max(1, int(realMs / 1000));
        case Rounding::UP:  // the real clock up to a second below what is told
            return int(std::ceil(realMs / 1000));
        case Rounding::NEAREST:
            return int(std::lround(realMs / 1000));
    }
    return 0;
}

struct Game {
    double baseMs, incMs;
    Rounding rounding;
    double costMs;  // each move's cost outside the engine
    // How much of its budget each move takes: the soft limit, the hard one, or a mix.
    std::function<double(const ClockPlan::Budget&, int move)> take;
};

struct Step {
    int move;
    double realMs;  // before the move
    int told;
    ClockPlan::Budget budget;
};

// Plays `moves` moves of one side from ply `ply0`; calls `each` before every move is taken.
double Play(ClockPlan& plan, const Game& g, int moves, const std::function<void(const Step&)>& each,
            int ply0 = 8) {
    double real = g.baseMs;
    for (int k = 0; k < moves; ++k) {
        int told = Told(real, g.rounding);
        ClockPlan::Budget b = plan.Plan(chess::WHITE, ply0 + 2 * k, told, true);
        each({k, real, told, b});
        double spent = std::min<double>(g.take(b, k), double(b.hardMs));
        real -= spent + g.costMs;
        if (real < 0)
            return real;
        real += g.incMs;
        plan.Spent(chess::WHITE, int64_t(spent));
    }
    return real;
}

auto Soft = [](const ClockPlan::Budget& b, int) { return double(b.softMs); };
auto Hard = [](const ClockPlan::Budget& b, int) { return double(b.hardMs); };
auto Mixed = [](const ClockPlan::Budget& b, int k) {
    return k % 3 == 0 ? double(b.hardMs) : k % 3 == 1 ? double(b.softMs) : b.softMs * 0.4;
};

// Whatever the rounding, the increment and the use of the budget, the hard limit leaves the
// move's cost outside the engine on the real clock, and the game never runs out of time (while
// the increment pays for the moves' cost, or the base lasts for the moves played).
TEST(ClockPlan, HardLimitNeverRunsTheRealClockOut) {
    constexpr double COST = ClockPlan::OVERHEAD_MS;
    const struct {
        const char* name;
        Game game;
        int moves;
    } cases[] = {
        {"runner 10+0.1, every move to the hard limit",
         {10000, 100, Rounding::DOWN_AT_LEAST_ONE, COST, Hard},
         250},
        {"runner 10+0.1, mixed", {10000, 100, Rounding::DOWN_AT_LEAST_ONE, 20, Mixed}, 250},
        {"runner 2+0.05, cheap moves", {2000, 50, Rounding::DOWN_AT_LEAST_ONE, 10, Hard}, 250},
        {"runner 2+0.1, hard", {2000, 100, Rounding::DOWN_AT_LEAST_ONE, COST, Hard}, 250},
        {"rounded up, 10+0.1, hard", {10000, 100, Rounding::UP, COST, Hard}, 250},
        {"rounded up, 3+0, mixed", {3000, 0, Rounding::UP, COST, Mixed}, 20},
        {"nearest, 60+1, mixed", {60000, 1000, Rounding::NEAREST, 30, Mixed}, 250},
        {"runner 1+0, mixed", {1000, 0, Rounding::DOWN_AT_LEAST_ONE, COST, Mixed}, 15},
        {"increment barely above the cost",
         {5000, 60, Rounding::DOWN_AT_LEAST_ONE, COST, Hard},
         250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClockPlan plan;
        double end = Play(plan, c.game, c.moves, [&](const Step& s) {
            ASSERT_LE(s.budget.softMs, s.budget.hardMs) << "move " << s.move;
            // At the least budget the engine still answers; above it, the cost has room.
            if (s.budget.hardMs > 5) {
                EXPECT_LE(s.budget.hardMs + ClockPlan::OVERHEAD_MS, s.realMs)
                    << "move " << s.move << ", told " << s.told;
            }
        });
        EXPECT_GE(end, 0);
    }
}

// From the whole seconds and its own replies' times the plan learns the increment, net of the
// moves' cost outside the engine, within a few milliseconds once the told second has changed
// several times; then it spends it, and spends the base down instead of hoarding it.
TEST(ClockPlan, LearnsTheIncrementAndSpendsIt) {
    const struct {
        double baseMs, incMs, costMs;
        Rounding rounding;
    } cases[] = {
        {10000, 100, 5, Rounding::DOWN_AT_LEAST_ONE},    {10000, 100, 30, Rounding::UP},
        {10000, 0, 5, Rounding::DOWN_AT_LEAST_ONE},      {60000, 1000, 10, Rounding::NEAREST},
        {180000, 2000, 10, Rounding::DOWN_AT_LEAST_ONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.baseMs)) + "+" + std::to_string(int(c.incMs)));
        ClockPlan plan;
        Game g{c.baseMs, c.incMs, c.rounding, c.costMs, Soft};
        double net = c.incMs - c.costMs;
        std::vector<ClockPlan::Budget> budgets;
        double end = Play(plan, g, 120, [&](const Step& s) {
            budgets.push_back(s.budget);
            if (s.move >= 40) {  // learnt by now, and never claimed beyond the readings
                EXPECT_LE(plan.IncrementLow(chess::WHITE), std::max(net, 0.0) + 1) << s.move;
                EXPECT_GE(plan.IncrementHigh(chess::WHITE), net - 1) << s.move;
                EXPECT_LE(plan.IncrementHigh(chess::WHITE) - plan.IncrementLow(chess::WHITE),
                          std::max(20.0, net * 0.2))
                    << s.move;
            }
        });
        // The base is spent: what is left at the end is about the safety margin, no more.
        EXPECT_LT(end, 2500 + c.incMs * 2) << "left at the end";
        // In the long run each move gets most of the increment.
        if (net > 0) {
            EXPECT_GT(budgets.back().softMs, 0.8 * net);
        }
        // The opening moves get their share of the base, more than the later ones.
        EXPECT_GT(budgets[2].softMs, c.baseMs / 60);
        EXPECT_GT(budgets[2].softMs, budgets.back().softMs);
    }
}

TEST(ClockPlan, StartsAfreshWhenTheGameOrTheClockJumps) {
    ClockPlan plan;
    Game g{10000, 100, Rounding::DOWN_AT_LEAST_ONE, 5, Soft};
    Play(plan, g, 40, [](const Step&) {});
    ASSERT_GT(plan.IncrementLow(chess::WHITE), 60);
    ClockPlan::Budget late = plan.Plan(chess::WHITE, 8 + 80, 3, true);
    plan.Spent(chess::WHITE, late.softMs);
    // A move that does not follow the last one (a take-back, another game): nothing is known.
    plan.Plan(chess::WHITE, 20, 9, true);
    EXPECT_EQ(plan.IncrementLow(chess::WHITE), ClockPlan::MIN_INCREMENT_MS);
    EXPECT_EQ(plan.IncrementHigh(chess::WHITE), ClockPlan::MAX_INCREMENT_MS);
    // The clock set anew in the middle of a game: the readings before it no longer fit.
    ClockPlan jump;
    Play(jump, g, 40, [](const Step&) {});
    jump.Plan(chess::WHITE, 8 + 80, 300, true);
    EXPECT_EQ(jump.IncrementLow(chess::WHITE), ClockPlan::MIN_INCREMENT_MS);
    EXPECT_EQ(jump.LowestClock(chess::WHITE), 299000);
    // A search that got no reply (stopped) leaves the next one unknown, too.
    ClockPlan stopped;
    Play(stopped, g, 40, [](const Step&) {});
    stopped.Plan(chess::WHITE, 8 + 80, 3, true);
    stopped.Plan(chess::WHITE, 8 + 82, 3, true);
    EXPECT_EQ(stopped.IncrementLow(chess::WHITE), ClockPlan::MIN_INCREMENT_MS);
}

// Two told seconds at the sender's least: the plan carries its clock on from the earlier
// readings instead of trusting the "1".
TEST(ClockPlan, CarriesItsClockThroughTheLeastReading) {
    ClockPlan plan;
    Game g{3000, 100, Rounding::DOWN_AT_LEAST_ONE, 5, Hard};
    int ones = 0;
    Play(
        plan, g, 200,
        [&](const Step& s) {
            if (s.told == 1) {
                ++ones;
                EXPECT_LE(plan.LowestClock(chess::WHITE), s.realMs);
            }
        },
        60);
    EXPECT_GT(ones, 0);
}

TEST(IterationPlan, StopsEarlyWhenSettledAndGoesOnWhenTheScoreFalls) {
    using chess::Move;
    const Move a = chess::MakeMove(chess::SQ_E2, chess::SQ_E4);
    const Move b = chess::MakeMove(chess::SQ_D2, chess::SQ_D4);
    struct Iter {
        Move best;
        int score;
    };
    const struct {
        const char* name;
        std::vector<Iter> iterations;
        int64_t stopsBefore, goesOnAt;  // after the last iteration, elapsed ms
    } cases[] = {
        {"same move, steady score", {{a, 20}, {a, 22}, {a, 18}, {a, 20}, {a, 21}, {a, 19}}, 70, 50},
        {"just changed", {{a, 20}, {a, 20}, {a, 20}, {a, 20}, {a, 20}, {b, 25}}, 140, 120},
        {"score falling", {{a, 20}, {a, 20}, {a, 20}, {a, 20}, {a, 0}, {a, -60}}, 210, 190},
        {"changed back", {{a, 20}, {b, 20}, {a, 20}}, 140, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int64_t elapsed : {c.goesOnAt, c.stopsBefore}) {
            IterationPlan plan(ClockPlan::Budget{100, 400});
            bool next = true;
            for (size_t i = 0; i < c.iterations.size(); ++i) {
                chess::SearchResult r;
                r.best = c.iterations[i].best;
                r.score = c.iterations[i].score;
                r.depth = int(i) + 1;
                next = plan.NextIteration(r, i + 1 < c.iterations.size() ? 1 : elapsed);
            }
            EXPECT_EQ(next, elapsed == c.goesOnAt) << "at " << elapsed << " ms";
        }
    }
    // Never past the hard limit, however far the score falls.
    IterationPlan plan(ClockPlan::Budget{300, 400});
    chess::SearchResult r;
    r.best = a;
    plan.NextIteration(r, 1);
    r.score = -500;
    EXPECT_FALSE(plan.NextIteration(r, 400));
}

// Through the protocol: at the sender's least clock, with nothing learnt, each move still gets
// a search with a limit and an answer (a plan of no time at all would be no limit).
TEST(ClockPlan, QueenAnswersEveryMoveAtTheLeastClock) {
    std::string out;
    std::mutex outLock;
    chess::EngineProtocol queen(
        chess::EngineKind::QUEEN, 16 << 20,
        [&](const std::string& t) {
            std::lock_guard<std::mutex> lock(outLock);
            out += t;
        },
        [](const std::string&) {});
    queen.Start();
    for (const char* c : {"b", "ls1"})
        queen.Handle(c);
    for (int ply = 0; ply < 8; ++ply) {
        queen.Handle("w 1 1");
        queen.Handle("g");
        queen.WaitIdle();
    }
    std::lock_guard<std::mutex> lock(outLock);
    int replies = 0;
    for (size_t at = out.find("COMP "); at != std::string::npos; at = out.find("COMP ", at + 1))
        ++replies;
    EXPECT_EQ(replies, 8) << out;
}

// `king`'s clock level keeps its plan (and with it the pace its tables expect).
TEST(ClockPlan, KingsClockLevelIsUnchanged) {
    chess::Level level;
    ASSERT_TRUE(chess::ParseLevel("ls1", &level));
    const struct {
        int seconds;
        int64_t soft, hard;
    } cases[] = {{0, 1800, 3000}, {1, 33, 99}, {30, 1000, 3000}, {300, 10000, 30000}};
    for (const auto& c : cases) {
        chess::SearchLimits l = chess::LevelLimits(level, chess::EngineKind::KING, c.seconds);
        EXPECT_EQ(l.softMs, c.soft) << c.seconds;
        EXPECT_EQ(l.hardMs, c.hard) << c.seconds;
        EXPECT_EQ(l.nodeRate, chess::TimeLevelNodeRate(int(c.hard / 1000))) << c.seconds;
    }
}

}  // namespace
