// The presentation player's costs: instructions a second of a long review with speech off
// (steps, boards, moves, spoken moves, tests and variables), and the step table of a 1 MB
// script as loading builds it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include "board/board_view.h"
#include "core/chess_app.h"
#include "core/presentation_code.h"

namespace {

// One move of a review as the spool thread writes it, repeated to `size` bytes, then 237.
std::string Review(std::size_t size) {
    pcode::Writer one;
    one.Code(pcode::kStep).Code(pcode::kBoardBefore).Board(StartingBoard());
    one.Code(pcode::kMove).Chars("e2e4", 4).Code(pcode::kSayMove).String("Nbxd2+");
    one.Code(pcode::kIfGreater).Word(0).Word(100).Code(pcode::kSpeak).Word(4000).Code('}');
    one.Code(pcode::kAddVar).Delta(1).Word(0).Code(pcode::kPause).Word(0);
    std::string bytes;
    while (bytes.size() < size)
        bytes += one.Bytes();
    bytes += char(pcode::kEnd);
    return bytes;
}

std::string WriteTemp(const std::string& bytes) {
    const std::string path =
        (std::filesystem::temp_directory_path() / "kestrix_presentation_bench.pre").string();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

struct Player {
    Player() {
        app.m_settings.values[core::kSetSpeech] = 0;
        pcode::PresentationSpeed = 0;
    }
    CChessApp app;
    CChessBdView view;
};

void BM_ReviewInstructions(benchmark::State& state) {
    Player p;
    const std::string path = WriteTemp(Review(1 << 20));
    std::int64_t instructions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.view.LoadPresentation(path.c_str());
        p.view.m_scriptVars.assign(1, 0);
        state.ResumeTiming();
        while (!p.view.RunScriptStep())
            ++instructions;
    }
    state.counters["instructions/s"] =
        benchmark::Counter(double(instructions), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReviewInstructions)->Unit(benchmark::kMillisecond);

void BM_StepTableOfOneMegabyte(benchmark::State& state) {
    Player p;
    const std::string path = WriteTemp(Review(1 << 20));
    for (auto _ : state) {
        p.view.LoadPresentation(path.c_str());
        benchmark::DoNotOptimize(p.view.GetStepTable().size());
    }
    state.counters["steps"] = double(p.view.GetStepTable().size());
}
BENCHMARK(BM_StepTableOfOneMegabyte)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
