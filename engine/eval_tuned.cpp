#include "engine/eval_tuned.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/evaluate.h"

namespace chess::tuned {

#define X(name, n) {#name, name##_START, n},
const BlockInfo BLOCKS[] = {KESTRIX_EVAL_FEATURES(X)};
#undef X
const int BLOCK_NB = int(sizeof(BLOCKS) / sizeof(BLOCKS[0]));

namespace {

constexpr int PHASE_WEIGHT[PIECE_TYPE_NB] = {0, 0, 1, 1, 2, 4, 0};
// Weight of one attacked square of the enemy king's zone, by attacker type (the attack table's
// index is their sum).
constexpr int ATTACK_UNITS[PIECE_TYPE_NB] = {0, 0, 2, 2, 3, 5, 0};

int Distance(Square a, Square b) {
    return std::max(std::abs(FileOf(a) - FileOf(b)), std::abs(RankOf(a) - RankOf(b)));
}

Bitboard AdjacentFiles(int f) {
    return (f > 0 ? FileBB(f - 1) : 0) | (f < 7 ? FileBB(f + 1) : 0);
}

// The ranks strictly ahead of rank r for colour c.
Bitboard AheadRanks(Color c, int r) {
    return c == WHITE ? (r == 7 ? 0 : ~0ULL << (8 * (r + 1)))
                      : (r == 0 ? 0 : ~0ULL >> (8 * (8 - r)));
}

Bitboard PawnAttacksOf(Color c, Bitboard pawns) {
    return c == WHITE ? Shift<7>(pawns) | Shift<9>(pawns) : Shift<-7>(pawns) | Shift<-9>(pawns);
}

// The nearest square of b to colour c's side of the board.
Square NearestFromBack(Color c, Bitboard b) {
    return c == WHITE ? Lsb(b) : Square(63 - std::countl_zero(b));
}

// A weight's middle and end game values in one word (end game above), so that one addition
// sums both: the halves stay apart as long as each sum fits 16 bits, which every sum of the
// evaluation does by far.
int32_t Pack(Weight w) {
    return int32_t(uint32_t(uint16_t(w.eg)) << 16) + w.mg;
}
int MgOf(int32_t s) {
    return int16_t(uint16_t(uint32_t(s)));
}
int EgOf(int32_t s) {
    return int16_t(uint16_t((uint32_t(s) + 0x8000) >> 16));
}

struct PackedWeights {
    int32_t w[FEATURE_NB];
    PackedWeights() {
        for (int f = 0; f < FEATURE_NB; ++f)
            w[f] = Pack(WEIGHTS[f]);
    }
};
const PackedWeights PACKED;

template <bool TRACE>
struct Acc {
    int32_t score[COLOR_NB] = {};     // positional terms, packed
    int32_t material[COLOR_NB] = {};  // packed
    int16_t count[TRACE ? COLOR_NB : 1][TRACE ? FEATURE_NB : 1] = {};

