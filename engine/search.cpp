/*
 * Finds the best move by iterative deepening over an alpha-beta tree. Run sets up the per-search
 * state, orders the root moves and calls RootSearch at growing depth; that calls Search for each
 * reply, which recurses and drops into Quiescence when no depth is left. One position is changed
 * and restored in place, so each move played is undone before the next one is picked. Histories,
 * killers and the transposition table carry ordering knowledge between nodes and searches. Once
 * `stopped` is set, the recursion unwinds with meaningless zero scores, so callers test the flag
 * before using a value.
 */
#include "engine/search.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "engine/movegen.h"

namespace chess {

// Read from a steady clock, so only differences between two readings mean anything, and changes to
// the system's time do not disturb the limits.
int64_t NowUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {

// Filled during static initialisation and only read afterwards. Row and column 0 stay zero.
int Reductions[64][64];  // [depth][move number]

// The loops start at 1 because log(0) is not finite. Depth 8 and move 16 give 0.6 + 2.08 * 2.77 /
// 2.2 = 3.2, stored as 3 plies.
struct ReductionInit {
    ReductionInit() {
        for (int d = 1; d < 64; ++d)
            for (int m = 1; m < 64; ++m)
                Reductions[d][m] = int(0.6 + std::log(d) * std::log(m) / 2.2);
    }
};
ReductionInit reductionInit;

// In the tree, mate scores count plies from the root; in the table they count from the stored
// node, because the same position can be reached at different plies. VALUE_MATE - 9 found at ply 4
// is stored as VALUE_MATE - 5, and read back at ply 6 it becomes VALUE_MATE - 11.
Value ValueToTT(Value v, int ply) {
    return v >= VALUE_MATE_IN_MAX_PLY ? v + ply : v <= -VALUE_MATE_IN_MAX_PLY ? v - ply : v;
}
Value ValueFromTT(Value v, int ply) {
    return v >= VALUE_MATE_IN_MAX_PLY ? v - ply : v <= -VALUE_MATE_IN_MAX_PLY ? v + ply : v;
}

// Guards null-move pruning: with only king and pawns, having to move can be a disadvantage
// (zugzwang), so passing proves nothing.
bool HasNonPawnMaterial(const Position& pos, Color c) {
    return pos.Pieces(c) & ~pos.Pieces(PAWN) & ~pos.Pieces(KING);
}

// Picks moves in order of their scores, best first, by repeated selection.
class MovePicker {
  public:
    // The pins are computed once for the current position. Next must therefore be called with
    // `pos` back at that position, after any move played from it has been undone.
    MovePicker(const Position& pos, ScoredMove* begin, ScoredMove* end)
        : pos(pos), cur(begin), last(end), pinned(pos.Pinned(pos.SideToMove())) {}
    // The next legal move, or MOVE_NONE.
    Move Next() {
        while (cur != last) {
            ScoredMove* best = cur;
            for (ScoredMove* p = cur + 1; p != last; ++p)
                if (p->score > best->score)
                    best = p;
            // Sorting one step at a time inside the caller's array avoids ordering the moves that
            // a cut-off makes unnecessary. Generated moves may be illegal, so legality is tested
            // only when a move's turn comes.
            std::swap(*cur, *best);
            Move m = (cur++)->move;
            if (pos.Legal(m, pinned))
                return m;
        }
        return MOVE_NONE;
    }

  private:
    const Position& pos;
    ScoredMove *cur, *last;
    Bitboard pinned;
};

// The victim's value dominates and the attacker's only breaks near ties, so a pawn taking a queen
// comes before a rook taking that queen.
int CaptureScore(const Position& pos, Move m) {
    PieceType victim = KindOf(m) == EN_PASSANT ? PAWN : TypeOf(pos.PieceOn(ToSq(m)));
    PieceType attacker = TypeOf(pos.PieceOn(FromSq(m)));
    int s = PIECE_VALUE[victim] * 10 - PIECE_VALUE[attacker] / 10;
    if (KindOf(m) == PROMOTION)
        s += PIECE_VALUE[PromotionType(m)] * 10;
    return s;
}

}  // namespace

// Tells whether the exchange started by `m` on its target square nets the mover at least
// `threshold`, each side recapturing with its least valuable piece. Castling, en passant and
// promotions are not played out but counted as an even trade. If a pawn were worth 100 and a rook
// 500, a rook taking a pawn defended by a pawn at threshold 0 gives swap 100, then 400, then 100 -
// 400 = -300, and the answer is false.
bool SeeGe(const Position& pos, Move m, Value threshold) {
    if (KindOf(m) != NORMAL)
        return 0 >= threshold;
    Square from = FromSq(m), to = ToSq(m);
    int swap = PIECE_VALUE[TypeOf(pos.PieceOn(to))] - threshold;
    // Even keeping the captured piece for nothing does not reach the threshold.
    if (swap < 0)
        return false;
    // If the threshold holds even after the moving piece is lost, the recaptures need not be
    // looked at.
    swap = PIECE_VALUE[TypeOf(pos.PieceOn(from))] - swap;
    if (swap <= 0)
        return true;
    Bitboard occ = pos.Pieces() ^ SquareBB(from) ^ SquareBB(to);
    Color stm = pos.SideToMove();
    Bitboard attackers = pos.AttackersTo(to, occ);
    int res = 1;
    while (true) {
        stm = ~stm;
        attackers &= occ;
        Bitboard ours = attackers & pos.Pieces(stm);
        if (!ours)
            break;
        res ^= 1;
        PieceType pt = PAWN;
        for (PieceType t : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING}) {
            if (ours & pos.Pieces(t)) {
                pt = t;
                break;
            }
        }
        // A king cannot recapture onto a square that is still attacked, so in that case the result
        // flips back to the other side.
        if (pt == KING)
            return (attackers & pos.Pieces(~stm)) ? res ^ 1 : res;
        swap = PIECE_VALUE[pt] - swap;
        // `res` doubles as the margin needed: the original mover only has to reach the threshold
        // (0), while the opponent has to beat it (1). Below that, recapturing does not help and
        // the last capturer's result stands.
        if (swap < res)
            break;
        occ ^= SquareBB(Lsb(ours & pos.Pieces(pt)));
        // Removing a capturer can open a line to a slider behind it. The new set may include
        // pieces already used; masking with `occ` at the top of the loop drops them.
        if (pt == PAWN || pt == BISHOP || pt == QUEEN)
            attackers |= BishopAttacks(to, occ) & pos.Pieces(BISHOP, QUEEN);
        if (pt == ROOK || pt == QUEEN)
            attackers |= RookAttacks(to, occ) & pos.Pieces(ROOK, QUEEN);
    }
    return bool(res);
}

