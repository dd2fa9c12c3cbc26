// The presentation byte code's tables: operands, detail gates, clip ranges and the framing of
// node scripts.
#include <gtest/gtest.h>

#include "core/board.h"
#include "core/presentation_code.h"

using namespace pcode;

namespace {

// Each row gives an opcode's fixed operand size twice, once as read in a file and once in a node
// script. The two differ just for 'R', 'r', 212 and 217, which carry 64 bytes in a file and none
// in a node script.
TEST(PresentationCode, EachOpcodeHasItsOperands) {
    struct Row {
        int opcode;
        std::size_t inFile, inNodeScript;
        bool string;
    };
    // String opcodes such as 'Z' have a fixed size of 0, because their operand runs to a
    // terminating zero byte. The last row holds codes that must come out as 0 and not as strings.
    const Row rows[] = {
        {'A', 4, 4, false},  {'B', 2, 2, false}, {'C', 4, 4, false}, {'D', 2, 2, false},
        {'F', 0, 0, false},  {'G', 2, 2, false}, {'H', 2, 2, false}, {'I', 4, 4, false},
        {'M', 4, 4, false},  {'N', 2, 2, false}, {'P', 2, 2, false}, {'R', 64, 0, false},
        {'S', 2, 2, false},  {'U', 2, 2, false}, {'V', 4, 4, false}, {'X', 1, 1, false},
        {'Z', 0, 0, true},   {'a', 0, 0, true},  {'i', 4, 4, false}, {'r', 64, 0, false},
        {'s', 4, 4, false},  {'z', 2, 2, false}, {125, 0, 0, false}, {200, 4, 4, false},
        {202, 4, 4, false},  {203, 2, 2, false}, {205, 2, 2, false}, {206, 0, 0, true},
        {208, 0, 0, true},   {209, 2, 2, false}, {211, 2, 2, false}, {212, 64, 0, false},
        {217, 64, 0, false}, {237, 0, 0, false}, {238, 0, 0, false}, {239, 0, 0, false},
        {0, 0, 0, false},    {'E', 0, 0, false}, {218, 0, 0, false}, {255, 0, 0, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.opcode);
        EXPECT_EQ(FixedOperandBytes(std::uint8_t(r.opcode), false), r.inFile);
        EXPECT_EQ(FixedOperandBytes(std::uint8_t(r.opcode), true), r.inNodeScript);
        // Comparing the two truth values also catches an opcode wrongly reported as a string, not
        // just a missed one.
        EXPECT_EQ(OperandOf(std::uint8_t(r.opcode)) == Operand::kString, r.string);
    }
}

TEST(PresentationCode, GatesAndClipRangesFollowTheDetail) {
    // detail: 0 thorough, 1 normal, 2 brief
    EXPECT_TRUE(PassesGate(83, 2));
    EXPECT_TRUE(PassesGate(203, 2));
    // Neighbouring codes sit on different gates: 203 still passes at brief, 204 needs normal or
    // better, and 205 needs thorough.
    EXPECT_FALSE(PassesGate(204, 2));
    EXPECT_TRUE(PassesGate(204, 1));
    EXPECT_FALSE(PassesGate(205, 1));
    EXPECT_TRUE(PassesGate(205, 0));
    EXPECT_FALSE(PassesGate(217, 1));
    EXPECT_TRUE(PassesGate(215, 2));
    struct Row {
        std::uint16_t operand;
        int thorough, normal, brief;
    };
    // From 30000 up, each band of 10000 subtracts its own base and drops one more detail: 35799
    // gives clip 5799 at every detail, 45799 loses brief, and 55799 is left with thorough alone.
    // Elsewhere -1 means no clip, so a bare 9999 is silent while 59999 still yields 9999.
    const Row rows[] = {
        {5799, 5799, 5799, 5799}, {9998, 9998, 9998, 9998}, {9999, -1, -1, -1},
        {29999, -1, -1, -1},      {30000, 0, 0, 0},         {35799, 5799, 5799, 5799},
        {45799, 5799, 5799, -1},  {55799, 5799, -1, -1},    {59999, 9999, -1, -1},
        {60000, -1, -1, -1},      {65535, -1, -1, -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.operand);
        EXPECT_EQ(SpokenClip(r.operand, 0), r.thorough);
        EXPECT_EQ(SpokenClip(r.operand, 1), r.normal);
        EXPECT_EQ(SpokenClip(r.operand, 2), r.brief);
    }
    // These are process-wide values, so the check holds only while nothing run earlier in this
    // process has stored another one.
    EXPECT_EQ(PresentationDetail.load(), 1);
    EXPECT_EQ(PresentationSpeed.load(), 1);
}

TEST(PresentationCode, TheWriterAndTheNodeScriptFraming) {
    Board b = EmptyBoard();
    b[0] = kBlackRook;
    // The offsets used below are 'A' at 0, 'Z' at 5, 'M' at 14 and 'R' at 19, with the board's 64
    // bytes from 20 to 83.
    const std::string bytes = Writer()
                                  .Code('A')
                                  .Delta(-2)
                                  .Word(0x01C4)
                                  .Code('Z')
                                  .String("Nxe5_ep")
                                  .Code('M')
                                  .Chars("e2e4", 4)
                                  .Code('R')
                                  .Board(b)
                                  .Bytes();
    // The two operands differ in byte order: the delta -2 is 0xFFFE with its high byte first, the
    // word 0x01C4 has its low byte first.
    EXPECT_EQ(bytes.substr(0, 5), std::string("A\xFF\xFE\xC4\x01", 5));
    // The explicit length 9 keeps the terminating zero in the comparison.
    EXPECT_EQ(bytes.substr(5, 9), std::string("ZNxe5_ep\0", 9));
    EXPECT_EQ(bytes.substr(14, 5), "Me2e4");
    EXPECT_EQ(bytes[19], 'R');
    EXPECT_EQ(bytes[20], char(kBlackRook));
    EXPECT_EQ(bytes.size(), 20u + 64u);

    const std::string framed = FrameNodeScript(std::string(300, 'F'));
    EXPECT_EQ(framed.substr(0, 2), std::string("\x01\x2C", 2));  // 300, high byte first
    const std::uint8_t* body = nullptr;
    std::size_t length = 0;
    const auto* blob = reinterpret_cast<const std::uint8_t*>(framed.data());
    ASSERT_TRUE(NodeScriptBody(blob, framed.size(), &body, &length));
    EXPECT_EQ(length, 300u);
    // The body is a pointer into the framed bytes, not a copy, so it is valid only as long as they
    // are.
    EXPECT_EQ(body, blob + 2);
    EXPECT_FALSE(NodeScriptBody(blob, framed.size() - 1, &body, &length));  // past the bytes
    // One byte cannot even hold the two-byte length.
    EXPECT_FALSE(NodeScriptBody(blob, 1, &body, &length));
    // A length of 70000 does not fit in 16 bits, and the framing answers with an empty string
    // instead of a cut length.
    EXPECT_EQ(FrameNodeScript(std::string(70000, 'F')), "");
}

}  // namespace
