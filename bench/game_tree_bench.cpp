// The game-tree pool: filling the largest fixed pool, and a tree of 100,000 nodes that grows
// the pool beneath its base, saved, loaded (with the full check of a loaded file) and walked.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"

namespace {

// The same eight are tried under each node whatever was played before, so a2a3 can follow a2a3.
// They serve as distinct keys for children, not as a playable game.
const char* const kMoves[] = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3"};

std::string TempFolder() {
    // A writable array, because mkdtemp replaces the X's in place.
    char pattern[] = "/tmp/kestrix-bench-XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) + "/" : std::string("/tmp/");
}

// Adds nodes breadth-first, eight children a node, until the tree holds `count` nodes.
void BuildTree(GameTrees& trees, int count) {
    // Nodes are read by index and never removed, so the vector ends up holding the whole tree in
    // creation order. The pointers are kept while the pool grows, so records must not move.
    std::vector<MoveRecord*> frontier{trees.GetLineNode(0)};
    // The root counts as made. With a count of 10 it gets eight children, which makes nine, and
    // its first child gets the last one.
    int made = 1;
    for (std::size_t next = 0; made < count; ++next)
        for (const char* move : kMoves) {
            if (made >= count)
                break;
            frontier.push_back(FindOrAddChild(*frontier[next], move, 0));
            ++made;
        }
}

int CountNodes(const MoveRecord* node) {
    int n = 0;
    // An explicit stack instead of recursion, so a deep tree can't exhaust the call stack.
    std::vector<const MoveRecord*> pending{node};
    while (!pending.empty()) {
        const MoveRecord* at = pending.back();
        pending.pop_back();
        ++n;
        for (const MoveRecord* c = at->GetFirstChild(); c; c = c->GetNextSibling())
            pending.push_back(c);
    }
    return n;
}

void FillLargestPool(benchmark::State& state) {
    const std::string folder = TempFolder();
    SharedBoard shared;
    shared.Reset();
    int nodes = 0;
    for (auto _ : state) {
        GameTrees trees(&shared);
        trees.SetInstallFolder(folder);
        trees.SetPoolSize(0x200000);
        // A limit equal to the starting size keeps the pool from growing during the fill.
        trees.SetPoolLimit(0x200000);
        trees.Activate();
        trees.CreateWorkingTree("unnamed.tre");
        const std::uint32_t room = trees.Tree().FreeWords() / kMoveRecordWords;
        // The free words are measured after the root exists, while BuildTree's count includes it,
        // hence the extra one.
        BuildTree(trees, int(room) + 1);
        nodes = CountNodes(trees.GetLineNode(0));
        trees.CloseTree();
    }
    state.counters["nodes"] = nodes;
    std::filesystem::remove_all(folder);
}
BENCHMARK(FillLargestPool)->Unit(benchmark::kMillisecond);

void HundredThousandNodes(benchmark::State& state) {
    const std::string folder = TempFolder();
    SharedBoard shared;
    shared.Reset();
    GameTrees trees(&shared);
    trees.SetInstallFolder(folder);
    trees.SetPoolSize(0x200000);
    trees.Activate();
    const int kind = int(state.range(0));
    int nodes = 0;
    trees.CreateWorkingTree("unnamed.tre");
    BuildTree(trees, 100000);
    trees.CloseTree();
    const std::string saved = folder + "unnamed.tre";
    // Kinds 1 to 3 load this copy. It is taken after CloseTree and before the timed loop.
    std::filesystem::copy_file(saved, folder + "big.gam");
    for (auto _ : state) {
        if (kind == 0) {  // build in a growing pool
            trees.CreateWorkingTree("unnamed.tre");
            BuildTree(trees, 100000);
        } else if (kind == 1) {  // save
            state.PauseTiming();
            // Reloaded outside the timing, so that each save starts from a freshly loaded tree.
            trees.LoadGameTree((folder + "big.gam").c_str());
            state.ResumeTiming();
            trees.WriteTreeFile();
        } else if (kind == 2) {  // load: copy, map and check every link
            trees.LoadGameTree((folder + "big.gam").c_str());
        } else {  // walk every node
            state.PauseTiming();
            // The setup closed its tree, so the first pass loads one and later passes walk it
            // again.
            if (!trees.IsTreeMapped())
                trees.LoadGameTree((folder + "big.gam").c_str());
            state.ResumeTiming();
            nodes = CountNodes(trees.GetLineNode(0));
        }
    }
    if (kind == 3)
        state.counters["nodes"] = nodes;
    // Read before CloseTree, while the tree is still open.
    state.counters["pool_MB"] = double(trees.Tree().SizeBytes()) / 1048576.0;
    trees.CloseTree();
    std::filesystem::remove_all(folder);
}
BENCHMARK(HundredThousandNodes)
    ->ArgName("build0_save1_load2_walk3")
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
