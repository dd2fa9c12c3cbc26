// The capture log: its bounds, and the rebuild from a position.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/capture_log.h"
#include "core/game_flow.h"

namespace {

std::vector<int> LogEntries() {
    std::vector<int> out;
    for (int i = 0; i < CaptureLogCount(); ++i)
        out.push_back(CaptureLogEntry(i));
    return out;
}

// The starting position with the pieces on `gone` ("d1", "a2", ...) taken off and the codes
// of `put` placed ("e7=18" puts a White queen on e7).
Board StartWithout(std::initializer_list<const char*> gone,
                   std::initializer_list<std::pair<const char*, int>> put = {}) {
    Board b = StartingBoard();
    for (const char* sq : gone)
        b[SquareIndex(sq[0], sq[1])] = kEmpty;
    for (auto [sq, code] : put)
        b[SquareIndex(sq[0], sq[1])] = std::int8_t(code);
    return b;
}

TEST(CaptureLog, PushAndPopStayWithinTheLog) {
    ResetCaptureLog();
    PopCapture();  // empty: nothing to take
    EXPECT_EQ(CaptureLogCount(), 0);
    EXPECT_EQ(CaptureLogEntry(0), -1);

    for (int i = 0; i < kCaptureLogSize; ++i)
        PushCapture(i % 2 ? kBlackPawn : kWhitePawn);
    PushCapture(kWhiteQueen);  // full: refused
    ASSERT_EQ(CaptureLogCount(), kCaptureLogSize);
    EXPECT_EQ(CaptureLogEntry(kCaptureLogSize - 1), kBlackPawn);
    EXPECT_EQ(CaptureLogEntry(kCaptureLogSize), -1);
    EXPECT_EQ(CaptureLogEntry(-1), -1);

    PopCapture();
    EXPECT_EQ(CaptureLogCount(), kCaptureLogSize - 1);
    EXPECT_EQ(CaptureLogEntry(kCaptureLogSize - 1), -1) << "a popped entry must read as -1";
    PushCapture(kWhiteKnight);
    EXPECT_EQ(CaptureLogEntry(kCaptureLogSize - 1), kWhiteKnight);

    for (int i = 0; i < kCaptureLogSize + 3; ++i)
        PopCapture();
    EXPECT_EQ(CaptureLogCount(), 0);
    PushCapture(kBlackRook);
    EXPECT_EQ(LogEntries(), std::vector<int>{kBlackRook}) << "over-popping broke the log";
}

TEST(CaptureLog, RecountLogsTheMissingPiecesSideBySideInKindOrder) {
    struct Case {
        const char* name;
        Board board;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"start", StartingBoard(), {}},
        {"queen and two pawns", StartWithout({"d1", "a2", "h2"}), {25, 25, 18}},
        {"both sides, every kind",
         StartWithout({"d8", "b8", "a1", "c1", "e2", "g1", "h7"}),
         {25, 21, 23, 19, 9, 2, 3}},
        {"surplus queens log nothing",
         StartWithout({"a2", "b2", "g8"}, {{"a8", 18}, {"h6", 18}}),
         // a8 held a Black rook and is now a White queen: Black lost the rook as well
         {25, 25, 5, 3}},
        {"32 pieces log nothing even with a promotion", StartWithout({"a2"}, {{"a3", 18}}), {}},
        {"kings only",
         [] {
             Board b = EmptyBoard();
             b[SquareIndex('e', '1')] = kWhiteKing;
             b[SquareIndex('e', '8')] = kBlackKing;
             return b;
         }(),
         {25, 25, 25, 25, 25, 25, 25, 25, 21, 21, 23, 23, 18, 19, 19,
          9,  9,  9,  9,  9,  9,  9,  9,  5,  5,  7,  7,  2,  3,  3}},
    };
    for (const Case& c : cases) {
        ResetCaptureLog();
        PushCapture(kBlackQueen);  // a stale entry the recount must drop
        RecountCapturesFromBoard(c.board, 1);
        EXPECT_EQ(LogEntries(), c.expected) << c.name;
        EXPECT_EQ(CaptureLogEntry(CaptureLogCount()), -1) << c.name;
    }
}

TEST(CaptureLog, EmptyBoardFillsTheLogWithoutOverflow) {
    RecountCapturesFromBoard(EmptyBoard(), 1);
    ASSERT_EQ(CaptureLogCount(), kCaptureLogSize);
    EXPECT_EQ(CaptureLogEntry(0), kWhitePawn);
    EXPECT_EQ(CaptureLogEntry(13), kWhiteKing) << "White's king comes after its queen";
    EXPECT_EQ(CaptureLogEntry(16), kBlackPawn) << "Black's pieces follow all of White's";
    EXPECT_EQ(CaptureLogEntry(31), kBlackKnight);
}