    void Add(Color c, int f, int n = 1) {
        if constexpr (TRACE)
            count[c][f] = int16_t(count[c][f] + n);
        else
            score[c] += PACKED.w[f] * n;
    }
    void AddMaterial(Color c, int f, int n) {
        if constexpr (TRACE)
            count[c][f] = int16_t(count[c][f] + n);
        else
            material[c] += PACKED.w[f] * n;
    }
};

struct Maps {
    Bitboard byType[COLOR_NB][PIECE_TYPE_NB] = {};  // attacks by piece type, [0] = all
    Bitboard twice[COLOR_NB] = {};                  // attacked at least twice
    Bitboard zone[COLOR_NB] = {};                   // squares around the king of that colour
};

void AddAttacks(Maps& m, Color c, PieceType pt, Bitboard a) {
    m.twice[c] |= m.byType[c][0] & a;
    m.byType[c][0] |= a;
    m.byType[c][pt] |= a;
}

// Pieces: material, tables, mobility, rook files, outposts and the attack on the enemy king.
template <bool TRACE>
void Pieces(const Position& pos, Color us, Maps& m, Acc<TRACE>& acc) {
    Color them = ~us;
    Bitboard occ = pos.Pieces();
    Bitboard ourPawns = pos.Pieces(us, PAWN), theirPawns = pos.Pieces(them, PAWN);
    Bitboard unsafe = PawnAttacksOf(them, theirPawns) | pos.Pieces(us);
    constexpr int MOB[PIECE_TYPE_NB] = {0, 0, MOB_KNIGHT, MOB_BISHOP, MOB_ROOK, MOB_QUEEN, 0};
    constexpr int MOB_SIZE[PIECE_TYPE_NB] = {0, 0, 9, 14, 15, 28, 0};
    int units = 0, attackers = 0;
    // One piece type at a time, each its own code: the type's tests fold away.
    auto each = [&]<PieceType pt>() {
        Bitboard b = pos.Pieces(us, pt);
        if constexpr (pt != KING)
            acc.AddMaterial(us, MATERIAL + pt, PopCount(b));
        while (b) {
            Square sq = PopLsb(b);
            Square rel = us == WHITE ? sq : Flip(sq);
            acc.Add(us, PST_PAWN + 64 * (pt - 1) + rel);
            if constexpr (pt == PAWN || pt == KING)
                continue;
            Bitboard att = pt == KNIGHT   ? KnightAttacks[sq]
                           : pt == BISHOP ? BishopAttacks(sq, occ)
                           : pt == ROOK   ? RookAttacks(sq, occ)
                                          : BishopAttacks(sq, occ) | RookAttacks(sq, occ);
            AddAttacks(m, us, pt, att);
            int mob = PopCount(att & ~unsafe);
            acc.Add(us, MOB[pt] + std::min(mob, MOB_SIZE[pt] - 1));
            if (Bitboard z = att & m.zone[them]) {
                ++attackers;
                acc.Add(us, KING_ZONE_ATTACK + pt, PopCount(z));
                units += ATTACK_UNITS[pt] * PopCount(z);
            }
            int rr = RelativeRank(us, sq);
            if (pt == ROOK) {
                Bitboard file = FileBB(FileOf(sq));
                if (!(file & ourPawns))
                    acc.Add(us, (file & theirPawns) ? ROOK_SEMI_OPEN : ROOK_OPEN);
                if (rr == 6 && (RelativeRank(us, pos.KingSquare(them)) == 7 ||
                                (theirPawns & RankBB(us == WHITE ? 6 : 1))))
                    acc.Add(us, ROOK_SEVENTH);
                // Shut in on the back rank by its own uncastled king: the king stands between
                // the rook and the centre.
                Square k = pos.KingSquare(us);
                int kf = FileOf(k);
                if (mob <= 3 && rr == 0 && RelativeRank(us, k) == 0 &&
                    (kf < 4) == (FileOf(sq) < kf))
                    acc.Add(us, TRAPPED_ROOK);
            }
            if ((pt == ROOK || pt == QUEEN) && FileOf(sq) == FileOf(pos.KingSquare(them)))
                acc.Add(us, ON_KING_FILE + (pt == QUEEN));
            if (pt == BISHOP && (rel == SQ_A7 || rel == SQ_H7)) {
                Square cut = rel == SQ_A7 ? SQ_B6 : SQ_G6;
                if (theirPawns & SquareBB(us == WHITE ? cut : Flip(cut)))
                    acc.Add(us, TRAPPED_BISHOP);
            }
            if ((pt == KNIGHT || pt == BISHOP) && rr >= 3 && rr <= 5 &&
                (PawnAttacks[them][sq] & ourPawns) &&
                !(AdjacentFiles(FileOf(sq)) & AheadRanks(us, RankOf(sq)) & theirPawns))
                acc.Add(us, OUTPOST + (pt - KNIGHT));
            if ((pt == KNIGHT || pt == BISHOP) && rr < 7 &&
                (pos.Pieces(PAWN) & SquareBB(Square(sq + (us == WHITE ? 8 : -8)))))
                acc.Add(us, MINOR_BEHIND_PAWN);
            if (pt == BISHOP)
                acc.Add(us, BISHOP_PAWNS,
                        PopCount(ourPawns &
                                 (DARK_SQUARES & SquareBB(sq) ? DARK_SQUARES : ~DARK_SQUARES)));
        }
    };
    each.template operator()<PAWN>();
    each.template operator()<KNIGHT>();
    each.template operator()<BISHOP>();
    each.template operator()<ROOK>();
    each.template operator()<QUEEN>();
    each.template operator()<KING>();
    if (attackers >= 2)
        acc.Add(us, KING_ATTACK_TABLE + std::min(units, 31));
    if (attackers)
        acc.Add(us, KING_ATTACKERS + std::min(attackers, 4) - 1);
    if (MoreThanOne(pos.Pieces(us, BISHOP)))
        acc.Add(us, BISHOP_PAIR);
}

// Material imbalance: how the worth of a piece type depends on the other pieces on the board,
// a weight for each product of two counts.
template <bool TRACE>
void Imbalance(const Position& pos, Color us, Acc<TRACE>& acc) {
    int ours[PIECE_TYPE_NB], theirs[PIECE_TYPE_NB];
    for (PieceType pt : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN}) {
        ours[pt] = PopCount(pos.Pieces(us, pt));
        theirs[pt] = PopCount(pos.Pieces(~us, pt));
    }
    int f = 0;
    for (int a = PAWN; a <= QUEEN; ++a) {
        if (!ours[a]) {
            f += a;
            continue;
        }
        for (int b = PAWN; b <= a; ++b, ++f) {
            if (int n = ours[a] * ours[b])
                acc.Add(us, IMBALANCE_OURS + f, n);
            if (int n = ours[a] * theirs[b])
                acc.Add(us, IMBALANCE_THEIRS + f, n);
        }
    }
}

// Pawn structure: what depends on the pawns alone. Returns the passed pawns.
template <bool TRACE>
Bitboard PawnStructure(const Position& pos, Color us, Acc<TRACE>& acc) {
    Color them = ~us;
    Bitboard ourPawns = pos.Pieces(us, PAWN), theirPawns = pos.Pieces(them, PAWN);
    Bitboard theirAttacks = PawnAttacksOf(them, theirPawns);
    int up = us == WHITE ? 8 : -8;
    Bitboard passed = 0;
    Bitboard b = ourPawns;
    while (b) {
        Square sq = PopLsb(b);
        int f = FileOf(sq), rr = RelativeRank(us, sq);
        Bitboard file = FileBB(f), adj = AdjacentFiles(f);
        Bitboard ahead = AheadRanks(us, RankOf(sq));
        Square stop = Square(sq + up);
        if (ahead & file & ourPawns)
            acc.Add(us, DOUBLED);
        if (!(adj & ourPawns))
            acc.Add(us, ISOLATED);
        else if (!(adj & ~ahead & ourPawns) && (theirAttacks & SquareBB(stop)))
            acc.Add(us, BACKWARD);  // no pawn can come to its support, and it cannot advance safely
        Bitboard beside = ((SquareBB(sq) << 1) & ~FILE_A_BB) | ((SquareBB(sq) >> 1) & ~FILE_H_BB);
        if (beside & ourPawns)
            acc.Add(us, PHALANX + rr);
        if (PawnAttacks[them][sq] & ourPawns)
            acc.Add(us, SUPPORTED + rr);
        if (ahead & file & (ourPawns | theirPawns))
            continue;
        if (Bitboard sentries = ahead & adj & theirPawns) {
            // A candidate: enough own pawns beside or behind to force a passer through.
            if (PopCount(adj & ~ahead & ourPawns) >= PopCount(sentries))
                acc.Add(us, CANDIDATE + rr);
            continue;
        }
        passed |= SquareBB(sq);
        acc.Add(us, PASSED + rr);
        if ((beside | PawnAttacks[them][sq]) & ourPawns)
            acc.Add(us, PASSED_CONNECTED + rr);
    }
    return passed;
}

// Passed pawns: their path, the rooks behind them, the kings' distances (needs both sides'
// attack maps).
template <bool TRACE>
void PassedPawns(const Position& pos, Color us, Bitboard passed, const Maps& m, Acc<TRACE>& acc) {
    Color them = ~us;
    Bitboard occ = pos.Pieces();
    Square ourKing = pos.KingSquare(us), theirKing = pos.KingSquare(them);
    bool theyHavePieces = pos.Pieces(them) != pos.Pieces(them, PAWN, KING);
    int up = us == WHITE ? 8 : -8;
    while (passed) {
        Square sq = PopLsb(passed);
        int f = FileOf(sq), rr = RelativeRank(us, sq);
        Bitboard file = FileBB(f);
        Bitboard ahead = AheadRanks(us, RankOf(sq));
        Square stop = Square(sq + up);
        Bitboard path = ahead & file;
        if (!pos.Empty(stop))
            acc.Add(us, PASSED_BLOCKED + rr);
        else if (!(path & occ) && !(m.byType[them][0] & SquareBB(stop)))
            acc.Add(us, PASSED_FREE + rr);
        Bitboard behind = RookAttacks(sq, occ) & file & ~ahead;
        if (behind & pos.Pieces(us, ROOK, QUEEN))
            acc.Add(us, ROOK_BEHIND_PASSER);
        else if (behind & pos.Pieces(them, ROOK, QUEEN))
            acc.Add(us, ROOK_BEHIND_PASSER + 1);
        acc.Add(us, PASSED_OWN_KING + rr, Distance(ourKing, stop));
        acc.Add(us, PASSED_THEIR_KING + rr, Distance(theirKing, stop));
        if (!theyHavePieces && !(path & occ)) {
            Square promo = MakeSquare(f, us == WHITE ? 7 : 0);
            int moves = std::min(7 - rr, 5);
            int theirMoves = Distance(theirKing, promo) - (pos.SideToMove() == them ? 1 : 0);
            if (theirMoves > moves)
                acc.Add(us, UNSTOPPABLE);
        }
    }
}

// Our king's shelter (pawn shield, storm, open files, a pawnless flank) and our space: what
// depends on the pawns and the kings alone.
template <bool TRACE>
void Shelter(const Position& pos, Color us, Acc<TRACE>& acc) {
    Color them = ~us;
    Bitboard ourPawns = pos.Pieces(us, PAWN), theirPawns = pos.Pieces(them, PAWN);
    Square ksq = pos.KingSquare(us);
    int kf = FileOf(ksq), kr = RankOf(ksq);
    Bitboard ahead = AheadRanks(us, kr);
    int centre = std::clamp(kf, 1, 6);
    for (int f = centre - 1; f <= centre + 1; ++f) {
        Bitboard file = FileBB(f);
        Bitboard own = ourPawns & file & ahead, foe = theirPawns & file & ahead;
        int side = f == kf ? 0 : 4;
        Square shield = SQ_NONE;
        if (own) {
            shield = NearestFromBack(us, own);
            int d = std::abs(RankOf(shield) - kr);
            acc.Add(us, SHIELD + side + std::min(d, 3) - 1);
        } else {
            acc.Add(us, SHIELD + side + 3);
        }
        if (foe) {
            Square s = NearestFromBack(us, foe);
            bool blocked = own && int(s) == int(shield) + (us == WHITE ? 8 : -8);
            acc.Add(us, STORM + (blocked ? 4 : std::min(std::abs(RankOf(s) - kr), 4) - 1));
        }
        if (!((ourPawns | theirPawns) & file))
            acc.Add(us, KING_FILE);
        else if (!(ourPawns & file))
            acc.Add(us, KING_FILE + 1);
    }

    // The king's flank: a-d, c-f or e-h.
    Bitboard flank = kf < 3   ? FILE_A_BB | FileBB(1) | FileBB(2) | FileBB(3)
                     : kf < 5 ? FileBB(2) | FileBB(3) | FileBB(4) | FileBB(5)
                              : FileBB(4) | FileBB(5) | FileBB(6) | FILE_H_BB;
    if (!(pos.Pieces(PAWN) & flank))
        acc.Add(us, PAWNLESS_FLANK);

    // Space: central squares of our second to fourth ranks that their pawns do not attack and
    // no own pawn stands on; those behind own pawns (up to three squares) count twice.
    constexpr Bitboard CENTRE_FILES = FileBB(2) | FileBB(3) | FileBB(4) | FileBB(5);
    Bitboard ourSide =
        us == WHITE ? RankBB(1) | RankBB(2) | RankBB(3) : RankBB(6) | RankBB(5) | RankBB(4);
    Bitboard space = CENTRE_FILES & ourSide & ~ourPawns & ~PawnAttacksOf(them, theirPawns);
    Bitboard behind = ourPawns;
    behind |= us == WHITE ? behind >> 8 : behind << 8;
    behind |= us == WHITE ? behind >> 16 : behind << 16;
    acc.Add(us, SPACE, PopCount(space) + PopCount(space & behind));
}

// Our threats: safe checks against their king and attacks on their pieces.
template <bool TRACE>
void Threats(const Position& pos, Color us, const Maps& m, Acc<TRACE>& acc) {
    Color them = ~us;
    Bitboard occ = pos.Pieces();
    Bitboard ourPawns = pos.Pieces(us, PAWN);
    // Safe checks against their king.
    Square tk = pos.KingSquare(them);
    Bitboard safe = ~pos.Pieces(us) & ~m.byType[them][0];
    Bitboard bishopRays = BishopAttacks(tk, occ), rookRays = RookAttacks(tk, occ);
    if (KnightAttacks[tk] & m.byType[us][KNIGHT] & safe)
        acc.Add(us, SAFE_CHECK + KNIGHT);
    if (bishopRays & m.byType[us][BISHOP] & safe)
        acc.Add(us, SAFE_CHECK + BISHOP);
    if (rookRays & m.byType[us][ROOK] & safe)
        acc.Add(us, SAFE_CHECK + ROOK);
    if ((bishopRays | rookRays) & m.byType[us][QUEEN] & safe)
        acc.Add(us, SAFE_CHECK + QUEEN);

    // Threats against their pieces.
    Bitboard minors = m.byType[us][KNIGHT] | m.byType[us][BISHOP];
    for (PieceType pt : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN}) {
        Bitboard theirs = pos.Pieces(them, pt);
        if (pt != PAWN)
            acc.Add(us, THREAT_BY_PAWN + pt, PopCount(m.byType[us][PAWN] & theirs));
        acc.Add(us, THREAT_BY_MINOR + pt, PopCount(minors & theirs));
        acc.Add(us, THREAT_BY_ROOK + pt, PopCount(m.byType[us][ROOK] & theirs));
    }
    acc.Add(us, KING_ZONE_WEAK,
            PopCount(m.zone[them] & m.byType[us][0] & ~m.byType[them][PAWN] & ~m.twice[them]));
    // Pawn pushes to squares they do not attack, or that we defend, hitting a piece.
    Bitboard push = (us == WHITE ? Shift<8>(ourPawns) : Shift<-8>(ourPawns)) & ~occ;
    push |= (us == WHITE ? Shift<8>(push & RankBB(2)) : Shift<-8>(push & RankBB(5))) & ~occ;
    push &= ~m.byType[them][PAWN] & (m.byType[us][0] | ~m.byType[them][0]);
    Bitboard targets = pos.Pieces(them) & ~pos.Pieces(them, PAWN, KING);
    acc.Add(us, PUSH_THREAT, PopCount(PawnAttacksOf(us, push) & targets));
    Bitboard theirPieces = pos.Pieces(them) & ~pos.Pieces(them, KING);
    acc.Add(us, HANGING, PopCount(theirPieces & m.byType[us][0] & ~m.byType[them][0]));
}

