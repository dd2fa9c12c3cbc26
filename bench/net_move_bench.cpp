// The time from a user's move to the peer's board: two headless programs, each its own process
// with its game loop, referee engine and network player, over the staged network component on
// 127.0.0.1. The host plays White, the guest Black; each answers the other's move at once. A
// move's time runs from the mover's drop (the move handed to its game thread) to the moment the
// other side's board is sent it.
#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/chess_app.h"
#include "core/engine.h"
#include "core/game_flow.h"
#include "core/game_trees.h"
#include "core/network_play.h"
#include "core/player.h"
#include "core/view_handles.h"
#include "platform/win/kernel.h"
#include "platform/win/window.h"
#include "tests/common/free_port.h"

// The program's sound is not part of this harness.
void CChessApp::ResetSoundState() {}
void CChessApp::DeleteSound() {}

namespace {

namespace fs = std::filesystem;

// 19 moves of a closed opening (castling and an en passant capture among them).
const char* const kMoves[] = {"e2e4", "e7e5", "g1f3", "b8c6", "f1b5", "a7a6", "b5a4", "g8f6",
                              "e1g1", "f8e7", "f1e1", "b7b5", "a4b3", "d7d6", "c2c3", "e8g8",
                              "h2h3", "c6b8", "d2d4", "b8d7", "b1d2", "c8b7", "b3c2", "f8e8",
                              "d2f1", "e7f8", "f1g3", "g7g6", "c1g5", "h7h6", "g5d2", "f8g7",
                              "a2a4", "c7c5", "d4d5", "c5c4", "b2b4", "c4b3"};
constexpr int kPlies = int(sizeof kMoves / sizeof kMoves[0]);

long long NowNs() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

using test_support::FreePort;

// The board: when it is sent the opponent's move.
class Board : public win::WindowObject {
  public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM) override {
        if (message == UM_OPPONENT_MOVE)
            received.push_back(NowNs());
        else if (message == UM_GAME_STARTED)
            started = true;
        return 0;
    }
    std::vector<long long> received;
    bool started = false;
};

void Pump() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessage(&msg);
}

template <class Cond>
bool PumpUntil(Cond cond, int seconds = 60) {
    const long long until = NowNs() + seconds * 1000000000LL;
    while (!cond()) {
        if (NowNs() > until)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_SENDMESSAGE);
        Pump();
    }
    return true;
}

// What one side tells the other over the harness's own socket pair.
struct Note {
    int kind;  // 0 ready, 1 a move sent, 2 a move received, 3 failed
    int ply;
    long long ns;
};

bool SendNote(int fd, Note n) {
    return ::write(fd, &n, sizeof n) == ssize_t(sizeof n);
}
bool ReadNote(int fd, Note* n) {
    return ::read(fd, n, sizeof *n) == ssize_t(sizeof *n);
}

