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

}  // namespace