// The share of the value kept (of SCALE_FULL) when `strong` leads: drawish material, few pawns.
int Scale(const Position& pos, Color strong) {
    if (DrawishMaterial(pos, strong))
        return SCALE_FULL / 8;
    // Opposite-coloured bishops, no other pieces.
    Bitboard bishops = pos.Pieces(BISHOP);
    if (pos.Pieces(KNIGHT, ROOK) == 0 && pos.Pieces(QUEEN) == 0 &&
        PopCount(pos.Pieces(WHITE, BISHOP)) == 1 && PopCount(pos.Pieces(BLACK, BISHOP)) == 1 &&
        PopCount(bishops & DARK_SQUARES) == 1)
        return SCALE_FULL / 2;
    // The fewer pawns the side ahead has left, the fewer ways to turn its lead into a win.
    return std::min(SCALE_FULL, 24 + 10 * PopCount(pos.Pieces(strong, PAWN)));
}

int Phase(const Position& pos) {
    int phase = 0;
    for (PieceType pt : {KNIGHT, BISHOP, ROOK, QUEEN})
        phase += PHASE_WEIGHT[pt] * PopCount(pos.Pieces(pt));
    return std::min(phase, PHASE_MAX);
}

// The pawn and king terms, and each side's passed pawns.
template <bool TRACE>
void PawnsAndKings(const Position& pos, Acc<TRACE>& acc, Bitboard passed[COLOR_NB]) {
    for (Color c : {WHITE, BLACK}) {
        passed[c] = PawnStructure(pos, c, acc);
        Shelter(pos, c, acc);
    }
}

