/*
 * Builds the short text of a move from its node and the position before it. FormatMoveSan first
 * settles resignation, loss on time and text that is not two squares, then chooses the piece
 * letter, asks the counting and search helpers whether another piece of the same code reaches the
 * target, and appends the marks held in the node's flags. The searches share one walker that goes
 * outward from the target over the earlier board. An engine's move is first turned into a
 * temporary node and then takes the same path.
 */
#include "core/notation.h"

#include <cstring>

#include "core/move_record.h"
#include "core/ui_hooks.h"

namespace {

// Both coordinates are tested because row * 8 + column would otherwise wrap: row 2, column 8 gives
// 24, which is row 3, column 0.
bool OnBoard(int row, int col) {
    return row >= 0 && row < 8 && col >= 0 && col < 8;
}

// Walks from the target square along each step in turn and reports the first square holding
// the code; the from-square and any other piece end a walk.
int WalkRivals(const int (*steps)[2], int stepCount, bool slide, int code, int fromRow, int fromCol,
               int toCol, int toRow, const Board& board, int* rivalRow, int* rivalCol) {
    for (int d = 0; d < stepCount; ++d) {
        // The walk starts one step away from the target, so a piece being captured there is
        // neither matched nor treated as a blocker.
        int r = toRow + steps[d][0], c = toCol + steps[d][1];
        for (; OnBoard(r, c); r += steps[d][0], c += steps[d][1]) {
            if (r == fromRow && c == fromCol)
                break;
            const int v = board[r * 8 + c];
            if (v == code) {
                *rivalRow = r;
                *rivalCol = c;
                return 1;
            }
            // Without slide the walk ends after one square even when that is empty, so each knight
            // jump is tested once.
            if (v != kEmpty || !slide)
                break;
        }
    }
    return 0;
}

const int kRookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
const int kDiagonalSteps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int kKnightJumps[8][2] = {{2, 1}, {2, -1}, {-2, 1}, {-2, -1},
                                {1, 2}, {-1, 2}, {1, -2}, {-1, -2}};

// Bounded text building into the node's 9-byte field.
struct Out {
    char (&buf)[kNotationChars + 1];
    std::size_t n = 0;
    void Put(char c) {
        // Characters past the eighth are dropped: "exd8=Q++" fills the field exactly, and a
        // further mark would be lost.
        if (n < kNotationChars)
            buf[n++] = c;
    }
    void Put(const char* s) {
        while (*s)
            Put(*s++);
    }
};

}  // namespace

int CountPiecesOfCode(int code, const MoveRecord& previous) {
    int n = 0;
    for (int i = 0; i < 64; ++i)
        n += previous.board[i] == code;
    return n;
}

// Row plus column is even on one colour and odd on the other. For a bishop from row 0, column 2
// (sum 2), one on row 7, column 5 (sum 12) counts and one on row 0, column 5 does not, as it could
// never reach the same target.
int SameColourBishopCount(int code, int fromRow, int fromCol, const MoveRecord& previous) {
    int n = 0;
    for (int i = 0; i < 64; ++i)
        n += previous.board[i] == code && ((i / 8 + i % 8) & 1) == ((fromRow + fromCol) & 1);
    return n;
}

int FindRookLineRivals(int code, int fromRow, int fromCol, int toCol, int toRow,
                       const MoveRecord& previous, int* rivalRow, int* rivalCol) {
    return WalkRivals(kRookSteps, 4, true, code, fromRow, fromCol, toCol, toRow, previous.board,
                      rivalRow, rivalCol);
}

int FindDiagonalRivals(int code, int fromRow, int fromCol, int toCol, int toRow,
                       const MoveRecord& previous, int* rivalRow, int* rivalCol) {
    return WalkRivals(kDiagonalSteps, 4, true, code, fromRow, fromCol, toCol, toRow, previous.board,
                      rivalRow, rivalCol);
}

int FindKnightRivals(int code, int fromRow, int fromCol, int toCol, int toRow,
                     const MoveRecord& previous, int* rivalRow, int* rivalCol) {
    return WalkRivals(kKnightJumps, 8, false, code, fromRow, fromCol, toCol, toRow, previous.board,
                      rivalRow, rivalCol);
}