TEST(CaptureLog, FullRefreshOfANewGameEmptiesTheLog) {
    ResetCaptureLog();
    PushCapture(kWhiteRook);
    PushCapture(kBlackPawn);
    NotifyFullRefresh();
    EXPECT_EQ(CaptureLogCount(), 0);
    EXPECT_EQ(CaptureLogEntry(0), -1);
}

std::vector<int> StackCodes(int side) {
    const CaptureStack& s = CapturedStack(side);
    return std::vector<int>(s.codes, s.codes + s.count);
}

TEST(CaptureStacks, SplitTheLogBySideAndCountEachKind) {
    ResetCaptureLog();
    for (int code : {kWhiteKnight, kBlackKnight, kWhitePawn, kWhiteKing, kBlackRook})
        PushCapture(code);
    RebuildCaptureStacks();
    EXPECT_EQ(StackCodes(0), (std::vector<int>{kWhiteKnight, kWhitePawn, kWhiteKing}));
    EXPECT_EQ(StackCodes(1), (std::vector<int>{kBlackKnight, kBlackRook}));
    const CaptureStack& white = CapturedStack(0);
    EXPECT_EQ(white.kinds[kCaptureKnightIndex], 1);
    EXPECT_EQ(white.kinds[kCapturePawnIndex], 1);
    EXPECT_EQ(white.kinds[kCaptureQueenIndex], 1) << "a king counts with the queens";
    EXPECT_EQ(CapturedStack(1).kinds[kCaptureRookIndex], 1);

    // The log's last entry names the side that loses its top; the board view pops the log
    // itself afterwards.
    PopCapturedFromStack();
    PopCapture();
    EXPECT_EQ(StackCodes(1), (std::vector<int>{kBlackKnight}));
    EXPECT_EQ(CapturedStack(1).kinds[kCaptureRookIndex], 0);
    PopCapturedFromStack();
    EXPECT_EQ(StackCodes(0), (std::vector<int>{kWhiteKnight, kWhitePawn}));
    EXPECT_EQ(CapturedStack(0).codes[2], -1);

    ResetCaptureLog();
    for (int k = 0; k < kCaptureKindCount; ++k)
        EXPECT_EQ(CapturedStack(0).kinds[k], 0) << "a log reset zeroes the counters";
    PopCapturedFromStack();  // empty log: nothing
    EXPECT_EQ(StackCodes(0).size(), 2u);
}

TEST(CaptureStacks, OutOfRangeCodesAreClampedToAStack) {
    RebuildCaptureStacks();
    ResetCaptureLog();
    RebuildCaptureStacks();
    PushCapturedOnStack(-5);
    PushCapturedOnStack(400);
    EXPECT_EQ(StackCodes(1), (std::vector<int>{0}));
    EXPECT_EQ(StackCodes(0), (std::vector<int>{32}));
}

// A set-up position may give a side more pieces than a normal game has (up to nine queens):
// when more of them are taken than a stack holds, the stack keeps its first 17 and refuses the
// rest instead of writing past its end.
TEST(CaptureStacks, AFullStackTakesNoMore) {
    Board b = StartingBoard();
    for (char file = 'a'; file <= 'h'; ++file)
        b[SquareIndex(file, '3')] = kWhiteQueen;  // eight more White queens: 24 White pieces
    RecountCapturesFromBoard(b, 1);
    ASSERT_EQ(CaptureLogCount(), 0) << "surplus pieces log nothing";
    RebuildCaptureStacks();
    for (int i = 0; i < 20; ++i) {
        PushCapture(i < 9 ? kWhiteQueen : kWhitePawn);
        PushCapturedOnStack(CaptureLogEntry(CaptureLogCount() - 1));
    }
    ASSERT_EQ(CaptureLogCount(), 20);
    const CaptureStack& white = CapturedStack(0);
    EXPECT_EQ(white.count, kCaptureStackSize);
    EXPECT_EQ(white.kinds[kCaptureQueenIndex], 9);
    EXPECT_EQ(white.kinds[kCapturePawnIndex], kCaptureStackSize - 9);
    EXPECT_EQ(CapturedStack(1).count, 0) << "nothing spilt into Black's stack";
    RebuildCaptureStacks();
    EXPECT_EQ(white.count, kCaptureStackSize) << "a rebuild from the log stops there too";
    EXPECT_EQ(white.codes[kCaptureStackSize - 1], kWhitePawn);
}

}  // namespace
