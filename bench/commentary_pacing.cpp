// How close the commentary keeps to a game: a 40-ply game on a 15 min + 10 s clock is played
// ply by ply at a person's pace while the real queen comments it, and for every ply this prints
// the commentary's lag (plies published but not yet taken up), its level, the seconds the
// analysis of the ply took and the opening delay the adaptive opponent would wait before a
// book move there, while the game follows the opponent's book ("bopen.bk"). Codes 2 and 3 (no
// commentary) print the opponent's delays only.
//
// usage: kestrix_commentary_pacing STAGE_INSTALL_FOLDER [USER_SECONDS [COMPUTER_SECONDS]]
// The user takes USER_SECONDS a move (default 5), the computer COMPUTER_SECONDS outside its
// opening delays (default 4). Run it from the build folder on an otherwise idle machine.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "commentary/commentary_thread.h"
#include "commentary/spool_producers.h"
#include "commentary/spool_queue.h"
#include "commentary/spool_thread.h"
#include "core/adaptive_timing.h"
#include "core/chess_app.h"
#include "core/commentary_state.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_tree_file.h"
#include "core/game_trees.h"
#include "core/move_record.h"
#include "core/player.h"

void CChessApp::ResetSoundState() {}
void CChessApp::DeleteSound() {}

namespace {

using Clock = std::chrono::steady_clock;

// A Ruy Lopez of 40 plies.
const char* const kGame[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6",
                             "e1g1", "f8e7", "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8g8",
                             "h2h3", "c6a5", "b3c2", "c7c5", "d2d4", "d8c7", "b1d2", "c5d4",
                             "c3d4", "a5c6", "d2b3", "a6a5", "c1e3", "a5a4", "b3d2", "c8d7",
                             "a1c1", "c7b7", "d2f1", "f8c8", "f1g3", "c6b4", "c2b1", "b4c2"};
constexpr int kPlies = 40;

long g_white = 900, g_black = 900;
ClockReading ReadBenchClock() {
    ClockReading r;
    r.mode = 2;
    r.whiteSeconds = g_white, r.blackSeconds = g_black;
    r.increment = 10;
    r.whiteStart = r.blackStart = 900;
    return r;
}

int OpeningDelayMs(int lineCount, int analysedPly, int& choice) {
    BookDelayFacts f;
    f.plyCount = lineCount;
    f.analysedPly = PacingAnalysedPly(lineCount, analysedPly);
    f.ownSeconds = int(g_black);
    f.incrementSeconds = 10;
    f.levelCap = 90;
    return BookMoveDelay(f, choice);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: kestrix_commentary_pacing STAGE_INSTALL_FOLDER [USER_SECONDS "
                     "[COMPUTER_SECONDS]]\n");
        return 2;
    }
    const std::string stage = argv[1];
    const double userSeconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    const double computerSeconds = argc > 3 ? std::atof(argv[3]) : 4.0;

    // Codes 2 and 3: nobody comments, so the opponent's delays see no lag.
    std::printf("codes 2, 3 (no commentary): opening delays in ms by ply\n");
    CommentaryRunning = false;
    int choice = 1;
    for (int ply = 2; ply <= 20; ply += 2)
        std::printf("  ply %2d: %5d\n", ply, OpeningDelayMs(ply, 0, choice));

    const std::string folder = std::filesystem::temp_directory_path() / "kestrix-pacing";
    std::filesystem::create_directories(folder);
    for (const char* name : {"run386", "king", "queen", "tavrel", "bopen.bk"}) {
        std::error_code ec;
        std::filesystem::create_symlink(stage + "/" + name, folder + "/" + name, ec);
    }
    const std::string install = folder + "/";

    CChessApp app;
    InitializeCriticalSection(&app.m_commandLock);
    app.m_sharedBoard.SetLock(&app.m_commandLock);
    app.m_sharedBoard.Reset();
    app.m_installFolder = strdup(install.c_str());
    app.m_trees.SetInstallFolder(install);
    app.m_trees.Activate();
    app.m_trees.CreateWorkingTree("unnamed.tre");
    // The adaptive opponent's book as Black: the game's plies that are in it are book plies.
    const bool book = app.m_trees.OpenBookIn(install.c_str(), "bopen.bk");
    bool inBook = book;
    EngineSettings settings;
    settings.installFolder = install;
    Engine::SetSettings(settings);
    auto* queen = new QueenEngine(2);
    if (!queen->IsStarted())
        return 1;
    queen->SendCommand("lu2");
    app.m_pAnalysisEngine = queen;
    LocalPlayer user(0), computer(1);
    computer.SetType(kTypeAdaptive);
    app.m_pWhite = &user;
    app.m_pBlack = &computer;
    FlowHooks().readClock = ReadBenchClock;