// One program: its folders, its game loop, one network game against the other process (the two
// say on `fd` when their games run). Each of its moves and receipts is noted in `log`. False when
// something failed.
bool PlaySide(int role, int port, int fd, std::vector<Note>* log, const std::string& stage,
              const std::string& netmods) {
    char pattern[] = "/tmp/kestrix-netbench-XXXXXX";
    if (!::mkdtemp(pattern))
        return false;
    const fs::path root = pattern;
    for (const char* d : {"install", "run", "system", "windows"})
        fs::create_directories(root / d);
    for (const char* name : {"run386", "king", "queen", "tavrel"})
        fs::create_symlink(fs::path(stage) / "kestrix" / name, root / "install" / name);
    fs::create_symlink(fs::path(netmods) / "lobby_0.so", root / "system" / "ONWValid.so");
    fs::create_symlink(fs::path(stage) / "system" / "OrvaneNW.so", root / "system" / "OrvaneNW.so");
    std::ofstream(root / "windows" / "network.ini")
        << "[Network]\nName=" << (role == 0 ? "Host" : "Guest") << "\n";
    ::setenv("KESTRIX_RUNTIME_DIR", (root / "run").c_str(), 1);
    ::setenv("KESTRIX_SYSTEM_DIR", (root / "system").c_str(), 1);
    ::setenv("KESTRIX_WINDOWS_DIR", (root / "windows").c_str(), 1);
    ::setenv("KESTRIX_TEST_NET_PORT", std::to_string(port).c_str(), 1);
    ::setenv("KESTRIX_TEST_NET_ROLE", role == 0 ? "0" : "1", 1);
    EngineSettings s;
    s.installFolder = (root / "install").string();
    s.mainWindowClass = "KestrixNetBench";
    s.physicalMemory = 0x40000000;
    Engine::SetSettings(s);

    bool ok = false;
    {
        CChessApp app;
        Board board;
        InitializeCriticalSection(&app.m_commandLock);
        InitializeCriticalSection(&app.m_sideToMoveLock);
        InitializeCriticalSection(&app.m_clockLock);
        app.m_clockEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_clockChannel.Attach(&app.m_clockLock, app.m_clockEvent);
        app.m_sharedBoard.SetLock(&app.m_commandLock);
        app.m_fanMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_junkMailEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_ackEvent = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_ack2Event = CreateEvent(nullptr, FALSE, FALSE, nullptr);
        app.m_trees.SetInstallFolder((root / "install").string() + "/");
        app.m_trees.Activate();
        app.m_trees.CreateWorkingTree("unnamed.tre");
        app.m_internetReady = 1;
        g_hBoardView = win::AttachWindow(&board);
        InstallNetworkHooks();
        app.m_pWhite = new LocalPlayer(0);
        app.m_pBlack = new LocalPlayer(1);
        app.m_pEngine = new QueenEngine(4);
        if (app.m_pEngine->IsStarted()) {
            app.StartGameLoopThread();
            SetUpGame(3, 6, 5, 6, 1);
            ok = PumpUntil([&] { return board.started && app.m_gameLoopStop == 0; });
        }
        if (ok) {
            SendNote(fd, {0, 0, 0});
            Note ready{};
            ok = ReadNote(fd, &ready) && ready.kind == 0;  // the other side's game runs too
        }
        for (int ply = 0; ok && ply < kPlies; ++ply) {
            const bool mine = (ply % 2) == role;
            if (mine) {
                const long long t = NowNs();
                CChessDoc::SendMove(kMoves[ply]);
                ok = app.m_moveReply[0] == kMovePlayed;
                log->push_back({ok ? 1 : 3, ply, t});
            } else {
                const std::size_t seen = board.received.size();
                ok = PumpUntil([&] { return board.received.size() > seen; });
                if (ok)
                    log->push_back({2, ply, board.received.back()});
            }
        }
        // Both ends close the game as the program's close does.
        EnterCriticalSection(&app.m_commandLock);
        app.m_commandBlock[0] = kCmdClose;
        LeaveCriticalSection(&app.m_commandLock);
        SetEvent(app.m_fanMailEvent);
        const long long until = NowNs() + 20000000000LL;
        while (app.m_gameThread && WaitForSingleObject(app.m_gameThread, 10) == WAIT_TIMEOUT &&
               NowNs() < until)
            Pump();
        if (app.m_gameThread)
            CloseHandle(app.m_gameThread);
        app.m_gameThread = nullptr;
        CloseNetworkLibrary();
        app.DeleteEngine(app.m_pEngine);
        g_hBoardView = nullptr;
        win::DetachWindow(board.Handle());
        app.m_trees.CloseTree();
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    return ok;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const std::size_t i = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

void BM_MoveToPeerBoard(benchmark::State& state) {
    const std::string stage = KESTRIX_BENCH_STAGE;
    const std::string netmods = KESTRIX_BENCH_NETMODS;
    if (!fs::exists(fs::path(stage) / "system" / "OrvaneNW.so") ||
        !fs::exists(fs::path(netmods) / "lobby_0.so")) {
        state.SkipWithError("the staged network component or the tests' lobby module is missing");
        return;
    }
    std::vector<double> ms;
    for (auto _ : state) {
        int pair[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
            state.SkipWithError("no socket pair");
            return;
        }
        const int port = FreePort();
        const pid_t guest = ::fork();
        if (guest == 0) {
            ::close(pair[0]);
            std::vector<Note> log;
            const bool ok = PlaySide(1, port, pair[1], &log, stage, netmods);
            for (const Note& n : log)
                SendNote(pair[1], n);
            ::_exit(ok ? 0 : 1);
        }
        ::close(pair[1]);
        std::vector<Note> host, peer;
        const bool ok = PlaySide(0, port, pair[0], &host, stage, netmods);
        Note n{};
        while (ReadNote(pair[0], &n))
            peer.push_back(n);
        ::close(pair[0]);
        int status = 0;
        ::waitpid(guest, &status, 0);
        if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the network game did not finish");
            return;
        }
        // A move's time: from its send on one side to its receipt on the other.
        std::vector<long long> sent(kPlies, 0), received(kPlies, 0);
        for (const std::vector<Note>* side : {&host, &peer})
            for (const Note& note : *side) {
                if (note.kind == 1)
                    sent[note.ply] = note.ns;
                else if (note.kind == 2)
                    received[note.ply] = note.ns;
            }
        for (int ply = 0; ply < kPlies; ++ply)
            if (sent[ply] && received[ply])
                ms.push_back(double(received[ply] - sent[ply]) / 1e6);
    }
    if (ms.empty()) {
        state.SkipWithError("no move timed");
        return;
    }
    state.counters["moves"] = double(ms.size());
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p90_ms"] = Percentile(ms, 0.9);
    state.counters["min_ms"] = Percentile(ms, 0.0);
    state.counters["max_ms"] = Percentile(ms, 1.0);
}

}  // namespace

BENCHMARK(BM_MoveToPeerBoard)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
