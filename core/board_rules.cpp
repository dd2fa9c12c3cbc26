/*
 * Works out square colours, clear lines and attacks on a king by row and column arithmetic on a
 * `Board`, which it never changes. The attack test starts at the king and looks outwards along the
 * step tables, so it needs no list of enemy moves. It thinks in Black's piece codes and adds an
 * offset to get the enemy's.
 */
#include "core/board_rules.h"

#include <cstdlib>

const int kNeighbourSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1},
                                   {0, 1},   {1, -1}, {1, 0},  {1, 1}};
const int kKnightSteps[8][2] = {{2, 1}, {2, -1}, {-2, 1}, {-2, -1},
                                {1, 2}, {-1, 2}, {1, -2}, {-1, -2}};
const int kSlidingSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1},  {0, -1},
                                 {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

namespace {
bool OnBoard(int row, int col) {
    return row >= 0 && row < 8 && col >= 0 && col < 8;
}
int Sign(int v) {
    return (v > 0) - (v < 0);
}
}  // namespace

int SquareColour(int row, int col) {
    return (row + col) & 1;
}

bool IsLineClear(const Board& board, int fromRow, int fromCol, int toRow, int toCol) {
    const int dr = toRow - fromRow, dc = toCol - fromCol;
    // The loop below ends only on the exact target square, which its one-square steps reach only
    // along a rank, file or diagonal. From (7, 0) to (4, 3) the steps are -1 and 1, and it reads
    // (6, 1) and (5, 2).
    if ((dr == 0 && dc == 0) || (dr != 0 && dc != 0 && std::abs(dr) != std::abs(dc)))
        return false;
    const int sr = Sign(dr), sc = Sign(dc);
    for (int r = fromRow + sr, c = fromCol + sc; r != toRow || c != toCol; r += sr, c += sc)
        if (board[r * 8 + c] != kEmpty)
            return false;
    return true;
}

int PieceFromIndexUnchecked(bool isBlack, int kind) {
    static const int black[] = {kBlackPawn,  kBlackRook, kBlackBishop,
                                kBlackQueen, kBlackKing, kBlackKnight};
    return black[kind] + (isBlack ? 0 : kWhiteOffset);
}

bool IsKingAttacked(const Board& board, bool isBlack) {
    const int king = isBlack ? kBlackKing : kWhiteKing;
    const int enemy = isBlack ? kWhiteOffset : 0;  // added to a black code gives the enemy's
    int at = -1;
    for (int i = 0; i < 64 && at < 0; ++i)
        if (board[i] == king)
            at = i;
    if (at < 0)
        return false;
    const int kr = at / 8, kc = at % 8;
    auto holds = [&](int r, int c, int blackCode) {
        return OnBoard(r, c) && board[r * 8 + c] == blackCode + enemy;
    };
    // Pawns attack towards the other side: a white pawn from the row below the black king.
    const int pawnRow = isBlack ? kr + 1 : kr - 1;
    if (holds(pawnRow, kc - 1, kBlackPawn) || holds(pawnRow, kc + 1, kBlackPawn))
        return true;
    for (const auto& s : kKnightSteps)
        if (holds(kr + s[0], kc + s[1], kBlackKnight))
            return true;
    // The order of kSlidingSteps decides which slider counts in a direction. Against a black king
    // the rook is 5 + 16 = 21 and the queen 2 + 16 = 18.
    for (int d = 0; d < 8; ++d) {
        const int slider = d < 4 ? kBlackRook : kBlackBishop;
        for (int r = kr + kSlidingSteps[d][0], c = kc + kSlidingSteps[d][1]; OnBoard(r, c);
             r += kSlidingSteps[d][0], c += kSlidingSteps[d][1]) {
            const int v = board[r * 8 + c];
            if (v == kEmpty)
                continue;
            if (v == slider + enemy || v == kBlackQueen + enemy)
                return true;
            // The first piece met blocks the ray, whatever its colour.
            break;
        }
    }
    return false;
}