// Forgets the move-ordering knowledge only; the transposition table is not touched here.
void Searcher::Clear() {
    for (auto& a : history)
        for (auto& b : a)
            for (int& h : b)
                h = 0;
    for (auto& a : captureHistory)
        for (auto& b : a)
            for (int& h : b)
                h = 0;
    for (Stack& s : stack)
        s.killers[0] = s.killers[1] = MOVE_NONE;
}

// Returns true when the search must end, and `stopped` then stays set. A budget of 800 nodes is
// checked every 100 nodes, one of 4 nodes at each node, a large one every 256.
bool Searcher::CheckLimits() {
    // Every 256 nodes, or more often when the node budget itself is small.
    nextCheck = nodes + (limits.nodes ? std::clamp<uint64_t>(limits.nodes / 8, 1, 256) : 256);
    if (stopped)
        return true;
    if (stopFlag->load(std::memory_order_relaxed))
        return stopped = true;
    if (limits.nodes && nodes >= limits.nodes)
        return stopped = true;
    int64_t elapsedUs = NowUs() - startUs;
    if (limits.hardMs && elapsedUs >= limits.hardMs * 1000)
        return stopped = true;
    // At a rate of 25000, a search that has done 5000 nodes after 0.1 s is allowed only 2500, so
    // it sleeps until about 0.2 s have passed.
    if (limits.nodeRate) {
        // Ahead of the allowed rate: wait, in short slices so a stop is seen at once.
        while (double(nodes) > double(limits.nodeRate) * double(elapsedUs) / 1e6) {
            if (stopFlag->load(std::memory_order_relaxed))
                return stopped = true;
            if (limits.hardMs && elapsedUs >= limits.hardMs * 1000)
                return stopped = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            elapsedUs = NowUs() - startUs;
        }
    }
    return false;
}

// Puts `m` in front of the child's line. It must run before another child is searched, since the
// next search at ply + 1 overwrites that line.
void Searcher::UpdatePv(int ply, Move m) {
    Stack& s = stack[ply];
    Stack& child = stack[ply + 1];
    s.pv[0] = m;
    int n = std::min(child.pvLength, MAX_PLY - 1);
    for (int i = 0; i < n; ++i)
        s.pv[i + 1] = child.pv[i];
    s.pvLength = n + 1;
}

