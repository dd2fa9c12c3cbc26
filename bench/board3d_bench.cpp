// The perspective boards: the 3-D data made from nothing and run again unchanged (8 threads),
// a rebuild from the flat board to the super perspective board with its 32 pieces, a full
// repaint of that board, and one preview update of the board properties page.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "board/board_geometry_3d.h"
#include "board/board_properties.h"
#include "board/board_sets.h"
#include "board/board_view.h"
#include "content/generator.h"
#include "content/lineup.h"
#include "content/sets3d.h"
#include "core/chess_app.h"
#include "platform/afx/resource.h"
#include "platform/win/library.h"
#include "platform/win/window.h"

namespace {

namespace fs = std::filesystem;

// The fallback is a relative path, so without KESTRIX_STAGE the benchmarks that load staged data
// must be started from the folder that holds "stage".
std::string Stage() {
    const char* stage = std::getenv("KESTRIX_STAGE");
    return stage ? stage : "stage";
}

// Each benchmark calls this first, and only the first call builds the application. QApplication
// keeps references to argc and argv, so both are static and outlive this function.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "board3d_bench";
    static char* argv[] = {name, nullptr};
    if (QApplication::instance())
        return;
    // The 0 keeps a platform already set in the environment; the variable has to be in place
    // before QApplication is constructed, which reads it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    new QApplication(argc, argv);
    win::AttachGuiThread();
    // The page's template comes from the resource library.
    AfxSetResourceHandle(LoadLibrary((Stage() + "/kestrix/kestrix.so").c_str()));
}

// Output and work folders both lie under root, so removing root discards everything an earlier run
// left, while keeping it lets the next run find its results.
content::RunStats Generate(const std::string& root) {
    content::Paths paths{root + "/stage", root + "/work", KESTRIX_CONTENT_SOURCE};
    content::Generator g(paths);
    content::AddSet3DJobs(g);
    content::AddLineupJobs(g);
    g.SetThreads(8);
    return g.Run();
}

void BM_Data3DFromNothing(benchmark::State& state) {
    EnsureApp();
    for (auto _ : state) {
        const std::string root = fs::temp_directory_path() / "kestrix-bench-3d";
        // An emptied root forces the full work. This removal and the one after the run fall inside
        // the measured time.
        fs::remove_all(root);
        const content::RunStats stats = Generate(root);
        state.counters["files"] = stats.files;
        state.counters["failed"] = stats.failed;
        fs::remove_all(root);
    }
}
BENCHMARK(BM_Data3DFromNothing)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Data3DUnchanged(benchmark::State& state) {
    EnsureApp();
    const std::string root = fs::temp_directory_path() / "kestrix-bench-3d-again";
    fs::remove_all(root);
    // This untimed run fills the folder, so the timed runs repeat it over unchanged input.
    Generate(root);
    for (auto _ : state) {
        const content::RunStats stats = Generate(root);
        // Plain assignment overwrites, so the report shows the last iteration's count, not a sum.
        state.counters["ran"] = stats.ran;
    }
    fs::remove_all(root);
}
BENCHMARK(BM_Data3DUnchanged)->Unit(benchmark::kMillisecond)->Iterations(3);

// The application with its install folder in a temporary folder and the staged data.
struct Board {
    CChessApp app;
    std::string install;
    CChessBdView* view = nullptr;

    Board() {
        // The trailing slash matters: file names are appended directly to this string.
        install = (fs::temp_directory_path() / "kestrix-bench-board/").string();
        fs::create_directories(install);
        app.m_installFolder = strdup(install.c_str());
        std::snprintf(app.m_dataFolder, sizeof app.m_dataFolder, "%s/disc1/", Stage().c_str());
        app.m_paths.installFolder = install;
        fs::copy_file(Stage() + "/kestrix/quick2d.cfg", install + "quick2d.cfg",
                      fs::copy_options::overwrite_existing);
        board_sets::Choice c;
        c.kind = 1;
        c.size = 2;
        c.board = 7;
        c.pieces = 9;
        const board_sets::Built b = board_sets::BuildConfig(c, "3d custom board");
        // The record is written as its raw bytes, in binary mode.
        std::ofstream(install + "quick3d.cfg", std::ios::binary)
            .write(reinterpret_cast<const char*>(&b.record), sizeof b.record);
        view = new CChessBdView;
        view->Create(nullptr, "board", WS_VISIBLE, RECT{0, 0, 800, 600}, nullptr, 0);
        view->GetPieceList().GetNotifier()->SetDirtyList(view->GetDirtyList());
        view->GetOverlayList().GetNotifier()->SetDirtyList(view->GetDirtyList());
    }
    ~Board() {
        // Drop works through the view, so it has to come before the window is destroyed.
        Drop();
        view->DestroyWindow();
        fs::remove_all(install);
    }
    // Clearing the slots and the geometry pointer leaves nothing dangling and makes a repeated
    // call harmless, as when Load is followed by the destructor.
    void Drop() {
        view->GetPieceList().DeleteAll();
        for (CChessPiece*& slot : view->m_pieces)
            slot = nullptr;
        delete view->m_pGeometry;
        view->m_pGeometry = nullptr;
    }
    void Load(bool perspective) {
        Drop();
        view->LoadGeometry(perspective, FALSE);
        view->BuildPieceSprites(FALSE, "");
    }
};

void BM_RebuildFlatToSuper(benchmark::State& state) {
    EnsureApp();
    Board board;
    for (auto _ : state) {
        // Going back to the flat board is not timed; the timed Load still includes dropping that
        // flat board.
        state.PauseTiming();
        board.Load(false);
        state.ResumeTiming();
        board.Load(true);
    }
}
BENCHMARK(BM_RebuildFlatToSuper)->Unit(benchmark::kMillisecond);

void BM_RepaintSuperWith32Pieces(benchmark::State& state) {
    EnsureApp();
    Board board;
    board.Load(true);
    for (auto _ : state) {
        board.view->RenderRect(nullptr);
        board.view->BlitRect(nullptr);
    }
    // kIsRate divides the count by the elapsed time: 500 repaints in 2 s are reported as 250.
    state.counters["fps"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RepaintSuperWith32Pieces)->Unit(benchmark::kMillisecond);

void BM_PreviewUpdate(benchmark::State& state) {
    EnsureApp();
    Board board;
    CBoardPropertiesSheet sheet(board.view);
    sheet.Create(board.view);
    sheet.ShowWindow(SW_SHOW);
    sheet.SetActivePage(0);
    // Handles the events queued by showing the sheet, so they don't run into the measurement.
    QApplication::processEvents();
    CBoardSetPage& page = sheet.Page();
    for (auto _ : state)
        page.UpdatePreview();
    // Tells whether the preview was loaded, since timings of an empty preview would mean little.
    state.counters["loaded"] = page.PreviewLoaded();
    // The sheet was built on the board's view, so it goes before the Board destructor destroys
    // that view.
    sheet.DestroyWindow();
}
BENCHMARK(BM_PreviewUpdate)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
