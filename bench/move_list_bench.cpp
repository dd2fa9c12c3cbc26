// The move list's full refill for a line of 500 plies: every row deleted and inserted again with
// its text callbacks, redraw off meanwhile; and the same refill followed by one read of every
// cell, as the list's first paint of all rows asks for them (notations already made).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/chess_app.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/view_handles.h"
#include "frames/move_list_view.h"
#include "platform/win/window.h"

namespace {

constexpr int kPlies = 500;

struct MoveList {
    std::filesystem::path folder;
    CChessApp app;
    CMoveListView* view = new CMoveListView;

    MoveList() {
        char pattern[] = "/tmp/kestrix-movelist-bench-XXXXXX";
        folder = mkdtemp(pattern);
        app.m_trees.SetInstallFolder(folder.string() + "/");
        app.m_trees.Activate();
        app.ResetSharedBoard();
        app.m_trees.CreateWorkingTree("unnamed.tre");
        const char* moves[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
        for (int i = 0; i < kPlies; ++i) {
            MoveRecord* previous = GetCurrentNode();
            MoveRecord* node = AllocMoveRecord();
            node->InitFromMove(moves[i % 4], *previous, kCodeNone);
            node->LinkToParent(*previous);
            app.m_trees.PushLineNode(node);
        }
        view->Create(nullptr, "moves", WS_VISIBLE, RECT{0, 0, 480, 600}, nullptr, 0);
        view->OnInitialUpdate();
    }
    ~MoveList() {
        view->DestroyWindow();  // deletes the view
        app.m_trees.CloseTree();
        std::filesystem::remove_all(folder);
    }
};

void BM_MoveListRefill500Plies(benchmark::State& state) {
    MoveList list;
    const bool read = state.range(0) != 0;
    for (auto _ : state) {
        list.view->SendMessage(UM_MOVELIST_REBUILD);
        if (read) {
            CMoveListCtrl& ctrl = list.view->List();
            for (int r = 0; r < ctrl.GetItemCount(); ++r)
                for (int c = 0; c < ctrl.GetColumnCount(); ++c)
                    benchmark::DoNotOptimize(ctrl.GetItemText(r, c));
        }
    }
    state.counters["rows"] = double(list.view->List().GetItemCount());
    state.counters["refills/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MoveListRefill500Plies)
    ->ArgNames({"cells"})
    ->Arg(0)
    ->Arg(1)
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
