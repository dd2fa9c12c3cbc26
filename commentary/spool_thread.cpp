/*
 * Turns the queued records into the binary file spool.tmp on a thread of its own. SpoolThreadProc
 * takes the records in order and gives them to SpoolWriter::Handle, which writes an opcode with
 * its operands or, for a node script, runs the book's script and copies the presentation
 * instructions from it. Scripts can also add moves and comments to the game tree and change the
 * script variables. The writer's nodeA, nodeB, commentNode and mode carry over from one record to
 * the next, so the order of records matters. When the loop ends, the file is finished first and
 * the board view is told afterwards.
 */
#include "commentary/spool_thread.h"

#include <cstring>
#include <mutex>
#include <thread>

#include "board/board_view.h"
#include "commentary/spool_queue.h"
#include "core/chess_app.h"
#include "core/game_tree_file.h"
#include "core/move_record.h"
#include "core/presentation_code.h"
#include "core/script_vars.h"
#include "core/view_handles.h"
#include "platform/afx/msgbox.h"
#include "platform/win/kernel.h"
#include "platform/win/paths.h"
#include "platform/win/window.h"
#include "resources/string_ids.h"

using namespace pcode;

namespace {

// Lists the script opcodes that go into the file. Tests, variable changes, tree moves and comments
// have their own cases in ExpandNodeScript and are carried out there, so they do not get this far.
bool IsCopied(std::uint8_t op) {
    switch (op) {
        case 'C':
        case 'D':
        case 'F':
        case 'G':
        case 'H':
        case 'M':
        case 'N':
        case 'P':
        case 'R':
        case 'S':
        case 'U':
        case 'X':
        case 'Z':
        case 'r':
        case 's':
        case kEnPassant:
            return true;
        default:
            return op >= 200 && op <= 217;
    }
}

bool TakesBoardBefore(std::uint8_t op) {
    return op == kBoardBefore || (op >= 212 && op <= 214);
}

}  // namespace

SpoolWriter::~SpoolWriter() {
    if (m_file)
        std::fclose(m_file);
}

bool SpoolWriter::OpenSpoolFile(const std::string& path) {
    if (m_file)
        std::fclose(m_file);
    // After a failed open m_file is null and Put writes nothing, so the writer can go on handling
    // records without a file.
    m_file = std::fopen(path.c_str(), "wb");
    return m_file != nullptr;
}

// Only this call writes the closing kEnd; the destructor just closes the handle. A second call
// finds m_file null and returns.
void SpoolWriter::CloseSpoolFile() {
    m_script.clear();
    m_script.shrink_to_fit();
    if (!m_file)
        return;
    PutByte(kEnd);
    std::fclose(m_file);
    m_file = nullptr;
}

void SpoolWriter::Put(const void* bytes, std::size_t n) {
    if (m_file && n)
        std::fwrite(bytes, 1, n, m_file);
}

void SpoolWriter::PutWord(std::uint16_t w) {
    // The low byte goes first whatever the machine's byte order, as ReadWord expects: 0x0102 is
    // written as 02 01.
    const std::uint8_t b[2] = {std::uint8_t(w & 0xFF), std::uint8_t(w >> 8)};
    Put(b, 2);
}

// A missing node gives an empty board, so the file keeps its layout.
void SpoolWriter::PutBoard(const MoveRecord* node) {
    Board empty;
    std::memset(empty.sq, 0xFF, sizeof empty.sq);
    Put((node ? node->board : empty).sq, sizeof empty.sq);
}

// ---- Records -----------------------------------------------------------------------------------