void FormatMoveSan(const MoveRecord& node, const MoveRecord& previous,
                   char (&out)[kNotationChars + 1]) {
    // Put writes no terminator, so the zero that ends the text comes from this clearing.
    std::memset(out, 0, sizeof out);
    Out o{out};
    if (std::strncmp(node.moveText, "rrrr", 4) == 0 || (node.flags & kFlagResignation)) {
        o.Put(core::ResourceText(kTextResignation).c_str());
        return;
    }
    if (std::strncmp(node.moveText, "time", 4) == 0) {
        o.Put(core::ResourceText(kTextTimeLoss).c_str());
        return;
    }
    const char* m = node.moveText;
    const int fromSq = SquareIndex(m[0], m[1]);
    // A bad from-square is carried over as -1, so the one test below covers both squares.
    const int toSq = fromSq >= 0 ? SquareIndex(m[2], m[3]) : -1;
    if (toSq < 0) {  // not a move of two squares: show the text as it is
        for (int i = 0; i < 4 && m[i]; ++i)
            o.Put(m[i]);
        return;
    }
    const int fromRow = fromSq / 8, fromCol = fromSq % 8, toRow = toSq / 8, toCol = toSq % 8;
    // On a promotion the code goes back to the pawn of the same colour. The switch then falls to
    // its default and writes no piece letter; the new piece appears only after the equals sign.
    const int code = (node.flags & kFlagPromotion)
                         ? (IsWhiteCode(node.piece) ? kWhitePawn : kBlackPawn)
                         : node.piece;
    // In an en passant capture the target square was empty, so only the flag reveals it.
    const bool capture = previous.board[toSq] != kEmpty || (node.flags & kFlagEnPassant);

    int n = 0, rivalRow = 0, rivalCol = 0;
    bool rival = false;
    switch (code) {
        case kBlackKing:
        case kWhiteKing:
            o.Put(node.flags & kFlagShortCastle  ? "O-O"
                  : node.flags & kFlagLongCastle ? "O-O-O"
                                                 : "K");
            break;
        case kBlackQueen:
        case kWhiteQueen:
            o.Put('Q');
            // The count includes the moving piece itself, so a search makes sense only above one.
            // The rook lines are tried only when the diagonals found nothing, and the rival's
            // square is set only by a successful search.
            n = CountPiecesOfCode(code, previous);
            rival = n > 1 && (FindDiagonalRivals(code, fromRow, fromCol, toCol, toRow, previous,
                                                 &rivalRow, &rivalCol) ||
                              FindRookLineRivals(code, fromRow, fromCol, toCol, toRow, previous,
                                                 &rivalRow, &rivalCol));
            break;
        case kBlackBishop:
        case kWhiteBishop:
            o.Put('B');
            n = SameColourBishopCount(code, fromRow, fromCol, previous);
            rival = n > 1 && FindDiagonalRivals(code, fromRow, fromCol, toCol, toRow, previous,
                                                &rivalRow, &rivalCol);
            break;
        case kBlackKnight:
        case kWhiteKnight:
            o.Put('N');
            n = CountPiecesOfCode(code, previous);
            rival = n > 1 && FindKnightRivals(code, fromRow, fromCol, toCol, toRow, previous,
                                              &rivalRow, &rivalCol);
            break;
        case kBlackRook:
        case kWhiteRook:
            o.Put('R');
            n = CountPiecesOfCode(code, previous);
            rival = n > 1 && FindRookLineRivals(code, fromRow, fromCol, toCol, toRow, previous,
                                                &rivalRow, &rivalCol);
            break;
        default:
            // A pawn gets no letter; a capture starts with its file, as in "exd5".
            if (capture)
                o.Put(m[0]);
    }
    if (rival) {
        // With exactly two pieces the rival found is the only other one, so one character
        // separates them: the file if the columns differ, otherwise the rank. With three or more,
        // the search reports just the first rival it meets, and a single character might fit
        // another piece too, so the full from-square is written.
        if (n >= 3) {
            o.Put(m[0]);
            o.Put(m[1]);
        } else if (rivalCol != fromCol) {
            o.Put(m[0]);
        } else if (rivalRow != fromRow) {
            o.Put(m[1]);
        }
    }
    // For castling the text is already complete, so neither a capture mark nor a target square
    // follows.
    if (!(node.flags & (kFlagShortCastle | kFlagLongCastle))) {
        if (capture)
            o.Put('x');
        o.Put(m[2]);
        o.Put(m[3]);
    }
    if (node.flags & kFlagPromotion) {
        o.Put('=');
        switch (node.extraText[0]) {
            case 'B':
            case 'b':
                o.Put('B');
                break;
            case 'N':
            case 'n':
                o.Put('N');
                break;
            case 'R':
            case 'r':
                o.Put('R');
                break;
            // Any other character, including an empty extraText, counts as a queen.
            default:
                o.Put('Q');
        }
    }
    if (node.flags & kFlagEnPassant)
        o.Put("ep");
    if (node.flags & kFlagMate)
        o.Put("++");
    if (node.flags & kFlagCheck)
        o.Put('+');
}

void FormatEngineMoveSan(const char* text, char* replyLine, std::size_t size,
                         const MoveRecord& previous) {
    if (!replyLine || size == 0)
        return;
    MoveRecord temp;
    // The reply must be read into the node before the copy below overwrites it. The copy keeps at
    // most size - 1 characters, so a size of 5 leaves four and the zero; a size of 0 was turned
    // away above because size - 1 would wrap.
    temp.InitFromReply(text, replyLine, previous);
    char san[kNotationChars + 1];
    FormatMoveSan(temp, previous, san);
    std::strncpy(replyLine, san, size - 1);
    replyLine[size - 1] = '\0';
}
