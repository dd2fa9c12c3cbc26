/*
 * Builds the lookup tables behind the attack functions. Init runs InitAll once: it fills the pawn,
 * knight, king and diagonal tables by plain geometry, then has InitMagics lay out the rook and
 * bishop tables, and last derives the line and between tables from slider lookups. That order
 * matters, because AttacksBB reads the magic tables. A ray walker supplies the reference attacks
 * against which the multipliers are checked.
 */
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
Bitboard MainDiagonalBB[SQUARE_NB];
Bitboard AntiDiagonalBB[SQUARE_NB];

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
            // The blocker's square is already in the result, so a slider attacks the first piece
            // it meets, whatever its colour.
            if (occupied & b)
                break;
            f += dirs[d][0];
            r += dirs[d][1];
        }
    }
    return result;
}

// Multipliers found once by the search below with its seed; tabulated so start-up is instant
// (the search still runs for any entry that does not verify).
constexpr Bitboard ROOK_MAGICS[64] = {
    0x1080004008801020ULL, 0x0840092002c03000ULL, 0x1900200010400900ULL, 0x0880100008000480ULL,
    0x4200100420080200ULL, 0x8100020100080400ULL, 0x0200040110886200ULL, 0x0200008040220411ULL,
    0x0404800084400220ULL, 0x0000401000402000ULL, 0x0086001081220440ULL, 0x0408800800100280ULL,
    0x000a001201040820ULL, 0x8848800200840080ULL, 0x4001000100040200ULL, 0x0442000102105084ULL,
    0x9080010020804100ULL, 0x0040404000201009ULL, 0x0000808010002009ULL, 0x2200090021d00100ULL,
    0x0008008008040080ULL, 0x0004004002010040ULL, 0x0011040008015042ULL, 0x00000a0001768104ULL,
    0x0000800080204009ULL, 0x2010004140002001ULL, 0x9800200280100080ULL, 0x1000100080080080ULL,
    0x0442000a00049020ULL, 0x2100040080020080ULL, 0x0800120400900148ULL, 0x0010040a00128541ULL,
    0x2800804000800030ULL, 0x1010002000400041ULL, 0x4000200011004100ULL, 0x0610008410800800ULL,
    0x0400802402800800ULL, 0xc100020080800400ULL, 0x0002000802000401ULL, 0x0182085882000401ULL,
    0x0220204000808000ULL, 0x2860100040024022ULL, 0x0001002004110040ULL, 0x99101042000a0020ULL,
    0x0004080004008080ULL, 0x0010040002008080ULL, 0x2012004881020004ULL, 0x8300842444820011ULL,
    0x0088403882010200ULL, 0x0820400080210100ULL, 0x0110910040a00300ULL, 0x0801100280080480ULL,
    0x0242009008200600ULL, 0x1002000489500200ULL, 0x0040800200010080ULL, 0x0091800041000080ULL,
    0x0000209300488001ULL, 0x04c1002414824001ULL, 0x020020000b001041ULL, 0x7000100004200901ULL,
    0x8002002004100802ULL, 0x30010002084c0007ULL, 0x0888221800813004ULL, 0x4000002840840112ULL,
};
constexpr Bitboard BISHOP_MAGICS[64] = {
    0x10102002004a1420ULL, 0x8020040400584008ULL, 0x10510800811201c8ULL, 0x5204042080000088ULL,
    0x2204106880000002ULL, 0x1401042004000000ULL, 0x0400880410042004ULL, 0x0028208200a02020ULL,
    0x1500241990010e00ULL, 0x8001200182020a40ULL, 0x40004101030b0000ULL, 0x8002041042000100ULL,
    0x4010011041020038ULL, 0x0000010421044000ULL, 0x1500210808020a00ULL, 0x8000088400880520ULL,
    0x0405004010040100ULL, 0x1005823210040108ULL, 0x2708008102040011ULL, 0x4048200404009100ULL,
    0x0018104101400024ULL, 0x0003000601190101ULL, 0x8004803108491000ULL, 0x8014241200820800ULL,
    0x0006e080100c3040ULL, 0x0501044a11041800ULL, 0x9020300008004045ULL, 0x0894080000220040ULL,
    0x1001010083104000ULL, 0x5004030040900080ULL, 0x000400422c012400ULL, 0x0002128698404812ULL,
    0x1010108404900440ULL, 0x0928021182084100ULL, 0x2006080409020024ULL, 0x1010202020180080ULL,
    0xa010008200202200ULL, 0x2098015100019004ULL, 0x0002041440810811ULL, 0x802a02020000b098ULL,
    0x0009015090004060ULL, 0x4000821082081001ULL, 0x0100210040420800ULL, 0x0800004010488a00ULL,
    0x2000081104004040ULL, 0x4c8e029015000082ULL, 0x0420340322224842ULL, 0x1298260043400210ULL,
    0x0000822802400008ULL, 0x00008a0101600000ULL, 0x3040003412080021ULL, 0x3040290220884800ULL,
    0x4a1500401041004aULL, 0x8010200282020781ULL, 0x0020203142209091ULL, 0x0070300600902110ULL,
    0x0040808800b62048ULL, 0x0000810400c44420ULL, 0x00080400440c0441ULL, 0x8340080020840411ULL,
    0x0000000104208200ULL, 0x0000800810d00080ULL, 0x0400530411080200ULL, 0x4040702400932244ULL,
};

constexpr int ROOK_DIRS[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr int BISHOP_DIRS[4][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}};

