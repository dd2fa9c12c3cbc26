/*
 * Keeps a list of captured piece codes and, beside it, two stacks that hold captures split by
 * side. Pushing or popping the log does not move a stack; the caller does that separately. When a
 * capture is undone, the stack has to be popped before the log, because the stack's pop reads the
 * last log entry to choose the side. After a reset or a recount the stacks keep their old codes
 * until they are rebuilt from the log.
 */
#include "core/capture_log.h"

#include <cstdint>

namespace {

std::int16_t g_entries[kCaptureLogSize] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                           -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
std::int16_t g_count = 0;

constexpr CaptureStack EmptyStack() {
    CaptureStack s{};
    for (int& c : s.codes)
        c = -1;
    return s;
}

CaptureStack g_stacks[2] = {EmptyStack(), EmptyStack()};  // 0 White, 1 Black

void ClearStacks() {
    for (CaptureStack& s : g_stacks) {
        for (int& c : s.codes)
            c = -1;
        s.count = 0;
        for (int& k : s.kinds)
            k = 0;
    }
}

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
    for (CaptureStack& s : g_stacks)
        for (int& k : s.kinds)
            k = 0;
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
    // With 32 pieces standing nothing counts as taken, even if the mix of kinds is unusual.
    if (standing == 32)
        return;
    // A full set is 16 pieces a side, so an empty board gives 32 entries and just fills the log.
    // If White has 7 pawns and 2 queens, one pawn (25) is logged and the extra queen adds nothing.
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

int CaptureKindIndexOf(int code) {
    switch (IndexFromPiece(code)) {
        case kKnightKind:
            return kCaptureKnightIndex;
        case kBishopKind:
            return kCaptureBishopIndex;
        case kRookKind:
            return kCaptureRookIndex;
        case kQueenKind:
        case kKingKind:
            return kCaptureQueenIndex;
        default:
            return kCapturePawnIndex;
    }
}

const CaptureStack& CapturedStack(int side) {
    return g_stacks[side ? 1 : 0];
}

void PushCapturedOnStack(int code) {
    // A code of -1 becomes 0, which goes on Black's stack and counts as a pawn.
    code = code < 0 ? 0 : code > 32 ? 32 : code;
    CaptureStack& s = g_stacks[code < 17 ? 1 : 0];
    if (s.count >= kCaptureStackSize)
        return;
    s.codes[s.count++] = code;
    ++s.kinds[CaptureKindIndexOf(code)];
}

void PopCapturedFromStack() {
    if (g_count <= 0)
        return;
    // The log supplies only the side; the code removed and the counter lowered come from the
    // stack's own top.
    CaptureStack& s = g_stacks[g_entries[g_count - 1] < 17 ? 1 : 0];
    if (s.count <= 0)
        return;
    int& code = s.codes[--s.count];
    int& kind = s.kinds[CaptureKindIndexOf(code)];
    if (kind > 0)  // a log reset zeroes the counters under a stack not yet rebuilt
        --kind;
    code = -1;
}

void RebuildCaptureStacks() {
    ClearStacks();
    for (int i = 0; i < g_count; ++i)
        PushCapturedOnStack(g_entries[i]);
}