// Pawn and king terms already computed, by the pawns and kings they depend on: the search meets
// the same structure again and again. One table per searching thread. An entry holds the whole
// pawn sets and king squares, so a hit is always a match (a fresh entry's two kings on one
// square match no position).
struct PawnEntry {
    Bitboard pawns[COLOR_NB];
    Bitboard passed[COLOR_NB];
    int32_t score[COLOR_NB];
    uint8_t kings[COLOR_NB];
};
constexpr int PAWN_CACHE_BITS = 13;
thread_local std::vector<PawnEntry> pawnCache;

// The imbalance terms already computed, by the counts of the pieces (six bits a piece type and
// colour: every count a board can hold, so a hit is always a match).
struct MaterialEntry {
    uint64_t counts;
    int32_t score[COLOR_NB];
};
constexpr int MATERIAL_CACHE_BITS = 12;
thread_local std::vector<MaterialEntry> materialCache;

void CachedImbalance(const Position& pos, Acc<false>& acc) {
    uint64_t counts = 1;  // the leading bit: a fresh entry's zero matches no material
    for (Color c : {WHITE, BLACK})
        for (PieceType pt : {PAWN, KNIGHT, BISHOP, ROOK, QUEEN})
            counts = counts << 6 | uint64_t(PopCount(pos.Pieces(c, pt)));
    if (materialCache.empty())
        materialCache.assign(size_t(1) << MATERIAL_CACHE_BITS, MaterialEntry{});
    MaterialEntry& e =
        materialCache[(counts * 0x9E3779B97F4A7C15ULL) >> (64 - MATERIAL_CACHE_BITS)];
    if (e.counts != counts) {
        Acc<false> fresh;
        Imbalance(pos, WHITE, fresh);
        Imbalance(pos, BLACK, fresh);
        e = {counts, {fresh.score[WHITE], fresh.score[BLACK]}};
    }
    for (Color c : {WHITE, BLACK})
        acc.score[c] += e.score[c];
}

