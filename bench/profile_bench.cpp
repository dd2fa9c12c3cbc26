// The player profile: recording a game (the backups and the profile each written whole and
// flushed to the disk) into a profile of n games, and reading every record's rating of a
// profile of 1,000 games as the record dialog does when it opens.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/chess_app.h"
#include "core/player_history.h"

namespace {

std::string TempFolder() {
    char pattern[] = "/tmp/kestrix-bench-XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) + "/" : std::string("/tmp/");
}

// A profile of `games` lost games in a fresh folder.
void MakeProfile(CChessApp& app, int games) {
    app.m_paths.installFolder = TempFolder();
    std::snprintf(app.m_profileExtension, sizeof app.m_profileExtension, "krx");
    PlayerHistory h("Ann", 1200);
    for (int g = 0; g < games; ++g)
        h.RecordGame(0x80, true, 41);
}

void BM_RecordGame(benchmark::State& state) {
    CChessApp app;
    MakeProfile(app, int(state.range(0)));
    PlayerHistory h("Ann", 0);
    for (auto _ : state)  // the profile grows by a game each time (a few % at most)
        benchmark::DoNotOptimize(h.RecordGame(0x80, true, 41));
    std::filesystem::remove_all(app.m_paths.installFolder);
}
BENCHMARK(BM_RecordGame)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ReadAllRatings(benchmark::State& state) {
    CChessApp app;
    MakeProfile(app, 1000);
    PlayerHistory h("Ann", 0);
    for (auto _ : state) {
        long sum = 0;
        for (int k = 0; k <= h.GetGameCount(); ++k)
            sum += h.GetRating(k);
        benchmark::DoNotOptimize(sum);
    }
    std::filesystem::remove_all(app.m_paths.installFolder);
}
BENCHMARK(BM_ReadAllRatings)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