// Works on a copy of `root` and reports after each completed iteration through `progress`, on the
// calling thread. If no root move exists, or all are excluded, the default result comes back
// without a search.
SearchResult Searcher::Run(const Position& root, const SearchLimits& lim, const EvalStyle& st,
                           const std::atomic<bool>& stop, const SearchProgress& progress) {
    pos = root;
    limits = lim;
    style = st;
    stopFlag = &stop;
    stopped = false;
    nodes = 0;
    // Zero forces a limit check at the very first node, so a stop already requested takes effect
    // at once.
    nextCheck = 0;
    startUs = NowUs();
    tt.NewSearch();
    // Old history is weakened rather than cleared: it still helps ordering at first, but new
    // cut-offs soon outweigh it.
    for (auto& a : history)
        for (auto& b : a)
            for (int& h : b)
                h /= 8;
    for (auto& a : captureHistory)
        for (auto& b : a)
            for (int& h : b)
                h /= 8;

    // One generator serves both the root bonuses and the later blunder draw, so the order of draws
    // matters for repeating a search from the same seed.
    std::mt19937_64 rng(limits.seed);
    rootMoves.clear();
    for (const ScoredMove& m : MoveList(pos)) {
        if (std::find(limits.excluded.begin(), limits.excluded.end(), m.move) !=
            limits.excluded.end())
            continue;
        int bonus = limits.rootNoise ? int(rng() % unsigned(limits.rootNoise + 1)) : 0;
        rootMoves.push_back({m.move, -VALUE_INFINITE, -VALUE_INFINITE, bonus});
    }
    SearchResult result;
    if (rootMoves.empty())
        return result;
    // Initial order: captures by MVV-LVA, then the table's move first.
    const TTEntry* tte = tt.Probe(pos.GetKey(), limits.full);
    for (RootMove& rm : rootMoves) {
        rm.prevScore = pos.IsCapture(rm.move) ? CaptureScore(pos, rm.move) : 0;
        if (tte && tte->move == rm.move)
            rm.prevScore = 1 << 20;
    }
    std::stable_sort(rootMoves.begin(), rootMoves.end(), [](const RootMove& a, const RootMove& b) {
        return a.prevScore > b.prevScore;
    });
    // A fallback, so that a search stopped before scoring any root move still returns a move.
    result.best = rootMoves[0].move;
    result.pv = {result.best};

    for (int depth = 1; depth <= limits.depth; ++depth) {
        Value alpha = -VALUE_INFINITE, beta = VALUE_INFINITE;
        // Aspiration window around the last score, widened on failure.
        int delta = limits.full ? 15 : 30;
        // In a full search a last score of 40 opens the window 25 to 55. A result of 55 fails high
        // and moves beta to 70; the next widening step is then 22 instead of 15.
        if (depth >= 5 && std::abs(result.score) < VALUE_MATE_IN_MAX_PLY) {
            alpha = std::max(result.score - delta, -VALUE_INFINITE);
            beta = std::min(result.score + delta, int(VALUE_INFINITE));
        }
        Value v;
        while (true) {
            v = RootSearch(alpha, beta, depth);
            if (stopped)
                break;
            if (v <= alpha) {
                alpha = std::max(v - delta, -VALUE_INFINITE);
            } else if (v >= beta) {
                beta = std::min(v + delta, int(VALUE_INFINITE));
            } else {
                break;
            }
            delta = limits.full ? delta + delta / 2 : delta * 2;
        }
        // Puts the best move first for the next iteration. Moves without a score of their own keep
        // their relative order because the sort is stable.
        std::stable_sort(rootMoves.begin(), rootMoves.end(),
                         [](const RootMove& a, const RootMove& b) { return a.score > b.score; });
        // A stopped iteration still counts when its best move got a real score.
        if (!stopped || rootMoves[0].score > -VALUE_INFINITE + 1) {
            result.best = rootMoves[0].move;
            // The random bonus influences the choice but is taken out of the reported score.
            result.score = rootMoves[0].score - rootMoves[0].bonus;
            // The root line is rewritten only when a move raises alpha, so it may belong to
            // another move than the one chosen; then the line is just the move itself.
            if (stack[0].pvLength > 0 && stack[0].pv[0] == result.best)
                result.pv.assign(stack[0].pv, stack[0].pv + stack[0].pvLength);
            else
                result.pv = {result.best};
            if (!stopped)
                result.depth = depth;
        }
        result.nodes = nodes;
        result.ms = (NowUs() - startUs) / 1000;
        if (stopped)
            break;
        if (progress)
            progress(result);
        for (RootMove& rm : rootMoves) {
            rm.prevScore = rm.score;
            rm.score = -VALUE_INFINITE;
        }
        if (std::abs(result.score) >= VALUE_MATE_IN_MAX_PLY && depth > 8 &&
            VALUE_MATE - std::abs(result.score) < depth)
            break;  // a mate found well within the depth: deeper search will not change it
        // Soft limits are tested only here, between iterations, so they never cut one short; the
        // hard limits act inside the tree.
        if (limits.softMs && result.ms >= limits.softMs)
            break;
        if (limits.softNodes && nodes >= limits.softNodes)
            break;
        if (rootMoves.size() == 1 && depth >= 4 && (limits.softMs || limits.hardMs))
            break;
    }
    // Tests the stop flag rather than `stopped`, because a used-up node budget also sets `stopped`
    // and must not prevent the blunder draw.
    if (limits.blunderPermille > 0 && !stopFlag->load() && rootMoves.size() > 1 &&
        int(rng() % 1000) < limits.blunderPermille)
        ChooseBlunder(result, rng);
    result.nodes = nodes;
    result.ms = (NowUs() - startUs) / 1000;
    return result;
}

