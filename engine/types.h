// The engine's basic vocabulary: colours, pieces, squares, moves and bitboards.
//
// Squares run A1 = 0 .. H8 = 63 (file + 8 * rank). A Move packs from, to, a promotion piece
// and a kind into 16 bits; castling is stored as the king's two-square move (e1g1), the form
// the protocol uses on the wire.
#pragma once

#include <cstdint>

namespace chess {

using Bitboard = uint64_t;
using Key = uint64_t;

enum Color : int { WHITE, BLACK, COLOR_NB = 2 };
constexpr Color operator~(Color c) {
    return Color(c ^ 1);
}

enum PieceType : int { NO_PIECE_TYPE, PAWN, KNIGHT, BISHOP, ROOK, QUEEN, KING, PIECE_TYPE_NB };

enum Piece : int {
    NO_PIECE,
    W_PAWN = 1,
    W_KNIGHT,
    W_BISHOP,
    W_ROOK,
    W_QUEEN,
    W_KING,
    B_PAWN = 9,
    B_KNIGHT,
    B_BISHOP,
    B_ROOK,
    B_QUEEN,
    B_KING,
    PIECE_NB = 16
};

constexpr Piece MakePiece(Color c, PieceType pt) {
    return Piece((c << 3) | pt);
}
constexpr PieceType TypeOf(Piece p) {
    return PieceType(p & 7);
}
constexpr Color ColorOf(Piece p) {
    return Color(p >> 3);
}

enum Square : int {
    SQ_A1,
    SQ_B1,
    SQ_C1,
    SQ_D1,
    SQ_E1,
    SQ_F1,
    SQ_G1,
    SQ_H1,
    SQ_A2,
    SQ_B2,
    SQ_C2,
    SQ_D2,
    SQ_E2,
    SQ_F2,
    SQ_G2,
    SQ_H2,
    SQ_A3,
    SQ_B3,
    SQ_C3,
    SQ_D3,
    SQ_E3,
    SQ_F3,
    SQ_G3,
    SQ_H3,
    SQ_A4,
    SQ_B4,
    SQ_C4,
    SQ_D4,
    SQ_E4,
    SQ_F4,
    SQ_G4,
    SQ_H4,
    SQ_A5,
    SQ_B5,
    SQ_C5,
    SQ_D5,
    SQ_E5,
    SQ_F5,
    SQ_G5,
    SQ_H5,
    SQ_A6,
    SQ_B6,
    SQ_C6,
    SQ_D6,
    SQ_E6,
    SQ_F6,
    SQ_G6,
    SQ_H6,
    SQ_A7,
    SQ_B7,
    SQ_C7,
    SQ_D7,
    SQ_E7,
    SQ_F7,
    SQ_G7,
    SQ_H7,
    SQ_A8,
    SQ_B8,
    SQ_C8,
    SQ_D8,
    SQ_E8,
    SQ_F8,
    SQ_G8,
    SQ_H8,
    SQ_NONE,
    SQUARE_NB = 64
};

constexpr int FileOf(Square s) {
    return s & 7;
}
constexpr int RankOf(Square s) {
    return s >> 3;
}
constexpr Square MakeSquare(int file, int rank) {
    return Square(file + 8 * rank);
}
// The same square seen from Black's side (rank mirrored).
constexpr Square Flip(Square s) {
    return Square(s ^ 56);
}
// The rank as seen by colour c (0 = its own back rank).
constexpr int RelativeRank(Color c, Square s) {
    return c == WHITE ? RankOf(s) : 7 - RankOf(s);
}

enum CastlingRight : int {
    NO_CASTLING = 0,
    WHITE_OO = 1,
    WHITE_OOO = 2,
    BLACK_OO = 4,
    BLACK_OOO = 8,
    ANY_CASTLING = 15,
    CASTLING_RIGHT_NB = 16
};

enum MoveKind : int { NORMAL = 0, PROMOTION = 1 << 14, EN_PASSANT = 2 << 14, CASTLING = 3 << 14 };

// bits 0-5 from, 6-11 to, 12-13 promotion piece (KNIGHT..QUEEN minus 2), 14-15 kind.
enum Move : uint16_t { MOVE_NONE = 0, MOVE_NULL = 65 };

constexpr Square FromSq(Move m) {
    return Square(m & 63);
}
constexpr Square ToSq(Move m) {
    return Square((m >> 6) & 63);
}
constexpr MoveKind KindOf(Move m) {
    return MoveKind(m & (3 << 14));
}
constexpr PieceType PromotionType(Move m) {
    return PieceType(((m >> 12) & 3) + KNIGHT);
}
constexpr Move MakeMove(Square from, Square to, MoveKind kind = NORMAL, PieceType promo = KNIGHT) {
    return Move(from | (to << 6) | kind | ((promo - KNIGHT) << 12));
}

using Value = int;
constexpr Value VALUE_ZERO = 0;
constexpr Value VALUE_DRAW = 0;
constexpr Value VALUE_MATE = 32000;
constexpr Value VALUE_INFINITE = 32001;
constexpr Value VALUE_NONE = 32002;
constexpr int MAX_PLY = 128;
constexpr Value VALUE_MATE_IN_MAX_PLY = VALUE_MATE - MAX_PLY;

constexpr Value MateIn(int ply) {
    return VALUE_MATE - ply;
}
constexpr Value MatedIn(int ply) {
    return -VALUE_MATE + ply;
}

}  // namespace chess
