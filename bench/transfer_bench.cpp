// Bringing games in and trees out: the engine's "<" on a 50 MB PGN file (the first game, then
// megabytes of others it must not read), and the tree export of a 100,000-node tree.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "board/board_view.h"
#include "core/board.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "engine/protocol.h"

namespace {

// mkdtemp fills in the X's of the writable array and creates the folder. The result ends with a
// slash, so callers append file names directly.
std::string TempFolder() {
    char pattern[] = "/tmp/kestrix-bench-XXXXXX";
    return mkdtemp(pattern) ? std::string(pattern) + "/" : std::string("/tmp/");
}

// Works from inside the temporary folder, because the engine commands below name their files
// without a path.
void EngineReadsTheFirstGameOfA50MbFile(benchmark::State& state) {
    const std::string folder = TempFolder();
    if (chdir(folder.c_str()) != 0)
        state.SkipWithError("no folder");
    {
        // The enclosing block closes the stream, so the file is completely flushed before the
        // engine opens it.
        std::ofstream out("big.pgn");
        const std::string game =
            "[Event \"x\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 4. Ba4 Nf6 "
            "5. O-O Be7 6. Re1 b5 7. Bb3 d6 8. c3 O-O 9. h3 Nb8 10. d4 Nbd7 {a comment} *\n\n";
        // Only whole games are written, so the file ends with the first one that reaches
        // 52,428,800 bytes.
        for (std::size_t written = 0; written < 50u << 20; written += game.size())
            out << game;
    }
    std::string replies;
    // The first callback holds `replies` by reference, so the string is declared before the engine
    // and outlives it.
    chess::EngineProtocol engine(
        chess::EngineKind::QUEEN, 1 << 20, [&](const std::string& t) { replies += t; },
        [](const std::string&) {});
    engine.Start();
    for (auto _ : state) {
        // Both commands are timed, so one iteration is the pair.
        engine.Handle("<big.pgn");
        engine.Handle(">tempnew.tmp");
    }
    std::remove("big.pgn");
}
BENCHMARK(EngineReadsTheFirstGameOfA50MbFile)->Unit(benchmark::kMillisecond);

void ExportOfA100000NodeTree(benchmark::State& state) {
    const std::string folder = TempFolder();
    SharedBoard shared;
    shared.Reset();
    GameTrees trees(&shared);
    trees.SetInstallFolder(folder);
    trees.SetPoolSize(0x200000);
    trees.Activate();
    trees.CreateWorkingTree("unnamed.tre");
    const char* const moves[] = {"a2a3", "b2b3", "c2c3", "d2d3", "e2e3", "f2f3", "g2g3", "h2h3"};
    std::vector<MoveRecord*> frontier{trees.GetLineNode(0)};
    int made = 1;
    // Grows the tree breadth first: `frontier` is both the list of nodes and the queue of parents.
    // With eight different moves a parent, 12,500 parents supply the 99,999 nodes below the root,
    // the last one taking seven.
    for (std::size_t next = 0; made < 100000; ++next)
        for (const char* move : moves) {
            if (made >= 100000)
                break;
            frontier.push_back(FindOrAddChild(*frontier[next], move, 0));
            ++made;
        }
    const std::string path = folder + "tree.txt";
    for (auto _ : state) {
        // Opening with "wb" empties the file, so each iteration writes the export from the start;
        // the flush in fclose is timed too.
        std::FILE* f = std::fopen(path.c_str(), "wb");
        WriteMoveTreeScript(f, trees.GetLineNode(0));
        std::fclose(f);
    }
    state.counters["nodes"] = made;
}
BENCHMARK(ExportOfA100000NodeTree)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
