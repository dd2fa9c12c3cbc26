#include "engine/bitboard.h"

#include <mutex>

namespace chess {

Magic RookMagics[SQUARE_NB];
Magic BishopMagics[SQUARE_NB];
Bitboard PawnAttacks[COLOR_NB][SQUARE_NB];
Bitboard KnightAttacks[SQUARE_NB];
Bitboard KingAttacks[SQUARE_NB];
Bitboard BetweenBB[SQUARE_NB][SQUARE_NB];
Bitboard LineBB[SQUARE_NB][SQUARE_NB];

namespace {

Bitboard RookTable[0x19000];   // 102400 entries: the sum of 2^bits over all squares
Bitboard BishopTable[0x1480];  // 5248 entries

// Slow reference attacks by walking rays; used only to build the tables.
Bitboard SlidingAttacks(Square s, Bitboard occupied, const int (*dirs)[2]) {
    Bitboard result = 0;
    for (int d = 0; d < 4; ++d) {
        int f = FileOf(s) + dirs[d][0], r = RankOf(s) + dirs[d][1];
        while (f >= 0 && f < 8 && r >= 0 && r < 8) {
            Bitboard b = SquareBB(MakeSquare(f, r));
            result |= b;
            if (occupied & b)
                break;
            f += dirs[d][0];
            r += dirs[d][1];
        }
    }
    return result;
}

constexpr int ROOK_DIRS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BISHOP_DIRS[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// xorshift64*: a small deterministic generator for the magic search.
struct Prng {
    uint64_t s;
    uint64_t Next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ULL;
    }
    uint64_t Sparse() { return Next() & Next() & Next(); }
};

void InitMagics(Magic* magics, Bitboard* table, const int (*dirs)[2]) {
    Bitboard occupancy[4096], reference[4096];
    int epoch[4096] = {}, attempt = 0;
    Prng rng{0x9E3779B97F4A7C15ULL};
    Bitboard* next = table;
    for (int sq = 0; sq < 64; ++sq) {
        Square s = Square(sq);
        Bitboard edges = ((RANK_1_BB | RANK_8_BB) & ~RankBB(RankOf(s))) |
                         ((FILE_A_BB | FILE_H_BB) & ~FileBB(FileOf(s)));
        Magic& m = magics[sq];
        m.mask = SlidingAttacks(s, 0, dirs) & ~edges;
        m.shift = 64 - PopCount(m.mask);
        m.attacks = next;
        int size = 0;
        Bitboard b = 0;
        do {  // Carry-Rippler walk over every subset of the mask
            occupancy[size] = b;
            reference[size++] = SlidingAttacks(s, b, dirs);
            b = (b - m.mask) & m.mask;
        } while (b);
        next += size;
        for (int i = 0; i < size;) {
            do {
                m.magic = rng.Sparse();
            } while (PopCount((m.magic * m.mask) >> 56) < 6);
            ++attempt;
            for (i = 0; i < size; ++i) {
                unsigned idx = m.Index(occupancy[i]);
                if (epoch[idx] < attempt) {
                    epoch[idx] = attempt;
                    m.attacks[idx] = reference[i];
                } else if (m.attacks[idx] != reference[i]) {
                    break;
                }
            }
        }
    }
}

void InitAll() {
    for (int sq = 0; sq < 64; ++sq) {
        Square s = Square(sq);
        Bitboard b = SquareBB(s);
        PawnAttacks[WHITE][s] = Shift<7>(b) | Shift<9>(b);
        PawnAttacks[BLACK][s] = Shift<-7>(b) | Shift<-9>(b);
        KingAttacks[s] = Shift<8>(b) | Shift<-8>(b) | Shift<9>(b) | Shift<7>(b) | Shift<-7>(b) |
                         Shift<-9>(b) | ((b & ~FILE_A_BB) >> 1) | ((b & ~FILE_H_BB) << 1);
        Bitboard n = 0;
        const int jumps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                 {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (auto& j : jumps) {
            int f = FileOf(s) + j[0], r = RankOf(s) + j[1];
            if (f >= 0 && f < 8 && r >= 0 && r < 8)
                n |= SquareBB(MakeSquare(f, r));
        }
        KnightAttacks[s] = n;
    }
    InitMagics(RookMagics, RookTable, ROOK_DIRS);
    InitMagics(BishopMagics, BishopTable, BISHOP_DIRS);
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            Square s1 = Square(a), s2 = Square(b);
            BetweenBB[a][b] = LineBB[a][b] = 0;
            if (a == b)
                continue;
            for (PieceType pt : {BISHOP, ROOK}) {
                if (AttacksBB(pt, s1, 0) & SquareBB(s2)) {
                    LineBB[a][b] =
                        (AttacksBB(pt, s1, 0) & AttacksBB(pt, s2, 0)) | SquareBB(s1) | SquareBB(s2);
                    BetweenBB[a][b] =
                        AttacksBB(pt, s1, SquareBB(s2)) & AttacksBB(pt, s2, SquareBB(s1));
                }
            }
        }
    }
}

}  // namespace

void Bitboards::Init() {
    static std::once_flag once;
    std::call_once(once, InitAll);
}

}  // namespace chess