void CachedPawnsAndKings(const Position& pos, Acc<false>& acc, Bitboard passed[COLOR_NB]) {
    if (pawnCache.empty())
        pawnCache.assign(size_t(1) << PAWN_CACHE_BITS, PawnEntry{});
    Bitboard wp = pos.Pieces(WHITE, PAWN), bp = pos.Pieces(BLACK, PAWN);
    uint8_t wk = uint8_t(pos.KingSquare(WHITE)), bk = uint8_t(pos.KingSquare(BLACK));
    uint64_t h = wp * 0x9E3779B97F4A7C15ULL ^ bp * 0xC2B2AE3D27D4EB4FULL ^
                 uint64_t(wk * 64 + bk) * 0x165667B19E3779F9ULL;
    PawnEntry& e = pawnCache[h >> (64 - PAWN_CACHE_BITS)];
    if (e.pawns[WHITE] != wp || e.pawns[BLACK] != bp || e.kings[WHITE] != wk ||
        e.kings[BLACK] != bk) {
        Acc<false> fresh;
        Bitboard p[COLOR_NB];
        PawnsAndKings(pos, fresh, p);
        e = {{wp, bp}, {p[WHITE], p[BLACK]}, {fresh.score[WHITE], fresh.score[BLACK]}, {wk, bk}};
    }
    for (Color c : {WHITE, BLACK}) {
        acc.score[c] += e.score[c];
        passed[c] = e.passed[c];
    }
}

