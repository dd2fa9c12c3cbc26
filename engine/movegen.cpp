/*
 * Generates moves from bitboards: sets of squares are shifted or looked up, masked, and then
 * emptied one square at a time into a list. Generate gives pseudo-legal moves of one kind through
 * GenerateAll, which may leave the king in check. MoveList gives strictly legal ones through
 * GenerateLegal, which builds the same order but filters by checks and pins on the way. Both write
 * through a moving pointer and return the new end, so the caller's array must have room for the
 * moves; scores start at 0. Perft counts move sequences by playing the moves of nested MoveLists.
 */
#include "engine/movegen.h"

namespace chess {

namespace {

// The flags choose by promotion piece, not by whether the pawn captures: a queen promotion by a
// plain push belongs to CAPTURES, and an under-promotion that takes a piece belongs to QUIETS.
// Running both kinds therefore yields each of the four promotions once.
ScoredMove* AddPromotions(ScoredMove* list, Square from, Square to, bool captures, bool quiets) {
    if (captures)
        *list++ = {MakeMove(from, to, PROMOTION, QUEEN), 0};
    if (quiets) {
        *list++ = {MakeMove(from, to, PROMOTION, ROOK), 0};
        *list++ = {MakeMove(from, to, PROMOTION, BISHOP), 0};
        *list++ = {MakeMove(from, to, PROMOTION, KNIGHT), 0};
    }
    return list;
}

// The promotions onto each target square, each made by a pawn `step` squares behind it.
ScoredMove* AddPromotionsOnto(ScoredMove* list, Bitboard targets, int step, bool captures,
                              bool quiets) {
    while (targets) {
        Square to = PopLsb(targets);
        list = AddPromotions(list, Square(to - step), to, captures, quiets);
    }
    return list;
}

// Colour and kind are template arguments, so directions and ranks are compile-time constants.
// Rank7 and Rank3 are meant as Us sees them: for Black they are the second and the sixth rank.
template <Color Us, GenType T>
ScoredMove* GeneratePawnMoves(const Position& pos, ScoredMove* list) {
    constexpr Color Them = ~Us;
    constexpr int Up = Us == WHITE ? 8 : -8;
    constexpr int UpRight = Us == WHITE ? 9 : -7;
    constexpr int UpLeft = Us == WHITE ? 7 : -9;
    constexpr Bitboard Rank7 = Us == WHITE ? RANK_7_BB : RANK_2_BB;
    constexpr Bitboard Rank3 = Us == WHITE ? RankBB(2) : RankBB(5);
    // ALL_MOVES differs from both other kinds, so it turns on both flags.
    constexpr bool Caps = T != QUIETS, Quiets = T != CAPTURES;

    Bitboard empty = ~pos.Pieces();
    Bitboard enemies = pos.Pieces(Them);
    // Pawns one step from promotion are kept apart, so that no ordinary move can land on the last
    // rank.
    Bitboard pawns = pos.Pieces(Us, PAWN) & ~Rank7;
    Bitboard promoters = pos.Pieces(Us, PAWN) & Rank7;

    if (Quiets) {
        Bitboard b1 = Shift<Up>(pawns) & empty;
        // A single push that lands on Rank3 started from the pawn's home rank, so only those go
        // on. Both squares must be empty: e2-e4 needs e3, tested in b1, and e4, tested here. It
        // must be computed before the loop below empties b1.
        Bitboard b2 = Shift<Up>(b1 & Rank3) & empty;
        while (b1) {
            Square to = PopLsb(b1);
            *list++ = {MakeMove(Square(to - Up), to), 0};
        }
        while (b2) {
            Square to = PopLsb(b2);
            *list++ = {MakeMove(Square(to - 2 * Up), to), 0};
        }
    }
    // Runs for every kind, since even CAPTURES needs the queen promotions by a plain push.
    if (promoters) {
        list = AddPromotionsOnto(list, Shift<Up>(promoters) & empty, Up, Caps, Quiets);
        list = AddPromotionsOnto(list, Shift<UpRight>(promoters) & enemies, UpRight, Caps, Quiets);
        list = AddPromotionsOnto(list, Shift<UpLeft>(promoters) & enemies, UpLeft, Caps, Quiets);
    }
    if (Caps) {
        Bitboard right = Shift<UpRight>(pawns) & enemies;
        Bitboard left = Shift<UpLeft>(pawns) & enemies;
        while (right) {
            Square to = PopLsb(right);
            *list++ = {MakeMove(Square(to - UpRight), to), 0};
        }
        while (left) {
            Square to = PopLsb(left);
            *list++ = {MakeMove(Square(to - UpLeft), to), 0};
        }
        if (pos.EpSquare() != SQ_NONE) {
            // The target square is empty, so the enemies mask above cannot find this capture.
            // Looking up the attacks of an enemy pawn on that square gives the squares from which
            // ours can take, at most two.
            Bitboard b = pawns & PawnAttacks[Them][pos.EpSquare()];
            while (b)
                *list++ = {MakeMove(PopLsb(b), pos.EpSquare(), EN_PASSANT), 0};
        }
    }
    return list;
}

template <Color Us>
ScoredMove* GenerateCastling(const Position& pos, ScoredMove* list) {
    // Castling out of check is illegal. The square the king passes over is tested below, but not
    // the one it lands on, since these moves are only pseudo-legal; GenerateLegal tests both.
    if (pos.InCheck())
        return list;
    constexpr Square K = Us == WHITE ? SQ_E1 : SQ_E8;
    constexpr int OO = Us == WHITE ? WHITE_OO : BLACK_OO;
    constexpr int OOO = Us == WHITE ? WHITE_OOO : BLACK_OOO;
    int rights = pos.CastlingRights();
    Bitboard occ = pos.Pieces();
    if ((rights & OO) && !(occ & (SquareBB(Square(K + 1)) | SquareBB(Square(K + 2)))) &&
        !pos.Attacked(Square(K + 1), ~Us))
        *list++ = {MakeMove(K, Square(K + 2), CASTLING), 0};
    // The b-file square must be empty for the rook to pass, but it may be attacked, as the king
    // never crosses it.
    if ((rights & OOO) &&
        !(occ & (SquareBB(Square(K - 1)) | SquareBB(Square(K - 2)) | SquareBB(Square(K - 3)))) &&
        !pos.Attacked(Square(K - 1), ~Us))
        *list++ = {MakeMove(K, Square(K - 2), CASTLING), 0};
    return list;
}

template <Color Us, GenType T>
ScoredMove* GenerateAll(const Position& pos, ScoredMove* list) {
    // The target set alone makes the kind: enemy pieces, empty squares, or both. King moves are
    // not tested for attacks here.
    Bitboard target = T == CAPTURES ? pos.Pieces(~Us)
                      : T == QUIETS ? ~pos.Pieces()
                                    : ~pos.Pieces(Us);
    list = GeneratePawnMoves<Us, T>(pos, list);
    for (PieceType pt : {KNIGHT, BISHOP, ROOK, QUEEN, KING}) {
        Bitboard pieces = pos.Pieces(Us, pt);
        while (pieces) {
            Square from = PopLsb(pieces);
            Bitboard b = AttacksBB(pt, from, pos.Pieces()) & target;
            while (b)
                *list++ = {MakeMove(from, PopLsb(b)), 0};
        }
    }
    // Castling takes nothing, so it counts as a quiet move.
    if (T != CAPTURES)
        list = GenerateCastling<Us>(pos, list);
    return list;
}

// Whether `s` is attacked by `them` with the board's pieces on `occupied` (the cheap steppers
// first, so that most answers need no slider lookup).
inline bool AttackedWith(const Position& pos, Square s, Color them, Bitboard occupied) {
    // The pawn test looks backwards: a pawn of the defending side on `s` would hit exactly the
    // squares from which an enemy pawn attacks `s`.
    return (PawnAttacks[~them][s] & pos.Pieces(them, PAWN)) ||
           (KnightAttacks[s] & pos.Pieces(them, KNIGHT)) ||
           (KingAttacks[s] & pos.Pieces(them, KING)) ||
           (BishopAttacks(s, occupied) & pos.Pieces(them, BISHOP, QUEEN)) ||
           (RookAttacks(s, occupied) & pos.Pieces(them, ROOK, QUEEN));
}

// The legal moves in the order GenerateAll<Us, ALL_MOVES> gives them: the pins and the check
// are applied as target masks, so only en passant and king moves test a square's safety.
template <Color Us>
ScoredMove* GenerateLegal(const Position& pos, ScoredMove* list) {
    constexpr Color Them = ~Us;
    constexpr int Up = Us == WHITE ? 8 : -8;
    constexpr int UpRight = Us == WHITE ? 9 : -7;
    constexpr int UpLeft = Us == WHITE ? 7 : -9;
    constexpr Bitboard Rank7 = Us == WHITE ? RANK_7_BB : RANK_2_BB;
    constexpr Bitboard Rank3 = Us == WHITE ? RankBB(2) : RankBB(5);

    const Square ksq = pos.KingSquare(Us);
    const Bitboard occ = pos.Pieces(), ours = pos.Pieces(Us), enemies = pos.Pieces(Them);
    const Bitboard checkers = pos.Checkers();
    // Where a piece other than the king may go: not on its own side, and with one checker
    // only onto it or between it and the king; nowhere with two.
    Bitboard mask = ~ours;
    // Dropping `~ours` loses nothing: the squares between a checker and the king are empty, and
    // the checker is an enemy.
    if (checkers)
        mask = MoreThanOne(checkers) ? 0 : BetweenBB[ksq][Lsb(checkers)] | checkers;

    // In double check the mask is empty and only the king can move.
    if (mask) {
        const Bitboard pinned = pos.Pinned(Us);
        const Bitboard empty = ~occ;
        const Bitboard pawns = pos.Pieces(Us, PAWN);
        // A pinned pawn moves only along its pin: pushes when pinned on the king's file,
        // captures when pinned on the diagonal that capture follows.
        const Bitboard pushers = pawns & (~pinned | FileBB(FileOf(ksq)));
        // A pinned piece is pinned along the line it shares with the king, so being on the king's
        // file or diagonal is enough, without looking up the pinning piece.
        const Bitboard rightCapturers = pawns & (~pinned | DiagonalBB(UpRight, ksq));
        const Bitboard leftCapturers = pawns & (~pinned | DiagonalBB(UpLeft, ksq));

        Bitboard b1 = Shift<Up>(pushers & ~Rank7) & empty;
        // Built from b1 before b1 is masked, because a double push may block a check where the
        // single push does not: with the king on a4 and a rook checking from h4, e2-e4 helps and
        // e2-e3 does not.
        Bitboard b2 = Shift<Up>(b1 & Rank3) & empty & mask;
        b1 &= mask;
        while (b1) {
            Square to = PopLsb(b1);
            *list++ = {MakeMove(Square(to - Up), to), 0};
        }
        while (b2) {
            Square to = PopLsb(b2);
            *list++ = {MakeMove(Square(to - 2 * Up), to), 0};
        }
        if (pawns & Rank7) {
            list =
                AddPromotionsOnto(list, Shift<Up>(pushers & Rank7) & empty & mask, Up, true, true);
            list = AddPromotionsOnto(list, Shift<UpRight>(rightCapturers & Rank7) & enemies & mask,
                                     UpRight, true, true);
            list = AddPromotionsOnto(list, Shift<UpLeft>(leftCapturers & Rank7) & enemies & mask,
                                     UpLeft, true, true);
        }
        Bitboard right = Shift<UpRight>(rightCapturers & ~Rank7) & enemies & mask;
        Bitboard left = Shift<UpLeft>(leftCapturers & ~Rank7) & enemies & mask;
        while (right) {
            Square to = PopLsb(right);
            *list++ = {MakeMove(Square(to - UpRight), to), 0};
        }
        while (left) {
            Square to = PopLsb(left);
            *list++ = {MakeMove(Square(to - UpLeft), to), 0};
        }
        if (pos.EpSquare() != SQ_NONE) {
            const Square ep = pos.EpSquare();
            Bitboard b = pawns & ~Rank7 & PawnAttacks[Them][ep];
            while (b) {
                const Square from = PopLsb(b);
                // The masks cannot decide this case. The captured pawn does not stand on the
                // target square, and two pawns leave the same rank at once: with our king on a5,
                // pawns on d5 and e5 and an enemy rook on h5, taking opens the rank though neither
                // pawn was pinned.
                if (pos.Legal(MakeMove(from, ep, EN_PASSANT), pinned))
                    *list++ = {MakeMove(from, ep, EN_PASSANT), 0};
            }
        }

        // A pinned knight has no moves, as no knight jump stays on the line of the pin.
        for (Bitboard b = pos.Pieces(Us, KNIGHT) & ~pinned; b;) {
            const Square from = PopLsb(b);
            for (Bitboard t = KnightAttacks[from] & mask; t;)
                *list++ = {MakeMove(from, PopLsb(t)), 0};
        }
        auto sliders = [&](PieceType pt, Bitboard pieces) {
            while (pieces) {
                const Square from = PopLsb(pieces);
                Bitboard t = AttacksBB(pt, from, occ) & mask;
                // A pinned slider may still move along the line through it and the king, up to
                // taking the pinning piece.
                if (pinned & SquareBB(from))
                    t &= LineBB[ksq][from];
                while (t)
                    *list++ = {MakeMove(from, PopLsb(t)), 0};
            }
        };
        sliders(BISHOP, pos.Pieces(Us, BISHOP));
        sliders(ROOK, pos.Pieces(Us, ROOK));
        sliders(QUEEN, pos.Pieces(Us, QUEEN));
    }

    // The king is lifted off the board so that it does not shield the squares behind it. With the
    // king on e4 and a rook on e8, e3 would otherwise look free.
    const Bitboard withoutKing = occ ^ SquareBB(ksq);
    // The check mask does not apply here: the king may go to any square that is not attacked,
    // including the checker's if nothing guards it.
    for (Bitboard t = KingAttacks[ksq] & ~ours; t;) {
        const Square to = PopLsb(t);
        if (!AttackedWith(pos, to, Them, withoutKing))
            *list++ = {MakeMove(ksq, to), 0};
    }
    // The king is taken to be on its home square, which the castling rights have to guarantee.
    if (!checkers) {
        constexpr Square K = Us == WHITE ? SQ_E1 : SQ_E8;
        constexpr int OO = Us == WHITE ? WHITE_OO : BLACK_OO;
        constexpr int OOO = Us == WHITE ? WHITE_OOO : BLACK_OOO;
        const int rights = pos.CastlingRights();
        if ((rights & OO) && !(occ & (SquareBB(Square(K + 1)) | SquareBB(Square(K + 2)))) &&
            !AttackedWith(pos, Square(K + 1), Them, occ) &&
            !AttackedWith(pos, Square(K + 2), Them, occ))
            *list++ = {MakeMove(K, Square(K + 2), CASTLING), 0};
        if ((rights & OOO) &&
            !(occ &
              (SquareBB(Square(K - 1)) | SquareBB(Square(K - 2)) | SquareBB(Square(K - 3)))) &&
            !AttackedWith(pos, Square(K - 1), Them, occ) &&
            !AttackedWith(pos, Square(K - 2), Them, occ))
            *list++ = {MakeMove(K, Square(K - 2), CASTLING), 0};
    }
    return list;
}

uint64_t PerftRec(Position& pos, int depth) {
    MoveList moves(pos);
    // The list holds legal moves only, so its size is the leaf count and the last ply need not be
    // played. From the initial position depth 1 gives 20 and depth 2 adds up twenty lists of 20 to
    // 400. Depth must be at least 1 here; Perft answers 1 for anything lower.
    if (depth == 1)
        return moves.Size();
    uint64_t n = 0;
    for (const ScoredMove& m : moves) {
        // Each DoMove needs its UndoMove before the next move, because the moves in the list fit
        // only the position they were generated from.
        pos.DoMove(m.move);
        n += PerftRec(pos, depth - 1);
        pos.UndoMove();
    }
    return n;
}

}  // namespace

template <GenType T>
ScoredMove* Generate(const Position& pos, ScoredMove* list) {
    return pos.SideToMove() == WHITE ? GenerateAll<WHITE, T>(pos, list)
                                     : GenerateAll<BLACK, T>(pos, list);
}

// The template body is visible only in this source file, so other units link against these three
// instances; a new GenType needs its own line.
template ScoredMove* Generate<CAPTURES>(const Position&, ScoredMove*);
template ScoredMove* Generate<QUIETS>(const Position&, ScoredMove*);
template ScoredMove* Generate<ALL_MOVES>(const Position&, ScoredMove*);

MoveList::MoveList(const Position& pos) {
    // `last` points into this object's own array, so a list has to be used in place and not
    // copied.
    last = pos.SideToMove() == WHITE ? GenerateLegal<WHITE>(pos, moves)
                                     : GenerateLegal<BLACK>(pos, moves);
}

// The whole encoded move must match, so a promotion is found only with its kind and piece set.
bool MoveList::Contains(Move m) const {
    for (const ScoredMove& s : *this)
        if (s.move == m)
            return true;
    return false;
}

uint64_t Perft(Position& pos, int depth) {
    return depth <= 0 ? 1 : PerftRec(pos, depth);
}

}  // namespace chess