    app.m_pSpoolQueue = new SpoolQueue(&app.m_commandLock);
    std::thread spool([&] { SpoolThreadProc(app.m_pSpoolQueue); });
    CommentaryRunning = true;
    std::thread commentary([] { CommentaryThreadProc(nullptr); });

    // The analysed ply's changes, timed, on a watcher.
    std::vector<double> startedAt(kPlies + 2, -1), levelAt(kPlies + 2, 0);
    const auto t0 = Clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(Clock::now() - t0).count(); };
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        int last = 0;
        while (!done) {
            const int p = app.m_analysedPly;
            if (p != last && p >= 1 && p <= kPlies + 1) {
                startedAt[p] = seconds();
                levelAt[last] = CommentaryLevel;
                last = p;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });

    std::printf("code 1 (commented), user %.1f s, computer %.1f s a move\n", userSeconds,
                computerSeconds);
    std::printf("  ply  lag  opening-delay-ms\n");
    std::vector<int> lagAt(kPlies + 1);
    MoveRecord* node = app.m_trees.GetCurrentNode();
    choice = 1;
    for (int ply = 1; ply <= kPlies; ++ply) {
        const bool userPly = ply % 2 == 1;
        double wait = userPly ? userSeconds : computerSeconds;
        int delay = 0;
        if (!userPly && inBook) {
            delay = OpeningDelayMs(ply, app.m_analysedPly, choice);
            wait = delay / 1000.0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(int(wait * 1000)));
        (userPly ? g_white : g_black) += 10 - long(wait);
        node = FindOrAddChild(*node, kGame[ply - 1], 0);
        app.m_trees.PushLineNode(node);
        if (inBook) {
            GameTreeFile* b = CurrentBook();
            std::uint32_t child = b->Node(app.m_trees.Line().bookLine.Top())->GetFirstChildIndex();
            while (child && std::strncmp(b->Node(child)->GetMoveText(), kGame[ply - 1], 4) != 0)
                child = b->Node(child)->GetNextSiblingIndex();
            inBook = child != 0;
            if (inBook)
                app.m_trees.PushBookNode(child);
        }
        EnterCriticalSection(&app.m_commandLock);
        app.m_publishedLineCount = ply + 1;
        lagAt[ply] = ply - app.m_analysedPly;
        LeaveCriticalSection(&app.m_commandLock);
        std::printf("  %3d  %3d  %s%s\n", ply, lagAt[ply],
                    delay ? std::to_string(delay).c_str() : "-", inBook ? "  (book)" : "");
        std::fflush(stdout);
    }
    // The game ends on the last ply: a resignation.
    MoveRecord* resign = CurrentTree()->AllocMoveRecord();
    resign->InitResignation(true, *node);
    resign->LinkToParent(*node);
    app.m_trees.PushLineNode(resign);
    app.m_publishedLineCount = kPlies + 2;
    commentary.join();
    done = true;
    watcher.join();
    spool.join();
    const double end = seconds();
    std::printf("  ply  level  analysis-seconds\n");
    for (int ply = 1; ply <= kPlies; ++ply) {
        const double next = ply < kPlies && startedAt[ply + 1] >= 0 ? startedAt[ply + 1] : end;
        std::printf("  %3d  %5.0f  %6.1f\n", ply, levelAt[ply],
                    startedAt[ply] >= 0 ? next - startedAt[ply] : -1.0);
    }
    std::printf("commentary finished %.1f s after the game's first move\n", end);
    delete app.m_pSpoolQueue;
    app.m_pSpoolQueue = nullptr;
    app.DeleteEngine(app.m_pAnalysisEngine);
    app.m_pWhite = app.m_pBlack = nullptr;
    app.m_trees.CloseTree();
    return 0;
}