void SpoolWriter::Handle(const SpoolRecord& r) {
    if (r.kind == SpoolRecord::kNodeScript) {
        nodeA = r.nodeA;
        nodeB = r.nodeB;
        commentNode = r.commentNode;
        // A promotion or check mark left by an earlier script must not apply to this script's
        // moves.
        mode = 0;
        if (nodeB)
            ExpandBookScript(*nodeB);
        return;
    }
    // A stop record gets this far and writes nothing; SpoolThreadProc acts on it.
    if (r.kind != SpoolRecord::kEvent)
        return;
    const char* text = r.text ? r.text : "";
    const std::uint32_t code = r.code;
    switch (code) {
        // The text is written without a terminating 0, unlike the strings of WriteSpoolString, so
        // a reader has to know its length.
        case kMove:
            PutByte(kMove);
            Put(text, std::strlen(text));
            return;
        case 'N':
        case kSayMove:
            WriteSpoolString(std::uint8_t(code), text);
            return;
        case kPause:
        case kSpeak:
        case kNumber:
            WriteSpoolValue(std::uint8_t(code), r.value);
            return;
        case kBoardBefore:
            // The node is stored first because WriteSpoolBoard takes the board from the writer's
            // members, not from the record.
            nodeA = r.nodeA;
            WriteSpoolBoard(kBoardBefore);
            return;
        case kBoardAfter:
            nodeB = r.nodeB;
            WriteSpoolBoard(kBoardAfter);
            return;
        case kPutPiece:
            WriteSpoolStringValue(kPutPiece, text, r.value);
            return;
        case kAnnotate:
            commentNode = r.commentNode;
            AppendNodeComment(text);
            return;
        // Only the board before the ply is written after the opcode; nodeB is just remembered.
        case kStep:
            nodeA = r.nodeA;
            nodeB = r.nodeB;
            WriteSpoolCode(kStep);
            WriteSpoolBoard(kBoardBefore);
            return;
        case kEnPassant:
            WriteSpoolCode(kEnPassant);
            return;
        default:
            break;
    }
    // The check also protects the unsigned subtraction below, which would wrap for codes under
    // 200. The range 200-217 gives the groups 0 to 5: code 207 gives 7 / 3 = 2, a string, and code
    // 211 gives 11 / 3 = 3, a value.
    if (code < 200 || code > 217)
        return;  // any other code writes nothing
    switch ((code - 200) / 3) {
        case 0:  // 200-202: the move, then a 0 the player reads as an opcode without effect
        case 2:  // 206-208
            WriteSpoolString(std::uint8_t(code), text);
            return;
        case 1:  // 203-205
        case 3:  // 209-211
            WriteSpoolValue(std::uint8_t(code), r.value);
            return;
        case 4:  // 212-214
            nodeA = r.nodeA;
            WriteSpoolBoard(std::uint8_t(code));
            return;
        default:  // 215-217
            nodeB = r.nodeB;
            WriteSpoolBoard(std::uint8_t(code));
            return;
    }
}

void SpoolWriter::WriteSpoolString(std::uint8_t code, const char* text) {
    PutByte(code);
    Put(text, std::strlen(text));
    PutByte(0);
}

void SpoolWriter::WriteSpoolValue(std::uint8_t code, std::uint16_t value) {
    PutByte(code);
    PutWord(value);
}

void SpoolWriter::WriteSpoolStringValue(std::uint8_t code, const char* text, std::uint16_t value) {
    PutByte(code);
    Put(text, std::strlen(text));
    PutWord(value);
}

void SpoolWriter::WriteSpoolCode(std::uint8_t code) {
    PutByte(code);
}

void SpoolWriter::WriteSpoolBoard(std::uint8_t code) {
    PutByte(code);
    PutBoard(TakesBoardBefore(code) ? nodeA : nodeB);
}

// ---- The tree ----------------------------------------------------------------------------------

void SpoolWriter::AppendNodeComment(const char* text) {
    GameTreeFile* tree = CurrentTree();
    if (!commentNode || !tree || !text)
        return;
    // Held from reading the old comment until the new one is set, so that another thread using
    // this lock cannot change the comment in between.
    std::lock_guard<std::recursive_mutex> hold(tree->Lock());
    const char* old = commentNode->GetComment();
    const std::size_t n = std::strlen(text);
    char* room;
    if (old) {
        const std::size_t o = std::strlen(old);
        // The joined text needs both lengths plus two spaces and the final 0: "abc" and "de" fill
        // 3 + 2 + 3 = 8 of the 9 bytes asked for. If the allocation fails, the old comment stays
        // in place.
        room = static_cast<char*>(TreeAlloc(o + n + 4));
        if (!room)
            return;
        std::memcpy(room, old, o);
        std::memcpy(room + o, "  ", 2);
        std::memcpy(room + o + 2, text, n + 1);
    } else {
        room = static_cast<char*>(TreeAlloc(n + 1));
        if (!room)
            return;
        std::memcpy(room, text, n + 1);
    }
    commentNode->SetComment(room);
}

