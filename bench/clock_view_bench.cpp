// One tick's redraw of the clock view: both sides' times posted as the clock thread posts them
// each 250 ms, each drawn at once through a client DC (the line cleared, the text drawn in the
// fitted font). Argument: the window's width, the compact and the large size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <string>

#include "core/chess_app.h"
#include "core/chess_clock.h"
#include "frames/clock_view.h"
#include "platform/afx/resource.h"
#include "platform/win/library.h"
#include "platform/win/window.h"

namespace {

void BM_ClockViewOneTick(benchmark::State& state) {
    CChessApp app;
    app.m_settings[core::kSetClockRunning] = 1;
    auto* view = new CClockView;
    const int width = int(state.range(0));
    view->Create(nullptr, "clock", WS_VISIBLE, RECT{0, 0, width, 60}, nullptr, 0);
    view->OnInitialUpdate();
    int64_t seconds = 3 * 3600;
    for (auto _ : state) {
        --seconds;
        view->SendMessage(UM_CLOCK_TIME, 0, LPARAM(seconds));
        view->SendMessage(UM_CLOCK_TIME, 1, LPARAM(seconds + 7));
    }
    state.counters["ticks/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["font px"] = view->FontHeight();
    view->DestroyWindow();  // deletes the view
}
BENCHMARK(BM_ClockViewOneTick)->ArgName("width")->Arg(194)->Arg(464)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    win::AttachGuiThread();
    // The labels from the staged resource library when there is one.
    if (const char* stage = std::getenv("KESTRIX_STAGE"))
        AfxSetResourceHandle(LoadLibrary((std::string(stage) + "/kestrix/kestrix.so").c_str()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
