#include "core/capture_log.h"

#include <cstdint>

namespace {

std::int16_t g_entries[kCaptureLogSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
std::int16_t g_count = 0;

// The recount's kind order, the full set's number of each, and each side's code for it.
struct KindRow {
    int kind;
    int full;
    int white;
    int black;
};
constexpr KindRow kRecountOrder[] = {
    {kPawnKind, 8, kWhitePawn, kBlackPawn},       {kRookKind, 2, kWhiteRook, kBlackRook},
    {kBishopKind, 2, kWhiteBishop, kBlackBishop}, {kQueenKind, 1, kWhiteQueen, kBlackQueen},
    {kKingKind, 1, kWhiteKing, kBlackKing},       {kKnightKind, 2, kWhiteKnight, kBlackKnight},
};

}  // namespace

void ResetCaptureLog() {
    for (auto& e : g_entries)
        e = -1;
    g_count = 0;
}

void PushCapture(int code) {
    if (g_count >= kCaptureLogSize)
        return;
    g_entries[g_count++] = std::int16_t(code);
}

void PopCapture() {
    if (g_count <= 0)
        return;
    g_entries[--g_count] = -1;
}

void RecountCapturesFromBoard(const Board& board, int /*flag*/) {
    ResetCaptureLog();
    int counts[2][6] = {};  // [0] White, [1] Black, by kind
    int standing = 0;
    for (int i = 0; i < 64; ++i) {
        int code = board[i];
        // Only real piece codes count: an empty square (and any stray byte) would read as a
        // pawn through the kind lookup.
        bool black = IsBlackCode(code);
        if (!black && !IsWhiteCode(code))
            continue;
        ++counts[black ? 1 : 0][IndexFromPiece(code)];
        ++standing;
    }
    if (standing == 32)
        return;
    for (int side = 0; side < 2; ++side)
        for (const KindRow& row : kRecountOrder)
            for (int n = counts[side][row.kind]; n < row.full; ++n)
                PushCapture(side == 0 ? row.white : row.black);
}

int CaptureLogCount() {
    return g_count;
}

int CaptureLogEntry(int i) {
    return i >= 0 && i < g_count ? g_entries[i] : -1;
}