template <bool TRACE>
void Collect(const Position& pos, Maps& m, Acc<TRACE>& acc) {
    for (Color c : {WHITE, BLACK}) {
        Square k = pos.KingSquare(c);
        m.zone[c] = KingAttacks[k] | SquareBB(k);
        AddAttacks(m, c, PAWN, PawnAttacksOf(c, pos.Pieces(c, PAWN)));
        AddAttacks(m, c, KING, KingAttacks[k]);
    }
    Pieces(pos, WHITE, m, acc);
    Pieces(pos, BLACK, m, acc);
    Bitboard passed[COLOR_NB];
    if constexpr (TRACE) {
        Imbalance(pos, WHITE, acc);
        Imbalance(pos, BLACK, acc);
        PawnsAndKings(pos, acc, passed);
    } else {
        CachedImbalance(pos, acc);
        CachedPawnsAndKings(pos, acc, passed);
    }
    for (Color c : {WHITE, BLACK}) {
        PassedPawns(pos, c, passed[c], m, acc);
        Threats(pos, c, m, acc);
    }
    acc.Add(pos.SideToMove(), TEMPO);
}

// The value before the noise, from White's side.
int Compute(const Position& pos, const EvalStyle& style) {
    Maps m;
    Acc<false> acc;
    Collect(pos, m, acc);
    int mg = 0, eg = 0;
    for (Color c : {WHITE, BLACK}) {
        int k = style.positional[c], sign = c == WHITE ? 1 : -1;
        mg += sign * (MgOf(acc.material[c]) + MgOf(acc.score[c]) * k / 100);
        eg += sign * (EgOf(acc.material[c]) + EgOf(acc.score[c]) * k / 100);
    }
    int phase = Phase(pos);
    int v = (mg * phase + eg * (PHASE_MAX - phase)) / PHASE_MAX;
    return v * Scale(pos, v > 0 ? WHITE : BLACK) / SCALE_FULL;
}

