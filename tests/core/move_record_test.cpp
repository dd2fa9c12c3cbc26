/*
 * Checks how a move record is filled in and that its 116 bytes in memory match the file format.
 * Records are built from an engine reply, a move with a code, or a status line with a board dump,
 * and then compared by flags, extra text, piece and board. NodeOf and BoardOf turn short piece
 * lists into positions, so a case reads as position, move and result. The clock source is shared
 * by the whole program, so tests that set it put it back to null.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/move_record.h"
#include "support/positions.h"

namespace {

std::vector<std::uint8_t> Hex(const char* text) {
    std::vector<std::uint8_t> bytes;
    for (const char* p = text; *p;) {
        if (*p == ' ' || *p == '\n') {
            ++p;
            continue;
        }
        // Takes two digits at a time, so the digits of one byte must stand together; spaces may
        // come only between bytes. "4900" gives 0x49 and 0x00.
        bytes.push_back(std::uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
        p += 2;
    }
    return bytes;
}

// A promotion node laid out by hand from the record's table: offsets 0-31 the header words,
// 32-95 the board (empty but a white knight on e8), 96 the move, 101 the extra text, 106 the
// notation, 115 the piece.
const char kNodeFixture[] =
    "20000000 03000080 3d000000 00000000 4900 0000 0000c03f 2c01 5700 0700 feff"
    " ffffffff13ffffff ffffffffffffffff ffffffffffffffff ffffffffffffffff"
    " ffffffffffffffff ffffffffffffffff ffffffffffffffff ffffffffffffffff"
    " 6537653800 4e00000000 65383d4e2b00000000 13";

}  // namespace

TEST(MoveRecordLayout, MatchesTheFileFormatByteForByte) {
    const std::vector<std::uint8_t> fixture = Hex(kNodeFixture);
    ASSERT_EQ(fixture.size(), 116u);

    MoveRecord r;
    // Clears the bytes that no assignment below reaches, such as those after the end of each text.
    // Without this the byte comparisons would see leftover memory.
    std::memset(&r, 0, sizeof r);
    r.firstChild = 0x20;
    // Words are stored low byte first, so 0x80000003 stands in the fixture as 03000080.
    r.nextSibling = 3 | kParentLinkBit;
    r.comment = 0x3d;
    // 0x01 + 0x08 + 0x40 = 0x49, stored as 4900.
    r.flags = kFlagMove | kFlagCheck | kFlagPromotion;
    r.score = 1.5f;
    // 300 is 0x012C, stored as 2c01; the -2 below becomes feff.
    r.clockStamp = 300;
    r.conditionCode = 'W';
    r.conditionVar = 7;
    r.conditionValue = -2;
    r.board = EmptyBoard();
    r.board[SquareIndex('e', '8')] = kWhiteKnight;
    // The lengths include the closing zero: 5 bytes for "e7e8", 6 for "e8=N+".
    std::memcpy(r.moveText, "e7e8", 5);
    std::memcpy(r.extraText, "N", 2);
    std::memcpy(r.notation, "e8=N+", 6);
    r.piece = kWhiteKnight;

    std::uint8_t encoded[116];
    EncodeMoveRecord(r, encoded);
    EXPECT_EQ(std::vector<std::uint8_t>(encoded, encoded + 116), fixture);
    // Nodes live in the mapped pool as they are, so the record in memory is the file's bytes.
    EXPECT_EQ(std::memcmp(&r, fixture.data(), 116), 0);

    const MoveRecord back = DecodeMoveRecord(fixture.data());
    EXPECT_EQ(std::memcmp(&back, &r, 116), 0);
}

// Positions list pieces by letter and square, upper case for White and lower case for Black. The
// extra text depends on the kind of move: the rook's move for castling, the captured pawn's square
// for en passant, the letter for a promotion, and otherwise nothing.
struct ReplyCase {
    const char* name;
    const char* before;
    const char* move;
    const char* reply;
    std::uint16_t flags;
    const char* extra;
    const char* after;  // pieces expected after the move, the rest empty
};

TEST(MoveRecord, InitFromEngineReplies) {
    // The position before the move decides the kind. A king going from e1 to g1 castles, but one
    // from f1 doesn't; a pawn moving diagonally takes en passant only if the target square was
    // empty. The flags add up: promotion with check is 0x01 + 0x08 + 0x40 = 0x49. Mate sets 0x10
    // without the check bit.
    const ReplyCase cases[] = {
        {"user's pawn move", "Ke1 Pe2 ke8", "e2e4", "HUM e2-e4\n)", 0x0001, "", "Ke1 Pe4 ke8"},
        {"engine's move with a number", "Ke1 ke8 pe7", "e7e5", "COMP 12...e7-e5\nok\n)", 0x0001, "",
         "Ke1 ke8 pe5"},
        {"check", "Ke1 Qd1 ke8", "d1h5", "COMP 7 d1-h5+\n)", 0x0009, "", "Ke1 Qh5 ke8"},
        {"mate sets mate only", "Kg1 Qd1 kh8", "d1d8", "HUM d1-d8++\n)", 0x0011, "", "Kg1 Qd8 kh8"},
        {"short castling", "Ke1 Rh1 ke8", "e1g1", "e1g1", 0x0003, "h1f1", "Kg1 Rf1 ke8"},
        {"long castling black", "Ke1 ke8 ra8", "e8c8", "COMP 9...e8-c8\n)", 0x0005, "a8d8",
         "Ke1 kc8 rd8"},
        {"king move from elsewhere", "Kf1 Rh1 ke8", "f1g1", "HUM f1-g1\n)", 0x0001, "",
         "Kg1 Rh1 ke8"},
        {"en passant", "Ke1 Pe5 pd5 ke8", "e5d6", "HUM e5-d6\n)", 0x0021, "d5", "Ke1 Pd6 ke8"},
        {"pawn capture is no en passant", "Ke1 Pe5 pd6 ke8", "e5d6", "HUM e5-d6\n)", 0x0001, "",
         "Ke1 Pd6 ke8"},
        {"promotion to a knight with check", "Ke1 Pe7 kg7", "e7e8", "COMP 30 e7-e8=N+\n)", 0x0049,
         "N", "Ke1 Ne8 kg7"},
        {"black promotion letter in lower case", "Ke1 pb2 ke8", "b2b1", "HUM b2-b1=r\n)", 0x0041,
         "r", "Ke1 rb1 ke8"},
        {"promotion with an unknown letter stays a pawn", "Ke1 Pa7 ke8", "a7a8", "HUM a7-a8=X\n)",
         0x0041, "X", "Ke1 Pa8 ke8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MoveRecord before = NodeOf(c.before);
        MoveRecord node;
        ASSERT_TRUE(node.InitFromReply(c.move, c.reply, before));
        EXPECT_EQ(node.flags, c.flags);
        EXPECT_STREQ(node.extraText, c.extra);
        EXPECT_STREQ(node.moveText, c.move);
        EXPECT_EQ(node.board, BoardOf(c.after));
        // The piece is the one standing on the target square after the move, so a promotion
        // records the new piece and not the pawn.
        EXPECT_EQ(node.piece, std::uint8_t(node.board[SquareIndex(c.move[2], c.move[3])]));
        // A new record must start unlinked; the combined value is 0 only if all three links are 0.
        EXPECT_EQ(node.firstChild | node.nextSibling | node.comment, 0u);
    }
    MoveRecord ep;
    ep.InitFromReply("e5d6", "HUM e5-d6\n)", NodeOf("Ke1 Pe5 pd5 ke8"));
    EXPECT_STREQ(ep.notation, "exd6ep");
}

TEST(MoveRecord, RefusesAMoveTextThatNamesNoSquares) {
    const MoveRecord before = NodeOf("Ke1 ke8");
    // A file off the board, a text that is too short, an empty one and a rank of 0.
    for (const char* text : {"z9e4", "e1", "", "e1e0"}) {
        SCOPED_TRACE(text);
        MoveRecord node;
        EXPECT_FALSE(node.InitFromReply(text, "HUM", before));
        // Even a refused move leaves the earlier position in the node.
        EXPECT_EQ(node.board, before.board);
    }
    MoveRecord node;
    EXPECT_FALSE(node.InitFromMove(nullptr, before, 0));
}

TEST(MoveRecord, InitFromMoveCodes) {
    // Only one code fits in a call, so mate or check on g7g8 can't also name the new piece. The
    // promotion flag still follows from the pawn reaching the last rank: mate gives 0x01 + 0x10 +
    // 0x40 = 0x51, with empty extra text.
    const struct {
        int code;
        std::uint16_t flags;
        const char* extra;
        int piece;
    } cases[] = {
        {kCodePromoteQueen, 0x0041, "q", kWhiteQueen},
        {kCodePromoteRook, 0x0041, "r", kWhiteRook},
        {kCodePromoteKnight, 0x0041, "n", kWhiteKnight},
        {kCodePromoteBishop, 0x0041, "b", kWhiteBishop},
        {kCodeMate, 0x0051, "", kWhitePawn},  // a promotion with no piece keeps the pawn
        {kCodeCheck, 0x0049, "", kWhitePawn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        MoveRecord node;
        ASSERT_TRUE(node.InitFromMove("g7g8", NodeOf("Ke1 Pg7 ka1"), c.code));
        EXPECT_EQ(node.flags, c.flags);
        EXPECT_STREQ(node.extraText, c.extra);
        EXPECT_EQ(node.piece, c.piece);
    }
    MoveRecord check;
    check.InitFromMove("e1e2", NodeOf("Ke1 ka1"), kCodeCheck);
    EXPECT_EQ(check.flags, 0x0009);
}

// The status line the engine gives with a board dump; the position after the move comes from
// the dump and what changed tells castling, en passant and promotion apart.
TEST(MoveRecord, ParseStatusFromEngineLines) {
    // The word after the move sets the result bits, and "DRAW 50" must give 0x0400 instead of the
    // plain draw's 0x0200. The promotion letter comes from the piece found in the dump, in lower
    // case for either side. Moves aren't tested for legality: the knight's f6-f5 is accepted.
    const struct {
        const char* name;
        const char* before;
        const char* after;
        const char* line;
        std::uint16_t flags;
        const char* extra;
        const char* move;
    } cases[] = {
        {"plain move", "Ke1 Pe2 ke8", "Ke1 Pe4 ke8", "e2-e4", 0x0001, "", "e2e4"},
        {"check", "Ke1 Qd1 ke8", "Ke1 Qh5 ke8", "d1-h5 CHECK", 0x0009, "", "d1h5"},
        {"mate", "Kg1 Qd1 kh8", "Kg1 Qd8 kh8", "d1-d8 MATE", 0x0011, "", "d1d8"},
        {"fifty-move draw", "Kg1 kh8", "Kf1 kh8", "g1-f1 DRAW 50", 0x0401, "", "g1f1"},
        {"draw", "Kg1 kh8", "Kf1 kh8", "g1-f1 DRAW", 0x0201, "", "g1f1"},
        {"stalemate", "Kg1 Qf6 kh8", "Kg1 Qf7 kh8", "f6-f7 STALE", 0x1001, "", "f6f7"},
        {"insufficient material", "Kg1 Nf6 kh8 pf5", "Kg1 Nf5 kh8", "f6-f5 INS", 0x0801, "",
         "f6f5"},
        {"short castling", "Ke1 Rh1 ke8", "Kg1 Rf1 ke8", "e1-g1", 0x0003, "h1f1", "e1g1"},
        {"long castling", "Ke1 ke8 ra8", "Ke1 kc8 rd8", "e8-c8 CHECK", 0x000D, "a8d8", "e8c8"},
        {"en passant", "Ke1 Pe5 pd5 ke8", "Ke1 Pd6 ke8", "e5-d6", 0x0021, "d5", "e5d6"},
        {"promotion", "Ke1 Pa7 ke8", "Ke1 Na8 ke8", "a7-a8", 0x0041, "n", "a7a8"},
        {"black promotion to a queen", "Ke1 pb2 ke8", "Ke1 qb1 ke8", "b2-b1 CHECK", 0x0049, "q",
         "b2b1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Board before = BoardOf(c.before);
        MoveRecord node;
        // The dump supplies the board after the move, and the last argument the board before it;
        // swapping them would reverse the comparison.
        ASSERT_TRUE(node.InitFromText(c.line, TextBoardOf(BoardOf(c.after)), before));
        EXPECT_EQ(node.flags, c.flags);
        EXPECT_STREQ(node.extraText, c.extra);
        EXPECT_STREQ(node.moveText, c.move);
        EXPECT_EQ(node.board, BoardOf(c.after));
        EXPECT_EQ(node.piece, std::uint8_t(node.board[SquareIndex(c.move[2], c.move[3])]));
    }
    MoveRecord ep;
    ep.InitFromText("e5-d6", TextBoardOf(BoardOf("Ke1 Pd6 ke8")), BoardOf("Ke1 Pe5 pd5 ke8"));
    EXPECT_STREQ(ep.notation, "exd6ep");

    MoveRecord bad;
    // An incomplete dump and a line with only one square are both refused.
    EXPECT_FALSE(bad.InitFromText("e2-e4", "cut short", BoardOf("Ke1")));
    EXPECT_FALSE(bad.InitFromText("e2", TextBoardOf(BoardOf("Ke1")), BoardOf("Ke1")));
}

TEST(MoveRecord, GameEnds) {
    const MoveRecord current = NodeOf("Ke1 ke8 pe7");
    MoveRecord resign;
    std::memset(&resign, 0, sizeof resign);
    // No piece moves, so the board is copied unchanged and "rrrr" stands in place of squares. The
    // piece field carries a side instead: true gives a black pawn here, and false gives a white
    // one in the time loss below.
    resign.InitResignation(true, current);
    EXPECT_STREQ(resign.moveText, "rrrr");
    EXPECT_EQ(resign.flags, 0x0081);
    EXPECT_EQ(resign.piece, kBlackPawn);
    EXPECT_EQ(resign.board, current.board);
    EXPECT_TRUE(resign.flags & kGameOverMask);

    MoveRecord time;
    std::memset(&time, 0, sizeof time);
    time.InitTimeLoss(false, current);
    EXPECT_STREQ(time.moveText, "time");
    EXPECT_EQ(time.flags, 0x2001);
    EXPECT_EQ(time.piece, kWhitePawn);
    // 0x2000 lies outside kGameOverMask, so code that tests only the mask misses a loss on time.
    EXPECT_FALSE(time.flags & kGameOverMask);  // loss on time is tested by itself
}

TEST(MoveRecord, ClockStampComesFromTheClock) {
    SetClockStampSource([] { return 1234; });
    MoveRecord node;
    node.InitFromMove("e1e2", NodeOf("Ke1 ke8"), 0);
    EXPECT_EQ(node.clockStamp, 1234);
    // With no source set the stamp is 0, which also restores the state for later tests.
    SetClockStampSource(nullptr);
    node.InitFromMove("e1e2", NodeOf("Ke1 ke8"), 0);
    EXPECT_EQ(node.clockStamp, 0);
}

// The stamp is 16 bits: times past 32767 seconds (9.1 hours; the clock takes 100) are held at
// the top instead of wrapping to a negative time.
TEST(MoveRecord, ClockStampIsHeldWithinItsField) {
    // Static, so that the lambda can read it without a capture while the loop changes it.
    static int remaining = 0;
    SetClockStampSource([] { return remaining; });
    // Both ends are covered: 32768 would wrap to -32768 in 16 bits but is held at 32767, and
    // -40000 is held at -32768. A value in range such as 59 passes unchanged.
    const struct {
        int seconds;
        int stamp;
    } cases[] = {{32767, 32767}, {32768, 32767}, {100 * 3600, 32767}, {-40000, -32768}, {59, 59}};
    for (const auto& c : cases) {
        remaining = c.seconds;
        MoveRecord node;
        node.InitFromMove("e1e2", NodeOf("Ke1 ke8"), 0);
        EXPECT_EQ(node.clockStamp, c.stamp) << c.seconds;
    }
    SetClockStampSource(nullptr);
}