// Rescores each root move with quiescence alone and picks at random among those within the margin.
// If time runs out or a stop arrives midway, the result is left as it was.
void Searcher::ChooseBlunder(SearchResult& result, std::mt19937_64& rng) {
    // The shallow scoring is outside the node budget (spent already), but not the time.
    stopped = false;
    limits.nodes = 0;
    std::vector<std::pair<Move, Value>> scored;
    Value best = -VALUE_INFINITE;
    for (const RootMove& rm : rootMoves) {
        pos.DoMove(rm.move);
        ++nodes;
        Value v = -Search(-VALUE_INFINITE, VALUE_INFINITE, 0, 1, true, false);
        pos.UndoMove();
        if (stopped)
            return;
        scored.push_back({rm.move, v});
        best = std::max(best, v);
    }
    std::vector<std::pair<Move, Value>> choices;
    // With a best shallow score of 50 and a margin of 100, moves from -50 up qualify. The searched
    // best move is added whatever its score, so the list is not empty and the draw can also land
    // on it, which is not marked as a blunder.
    for (const auto& c : scored)
        if (c.second >= best - limits.blunderMargin || c.first == result.best)
            choices.push_back(c);
    const auto& pick = choices[rng() % choices.size()];
    if (pick.first == result.best)
        return;
    result.best = pick.first;
    result.score = pick.second;
    result.pv = {pick.first};
    result.blunder = true;
}

// Searches the root moves in their current order and returns the best score, bonus included, which
// may lie outside the window. A move interrupted by a stop keeps -VALUE_INFINITE and so sorts
// behind the scored ones.
Value Searcher::RootSearch(Value alpha, Value beta, int depth) {
    Value best = -VALUE_INFINITE;
    for (RootMove& rm : rootMoves)
        rm.score = -VALUE_INFINITE;
    stack[0].pvLength = 0;
    stack[1].pvLength = 0;
    for (size_t i = 0; i < rootMoves.size(); ++i) {
        RootMove& rm = rootMoves[i];
        rm.score = -VALUE_INFINITE;
        Move m = rm.move;
        pos.DoMove(m);
        ++nodes;
        int ext = pos.InCheck() ? 1 : 0;
        // The window is shifted by the bonus so that moves compare with their bonuses included.
        // With alpha 20, beta 60 and bonus 5 the child is searched from 15 to 55, and its 30
        // counts as 35.
        Value a = alpha - rm.bonus, b = beta - rm.bonus, v;
        if (i == 0) {
            v = -Search(-b, -a, depth - 1 + ext, 1, true, true);
        } else {
            // Later moves only have to be shown no better than alpha, which a window of width one
            // does cheaply; one that lands inside the real window is searched again for its exact
            // score.
            v = -Search(-a - 1, -a, depth - 1 + ext, 1, false, true);
            if (!stopped && v > a && v < b)
                v = -Search(-b, -a, depth - 1 + ext, 1, true, true);
        }
        pos.UndoMove();
        if (stopped)
            break;
        v += rm.bonus;
        rm.score = v;
        if (v > best) {
            best = v;
            if (v > alpha) {
                UpdatePv(0, m);
                if (v >= beta)
                    break;
                alpha = v;
            }
        } else if (i > 0) {
            rm.score = -VALUE_INFINITE + 1;  // fail-low: only an upper bound, keep it behind
        }
    }
    return best;
}

