/*
 * Scores a position without search, as a pair of middle-game and end-game values per side that is
 * blended by the material left. Evaluate either hands over to the tuned evaluation or calls
 * EvaluateSide for both colours, scales the results by the style's percentages, adds unscaled
 * material, blends, damps drawish leads, adds noise and turns the sign to the side to move.
 * EvaluateSide reads PST and ForwardFilesBB, which the constructors of pstInit and spanInit fill
 * during static initialisation, so no position may be evaluated before that has run.
 */
#include "engine/evaluate.h"

#include "engine/eval_tuned.h"

#include <algorithm>
#include <cstdlib>

namespace chess {

namespace {

struct Score {
    int mg = 0, eg = 0;
    Score& operator+=(Score o) {
        mg += o.mg;
        eg += o.eg;
        return *this;
    }
    Score& operator-=(Score o) {
        mg -= o.mg;
        eg -= o.eg;
        return *this;
    }
};
constexpr Score S(int mg, int eg) {
    return {mg, eg};
}
Score operator*(Score s, int k) {
    return {s.mg * k, s.eg * k};
}

constexpr Score MATERIAL[PIECE_TYPE_NB] = {S(0, 0),     S(90, 115),   S(325, 305), S(340, 320),
                                           S(480, 540), S(960, 1000), S(0, 0)};
// With all pieces on the board, 4 knights and 4 bishops at 1, 4 rooks at 2 and 2 queens at 4 add
// up to 24, which is PHASE_MAX.
constexpr int PHASE_WEIGHT[PIECE_TYPE_NB] = {0, 0, 1, 1, 2, 4, 0};
constexpr int PHASE_MAX = 24;

constexpr Score MOBILITY[PIECE_TYPE_NB] = {S(0, 0), S(0, 0), S(4, 4), S(5, 5),
                                           S(2, 4), S(1, 2), S(0, 0)};
// Mobility is counted relative to these numbers, so a cramped piece loses points: a knight with 2
// squares scores (2 - 4) * 4 = -8.
constexpr int MOBILITY_CENTER[PIECE_TYPE_NB] = {0, 0, 4, 6, 6, 12, 0};
constexpr Score DOUBLED = S(-10, -20);
constexpr Score ISOLATED = S(-10, -14);
constexpr Score BACKWARD = S(-6, -8);
constexpr Score PASSED[8] = {S(0, 0),   S(5, 10),  S(8, 18),   S(14, 32),
                             S(28, 58), S(48, 95), S(75, 140), S(0, 0)};
constexpr Score BISHOP_PAIR = S(30, 50);
constexpr Score ROOK_OPEN = S(22, 8);
constexpr Score ROOK_SEMI_OPEN = S(10, 5);
constexpr Score SHIELD_PAWN = S(12, 0);
constexpr int TEMPO = 10;
constexpr int ATTACK_WEIGHT[PIECE_TYPE_NB] = {0, 0, 2, 2, 3, 5, 0};

Score PST[PIECE_TYPE_NB][SQUARE_NB];  // from White's side; Black uses the mirrored square

int CenterDistance(Square s) {
    int f = FileOf(s), r = RankOf(s);
    // Doubled coordinates put the centre at 7 without fractions: e4 gives max(1, 1) / 2 = 0, b1
    // gives max(5, 7) / 2 = 3.
    return std::max(std::abs(2 * f - 7), std::abs(2 * r - 7)) / 2;  // 0 centre .. 3 edge
}

struct PstInit {
    PstInit() {
        for (int sq = 0; sq < 64; ++sq) {
            Square s = Square(sq);
            int f = FileOf(s), r = RankOf(s), cd = CenterDistance(s);
            int fileCentre = 3 - std::min(std::abs(2 * f - 7) / 2, 3);  // 3 on d/e .. 0 on a/h
            // The file bonus triples from the fourth rank on, which draws centre pawns forward: in
            // the middle game e2 is worth 0 + 3 * 2 = 6 and e4 is worth 2 * 3 + 3 * 6 = 24.
            PST[PAWN][s] = S(r == 0 || r == 7 ? 0 : (r - 1) * 3 + fileCentre * (r >= 3 ? 6 : 2),
                             r == 0 || r == 7 ? 0 : (r - 1) * 6);
            PST[KNIGHT][s] = S(20 - 12 * cd, 15 - 9 * cd);
            PST[BISHOP][s] = S(10 - 5 * cd + (r == 0 ? -8 : 0), 8 - 5 * cd);
            PST[ROOK][s] = S((r == 6 ? 18 : 0) + (f == 3 || f == 4 ? 6 : 0), r == 6 ? 12 : 0);
            PST[QUEEN][s] = S(4 - 3 * cd + (r == 0 ? 2 : 0), 10 - 6 * cd);
            int kmg = r == 0 ? (f == 6 || f == 1             ? 30
                                : f == 2 || f == 7 || f == 0 ? 15
                                                             : 0)
                             : -18 * r;
            PST[KING][s] = S(kmg, 30 - 14 * cd);
        }
    }
};
PstInit pstInit;

Bitboard ComputeForwardFiles(Color c, Square s) {
    Bitboard files = FileBB(FileOf(s));
    if (FileOf(s) > 0)
        files |= FileBB(FileOf(s) - 1);
    if (FileOf(s) < 7)
        files |= FileBB(FileOf(s) + 1);
    int r = RankOf(s);
    // The last rank is handled apart because a shift by 64 is undefined. From the fourth rank (r =
    // 3) White shifts left by 32 and keeps the four ranks above, Black shifts right by 40 and
    // keeps the three below.
    Bitboard ahead =
        c == WHITE ? (r == 7 ? 0 : ~0ULL << (8 * (r + 1))) : (r == 0 ? 0 : ~0ULL >> (8 * (8 - r)));
    return files & ahead;
}

Bitboard ForwardFilesBB[COLOR_NB][SQUARE_NB];  // own and adjacent files, ranks ahead
inline Bitboard ForwardFiles(Color c, Square s) {
    return ForwardFilesBB[c][s];
}

struct SpanInit {
    SpanInit() {
        for (Color c : {WHITE, BLACK})
            for (int s = 0; s < 64; ++s)
                ForwardFilesBB[c][s] = ComputeForwardFiles(c, Square(s));
    }
};
SpanInit spanInit;

Bitboard AdjacentFiles(Square s) {
    Bitboard b = 0;
    if (FileOf(s) > 0)
        b |= FileBB(FileOf(s) - 1);
    if (FileOf(s) < 7)
        b |= FileBB(FileOf(s) + 1);
    return b;
}

Bitboard PawnAttackSpan(Color c, Bitboard pawns) {
    return c == WHITE ? Shift<7>(pawns) | Shift<9>(pawns) : Shift<-7>(pawns) | Shift<-9>(pawns);
}

// Everything but material for one side, from that side's point of view.
Score EvaluateSide(const Position& pos, Color us) {
    Color them = ~us;
    Score s;
    Bitboard occ = pos.Pieces();
    Bitboard ourPawns = pos.Pieces(us, PAWN), theirPawns = pos.Pieces(them, PAWN);
    Bitboard theirPawnAttacks = PawnAttackSpan(them, theirPawns);
    Square theirKing = pos.KingSquare(them);
    // The king's own square belongs to the zone, so a piece giving check counts as an attacker
    // too.
    Bitboard kingZone = KingAttacks[theirKing] | SquareBB(theirKing);
    int attackUnits = 0, attackers = 0;

    for (PieceType pt : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING}) {
        Bitboard b = pos.Pieces(us, pt);
        while (b) {
            Square sq = PopLsb(b);
            s += PST[pt][us == WHITE ? sq : Flip(sq)];
            if (pt == PAWN || pt == KING)
                continue;
            Bitboard att = AttacksBB(pt, sq, occ);
            // Squares guarded by enemy pawns do not count, since a piece could seldom use them.
            int mob = PopCount(att & ~pos.Pieces(us) & ~theirPawnAttacks);
            s += MOBILITY[pt] * (mob - MOBILITY_CENTER[pt]);
            if (att & kingZone) {
                ++attackers;
                // Every zone square hit counts, so a queen reaching three of them adds 5 * 3 = 15
                // units but only one attacker.
                attackUnits += ATTACK_WEIGHT[pt] * PopCount(att & kingZone);
            }
            if (pt == ROOK) {
                Bitboard file = FileBB(FileOf(sq));
                if (!(file & ourPawns))
                    s += (file & theirPawns) ? ROOK_SEMI_OPEN : ROOK_OPEN;
            }
        }
    }
    if (PopCount(pos.Pieces(us, BISHOP)) >= 2)
        s += BISHOP_PAIR;

