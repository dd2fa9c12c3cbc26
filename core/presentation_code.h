// The presentation byte code: what follows each opcode, which opcodes the playback detail gates,
// how a clip operand is spoken, a writer, and the framing of the code on a book node.
//
// A presentation is opcodes with packed operands and no header, ending at 237. Words are low
// byte first; the delta of 'A' is signed and high byte first; a move is four characters
// ("e2e4"), a square two, a string its characters and a 0 (an underscore reads as a blank), a
// board the 64 piece codes of a Board. Every opcode outside the table has no operands.
//
// A node script (NodeScript) is the same code on a node of an opening book: a 16-bit length,
// high byte first, then that many bytes of instructions, with no 237. There 'R', 'r' and
// 212-217 carry no board: the spool thread writes the node's own positions.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

struct Board;

namespace pcode {

enum Opcode : std::uint8_t {
    kAddVar = 'A',            // delta, variable
    kBackup = 'B',            // word
    kMovePiece = 'C',         // move
    kLower = 'D',             // square
    kFirstMove = 'F',         // none
    kRaise = 'G',             // square
    kMarkOn = 'H',            // square
    kIfGreater = 'I',         // variable, value
    kMove = 'M',              // move
    kTakeOff = 'N',           // square
    kPause = 'P',             // word
    kBoardBefore = 'R',       // board
    kSpeak = 'S',             // clip word
    kMarkOff = 'U',           // square
    kTreeMove = 'V',          // four bytes
    kExternal = 'X',          // byte
    kSayMove = 'Z',           // string
    kAnnotate = 'a',          // string
    kIfLess = 'i',            // variable, value
    kBoardAfter = 'r',        // board
    kPutPiece = 's',          // square, piece word
    kNumber = 'z',            // word
    kEndBlock = 125,          // '}'
    kMoveGated = 200,         // 200-202 move
    kSpeakGated = 203,        // 203-205 clip word
    kSayMoveGated = 206,      // 206-208 string
    kPauseGated = 209,        // 209-211 word
    kBoardBeforeGated = 212,  // 212-214 board
    kBoardAfterGated = 215,   // 215-217 board
    kEnd = 237,
    kStep = 238,
    kEnPassant = 239,
};

// What follows an opcode.
enum class Operand {
    kNone,
    kByte,    // 1
    kWord,    // 2 (a square or a word)
    kFour,    // 4: a move, 'A' (delta and variable), 'I'/'i' (variable and value), 's', 'V'
    kString,  // up to and including the 0
    kBoard,   // 64 in a presentation, none in a node script
};
Operand OperandOf(std::uint8_t opcode);

// Bytes an operand of fixed size takes (a string's are counted by the reader); `inNodeScript`
// drops the boards.
std::size_t FixedOperandBytes(std::uint8_t opcode, bool inNodeScript);

// ---- Playback settings and gates ----

// 0 thorough, 1 normal, 2 brief; 0 fast, 1 normal, 2 slow. Both 1 at start.
extern std::atomic<int> PresentationDetail;
extern std::atomic<int> PresentationSpeed;

enum class Gate { kAlways, kNotBrief, kThoroughOnly };
// 200-217 come in threes: always, not brief, thorough only. Others are always.
Gate GateOf(std::uint8_t opcode);
bool PassesGate(std::uint8_t opcode, int detail);

// The clip a clip operand speaks at `detail`, or -1 for none: below 9999 itself; 30000 +
// n at every detail, 40000 + n at normal and thorough, 50000 + n at thorough only (n below
// 10000); everything else never.
int SpokenClip(std::uint16_t operand, int detail);

// ---- Writing ----

// Appends instructions to a byte string in the encodings above.
class Writer {
  public:
    Writer& Code(std::uint8_t opcode);
    Writer& Byte(std::uint8_t value);
    Writer& Word(std::uint16_t value);          // low byte first
    Writer& Delta(std::int16_t value);          // high byte first
    Writer& Chars(const char* text, size_t n);  // n characters, no terminator
    Writer& String(const char* text);           // the characters and a 0
    Writer& Board(const ::Board& board);
    const std::string& Bytes() const { return bytes_; }

  private:
    std::string bytes_;
};

// ---- Node scripts ----

constexpr std::size_t kMaxNodeScript = 0xFFFF;
// The framed script: the length, high byte first, then the instructions. Empty when the
// instructions are longer than 65535 bytes.
std::string FrameNodeScript(const std::string& instructions);
// The instructions of a framed script lying in `available` bytes from `blob`: false (no
// script) when fewer than 2 bytes are there or the length does not fit in them.
bool NodeScriptBody(const std::uint8_t* blob, std::size_t available, const std::uint8_t** body,
                    std::size_t* length);

}  // namespace pcode
