/*
 * Classifies opcodes, decides what a detail setting lets through, and packs and unpacks the byte
 * code. OperandOf is the table the sizes rest on: FixedOperandBytes asks it, so a new opcode's
 * operand kind is entered there once. Writer's methods append to one string and return the writer
 * so that calls chain; none checks an operand against its opcode, so the caller must keep the
 * order. FrameNodeScript and NodeScriptBody are inverses and must agree on the length prefix.
 */
#include "core/presentation_code.h"

#include <cstring>

#include "core/board.h"

namespace pcode {

std::atomic<int> PresentationDetail{1};
std::atomic<int> PresentationSpeed{1};

Operand OperandOf(std::uint8_t op) {
    switch (op) {
        case kAddVar:
        case kMovePiece:
        case kIfGreater:
        case kMove:
        case kTreeMove:
        case kIfLess:
        case kPutPiece:
            return Operand::kFour;
        case kBackup:
        case kLower:
        case kRaise:
        case kMarkOn:
        case kTakeOff:
        case kPause:
        case kSpeak:
        case kMarkOff:
        case kNumber:
            return Operand::kWord;
        case kExternal:
            return Operand::kByte;
        case kSayMove:
        case kAnnotate:
            return Operand::kString;
        case kBoardBefore:
        case kBoardAfter:
            return Operand::kBoard;
        default:
            break;
    }
    // The quotient picks the operand and the remainder, in GateOf, the gate: 210 gives 10 / 3 = 3,
    // a word, and 10 % 3 = 1, not brief.
    if (op >= 200 && op <= 217) {
        switch ((op - 200) / 3) {
            case 0:
                return Operand::kFour;
            case 1:
            case 3:
                return Operand::kWord;
            case 2:
                return Operand::kString;
            default:
                return Operand::kBoard;
        }
    }
    return Operand::kNone;
}

// A string also yields 0 here, so a reader must test OperandOf for kString before skipping by this
// size.
std::size_t FixedOperandBytes(std::uint8_t op, bool inNodeScript) {
    switch (OperandOf(op)) {
        case Operand::kByte:
            return 1;
        case Operand::kWord:
            return 2;
        case Operand::kFour:
            return 4;
        case Operand::kBoard:
            return inNodeScript ? 0 : 64;
        default:
            return 0;
    }
}

Gate GateOf(std::uint8_t op) {
    if (op < 200 || op > 217)
        return Gate::kAlways;
    switch ((op - 200) % 3) {
        case 1:
            return Gate::kNotBrief;
        case 2:
            return Gate::kThoroughOnly;
        default:
            return Gate::kAlways;
    }
}

bool PassesGate(std::uint8_t op, int detail) {
    switch (GateOf(op)) {
        case Gate::kNotBrief:
            return detail != 2;
        case Gate::kThoroughOnly:
            return detail == 0;
        default:
            return true;
    }
}

int SpokenClip(std::uint16_t operand, int detail) {
    if (operand < 9999)
        return operand;
    if (operand < 30000 || operand >= 60000)
        return -1;
    // The range's base is taken off: 45000 speaks clip 5000 at details 0 and 1, and gives -1 at 2.
    if (operand < 40000)
        return operand - 30000;
    if (operand < 50000)
        return detail != 2 ? operand - 40000 : -1;
    return detail == 0 ? operand - 50000 : -1;
}

Writer& Writer::Code(std::uint8_t opcode) {
    bytes_ += char(opcode);
    return *this;
}

Writer& Writer::Byte(std::uint8_t value) {
    bytes_ += char(value);
    return *this;
}

Writer& Writer::Word(std::uint16_t value) {
    bytes_ += char(value & 0xFF);
    bytes_ += char(value >> 8);
    return *this;
}

Writer& Writer::Delta(std::int16_t value) {
    // Going through unsigned keeps the two's complement bits: -2 becomes 0xFFFE, written FF FE.
    const auto v = std::uint16_t(value);
    bytes_ += char(v >> 8);
    bytes_ += char(v & 0xFF);
    return *this;
}

Writer& Writer::Chars(const char* text, size_t n) {
    bytes_.append(text, n);
    return *this;
}

Writer& Writer::String(const char* text) {
    // Null is written as an empty string; the terminator still follows, so a reader stays in step.
    bytes_ += text ? text : "";
    bytes_ += '\0';
    return *this;
}

Writer& Writer::Board(const ::Board& board) {
    bytes_.append(reinterpret_cast<const char*>(board.sq), sizeof board.sq);
    return *this;
}

std::string FrameNodeScript(const std::string& instructions) {
    // An empty result means too long; an empty script still frames as two zero bytes.
    if (instructions.size() > kMaxNodeScript)
        return "";
    std::string framed;
    framed += char(instructions.size() >> 8);
    framed += char(instructions.size() & 0xFF);
    return framed + instructions;
}

bool NodeScriptBody(const std::uint8_t* blob, std::size_t available, const std::uint8_t** body,
                    std::size_t* length) {
    if (!blob || available < 2)
        return false;
    const std::size_t n = std::size_t(blob[0]) * 256 + blob[1];
    // The size test above keeps this subtraction from wrapping. On success the body points into
    // the blob, which must outlive it; on failure the outputs are untouched.
    if (n > available - 2)
        return false;
    *body = blob + 2;
    *length = n;
    return true;
}

}  // namespace pcode