    // Pawn structure and passed pawns.
    Bitboard b = ourPawns;
    while (b) {
        Square sq = PopLsb(b);
        Bitboard file = FileBB(FileOf(sq));
        // Only a pawn with a friend ahead on its file pays, so a doubled pair costs one penalty
        // and a tripled file two.
        if (MoreThanOne(ourPawns & file) && (ForwardFiles(us, sq) & file & ourPawns))
            s += DOUBLED;
        // Relies on no pawn standing on its last rank, where this step would leave the board.
        Square stop = Square(sq + (us == WHITE ? 8 : -8));
        if (!(AdjacentFiles(sq) & ourPawns)) {
            s += ISOLATED;
        } else if (!(AdjacentFiles(sq) & (ForwardFiles(them, sq) | RankBB(RankOf(sq))) &
                     ourPawns) &&
                   (theirPawnAttacks & SquareBB(stop))) {
            s += BACKWARD;  // no pawn can come to its support, and it cannot advance safely
        }
        // Enemy pawns ahead on the pawn's own or an adjacent file are what stops it being passed;
        // a friendly pawn in front does not.
        if (!(ForwardFiles(us, sq) & theirPawns)) {
            int rr = RelativeRank(us, sq);
            Score bonus = PASSED[rr];
            if (rr < 7 && !pos.Empty(stop))
                bonus = {bonus.mg / 2, bonus.eg / 2};
            // In the end game the kings' distances to the stop square matter most.
            int ourDist = std::max(std::abs(FileOf(pos.KingSquare(us)) - FileOf(stop)),
                                   std::abs(RankOf(pos.KingSquare(us)) - RankOf(stop)));
            int theirDist = std::max(std::abs(FileOf(theirKing) - FileOf(stop)),
                                     std::abs(RankOf(theirKing) - RankOf(stop)));
            // Added after the halving, so a blocked pawn keeps the full king term. On relative
            // rank 5, with our king 1 step from the stop square and theirs 4, it is (4 - 1) * 5 *
            // 2 = 30.
            bonus.eg += (theirDist - ourDist) * rr * 2;
            s += bonus;
        }
    }