// Returns the score from the side to move's view; it may fall outside the window. The 0 returned
// on a stop is not a score. A singular test calls this again at the same ply with a move excluded,
// so the stack entry is shared between the two calls.
Value Searcher::Search(Value alpha, Value beta, int depth, int ply, bool pvNode, bool allowNull) {
    stack[ply].pvLength = 0;
    if (depth <= 0)
        return Quiescence(alpha, beta, ply, 0);
    if (++nodes >= nextCheck && CheckLimits())
        return 0;
    // CheckLimits moves `nextCheck` on even when it stops the search, so the nodes that follow
    // must look at the flag themselves.
    if (stopped)
        return 0;

    // Comes before the table probe, because repetition and the fifty-move count depend on the path
    // here, which a table entry does not reflect.
    if (pos.IsRepetition(true) || pos.Rule50() >= 100 || pos.InsufficientMaterial())
        return VALUE_DRAW;
    if (ply >= MAX_PLY - 4)
        return Evaluate(pos, style);
    // Mate distance pruning: at ply 6 with alpha at VALUE_MATE - 5, the best still possible here
    // is VALUE_MATE - 7, so the node cannot matter.
    alpha = std::max(MatedIn(ply), alpha);
    beta = std::min(MateIn(ply + 1), beta);
    if (alpha >= beta)
        return alpha;

    Key key = pos.GetKey();
    const TTEntry* tte = tt.Probe(key, limits.full);
    Move ttMove = tte ? Move(tte->move) : MOVE_NONE;
    Move excluded = stack[ply].excluded;
    // (kept: the entry may be written over by the searches below)
    Value ttValue = tte ? ValueFromTT(tte->value, ply) : VALUE_NONE;
    int ttDepth = tte ? tte->depth : -1, ttBound = tte ? int(tte->bound) : int(BOUND_NONE);
    // PV nodes go on searching to keep their line. With a move excluded the entry does not apply,
    // since its value may rest on that very move.
    if (tte && !pvNode && tte->depth >= depth && excluded == MOVE_NONE) {
        Value v = ValueFromTT(tte->value, ply);
        if ((tte->bound == BOUND_EXACT) || (tte->bound == BOUND_LOWER && v >= beta) ||
            (tte->bound == BOUND_UPPER && v <= alpha))
            return v;
    }

    bool inCheck = pos.InCheck();
    Color us = pos.SideToMove();
    Value eval = inCheck ? -VALUE_INFINITE : Evaluate(pos, style);
    // The raw evaluation is stored, before the table's bound may replace `eval`, so `improving`
    // compares like with like. A node in check stores -VALUE_INFINITE, which makes the node two
    // plies later count as improving if it is not in check.
    stack[ply].staticEval = eval;
    bool improving = !inCheck && ply >= 2 && eval > stack[ply - 2].staticEval;
    // Full searches: the table's bound, where it says more than the static evaluation, stands in
    // for it in the pruning decisions below.
    if (limits.full && tte && !inCheck) {
        Value v = ValueFromTT(tte->value, ply);
        if (std::abs(v) < VALUE_MATE_IN_MAX_PLY &&
            (tte->bound == BOUND_EXACT || (tte->bound == BOUND_LOWER && v > eval) ||
             (tte->bound == BOUND_UPPER && v < eval)))
            eval = v;
    }

    // Step 1. Reverse futility: far above beta with little depth left.
    if (!pvNode && !inCheck && depth <= 6 && eval - 85 * depth >= beta &&
        std::abs(beta) < VALUE_MATE_IN_MAX_PLY)
        return eval;

    // Step 2. Null move: give the opponent a free move; still above beta means a cutoff.
    if (!pvNode && !inCheck && allowNull && depth >= 3 && eval >= beta && excluded == MOVE_NONE &&
        HasNonPawnMaterial(pos, us)) {
        // At depth 12 with eval 450 above beta, r = 3 + 3 + 2 = 8 and the reply is searched at
        // depth 3. Passing false for allowNull prevents two null moves in a row.
        int r = 3 + depth / 4 + std::min((eval - beta) / 200, 2);
        pos.DoNullMove();
        Value v = -Search(-beta, -beta + 1, depth - 1 - r, ply + 1, false, false);
        pos.UndoNullMove();
        if (stopped)
            return 0;
        // A mate seen after passing is not proven for a real move, so only beta is returned.
        if (v >= beta)
            return v >= VALUE_MATE_IN_MAX_PLY ? beta : v;
    }

    // Step 3. Internal reduction: no table move at a deep PV node.
    if (pvNode && depth >= 6 && ttMove == MOVE_NONE)
        depth -= 1;

    // Step 4. Score the moves.
    ScoredMove moves[MAX_MOVES];
    ScoredMove* end = Generate<ALL_MOVES>(pos, moves);
    Move k0 = stack[ply].killers[0], k1 = stack[ply].killers[1];
    // The order is table move, captures that hold in the exchange, killers, quiet moves by
    // history, then losing captures, which the 1 << 25 penalty drops to around -(1 << 24). History
    // stays within about 16384 either way, so it does not cross these bands. Killers are only
    // matched against generated moves, so a stale one is not played.
    for (ScoredMove* m = moves; m != end; ++m) {
        if (m->move == ttMove)
            m->score = 1 << 30;
        else if (pos.IsCaptureOrPromotion(m->move))
            m->score = (1 << 24) + CaptureScore(pos, m->move) -
                       (SeeGe(pos, m->move, 0) ? 0 : (1 << 25)) +
                       (limits.full ? CaptureHistory(m->move) / 16 : 0);
        else if (m->move == k0)
            m->score = (1 << 23);
        else if (m->move == k1)
            m->score = (1 << 23) - 1;
        else
            m->score = history[us][FromSq(m->move)][ToSq(m->move)];
    }
    MovePicker picker(pos, moves, end);

    // Step 5. The move loop.
    Value best = -VALUE_INFINITE, origAlpha = alpha;
    Move bestMove = MOVE_NONE;
    int moveCount = 0;
    Move quietsTried[64], capturesTried[32];
    int quietCount = 0, captureCount = 0;
    for (Move m = picker.Next(); m != MOVE_NONE; m = picker.Next()) {
        if (m == excluded)
            continue;
        ++moveCount;
        bool quiet = !pos.IsCaptureOrPromotion(m);
        // Late-move and futility pruning of quiet moves near the leaves (full searches decide it
        // before playing the move, so a pruned move costs nothing).
        auto pruned = [&](bool givesCheck) {
            return !pvNode && !inCheck && !givesCheck && quiet && best > -VALUE_MATE_IN_MAX_PLY &&
                   ((depth <= 4 && moveCount > 3 + depth * depth * (improving ? 2 : 1)) ||
                    (depth <= 3 && eval + 100 + 120 * depth <= alpha));
        };
        bool givesCheck;
        int ext;
        if (limits.full) {
            givesCheck = pos.GivesCheck(m);
            if (pruned(givesCheck))
                continue;
            // Near the leaves, moves that lose material in the exchange on their square are not
            // searched: captures and checks beyond a margin linear in the depth, other quiet moves
            // beyond one that grows with the depth's square.
            if (best > -VALUE_MATE_IN_MAX_PLY && HasNonPawnMaterial(pos, us)) {
                // At depth 3 a capture or check may lose up to 300 and another quiet move up to
                // 180.
                if ((!quiet || givesCheck) && depth <= 6 && !SeeGe(pos, m, -100 * depth))
                    continue;
                if (quiet && !givesCheck && depth <= 7 && !SeeGe(pos, m, -20 * depth * depth))
                    continue;
            }
            // Checks that lose material are not extended.
            ext = givesCheck && ply < MAX_PLY / 2 && SeeGe(pos, m, 0) ? 1 : 0;
            // Singular extension: the table's move, a lower bound from nearly this depth, is
            // extended when every other move falls clearly below its value at half the depth;
            // when even the others reach beta, this node fails high (a multi-cut).
            if (m == ttMove && excluded == MOVE_NONE && depth >= 6 && ply < MAX_PLY / 2 &&
                ttDepth >= depth - 3 && (ttBound & BOUND_LOWER) &&
                std::abs(ttValue) < VALUE_MATE_IN_MAX_PLY) {
                // At depth 8 with a table value of 50, the other moves are searched at depth 3
                // against 34. If none reaches it, the table's move gets one more ply.
                Value singularBeta = ttValue - 2 * depth;
                // While this is set, the call at the same ply skips table cut-offs, null move, a
                // nested singular test and the final store. It must be reset before the move loop
                // goes on.
                stack[ply].excluded = m;
                Value sv =
                    Search(singularBeta - 1, singularBeta, (depth - 1) / 2, ply, false, false);
                stack[ply].excluded = MOVE_NONE;
                if (stopped)
                    return 0;
                if (sv < singularBeta)
                    ext = 1;
                else if (singularBeta >= beta)
                    return singularBeta;
            }
            pos.DoMove(m);
            tt.Prefetch(pos.GetKey());
        } else {
            pos.DoMove(m);
            tt.Prefetch(pos.GetKey());
            givesCheck = pos.InCheck();
            if (pruned(givesCheck)) {
                pos.UndoMove();
                continue;
            }
            ext = givesCheck && ply < MAX_PLY / 2 ? 1 : 0;
        }
        int newDepth = depth - 1 + ext;
        Value v;
        if (moveCount == 1) {
            v = -Search(-beta, -alpha, newDepth, ply + 1, pvNode, true);
        } else {
            int r = 0;
            if (depth >= 3 && quiet && !inCheck && !givesCheck) {
                r = Reductions[std::min(depth, 63)][std::min(moveCount, 63)];
                if (pvNode)
                    r -= 1;
                if (!improving)
                    r += 1;
                if (m == k0 || m == k1)
                    r -= 1;
                // Full searches: a quiet move's history moves its reduction by up to two plies.
                if (limits.full)
                    r -= std::clamp(history[us][FromSq(m)][ToSq(m)] / 5000, -2, 2);
                // Leaves at least one ply, so a reduced move does not fall straight into
                // quiescence. At depth 8, move 16 of a non-PV node that is not improving gets 3 +
                // 1 = 4, so depth 3 instead of 7.
                r = std::clamp(r, 0, newDepth - 1);
            }
            // Three stages, each run only if the one before beat alpha: reduced with a narrow
            // window, full depth with a narrow window, then the full window at PV nodes.
            v = -Search(-alpha - 1, -alpha, newDepth - r, ply + 1, false, true);
            if (!stopped && v > alpha && r > 0)
                v = -Search(-alpha - 1, -alpha, newDepth, ply + 1, false, true);
            if (!stopped && v > alpha && v < beta && pvNode)
                v = -Search(-beta, -alpha, newDepth, ply + 1, true, true);
        }
        pos.UndoMove();
        if (stopped)
            return 0;
        if (v > best) {
            best = v;
            if (v > alpha) {
                bestMove = m;
                if (pvNode)
                    UpdatePv(ply, m);
                if (v >= beta) {
                    if (quiet) {
                        if (stack[ply].killers[0] != m) {
                            stack[ply].killers[1] = stack[ply].killers[0];
                            stack[ply].killers[0] = m;
                        }
                        int bonus = std::min(depth * depth, 400);
                        int& h = history[us][FromSq(m)][ToSq(m)];
                        // The second term pulls the value back as it grows, which keeps it within
                        // about 16384. With a bonus of 64, a history of 0 gains 64 but one of 8192
                        // only 32. The quiet moves tried earlier are lowered in the same way; the
                        // cutting move is not yet in that list.
                        h += bonus - h * bonus / 16384;
                        for (int i = 0; i < quietCount; ++i) {
                            int& o = history[us][FromSq(quietsTried[i])][ToSq(quietsTried[i])];
                            o -= bonus + o * bonus / 16384;
                        }
                    }
                    // Full searches: captures learn from cut-offs as the quiet moves do.
                    if (limits.full) {
                        int bonus = std::min(depth * depth, 400);
                        if (!quiet) {
                            int& h = CaptureHistory(m);
                            h += bonus - h * bonus / 16384;
                        }
                        for (int i = 0; i < captureCount; ++i) {
                            int& o = CaptureHistory(capturesTried[i]);
                            o -= bonus + o * bonus / 16384;
                        }
                    }
                    break;
                }
                alpha = v;
            }
        }
        if (quiet && quietCount < 64)
            quietsTried[quietCount++] = m;
        else if (!quiet && captureCount < 32)
            capturesTried[captureCount++] = m;
    }

    // With a move excluded, no other legal move exists; returning alpha falls below the singular
    // bound, so an only move is extended.
    if (moveCount == 0)
        return excluded != MOVE_NONE ? alpha : inCheck ? MatedIn(ply) : VALUE_DRAW;
    if (best == -VALUE_INFINITE)
        best = alpha;  // everything pruned
    // Compares with the original alpha, because `alpha` has risen with each improvement.
    Bound bound = best >= beta                   ? BOUND_LOWER
                  : (pvNode && best > origAlpha) ? BOUND_EXACT
                                                 : BOUND_UPPER;
    // A score found without the excluded move is not the position's score and must not be stored
    // under its key.
    if (excluded == MOVE_NONE)
        tt.Store(key, ValueToTT(best, ply), bound, depth, bestMove, false, limits.full);
    return best;
}