// Values already computed, by position key and positional weights: the search meets the same
// positions again and again. One per searching thread; an entry packs the key's upper bits
// above the value, so a hit is a match of the whole key.
constexpr int CACHE_BITS = 16;
thread_local std::vector<uint64_t> cache;

}  // namespace

Value Evaluate(const Position& pos, const EvalStyle& style) {
    if (cache.empty())
        cache.assign(size_t(1) << CACHE_BITS, 0);
    Key key = pos.GetKey() ^ (uint64_t(style.positional[WHITE]) * 0x9E3779B97F4A7C15ULL) ^
              (uint64_t(style.positional[BLACK]) * 0xC2B2AE3D27D4EB4FULL);
    uint64_t& entry = cache[key & ((1 << CACHE_BITS) - 1)];
    int v;
    if (entry && (entry >> CACHE_BITS) == (key >> CACHE_BITS)) {
        v = int16_t(entry & 0xFFFF);
    } else {
        v = std::clamp(Compute(pos, style), -32000, 32000);
        entry = (key >> CACHE_BITS << CACHE_BITS) | uint16_t(int16_t(v));
    }
    v += EvalNoise(pos, style);
    return pos.SideToMove() == WHITE ? v : -v;
}

void TraceEvaluate(const Position& pos, Trace& trace) {
    Maps m;
    Acc<true> acc;
    Collect(pos, m, acc);
    trace.counts.clear();
    for (int f = 0; f < FEATURE_NB; ++f)
        if (int n = acc.count[WHITE][f] - acc.count[BLACK][f])
            trace.counts.push_back({int16_t(f), int16_t(n)});
    trace.phase = Phase(pos);
    trace.scale[WHITE] = Scale(pos, WHITE);
    trace.scale[BLACK] = Scale(pos, BLACK);
}

double TracedValue(const Trace& trace, const double (*w)[2]) {
    double mg = 0, eg = 0;
    for (auto [f, n] : trace.counts) {
        mg += w[f][0] * n;
        eg += w[f][1] * n;
    }
    double v = (mg * trace.phase + eg * (PHASE_MAX - trace.phase)) / PHASE_MAX;
    return v * trace.scale[v > 0 ? WHITE : BLACK] / SCALE_FULL;
}

}  // namespace chess::tuned