// The first byte decides between a mark and a move. A mark only sets mode, which then applies to
// the moves that follow until another mark or node script record changes it; a move such as e2e4
// starts with none of the four mark letters and goes on to the tree.
void SpoolWriter::AddScriptMove(const std::uint8_t b[4]) {
    // Setting bit 0x20 turns ASCII capitals into small letters: 'Q' (0x51) becomes 'q' (0x71).
    const auto lower = [](std::uint8_t c) { return char(c | 0x20); };
    switch (lower(b[0])) {
        case 'm':
            mode = kCodeMate;
            return;
        case 'n':
            mode = kCodeNone;
            return;
        case 'x':
            mode = kCodeCheck;
            return;
        case 'p':
            switch (lower(b[3])) {
                case 'q':
                    mode = kCodePromoteQueen;
                    break;
                case 'r':
                    mode = kCodePromoteRook;
                    break;
                case 'n':
                    mode = kCodePromoteKnight;
                    break;
                case 'b':
                    mode = kCodePromoteBishop;
                    break;
                default:
                    mode = kCodeNone;
            }
            return;
        default:
            break;
    }
    if (!nodeA)
        return;
    const char move[5] = {char(b[0]), char(b[1]), char(b[2]), char(b[3]), 0};
    // The child becomes the target of the script's next comments. nodeA does not advance, so
    // several moves in one script become alternatives under the same node, not a line of play.
    if (MoveRecord* child = FindOrAddChild(*nodeA, move, mode))
        commentNode = child;
}

// ---- Node scripts ------------------------------------------------------------------------------

void SpoolWriter::ExpandBookScript(const MoveRecord& node) {
    GameTreeFile* book = CurrentBook();
    const char* blob = node.GetBookComment();
    if (!book || !blob)
        return;
    // The script may not reach past the book's words in use (the mapped view).
    const auto* start = reinterpret_cast<const std::uint8_t*>(book->Words());
    const auto* at = reinterpret_cast<const std::uint8_t*>(blob);
    const std::size_t used = std::size_t(book->UsedWords()) * 4;
    if (at < start || at >= start + used)
        return;
    // Passes on the bytes left after the script's start: with 100 words in use (400 bytes) and a
    // script at offset 380, it may read 20.
    ExpandNodeScript(at, used - std::size_t(at - start));
}

// Past the end this keeps returning kEnd, so a script that is cut short ends the loops that read
// it instead of running over the buffer.
std::uint8_t SpoolWriter::ReadByte() {
    return m_pos < m_script.size() ? m_script[m_pos++] : std::uint8_t(kEnd);
}

std::uint16_t SpoolWriter::ReadWord() {
    const std::uint8_t lo = ReadByte();
    return std::uint16_t(lo | (ReadByte() << 8));
}

// The high byte comes first, the reverse of ReadWord: the bytes FF FE give -2.
std::int16_t SpoolWriter::ReadDeltaBE() {
    const std::uint8_t hi = ReadByte();
    return std::int16_t(std::uint16_t((hi << 8) | ReadByte()));
}

void SpoolWriter::ReadString() {
    std::size_t n = 0;
    while (m_pos < m_script.size()) {
        const char c = char(m_script[m_pos++]);
        if (c == 0)
            break;
        // Characters beyond kMaxString are read but not kept, so m_pos still ends up behind the
        // terminator and the next opcode is read from the right place. The final 0 may land at
        // index kMaxString, so m_text needs one byte more than that.
        if (n < kMaxString)
            m_text[n++] = c == '_' ? ' ' : c;
    }
    m_text[n] = 0;
}

bool SpoolWriter::EvaluateTest(std::uint8_t op) {
    // Both operands are read before the variable is checked; otherwise a missing variable would
    // leave m_pos in the middle of the instruction. The comparisons are strict, so an equal value
    // fails either test.
    const std::uint16_t index = ReadWord();
    const auto value = std::int16_t(ReadWord());
    core::ScriptVars* vars = core::CurrentScriptVars();
    if (!vars || index >= vars->GetVarCount())
        return false;  // no such variable: the test fails
    const std::int16_t v = vars->GetVar(index);
    return op == kIfGreater ? v > value : v < value;
}

void SpoolWriter::SkipOperands(std::uint8_t op) {
    if (OperandOf(op) == Operand::kString) {
        ReadString();
        return;
    }
    for (std::size_t n = FixedOperandBytes(op, true); n > 0; --n)
        ReadByte();
}

// Steps over whole instructions, because an operand byte may happen to equal kEndBlock or kEnd.
// The first kEndBlock met as an opcode ends the skip; tests passed on the way are not counted.
void SpoolWriter::SkipBlock() {
    for (;;) {
        const std::uint8_t op = ReadByte();
        if (op == kEnd) {
            // Without this flag ExpandNodeScript would go on reading behind the script's end mark.
            m_ended = true;
            return;
        }
        if (op == kEndBlock)
            return;
        SkipOperands(op);
    }
}