// Resolves captures until the position is quiet enough to evaluate. In check there is no standing
// pat and all evasions are searched; otherwise the side to move may decline every capture and keep
// the static evaluation.
Value Searcher::Quiescence(Value alpha, Value beta, int ply, int qdepth) {
    stack[ply].pvLength = 0;
    if (++nodes >= nextCheck && CheckLimits())
        return 0;
    if (stopped)
        return 0;
    if (pos.IsRepetition(true) || pos.Rule50() >= 100)
        return VALUE_DRAW;
    if (ply >= MAX_PLY - 4)
        return Evaluate(pos, style);

    bool inCheck = pos.InCheck();
    Key key = pos.GetKey();
    const TTEntry* tte = tt.Probe(key, limits.full);
    // No depth test is needed, since an entry of any depth is at least as deep as this search.
    if (tte) {
        Value v = ValueFromTT(tte->value, ply);
        if ((tte->bound == BOUND_EXACT) || (tte->bound == BOUND_LOWER && v >= beta) ||
            (tte->bound == BOUND_UPPER && v <= alpha))
            return v;
    }
    // Full searches keep their quiescence results in the table and try its move first.
    bool keep = limits.full;
    Move ttMove = keep && tte ? Move(tte->move) : MOVE_NONE;
    Value best = -VALUE_INFINITE, standPat = -VALUE_INFINITE, origAlpha = alpha;
    if (!inCheck) {
        standPat = best = Evaluate(pos, style);
        if (best >= beta) {
            if (keep)
                tt.Store(key, ValueToTT(best, ply), BOUND_LOWER, 0, MOVE_NONE, true, keep);
            return best;
        }
        if (best > alpha)
            alpha = best;
    }
    ScoredMove moves[MAX_MOVES];
    ScoredMove* end = inCheck ? Generate<ALL_MOVES>(pos, moves) : Generate<CAPTURES>(pos, moves);
    // Quiet moves, which occur here as evasions, are placed behind the captures by the large
    // negative score.
    for (ScoredMove* m = moves; m != end; ++m)
        m->score = m->move == ttMove                   ? 1 << 30
                   : pos.IsCaptureOrPromotion(m->move) ? CaptureScore(pos, m->move)
                                                       : -1000000;
    MovePicker picker(pos, moves, end);
    int moveCount = 0;
    Move bestMove = MOVE_NONE;
    for (Move m = picker.Next(); m != MOVE_NONE; m = picker.Next()) {
        ++moveCount;
        if (!inCheck) {
            // Delta pruning: even winning the piece outright cannot reach alpha.
            PieceType victim = KindOf(m) == EN_PASSANT ? PAWN : TypeOf(pos.PieceOn(ToSq(m)));
            // With the static evaluation 700 below alpha, a victim worth 500 or less is skipped.
            // Promotions are exempt because the new piece adds to the gain.
            if (KindOf(m) != PROMOTION && standPat + PIECE_VALUE[victim] + 200 <= alpha)
                continue;
            if (!SeeGe(pos, m, 0))
                continue;
        }
        pos.DoMove(m);
        Value v = -Quiescence(-beta, -alpha, ply + 1, qdepth + 1);
        pos.UndoMove();
        if (stopped)
            return 0;
        if (v > best) {
            best = v;
            if (v > alpha) {
                bestMove = m;
                if (v >= beta)
                    break;
                alpha = v;
            }
        }
    }
    // Only a position in check has had all its moves generated, so mate can be recognised here but
    // stalemate cannot.
    if (inCheck && moveCount == 0)
        return MatedIn(ply);
    if (keep) {
        Bound bound = best >= beta ? BOUND_LOWER : best > origAlpha ? BOUND_EXACT : BOUND_UPPER;
        tt.Store(key, ValueToTT(best, ply), bound, 0, bestMove, true, keep);
    }
    return best;
}

}  // namespace chess
