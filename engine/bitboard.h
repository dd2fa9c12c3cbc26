// Bitboards and attack tables. Slider attacks use magic bitboards whose multipliers are
// found at start-up by a seeded random search (deterministic, a few milliseconds).
#pragma once

#include <bit>

#include "engine/types.h"

namespace chess {

constexpr Bitboard FILE_A_BB = 0x0101010101010101ULL;
constexpr Bitboard FILE_H_BB = FILE_A_BB << 7;
constexpr Bitboard RANK_1_BB = 0xFFULL;
constexpr Bitboard RANK_2_BB = RANK_1_BB << 8;
constexpr Bitboard RANK_7_BB = RANK_1_BB << 48;
constexpr Bitboard RANK_8_BB = RANK_1_BB << 56;
constexpr Bitboard DARK_SQUARES = 0xAA55AA55AA55AA55ULL;

constexpr Bitboard SquareBB(Square s) {
    return 1ULL << s;
}
constexpr Bitboard FileBB(int file) {
    return FILE_A_BB << file;
}
constexpr Bitboard RankBB(int rank) {
    return RANK_1_BB << (8 * rank);
}

inline int PopCount(Bitboard b) {
    return std::popcount(b);
}
inline Square Lsb(Bitboard b) {
    return Square(std::countr_zero(b));
}
inline Square PopLsb(Bitboard& b) {
    Square s = Lsb(b);
    b &= b - 1;
    return s;
}
constexpr bool MoreThanOne(Bitboard b) {
    return b & (b - 1);
}

template <int D>
constexpr Bitboard Shift(Bitboard b) {
    if constexpr (D == 8)
        return b << 8;
    if constexpr (D == -8)
        return b >> 8;
    if constexpr (D == 9)
        return (b & ~FILE_H_BB) << 9;
    if constexpr (D == 7)
        return (b & ~FILE_A_BB) << 7;
    if constexpr (D == -7)
        return (b & ~FILE_H_BB) >> 7;
    if constexpr (D == -9)
        return (b & ~FILE_A_BB) >> 9;
    return 0;
}

namespace Bitboards {
// Fills every table; call once before anything else (idempotent, thread-safe).
void Init();
}  // namespace Bitboards

struct Magic {
    Bitboard mask;
    Bitboard magic;
    Bitboard* attacks;
    unsigned shift;
    unsigned Index(Bitboard occupied) const {
        return unsigned(((occupied & mask) * magic) >> shift);
    }
};

extern Magic RookMagics[SQUARE_NB];
extern Magic BishopMagics[SQUARE_NB];
extern Bitboard PawnAttacks[COLOR_NB][SQUARE_NB];
extern Bitboard KnightAttacks[SQUARE_NB];
extern Bitboard KingAttacks[SQUARE_NB];
extern Bitboard BetweenBB[SQUARE_NB][SQUARE_NB];  // squares strictly between, on a line
extern Bitboard LineBB[SQUARE_NB][SQUARE_NB];     // the full line through both, or 0
extern Bitboard MainDiagonalBB[SQUARE_NB];  // the a1-h8 diagonal (steps of 9) through a square
extern Bitboard AntiDiagonalBB[SQUARE_NB];  // the h1-a8 diagonal (steps of 7) through a square

// The diagonal through s that a step of D (one of 9, 7, -7, -9) follows.
inline Bitboard DiagonalBB(int d, Square s) {
    return d == 9 || d == -9 ? MainDiagonalBB[s] : AntiDiagonalBB[s];
}

inline Bitboard RookAttacks(Square s, Bitboard occupied) {
    return RookMagics[s].attacks[RookMagics[s].Index(occupied)];
}
inline Bitboard BishopAttacks(Square s, Bitboard occupied) {
    return BishopMagics[s].attacks[BishopMagics[s].Index(occupied)];
}
inline Bitboard QueenAttacks(Square s, Bitboard occupied) {
    return RookAttacks(s, occupied) | BishopAttacks(s, occupied);
}
// Attacks of a non-pawn piece type from s.
inline Bitboard AttacksBB(PieceType pt, Square s, Bitboard occupied) {
    switch (pt) {
        case KNIGHT:
            return KnightAttacks[s];
        case BISHOP:
            return BishopAttacks(s, occupied);
        case ROOK:
            return RookAttacks(s, occupied);
        case QUEEN:
            return QueenAttacks(s, occupied);
        case KING:
            return KingAttacks[s];
        default:
            return 0;
    }
}
inline bool Aligned(Square a, Square b, Square c) {
    return LineBB[a][b] & SquareBB(c);
}

}  // namespace chess
