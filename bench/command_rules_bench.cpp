// One update pass over every rule of the main frame's command table, as the menus and the
// toolbar's idle refresh run it: for each command, the game state read from the application
// (a free game of 40 plies) and the rule asked; and the rules alone over a state already read.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/chess_app.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "frames/main_frame_commands.h"

namespace {

struct Game {
    std::filesystem::path folder;
    CChessApp app;

    Game() {
        char pattern[] = "/tmp/kestrix-rules-bench-XXXXXX";
        folder = mkdtemp(pattern);
        app.m_trees.SetInstallFolder(folder.string() + "/");
        app.m_trees.Activate();
        app.m_trees.CreateWorkingTree("unnamed.tre");
        const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        for (int i = 0; i < 40; ++i) {
            MoveRecord* previous = GetCurrentNode();
            MoveRecord* node = AllocMoveRecord();
            node->InitFromMove(moves[i % 4], *previous, kCodeNone);
            node->LinkToParent(*previous);
            app.m_trees.PushLineNode(node);
        }
    }
    ~Game() {
        app.m_trees.CloseTree();
        std::filesystem::remove_all(folder);
    }
};

void BM_UpdatePassOverEveryRule(benchmark::State& state) {
    Game game;
    const auto ids = RuledCommandIds();
    for (auto _ : state) {
        for (UINT id : ids) {
            auto rule = EvaluateCommandRule(id, ReadCommandState(false));
            benchmark::DoNotOptimize(rule);
        }
    }
    state.counters["commands"] = double(ids.size());
    state.counters["passes/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_UpdatePassOverEveryRule)->Unit(benchmark::kMicrosecond);

void BM_RulesAloneOverOneState(benchmark::State& state) {
    Game game;
    const CommandState s = ReadCommandState(false);
    const auto ids = RuledCommandIds();
    for (auto _ : state) {
        for (UINT id : ids) {
            auto rule = EvaluateCommandRule(id, s);
            benchmark::DoNotOptimize(rule);
        }
    }
    state.counters["passes/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RulesAloneOverOneState)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
