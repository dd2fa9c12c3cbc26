/*
 * Translates a move list into presentation byte code in one pass. Each token is tried as a move
 * number or result, then as a "say:" or "pause:" operand, and whatever remains must resolve as a
 * move in the current position. The position is played forward alongside the code, so the board
 * written before a move and the facts about it have to be taken before PlayMove. The outputs
 * `bytes` and `finalBoard` are set on success only.
 */
#include "content/presentations.h"

#include <cctype>
#include <sstream>

#include "content/san.h"
#include "core/move_record.h"
#include "core/presentation_code.h"

namespace content {

namespace {

// Wants digits, then one or more dots and nothing else: "12." and "3..." pass, while "12" and
// "1.e4" do not and go on to the move resolver.
bool IsMoveNumber(const std::string& t) {
    std::size_t i = 0;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])))
        ++i;
    return i > 0 && i < t.size() && t.find_first_not_of('.', i) == std::string::npos;
}

bool IsResult(const std::string& t) {
    return t == "1-0" || t == "0-1" || t == "1/2-1/2" || t == "*";
}

// Five digits at most keep std::stol in range, and the last test keeps the number in a 16-bit
// word: 65535 passes, 65536 does not. A refused operand is then tried as a move and reported
// there.
bool Operand(const std::string& t, const char* prefix, long* value) {
    const std::string p = prefix;
    if (t.compare(0, p.size(), p) != 0 || t.size() == p.size() || t.size() > p.size() + 5)
        return false;
    for (std::size_t i = p.size(); i < t.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(t[i])))
            return false;
    *value = std::stol(t.substr(p.size()));
    return *value <= 0xFFFF;
}

// The text 'Z' speaks: a mate as two '+'.
std::string SpokenText(std::string san) {
    if (!san.empty() && san.back() == '#')
        san.back() = '+', san += '+';
    return san;
}

}  // namespace

bool CompileGamePresentation(const std::string& source, const std::string& name, std::string* bytes,
                             std::string* error, Board* finalBoard) {
    pcode::Writer w;
    Position pos;
    w.Code(pcode::kStep).Code(pcode::kBoardBefore).Board(pos.board);
    std::istringstream lines(source);
    std::string line;
    int lineNumber = 0, moves = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        // Only a '#' that opens the line starts a comment, because elsewhere it can be the mate
        // sign, as in "Qh7#".
        if (const auto hash = line.find('#');
            hash != std::string::npos && hash == line.find_first_not_of(" \t"))
            continue;
        std::istringstream tokens(line);
        std::string t;
        while (tokens >> t) {
            long value = 0;
            if (IsMoveNumber(t) || IsResult(t))
                continue;
            if (Operand(t, "say:", &value)) {
                w.Code(pcode::kSpeak).Word(std::uint16_t(value));
                continue;
            }
            if (Operand(t, "pause:", &value)) {
                w.Code(pcode::kPause).Word(std::uint16_t(value));
                continue;
            }
            ResolvedMove move;
            std::string why;
            if (!ResolveSan(pos, t, &move, &why)) {
                *error = name + ":" + std::to_string(lineNumber) + ": " + t + ": " + why;
                return false;
            }
            // The resolved text starts with the two squares, as in "e2e4": characters 0 and 1 are
            // the origin, 2 and 3 the target.
            const int to = SquareIndex(move.text[2], move.text[3]);
            const int mover = pos.board[SquareIndex(move.text[0], move.text[1])];
            const bool pawn = mover == kWhitePawn || mover == kBlackPawn;
            // A pawn that changes file onto an empty square captures en passant. This holds only
            // while the board still shows the position before the move.
            const bool enPassant = pawn && move.text[0] != move.text[2] && pos.board[to] == kEmpty;
            w.Code(pcode::kStep).Code(pcode::kBoardBefore).Board(pos.board);
            if (enPassant)
                w.Code(pcode::kEnPassant);
            w.Code(pcode::kMove).Chars(move.text.data(), 4);
            // A prefix test, so "O-O+" counts too. "O-O-O" also starts with "O-O", hence the
            // second test for the clip.
            const bool castles = t.rfind("O-O", 0) == 0;
            if (castles)
                w.Code(pcode::kSpeak)
                    .Word(t.rfind("O-O-O", 0) == 0 ? kClipLongCastling : kClipShortCastling);
            else
                w.Code(pcode::kSayMove).String(SpokenText(t).c_str());
            PlayMove(&pos, move);
            // The board makes every promotion a queen; another piece is put in its place.
            const int promoted = pos.board[to];
            // `pawn` was read from the origin square before the move, so a knight that merely
            // reaches the last rank is not taken for a promotion.
            if (pawn && promoted != kWhiteQueen && promoted != kBlackQueen &&
                (move.text[3] == '8' || move.text[3] == '1'))
                w.Code(pcode::kPutPiece)
                    .Chars(move.text.data() + 2, 2)
                    .Word(std::uint16_t(promoted));
            ++moves;
        }
    }
    if (moves == 0) {
        *error = name + ": no moves";
        return false;
    }
    w.Code(pcode::kEnd);
    *bytes = w.Bytes();
    if (finalBoard)
        *finalBoard = pos.board;
    return true;
}

}  // namespace content
