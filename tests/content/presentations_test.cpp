// The great games' compiler: a move list to the board's byte code, walked back instruction by
// instruction; the seven shipped games compile with every move checked.
#include "content/presentations.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "content/san.h"
#include "core/presentation_code.h"

namespace {

using namespace content;

// A game's move list is compiled to one byte string, which Walk cuts back into opcodes and
// operands so that tests can check them by position or by kind. Walk finds an operand's length
// from its opcode alone, so one wrong length would shift everything after it. Other tests check
// the refusals, the board handed back after the last move, and the shipped games.
struct Instruction {
    int opcode;
    std::string operand;
};

// The instructions of `bytes` up to and including the 237.
std::vector<Instruction> Walk(const std::string& bytes) {
    std::vector<Instruction> out;
    std::size_t at = 0;
    while (at < bytes.size()) {
        // Read as an unsigned byte, because opcodes such as 237 and 238 would turn negative where
        // char is signed.
        const auto op = std::uint8_t(bytes[at++]);
        std::size_t n = 0;
        if (pcode::OperandOf(op) == pcode::Operand::kString)
            n = bytes.find('\0', at) - at + 1;
        else
            n = pcode::FixedOperandBytes(op, false);
        out.push_back({op, bytes.substr(at, n)});
        at += n;
        // Bytes after the end opcode are not walked, so a caller who cares about them must compare
        // lengths.
        if (op == pcode::kEnd)
            break;
    }
    return out;
}

std::vector<int> Opcodes(const std::vector<Instruction>& code) {
    std::vector<int> ops;
    for (const Instruction& i : code)
        ops.push_back(i.opcode);
    return ops;
}

TEST(GamePresentation, EachMoveIsAStepWithItsBoardMoveAndWords) {
    std::string bytes, error;
    ASSERT_TRUE(CompileGamePresentation("# a test\n1. e4 say:6001 Nf6 2. e5 d5 3. exd6 pause:400\n",
                                        "t", &bytes, &error))
        << error;
    const auto code = Walk(bytes);
    // The opening position is a step of its own, 238 and 'R', and each of the five moves then adds
    // 238, 'R', 'M' and 'Z'. The "say" and "pause" words put their 'S' and 'P' at the end of the
    // step of the move they follow. Of these moves, only the en passant capture has a 239 before
    // its 'M'.
    const std::vector<int> expected = {238, 'R', 238, 'R', 'M', 'Z', 'S', 238, 'R',
                                       'M', 'Z', 238, 'R', 'M', 'Z', 238, 'R', 'M',
                                       'Z', 238, 'R', 239, 'M', 'Z', 'P', 237};
    EXPECT_EQ(Opcodes(code), expected);
    EXPECT_EQ(code[1].operand, std::string(reinterpret_cast<const char*>(StartingBoard().sq), 64));
    EXPECT_EQ(code[4].operand, "e2e4");
    // The length is given so that the closing zero belongs to the expected string.
    EXPECT_EQ(code[5].operand, std::string("e4\0", 3));
    EXPECT_EQ(code[6].operand, std::string("\x71\x17", 2));  // 6001 low byte first
    EXPECT_EQ(code[22].operand, "e5d6");
    EXPECT_EQ(code.back().opcode, 237);
    // One byte for each opcode plus its operand must add up to the whole output, which proves that
    // nothing follows the 237.
    EXPECT_EQ(bytes.size(), [&] {
        std::size_t n = 0;
        for (const auto& i : code)
            n += 1 + i.operand.size();
        return n;
    }());
}

TEST(GamePresentation, CastlingUnderpromotionAndMate) {
    std::string bytes, error;
    ASSERT_TRUE(CompileGamePresentation(
        "1. a4 b5 2. axb5 a6 3. bxa6 Bb7 4. axb7 Nc6 5. bxa8=N e5 6. e4 Nf6 7. Bc4 Be7 8. Nf3 "
        "O-O 9. O-O",
        "t", &bytes, &error))
        << error;
    const auto code = Walk(bytes);
    std::vector<std::string> said, put;
    std::vector<int> clips;
    for (const auto& i : code) {
        // The closing zero is dropped, so the words compare with plain text.
        if (i.opcode == 'Z')
            said.push_back(i.operand.substr(0, i.operand.size() - 1));
        // The clip number is put together from its low byte first, as it was written.
        if (i.opcode == 'S')
            clips.push_back(std::uint8_t(i.operand[0]) | std::uint8_t(i.operand[1]) << 8);
        if (i.opcode == 's')
            put.push_back(i.operand);
    }
    // The source has no "say", so both clips come from the compiler itself, one for each side's
    // castling.
    EXPECT_EQ(clips, (std::vector<int>{kClipShortCastling, kClipShortCastling}));
    ASSERT_EQ(put.size(), 1u);
    // The new piece is put on its square by a separate instruction: the square, the piece code and
    // a zero.
    EXPECT_EQ(put[0], std::string("a8") + char(kWhiteKnight) + '\0');
    // Index 8 is the ninth half-move, White's fifth.
    EXPECT_EQ(said[8], "bxa8=N");

    ASSERT_TRUE(CompileGamePresentation("1. f3 e5 2. g4 Qh4#", "t", &bytes, &error)) << error;
    const auto mate = Walk(bytes);
    // The last instruction is the end, so the words of the last move stand just before it. The "#"
    // of the source is written as "++".
    EXPECT_EQ(mate[mate.size() - 2].operand, std::string("Qh4++\0", 6));
}

TEST(GamePresentation, RefusesWhatIsNoGame) {
    std::string bytes, error;
    EXPECT_FALSE(CompileGamePresentation("1. e4 e5\n2. Ke3", "g.txt", &bytes, &error));
    EXPECT_EQ(error.rfind("g.txt:2: Ke3", 0), 0u) << error;
    // A remark and a result are both accepted but neither is a move, so a text with nothing else
    // is refused.
    EXPECT_FALSE(CompileGamePresentation("# nothing\n1-0\n", "g.txt", &bytes, &error));
    EXPECT_NE(error.find("no moves"), std::string::npos);
}

TEST(GamePresentation, TheFinalPositionIsTheOneAfterTheLastMove) {
    Board final = EmptyBoard();
    std::string bytes, error;
    // The board comes back through the optional last argument, and the result after the mate does
    // not disturb it.
    ASSERT_TRUE(CompileGamePresentation("1. f3 e5 2. g4 Qh4# 0-1", "g.txt", &bytes, &error, &final))
        << error;
    // Built by hand from the four moves, each filling one square and emptying another, so it does
    // not rely on the code that plays them.
    Board expected = StartingBoard();
    expected[SquareIndex('f', '3')] = kWhitePawn;
    expected[SquareIndex('f', '2')] = kEmpty;
    expected[SquareIndex('g', '4')] = kWhitePawn;
    expected[SquareIndex('g', '2')] = kEmpty;
    expected[SquareIndex('e', '5')] = kBlackPawn;
    expected[SquareIndex('e', '7')] = kEmpty;
    expected[SquareIndex('h', '4')] = kBlackQueen;
    expected[SquareIndex('d', '8')] = kEmpty;
    EXPECT_EQ(final, expected);
}

TEST(GamePresentation, TheSevenGamesCompile) {
    for (int n = 1; n <= 7; ++n) {
        std::ifstream in(std::string(KESTRIX_CONTENT_SOURCE) + "/presentations/game" +
                         std::to_string(n) + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        std::string bytes, error;
        // A game file that cannot be opened leaves the text empty, and a text without moves does
        // not compile, so a missing file fails here.
        ASSERT_TRUE(CompileGamePresentation(text.str(), "game", &bytes, &error)) << n << error;
        const auto code = Walk(bytes);
        EXPECT_EQ(code.back().opcode, 237) << n;
        EXPECT_EQ(code[0].opcode, 238) << n;
        EXPECT_EQ(code[1].opcode, 'R') << n;
    }
}

}  // namespace
