// Positions for tuning the evaluation: self-play games of the full-strength search at a node
// limit, each from a few random opening moves, and of every position played the quiet end of
// its capture sequence (the leaf of a quiescence search's principal variation, not in check).
// Writes one line a position: "<FEN>;<result>", the result from White's side (1, 0.5, 0).
//
// usage: kestrix_eval_datagen --out FILE [--games N] [--nodes N] [--seed N] [--random PLIES]
//                             [--tuned 1]
// Run several with different seeds for more cores; bench/eval_label.py adds the labels.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/movegen.h"
#include "engine/search.h"

using namespace chess;

namespace {

struct QLine {
    Value value;
    std::vector<Move> pv;
};

// Captures-only alpha-beta that returns its principal variation.
QLine Quiescence(Position& pos, Value alpha, Value beta, const EvalStyle& style, int depth) {
    QLine best{Evaluate(pos, style), {}};
    if (best.value >= beta || depth >= 16)
        return best;
    alpha = std::max(alpha, best.value);
    ScoredMove moves[MAX_MOVES];
    ScoredMove* end = Generate<CAPTURES>(pos, moves);
    Bitboard pinned = pos.Pinned(pos.SideToMove());
    for (ScoredMove* m = moves; m != end; ++m) {
        if (!pos.Legal(m->move, pinned))
            continue;
        pos.DoMove(m->move);
        QLine child = Quiescence(pos, -beta, -alpha, style, depth + 1);
        pos.UndoMove();
        if (-child.value > best.value) {
            best.value = -child.value;
            best.pv = {m->move};
            best.pv.insert(best.pv.end(), child.pv.begin(), child.pv.end());
            if (best.value >= beta)
                break;
            alpha = std::max(alpha, best.value);
        }
    }
    return best;
}

// The quiet position at the end of the capture line, or "" when it is in check.
std::string QuietLeaf(Position pos, const EvalStyle& style) {
    if (pos.InCheck())
        return "";
    QLine line = Quiescence(pos, -VALUE_INFINITE, VALUE_INFINITE, style, 0);
    for (Move m : line.pv)
        pos.DoMove(m);
    return pos.InCheck() ? "" : pos.Fen();
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    int games = 100, randomPlies = 8;
    uint64_t nodes = 4000, seed = 1;
    bool tuned = false;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i], v = argv[i + 1];
        if (a == "--out")
            out = v;
        else if (a == "--games")
            games = std::atoi(v.c_str());
        else if (a == "--nodes")
            nodes = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--seed")
            seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (a == "--random")
            randomPlies = std::atoi(v.c_str());
        else if (a == "--tuned")
            tuned = v == "1";
    }
    if (out.empty()) {
        std::fprintf(stderr,
                     "usage: kestrix_eval_datagen --out FILE [--games N] [--nodes N] "
                     "[--seed N] [--random PLIES] [--tuned 1]\n");
        return 2;
    }
    FILE* f = std::fopen(out.c_str(), "w");
    if (!f) {
        std::perror(out.c_str());
        return 1;
    }
    std::mt19937_64 rng(seed);
    TranspositionTable tt(1 << 22);
    Searcher searcher(tt);
    std::atomic<bool> stop{false};
    EvalStyle style;
    style.tuned = tuned;
    EvalStyle plain;  // the capture lines are resolved with the same judge every time
    long written = 0;
    for (int g = 0; g < games; ++g) {
        Position pos;
        pos.SetStart();
        bool ok = true;
        int plies = randomPlies + int(rng() % 3);
        for (int p = 0; p < plies && ok; ++p) {
            MoveList list(pos);
            if (list.Size() == 0)
                ok = false;
            else
                pos.DoMove(list.begin()[rng() % list.Size()].move);
        }
        if (!ok || pos.Status() != GameStatus::ONGOING)
            continue;
        tt.Clear();
        searcher.Clear();
        std::vector<std::string> fens;
        double result = 0.5;
        int lopsided = 0, quietPlies = 0;
        bool first = true;
        while (true) {
            GameStatus status = pos.Status();
            if (status == GameStatus::CHECKMATE) {
                result = pos.SideToMove() == WHITE ? 0.0 : 1.0;
                break;
            }
            if (status != GameStatus::ONGOING || pos.GamePly() > 400)
                break;
            SearchLimits limits;
            limits.full = true;
            limits.nodes = nodes;
            limits.seed = rng();
            SearchResult r = searcher.Run(pos, limits, style, stop);
            if (r.best == MOVE_NONE)
                break;
            Value white = pos.SideToMove() == WHITE ? r.score : -r.score;
            if (first && std::abs(white) > 300) {  // a random opening that already decided it
                ok = false;
                break;
            }
            first = false;
            lopsided = std::abs(white) >= 1500 ? lopsided + 1 : 0;
            if (lopsided >= 8) {
                result = white > 0 ? 1.0 : 0.0;
                break;
            }
            quietPlies = std::abs(white) <= 5 && pos.GamePly() > 120 ? quietPlies + 1 : 0;
            if (quietPlies >= 20)
                break;  // a draw in all but name
            std::string leaf = QuietLeaf(pos, plain);
            if (!leaf.empty())
                fens.push_back(leaf);
            pos.DoMove(r.best);
        }
        if (!ok)
            continue;
        for (const std::string& fen : fens)
            std::fprintf(f, "%s;%.1f\n", fen.c_str(), result);
        written += long(fens.size());
        std::fflush(f);
    }
    std::fclose(f);
    std::fprintf(stderr, "%ld positions\n", written);
    return 0;
}
