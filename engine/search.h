// The search: iterative deepening principal-variation alpha-beta with a transposition table,
// quiescence, null move, late-move reductions and check extensions. Moves are ordered by the
// table's move, captures by MVV-LVA, killers and history.
//
// Limits are checked every 256 nodes (more often under a small node budget): the stop flag (set by
// another thread), the hard time, the node budget and the node rate. A node rate paces the search
// to at most that many nodes per second of elapsed time (it sleeps in short slices and still sees
// the stop flag at once), which is how the rated levels play with the strength of a slower machine.
//
// Blunders: with chance `blunderPermille` a search ends by a random choice among the root moves
// whose shallow score (one ply and the captures after it, exact window) lies within
// `blunderMargin` centipawns of the best shallow score; the searched best move is always among
// them. The choice comes from `seed`, so a search repeats exactly.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "engine/evaluate.h"
#include "engine/tt.h"

namespace chess {

struct SearchLimits {
    int64_t softMs = 0;      // no new iteration after this (0 = none)
    int64_t hardMs = 0;      // stop inside an iteration after this (0 = none)
    uint64_t nodes = 0;      // node budget (0 = none)
    uint64_t softNodes = 0;  // no new iteration after this many nodes (0 = none)
    int depth = MAX_PLY - 8;
    int nodeRate = 0;               // nodes per second cap (0 = full speed)
    int rootNoise = 0;              // centipawns of random bonus per root move (0 = exact)
    int quiescencePlies = MAX_PLY;  // captures followed beyond the horizon (weak levels: few)
    int blunderPermille = 0;        // chance of a blunder choice (see above)
    int blunderMargin = 0;          // centipawns below the best a blunder may choose
    uint64_t seed = 1;              // for the root noise and the blunders
    std::vector<Move> excluded;     // root moves not to consider
    // queen's searches: refinements that the rated levels, calibrated without them, leave out
    // (so that `king` plays exactly as its tables and the calibration expect).
    bool full = false;
};

struct SearchResult {
    Move best = MOVE_NONE;
    Value score = 0;       // from the mover's point of view
    int depth = 0;         // last completed iteration
    bool blunder = false;  // the move is a blunder choice, not the search's best
    uint64_t nodes = 0;
    int64_t ms = 0;
    std::vector<Move> pv;
};

// Called after every completed iteration (on the searching thread).
using SearchProgress = std::function<void(const SearchResult&)>;

class Searcher {
  public:
    explicit Searcher(TranspositionTable& tt) : tt(tt) {}
    // Searches `pos` (copied) until a limit or `stop`. Returns MOVE_NONE as best only when
    // the position has no legal move outside `limits.excluded`.
    SearchResult Run(const Position& pos, const SearchLimits& limits, const EvalStyle& style,
                     const std::atomic<bool>& stop, const SearchProgress& progress = {});
    // Forgets killers and history (the table is cleared by its owner).
    void Clear();

  private:
    struct Stack {
        Move killers[2];
        Value staticEval;
        Move excluded;  // the move a singular-extension search leaves out here
        Move pv[MAX_PLY + 1];
        int pvLength;
    };
    Value RootSearch(Value alpha, Value beta, int depth);
    Value Search(Value alpha, Value beta, int depth, int ply, bool pvNode, bool allowNull);
    Value Quiescence(Value alpha, Value beta, int ply, int qdepth);
    bool CheckLimits();
    void ChooseBlunder(SearchResult& result, std::mt19937_64& rng);
    void UpdatePv(int ply, Move m);

    TranspositionTable& tt;
    Position pos;
    SearchLimits limits;
    EvalStyle style;
    const std::atomic<bool>* stopFlag = nullptr;
    bool stopped = false;
    uint64_t nodes = 0, nextCheck = 0;
    int64_t startUs = 0;
    int history[COLOR_NB][SQUARE_NB][SQUARE_NB] = {};
    // Full searches: how often a capture (moving piece, square, piece taken) cut off.
    int captureHistory[PIECE_NB][SQUARE_NB][PIECE_TYPE_NB] = {};
    int& CaptureHistory(Move m) {
        PieceType taken = KindOf(m) == EN_PASSANT ? PAWN : TypeOf(pos.PieceOn(ToSq(m)));
        return captureHistory[pos.PieceOn(FromSq(m))][ToSq(m)][taken];
    }
    Stack stack[MAX_PLY + 4] = {};
    struct RootMove {
        Move move;
        Value score;
        Value prevScore;
        int bonus;
    };
    std::vector<RootMove> rootMoves;
};

// Static exchange evaluation: whether the move wins at least `threshold` centipawns of
// material once all captures on its square are played out.
bool SeeGe(const Position& pos, Move m, Value threshold);

int64_t NowUs();

}  // namespace chess