    // Our king's pawn shield.
    Square ksq = pos.KingSquare(us);
    Bitboard shield = ForwardFiles(us, ksq) | (FileBB(FileOf(ksq)) & ForwardFiles(us, ksq));
    // The two ranks in front of the king, clamped so that the rank index stays on the board.
    shield &= us == WHITE
                  ? RankBB(std::min(RankOf(ksq) + 1, 7)) | RankBB(std::min(RankOf(ksq) + 2, 7))
                  : RankBB(std::max(RankOf(ksq) - 1, 0)) | RankBB(std::max(RankOf(ksq) - 2, 0));
    if (RelativeRank(us, ksq) <= 1)
        s += SHIELD_PAWN * std::min(PopCount(shield & ourPawns), 3);

    // Our attack on their king: grows quadratically with the weight of the attack.
    if (attackers >= 2 && pos.Pieces(us, QUEEN)) {
        // A knight hitting 2 zone squares and a queen hitting 3 make 4 + 15 = 19 units, worth 19 *
        // 19 / 2 + 5 * 2 = 190. The cap limits the quadratic part to 800.
        int units = std::min(attackUnits, 40);
        s += S(units * units / 2 + 5 * attackers, 0);
    }
    return s;
}

}  // namespace

int EvalNoise(const Position& pos, const EvalStyle& style) {
    if (!style.noise)
        return 0;
    // The key and seed alone decide the result, so a repeated visit gets the same error. With
    // noise 50 the remainder runs from 0 to 100 and the result from -50 to 50.
    Key k = (pos.GetKey() ^ style.noiseSeed) * 0x9E3779B97F4A7C15ULL;
    return int((k >> 40) % unsigned(2 * style.noise + 1)) - style.noise;
}

bool DrawishMaterial(const Position& pos, Color strong) {
    if (pos.Pieces(strong, PAWN))
        return false;
    // Only pieces are compared; pawns of the weaker side are ignored. A bishop ahead (330) is
    // drawish, and so is rook against bishop (170), but a whole rook (500) is not.
    int diff = 0;
    for (PieceType pt : {KNIGHT, BISHOP, ROOK, QUEEN})
        diff += PIECE_VALUE[pt] *
                (PopCount(pos.Pieces(strong, pt)) - PopCount(pos.Pieces(~strong, pt)));
    return diff < 400;
}

Value Evaluate(const Position& pos, const EvalStyle& style) {
    if (style.tuned)
        return tuned::Evaluate(pos, style);
    Score total[COLOR_NB];
    int phase = 0;
    for (Color c : {WHITE, BLACK}) {
        Score pos_ = EvaluateSide(pos, c);
        // Scaling comes before material is added, so a style never changes what the pieces
        // themselves are worth.
        int k = style.positional[c];
        total[c] = {pos_.mg * k / 100, pos_.eg * k / 100};
        for (PieceType pt : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN}) {
            int n = PopCount(pos.Pieces(c, pt));
            total[c] += MATERIAL[pt] * n;
            phase += PHASE_WEIGHT[pt] * n;
        }
    }
    // Promoted pieces can push the sum past 24, which would give the end-game part a negative
    // weight.
    phase = std::min(phase, PHASE_MAX);
    Score d = total[WHITE];
    d -= total[BLACK];
    // At phase 12 a difference of 100 and 160 gives (100 * 12 + 160 * 12) / 24 = 130, still from
    // White's side.
    int v = (d.mg * phase + d.eg * (PHASE_MAX - phase)) / PHASE_MAX;

    // Drawish material: no pawns and at most a minor piece ahead.
    if (DrawishMaterial(pos, v > 0 ? WHITE : BLACK))
        v /= 8;
    // Added after the damping, so drawish positions get the error at full size, and before the
    // sign change, because it is from White's point of view.
    v += EvalNoise(pos, style);
    v = pos.SideToMove() == WHITE ? v : -v;
    // Added after the sign change, so the bonus goes to whichever side is to move.
    return v + TEMPO;
}

}  // namespace chess
