// The variation tree's full rebuild (every item deleted and the game tree inserted again, with
// labels and icons): over a tree of 1,000 nodes (a line of 100 plies with nine side moves at each)
// and over the largest tree the data generator writes (the opening book, "bopen.bk"). Run from
// the build folder, or with KESTRIX_STAGE naming the staged tree.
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
#include "frames/var_list_view.h"
#include "platform/afx/resource.h"
#include "platform/win/library.h"
#include "platform/win/window.h"

namespace {

// The fallback is a relative path, which is why the working directory matters when the variable is
// unset.
std::string Stage() {
    const char* s = std::getenv("KESTRIX_STAGE");
    return s ? s : "stage";
}

// Everything one measurement needs: a private folder, the application with its game trees, and the
// view that shows them. The constructor builds the tree before it creates the view, so the first
// fill already finds the moves.
struct Tree {
    std::filesystem::path folder;
    CChessApp app;
    CVarListView* view = new CVarListView;
    int nodes = 0;

    // `book`: a staged tree file to load; empty for the 1,000 nodes.
    explicit Tree(const std::string& book) {
        char pattern[] = "/tmp/kestrix-tree-bench-XXXXXX";
        folder = mkdtemp(pattern);
        app.ResetSharedBoard();
        app.m_trees.SetInstallFolder(folder.string() + "/");
        app.m_trees.SetPoolSize(4u << 20);
        app.m_trees.Activate();
        app.m_trees.CreateWorkingTree("unnamed.tre");
        if (book.empty()) {
            // The knights go out and back, so the position repeats every four plies and no pawn
            // leaves its square on the main line. The pawn moves below therefore stay playable at
            // every node, however long the line gets.
            const char* main[] = {"g1f3", "g8f6", "f3g1", "f6g8"};
            const char* white[] = {"a2a3", "a2a4", "b2b3", "b2b4", "c2c3",
                                   "c2c4", "d2d3", "d2d4", "e2e3"};
            const char* black[] = {"a7a6", "a7a5", "b7b6", "b7b5", "c7c6",
                                   "c7c5", "d7d6", "d7d5", "e7e6"};
            MoveRecord* node = GetCurrentNode();
            // Each ply adds one main move and nine side moves, so 100 plies give 1,000 nodes below
            // the starting one.
            for (int ply = 0; ply < 100; ++ply) {
                MoveRecord* next = AllocMoveRecord();
                next->InitFromMove(main[ply % 4], *node, kCodeNone);
                next->LinkToParent(*node);
                // White moves on even plies. Both arrays must keep the same length: with different
                // lengths the conditional would yield a pointer, which a range-for cannot walk.
                for (const char* side : ply % 2 ? black : white) {
                    MoveRecord* alt = AllocMoveRecord();
                    alt->InitFromMove(side, *node, kCodeNone);
                    alt->LinkToParent(*node);
                }
                app.m_trees.PushLineNode(next);
                // Only the main move is carried on, so the side moves stay leaves.
                node = next;
            }
        } else {
            // Loads a copy in the private folder, so that nothing done to the open tree can touch
            // the staged file.
            const std::filesystem::path copy = folder / "book.gam";
            std::filesystem::copy_file(book, copy);
            app.m_trees.LoadGameTree(copy.string().c_str());
        }
        view->Create(nullptr, "tree", WS_VISIBLE, RECT{0, 0, 300, 400}, nullptr, 0);
        // The view is created without a parent frame, so its initial update is called by hand,
        // before the items are counted.
        view->OnInitialUpdate();
        // One item is left out of the count, so a view with a single item or none gives zero or
        // less, which Rebuilds reports as nothing to show.
        nodes = int(view->Tree().GetCount()) - 1;
    }
    // The window goes first, while the game tree it shows still exists; the folder goes last, once
    // the tree is closed.
    ~Tree() {
        view->DestroyWindow();  // deletes the view
        app.m_trees.CloseTree();
        std::filesystem::remove_all(folder);
    }
};

// Building the tree stays outside the timed loop. SendMessage returns only when the message has
// been handled, so each iteration covers a whole rebuild.
void Rebuilds(benchmark::State& state, const std::string& book) {
    Tree tree(book);
    if (tree.nodes <= 0) {
        state.SkipWithError("no tree to show");
        return;
    }
    for (auto _ : state)
        tree.view->SendMessage(UM_VARLIST_REBUILD, 0, 0);
    state.counters["nodes"] = tree.nodes;
    state.counters["rebuilds/s"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_VarTreeRebuild1000Nodes(benchmark::State& state) {
    Rebuilds(state, "");
}
BENCHMARK(BM_VarTreeRebuild1000Nodes)->Unit(benchmark::kMillisecond);

void BM_VarTreeRebuildLargestGeneratedTree(benchmark::State& state) {
    const std::string book = Stage() + "/kestrix/bopen.bk";
    // Checked before a Tree is built, because copy_file throws when its source is missing.
    if (!std::filesystem::exists(book)) {
        state.SkipWithError("the staged opening book is missing (run kestrix-data)");
        return;
    }
    Rebuilds(state, book);
}
BENCHMARK(BM_VarTreeRebuildLargestGeneratedTree)->Unit(benchmark::kMillisecond);

}  // namespace

// A main of its own, because the QApplication and the resource library must be in place before a
// benchmark creates its view. The platform variable is set before the QApplication reads it, and
// the final 0 keeps a value the caller chose.
int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    win::AttachGuiThread();
    AfxSetResourceHandle(LoadLibrary((Stage() + "/kestrix/kestrix.so").c_str()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