void SpoolWriter::CopyInstruction(std::uint8_t op) {
    PutByte(op);
    switch (OperandOf(op)) {
        case Operand::kBoard:
            // No board is read from the script, which has only the opcode; the squares come from
            // the current nodes.
            PutBoard(TakesBoardBefore(op) ? nodeA : nodeB);
            return;
        case Operand::kString:
            ReadString();
            // The extra byte is the terminating 0. What is written is the text as ReadString left
            // it, with underscores turned into spaces and its length limited.
            Put(m_text, std::strlen(m_text) + 1);
            return;
        default:
            for (std::size_t n = FixedOperandBytes(op, true); n > 0; --n)
                PutByte(ReadByte());
    }
}

// Runs one script from start to end. Each case must consume exactly its own operands, even when it
// has nothing to do with them, or later operands would be taken for opcodes.
void SpoolWriter::ExpandNodeScript(const std::uint8_t* blob, std::size_t available) {
    const std::uint8_t* body;
    std::size_t length;
    // Cleared before the blob is checked, so a refused blob leaves no remains of the previous
    // script.
    m_script.clear();
    m_pos = 0;
    m_ended = false;
    if (!NodeScriptBody(blob, available, &body, &length))
        return;
    // The loop reads this copy and no longer touches the book's memory.
    m_script.assign(body, body + length);
    while (!m_ended) {
        const std::uint8_t op = ReadByte();
        switch (op) {
            case kEnd:
                m_ended = true;
                break;
            case kAddVar: {
                // The delta is stored high byte first and the index low byte first: FF FF 03 00
                // takes 1 from variable 3. The sum is cut to 16 bits, so 32767 plus 1 becomes
                // -32768.
                const std::int16_t delta = ReadDeltaBE();
                const std::uint16_t index = ReadWord();
                core::ScriptVars* vars = core::CurrentScriptVars();
                if (vars && index < vars->GetVarCount())
                    vars->SetVar(index, std::int16_t(std::uint16_t(vars->GetVar(index) + delta)));
                break;
            }
            case kBackup:
            case kNumber:
                // The operand is read only to get past it; neither opcode reaches the file from a
                // script.
                ReadWord();
                break;
            case kIfGreater:
            case kIfLess:
                // When the test holds, nothing is skipped and the loop simply runs on into the
                // block.
                if (!EvaluateTest(op))
                    SkipBlock();
                break;
            case kTreeMove: {
                std::uint8_t b[4];
                for (auto& c : b)
                    c = ReadByte();
                AddScriptMove(b);
                break;
            }
            case kAnnotate:
                ReadString();
                AppendNodeComment(m_text);
                break;
            default:
                if (IsCopied(op))
                    CopyInstruction(op);
                break;  // anything else (238, 125 among them) is dropped
        }
    }
}

// ---- The thread --------------------------------------------------------------------------------

UINT SpoolThreadProc(LPVOID param) {
    auto* queue = static_cast<SpoolQueue*>(param);
    CChessApp& app = TheApp();
    SpoolWriter writer;
    const std::string path =
        win::MapPath(std::string(app.m_installFolder ? app.m_installFolder : "") + "spool.tmp");
    const bool opened = writer.OpenSpoolFile(path);
    // The box waits for the user on its own thread, so records are still taken meanwhile and
    // the producers never block on a full queue.
    std::thread box;
    if (!opened)
        box = std::thread([] { AfxMessageBox(kTextSpoolNotWritable); });
    std::unique_ptr<SpoolRecord> record;
    // Ends on a null queue, on a stopped queue or at the stop record. Records queued behind a stop
    // record are not handled here; they stay with the queue.
    while (queue && queue->Get(record) == SpoolStatus::kOk) {
        writer.Handle(*record);
        // Read before the reset below frees the record.
        const bool stop = record->kind == SpoolRecord::kStop;
        record.reset();
        if (stop)
            break;
        Sleep(0);
    }
    // The file must be complete and closed before the view is told that it is ready.
    writer.CloseSpoolFile();
    // A std::thread destroyed while still joinable terminates the program. The join also holds
    // back the message below until the user has closed the box.
    if (box.joinable())
        box.join();
    if (HWND view = g_hBoardView)
        PostMessage(view, UM_REVIEW_READY, opened ? 0 : kReviewNotWritten, 0);
    return 1;
}