// xorshift64*: a small deterministic generator for the magic search.
struct Prng {
    // Must start non-zero: the shifts and xors map 0 to 0 for ever.
    uint64_t s;
    uint64_t Next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ULL;
    }
    // ANDing three draws leaves about one bit in eight set; multipliers with few bits tend to
    // collide less as magics.
    uint64_t Sparse() { return Next() & Next() & Next(); }
};

// For each square, lists the blocker sets with their true attacks, then tries multipliers until
// one sends no two sets with different attacks to the same slot. The tabulated multiplier goes
// first and random ones follow. Squares take consecutive slices of the shared table.
void InitMagics(Magic* magics, Bitboard* table, const int (*dirs)[2], const Bitboard* known) {
    // 4096 is 2^12, enough for the largest mask, a rook's in a corner.
    Bitboard occupancy[4096], reference[4096];
    int epoch[4096] = {}, attempt = 0;
    Prng rng{0x9E3779B97F4A7C15ULL};
    Bitboard* next = table;
    for (int sq = 0; sq < 64; ++sq) {
        Square s = Square(sq);
        // A piece on the last square of a ray cannot change the attacks, so edges leave the mask,
        // except the slider's own rank and file. A rook on a1 keeps a2 to a7 and b1 to g1: 12
        // bits, 4096 subsets, shift 52.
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
            // Subtracting the mask carries through the bits outside it, giving the next subset.
            // Mask 101 yields 000, 001, 100, 101 and then 000 again, which ends the loop.
            b = (b - m.mask) & m.mask;
        } while (b);
        next += size;
        bool first = true;
        // No increment here: the check below reuses i, so a collision leaves it under size and
        // another multiplier is tried, while a full pass ends the loop.
        for (int i = 0; i < size;) {
            if (first) {
                m.magic = known[sq];
                first = false;
            } else {
                do {
                    // Candidates whose product with the mask has fewer than 6 of its top 8 bits
                    // set are dropped early, since the index comes from the top bits and would
                    // spread poorly.
                    m.magic = rng.Sparse();
                } while (PopCount((m.magic * m.mask) >> 56) < 6);
            }
            // Numbering the attempts saves clearing the table: a slot whose epoch is older counts
            // as empty. The count runs on across squares, so marks left by an earlier square are
            // stale too.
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
        // Shift drops the pawns that would wrap round the board edge, so a pawn on a2 attacks b3
        // only.
        PawnAttacks[WHITE][s] = Shift<7>(b) | Shift<9>(b);
        PawnAttacks[BLACK][s] = Shift<-7>(b) | Shift<-9>(b);
        // The sideways steps are written out because Shift has no case for 1 or -1 and would
        // return 0; the file masks stop h1 from reaching a2.
        KingAttacks[s] = Shift<8>(b) | Shift<-8>(b) | Shift<9>(b) | Shift<7>(b) | Shift<-7>(b) |
                         Shift<-9>(b) | ((b & ~FILE_A_BB) >> 1) | ((b & ~FILE_H_BB) << 1);
        Bitboard n = 0;
        const int jumps[8][2] = {{1, 2},   {2, 1},   {2, -1}, {1, -2},
                                 {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
        for (auto& j : jumps) {
            // Working in file and rank lets the bounds test reject jumps that would wrap in square
            // numbers.
            int f = FileOf(s) + j[0], r = RankOf(s) + j[1];
            if (f >= 0 && f < 8 && r >= 0 && r < 8)
                n |= SquareBB(MakeSquare(f, r));
        }
        KnightAttacks[s] = n;
        MainDiagonalBB[s] = AntiDiagonalBB[s] = 0;
        for (int t = 0; t < 64; ++t) {
            const Square u = Square(t);
            if (FileOf(u) - RankOf(u) == FileOf(s) - RankOf(s))
                MainDiagonalBB[s] |= SquareBB(u);
            if (FileOf(u) + RankOf(u) == FileOf(s) + RankOf(s))
                AntiDiagonalBB[s] |= SquareBB(u);
        }
    }
    InitMagics(RookMagics, RookTable, ROOK_DIRS, ROOK_MAGICS);
    InitMagics(BishopMagics, BishopTable, BISHOP_DIRS, BISHOP_MAGICS);
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            Square s1 = Square(a), s2 = Square(b);
            BetweenBB[a][b] = LineBB[a][b] = 0;
            if (a == b)
                continue;
            for (PieceType pt : {BISHOP, ROOK}) {
                if (AttacksBB(pt, s1, 0) & SquareBB(s2)) {
                    // On an empty board both sliders see the shared line but not their own
                    // squares, which are added back; their other rays are parallel and never meet.
                    // For a1 and d1 this gives the whole first rank.
                    LineBB[a][b] =
                        (AttacksBB(pt, s1, 0) & AttacksBB(pt, s2, 0)) | SquareBB(s1) | SquareBB(s2);
                    // With each end blocking the other, only the squares between are seen from
                    // both: b1 and c1 for a1 and d1, none for neighbours.
                    BetweenBB[a][b] =
                        AttacksBB(pt, s1, SquareBB(s2)) & AttacksBB(pt, s2, SquareBB(s1));
                }
            }
        }
    }
}

}  // namespace

void Bitboards::Init() {
    // Callers that arrive during the first run wait until it is finished, so none returns to
    // half-filled tables.
    static std::once_flag once;
    std::call_once(once, InitAll);
}

}  // namespace chess
