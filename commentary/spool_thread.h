// The spool thread: turns the commentary's records into the post-game review, "spool.tmp" in
// the install folder, in the presentation byte code, and expands the node scripts of the book
// moves played. At the stop record it ends the file with 237 and posts UM_REVIEW_READY to the
// board view (wParam kReviewNotWritten when the file could not be made).
//
// Only the spool thread uses a SpoolWriter; it adds comments and side lines to the current
// tree under the pool's lock while the game thread may add nodes too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/win/types.h"

struct MoveRecord;
struct SpoolRecord;
class SpoolQueue;

constexpr WPARAM kReviewNotWritten = 1;  // UM_REVIEW_READY's wParam: no review to copy

class SpoolWriter {
  public:
    static constexpr std::size_t kMaxString = 255;  // longer strings are cut

    SpoolWriter() = default;
    ~SpoolWriter();
    SpoolWriter(const SpoolWriter&) = delete;
    SpoolWriter& operator=(const SpoolWriter&) = delete;

    // Creates (or empties) the spool file at `path`; false when it cannot. Without a file the
    // writers write nothing, and records still change the nodes and the tree.
    bool OpenSpoolFile(const std::string& path);
    // Frees the script copy, writes 237 and closes the file.
    void CloseSpoolFile();

    // One record: kind 0 sets the nodes and expands node B's book script, kind 1 by its code.
    void Handle(const SpoolRecord& record);

    // Expands a framed node script lying in `available` bytes from `blob`: tests and tree
    // moves are evaluated, the rest is copied into the spool file. A length that does not fit
    // in `available` is no script.
    void ExpandNodeScript(const std::uint8_t* blob, std::size_t available);
    // The book script of `node` (in the current book), bounded by the book's words in use.
    void ExpandBookScript(const MoveRecord& node);

    // The writers: a code with a string and its 0, with a word (low byte first), with a string
    // (no 0) and a word, alone, and with the board of node A (82, 212-214) or node B (others).
    void WriteSpoolString(std::uint8_t code, const char* text);
    void WriteSpoolValue(std::uint8_t code, std::uint16_t value);
    void WriteSpoolStringValue(std::uint8_t code, const char* text, std::uint16_t value);
    void WriteSpoolCode(std::uint8_t code);
    void WriteSpoolBoard(std::uint8_t code);

    // Appends `text` to the comment node's comment after two blanks (or makes it the comment),
    // in the current tree's pool under its lock.
    void AppendNodeComment(const char* text);
    // A node script's 'V': a mode ('m' mate, 'n' none, 'x' check, 'p' promotion by the fourth
    // byte), or a move that becomes (found or added) a child of node A and the comment node.
    void AddScriptMove(const std::uint8_t bytes[4]);

    // The current nodes and the node-script mode; they keep their values between records.
    MoveRecord* nodeA = nullptr;
    MoveRecord* nodeB = nullptr;
    MoveRecord* commentNode = nullptr;
    int mode = 0;

  private:
    void Put(const void* bytes, std::size_t n);
    void PutByte(std::uint8_t b) { Put(&b, 1); }
    void PutWord(std::uint16_t w);
    void PutBoard(const MoveRecord* node);

    // The script being expanded; reading past its end gives 237.
    std::uint8_t ReadByte();
    std::uint16_t ReadWord();
    std::int16_t ReadDeltaBE();
    // A string into m_text ('_' read as a blank): at most 255 characters, the rest skipped to
    // the 0 or the end of the script.
    void ReadString();
    bool EvaluateTest(std::uint8_t opcode);  // consumes 'I'/'i' operands
    void SkipBlock();                        // to 125; sets m_ended at 237
    void SkipOperands(std::uint8_t opcode);
    void CopyInstruction(std::uint8_t opcode);

    std::FILE* m_file = nullptr;
    std::vector<std::uint8_t> m_script;
    std::size_t m_pos = 0;
    bool m_ended = false;
    char m_text[kMaxString + 1] = {};
};

// The thread procedure: `param` is the SpoolQueue. Shows 61578 once when "spool.tmp" cannot
// be made, and takes records until a stop record or the queue's stop either way. Returns 1.
UINT SpoolThreadProc(LPVOID param);
