// The game graph's full redraw for a line of 200 plies: the graph area erased, a bar outlined
// and filled pixel by pixel for every ply, then the frame and the axes, through a client DC on
// the view's window. Arguments: the vertical and the horizontal scale button (V1 129 ... V3
// 131, H1 132 ... H3 134), which decide how many bars reach into the viewport and how tall.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/chess_app.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "frames/game_info_views.h"
#include "platform/win/window.h"

namespace {

constexpr int kPlies = 200;

// A view of its own window over a line of 200 plies (knights out and back).
struct Graph {
    std::filesystem::path folder;
    CChessApp app;
    CGameGraphView* view = new CGameGraphView;

    Graph() {
        char pattern[] = "/tmp/kestrix-graph-bench-XXXXXX";
        folder = mkdtemp(pattern);
        app.m_trees.SetInstallFolder(folder.string() + "/");
        app.m_trees.Activate();
        app.m_trees.CreateWorkingTree("unnamed.tre");
        const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        for (int i = 0; i < kPlies; ++i) {
            MoveRecord* previous = GetCurrentNode();
            MoveRecord* node = AllocMoveRecord();
            node->InitFromMove(moves[i % 4], *previous, kCodeNone);
            node->LinkToParent(*previous);
            app.m_trees.PushLineNode(node);
        }
        view->Create(nullptr, "graph", WS_VISIBLE, RECT{0, 0, 440, 340}, nullptr, 0);
        view->OnInitialUpdate();
    }
    ~Graph() {
        view->DestroyWindow();  // deletes the view
        app.m_trees.CloseTree();
        std::filesystem::remove_all(folder);
    }
};

void BM_GameGraphRedraw200Plies(benchmark::State& state) {
    Graph graph;
    graph.view->SendMessage(WM_COMMAND, WPARAM(state.range(0)), 0);
    graph.view->SendMessage(WM_COMMAND, WPARAM(state.range(1)), 0);
    for (auto _ : state)
        graph.view->Redraw();
    state.counters["redraws/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GameGraphRedraw200Plies)
    ->ArgNames({"v", "h"})
    ->Args({129, 132})
    ->Args({131, 132})
    ->Args({131, 134})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    win::AttachGuiThread();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
