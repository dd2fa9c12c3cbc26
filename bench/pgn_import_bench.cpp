// A 300-ply game brought in through the real program: the staged program is started once, and
// each iteration imports the same PGN file through the File menu command, timed from the command
// to the 300th ply on the line. The game is made here with the engine's move generation, the
// moves picked by a fixed seed, so it is the same legal game on every run and never ends early
// (no mate, stalemate, repetition or fifty-move draw before its last ply).
#include <benchmark/benchmark.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "engine/movegen.h"
#include "engine/notation.h"
#include "engine/position.h"
#include "support/play.h"
#include "support/staged_program.h"

namespace {

constexpr int kPlies = 300;
constexpr int kImportCommand = 32897;
constexpr int kIdOk = 1;
// A pawn move or a capture comes at least this often, far inside the fifty-move rule.
constexpr int kMaxQuietRun = 90;

// A small fixed generator (the standard library's distributions differ between libraries).
struct SplitMix {
    std::uint64_t state;
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
};

// Whether the game may go on after the move just played: it has not ended, the position has not
// been seen before (so no repetition can build up), and the quiet run stays short.
bool GoesOn(chess::Position& pos) {
    return pos.Status() == chess::GameStatus::ONGOING && !pos.IsRepetition(true) &&
           pos.Rule50() < kMaxQuietRun;
}

// Extends the game to `kPlies` plies by depth-first search, trying the moves in an order drawn
// from `rng`; captures are tried last so that the material lasts. False at a dead end.
bool Extend(chess::Position& pos, SplitMix& rng, std::vector<std::string>& san) {
    if (int(san.size()) == kPlies)
        return true;
    std::vector<chess::Move> quiet, captures;
    for (const chess::ScoredMove& m : chess::MoveList(pos))
        (pos.IsCapture(m.move) ? captures : quiet).push_back(m.move);
    for (auto* moves : {&quiet, &captures})
        for (std::size_t i = moves->size(); i > 1; --i)
            std::swap((*moves)[i - 1], (*moves)[rng.Next() % i]);
    // Late in a quiet run the pawn moves and captures come first.
    std::vector<chess::Move> order;
    if (pos.Rule50() >= kMaxQuietRun - 10) {
        for (chess::Move m : quiet)
            if (chess::TypeOf(pos.PieceOn(chess::FromSq(m))) == chess::PAWN)
                order.push_back(m);
        order.insert(order.end(), captures.begin(), captures.end());
        for (chess::Move m : quiet)
            if (chess::TypeOf(pos.PieceOn(chess::FromSq(m))) != chess::PAWN)
                order.push_back(m);
    } else {
        order = quiet;
        order.insert(order.end(), captures.begin(), captures.end());
    }
    for (chess::Move m : order) {
        std::string text = chess::MoveToSan(pos, m);
        pos.DoMove(m);
        if (GoesOn(pos)) {
            san.push_back(text);
            if (Extend(pos, rng, san))
                return true;
            san.pop_back();
        }
        pos.UndoMove();
    }
    return false;
}

struct Game {
    std::string pgn;
    std::string finalPlacement;  // the FEN's first field
};

Game MakeGame() {
    chess::Position pos;
    SplitMix rng{20261228};
    std::vector<std::string> san;
    Game game;
    if (!Extend(pos, rng, san))
        return game;
    game.finalPlacement = pos.Fen().substr(0, pos.Fen().find(' '));
    game.pgn =
        "[Event \"Import benchmark\"]\n[Site \"?\"]\n[Date \"????.??.??\"]\n[Round \"?\"]\n"
        "[White \"?\"]\n[Black \"?\"]\n[Result \"*\"]\n\n";
    std::string line;
    for (std::size_t i = 0; i < san.size(); ++i) {
        std::string word = (i % 2 == 0 ? std::to_string(i / 2 + 1) + ". " : "") + san[i];
        if (!line.empty() && line.size() + 1 + word.size() > 79) {
            game.pgn += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    game.pgn += line + (line.size() + 2 > 79 ? "\n*\n" : " *\n");
    return game;
}

// The 64 squares of a FEN placement, rank 8 first, '.' for an empty square.
std::string SquaresOf(const std::string& placement) {
    std::string out;
    for (char c : placement) {
        if (c == '/')
            continue;
        if (c >= '1' && c <= '8')
            out += std::string(std::size_t(c - '0'), '.');
        else
            out += c;
    }
    return out;
}

e2e::StagedProgram* g_program = nullptr;
Game g_game;
bool g_failed = false;
std::string g_file;

int Plies(const std::string& line) {
    return std::atoi(line.c_str());
}

// Skips the benchmark with `why` and makes the program fail.
void Fail(benchmark::State& state, const std::string& why) {
    state.SkipWithError(why.c_str());
    g_failed = true;
}

void PgnImportOf300Plies(benchmark::State& state) {
    e2e::StagedProgram& program = *g_program;
    double seconds = 0;
    for (auto _ : state) {
        // A fresh game against the engine first, as at start-up, so that the last import's 300
        // plies are not taken for this one's (a new two-player game would keep the line).
        const std::string started = program.Command("startgame 1 0 5 0");
        if (started != "ok" ||
            !e2e::WaitUntil([&] { return program.Command("line") == "0 w"; }, 60)) {
            Fail(state, "no fresh game: " + started + ", line " + program.Command("line"));
            break;
        }
        if (program.Command("answer " + std::to_string(kIdOk)) != "ok" ||
            program.Command("file " + g_file) != "ok") {
            Fail(state, "automation refused");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        program.Command("command " + std::to_string(kImportCommand));
        if (!e2e::WaitUntil([&] { return Plies(program.Command("line", 60)) == kPlies; }, 300,
                            20)) {
            Fail(state, "import stopped at " + program.Command("line"));
            break;
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        seconds += elapsed;
    }
    if (state.iterations() > 0) {
        state.counters["ms_per_ply"] = seconds * 1000 / double(state.iterations()) / kPlies;
        // The board shows the game's last position.
        if (!e2e::WaitUntil([&] {
                return e2e::Squares(program.Command("board")) == SquaresOf(g_game.finalPlacement);
            }))
            Fail(state, "the board does not show the game's last position");
    }
}
BENCHMARK(PgnImportOf300Plies)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("KESTRIX_STAGE", KESTRIX_BENCH_STAGE, 0);
    benchmark::Initialize(&argc, argv);
    g_game = MakeGame();
    if (g_game.pgn.empty()) {
        std::fprintf(stderr, "pgn_import_bench: no %d-ply game found\n", kPlies);
        return 1;
    }
    int code = 0;
    {
        e2e::StagedProgram program;
        g_program = &program;
        g_file = program.Root() + "/game300.pgn";
        std::ofstream(g_file) << g_game.pgn;
        const pid_t pid = program.Start();
        if (!program.WaitForMainWindow(60)) {
            std::fprintf(stderr, "pgn_import_bench: the program did not start\n%s",
                         program.ErrorOutput(pid).c_str());
            return 1;
        }
        benchmark::RunSpecifiedBenchmarks();
        // Closed as a person closes it; it must end cleanly and leave nothing running.
        const bool closed = program.Command("close") == "ok";
        const auto exit = program.WaitExit(pid, 60);
        if (!closed || !exit || *exit != 0) {
            std::fprintf(stderr, "pgn_import_bench: the program did not close cleanly\n%s",
                         program.ErrorOutput(pid).c_str());
            code = 1;
        }
        if (!e2e::WaitUntil([&] { return program.ProcessesFromInstall().empty(); }, 30)) {
            std::fprintf(stderr, "pgn_import_bench: processes left after closing\n");
            code = 1;
        }
        g_program = nullptr;
    }
    benchmark::Shutdown();
    return g_failed ? 1 : code;
}
