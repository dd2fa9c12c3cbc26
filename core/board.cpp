/*
 * Converts between piece codes, piece kinds, square names and text boards, and holds a board that
 * threads can share. A white piece's code is the black one plus kWhiteOffset, so most functions
 * reduce a code to its black form and test that. Squares run row by row from a8 at 0 to h1 at 63,
 * and the starting position, square lookup and text parser all rely on that order.
 */
#include "core/board.h"

#include <cstring>

#include "platform/win/kernel.h"

bool IsBlackCode(int code) {
    switch (code) {
        case kBlackKing:
        case kBlackQueen:
        case kBlackKnight:
        case kBlackRook:
        case kBlackBishop:
        case kBlackPawn:
            return true;
        default:
            return false;
    }
}

bool IsWhiteCode(int code) {
    return IsBlackCode(code - kWhiteOffset);
}

// The order of this table defines what each kind number means here; a kind outside 0 to 5 gives 0.
int PieceFromIndex(bool isBlack, int kind) {
    static const int black[] = {kBlackPawn,  kBlackRook, kBlackBishop,
                                kBlackQueen, kBlackKing, kBlackKnight};
    if (kind < 0 || kind > 5)
        return 0;
    return black[kind] + (isBlack ? 0 : kWhiteOffset);
}

// Colour is dropped, and any code not listed, an empty square included, comes back as a pawn.
// Callers must rule out empty squares first.
int IndexFromPiece(int code) {
    switch (code & ~kWhiteOffset) {
        case kBlackKing:
            return kKingKind;
        case kBlackQueen:
            return kQueenKind;
        case kBlackKnight:
            return kKnightKind;
        case kBlackRook:
            return kRookKind;
        case kBlackBishop:
            return kBishopKind;
        default:
            return kPawnKind;
    }
}

int IsBlackPiece(int code) {
    return IsBlackCode(code) ? 1 : 0;
}

int IsRankChar(char c) {
    return c >= '1' && c <= '8';
}

int IsFileChar(char c) {
    return c >= 'a' && c <= 'h';
}

// For e4 this is 4 * 8 + 4 = 36. Capital file letters are rejected with -1.
int SquareIndex(char file, char rank) {
    if (!IsFileChar(file) || !IsRankChar(rank))
        return -1;
    return ('8' - rank) * 8 + (file - 'a');
}

Board EmptyBoard() {
    Board b;
    std::memset(b.sq, kEmpty, sizeof b.sq);
    return b;
}

Board StartingBoard() {
    static const std::int8_t back[8] = {5, 3, 7, 2, 1, 7, 3, 5};
    Board b = EmptyBoard();
    for (int c = 0; c < 8; ++c) {
        b[c] = back[c];
        b[8 + c] = kBlackPawn;
        b[48 + c] = kWhitePawn;
        b[56 + c] = std::int8_t(back[c] + kWhiteOffset);
    }
    return b;
}

// Kings count nothing, so the starting position gives 39 a side. Either pointer may be null.
void CountMaterial(const Board& board, int* white, int* black) {
    int w = 0, bl = 0;
    for (int i = 0; i < 64; ++i) {
        const int code = board[i];
        int value = 0;
        switch (code & ~kWhiteOffset) {
            case kBlackQueen:
                value = 9;
                break;
            case kBlackRook:
                value = 5;
                break;
            case kBlackBishop:
            case kBlackKnight:
                value = 3;
                break;
            case kBlackPawn:
                value = 1;
                break;
        }
        if (IsWhiteCode(code))
            w += value;
        else if (IsBlackCode(code))
            bl += value;
    }
    if (white)
        *white = w;
    if (black)
        *black = bl;
}

// The first character is the colour and the second must match its case: "WN" is a white knight,
// "bn" a black one, "Wn" an empty square.
int ParseTextCell(const char* cell) {
    static const char white[] = "KQRBNP";
    static const char black[] = "kqrbnp";
    static const int codes[] = {kBlackKing,   kBlackQueen,  kBlackRook,
                                kBlackBishop, kBlackKnight, kBlackPawn};
    const char* letters = cell[0] == 'W' ? white : cell[0] == 'b' ? black : nullptr;
    // The terminator must be excluded here, because strchr would find it at position 6, past the
    // end of codes.
    if (!letters || cell[1] == '\0')
        return kEmpty;
    const char* at = std::strchr(letters, cell[1]);
    if (!at)
        return kEmpty;
    return codes[at - letters] + (cell[0] == 'W' ? kWhiteOffset : 0);
}

// Each row takes 25 characters, eight cells of three and one more. Text that is too short leaves
// the board untouched.
bool ParseTextBoard(Board& board, std::string_view text) {
    if (text.size() < kTextBoardChars)
        return false;
    for (int row = 0; row < 8; ++row)
        for (int col = 0; col < 8; ++col)
            board[row * 8 + col] = std::int8_t(ParseTextCell(text.data() + row * 25 + col * 3));
    return true;
}

// The lock belongs to the caller and must outlive this object; null means no locking.
SharedBoard::SharedBoard(CRITICAL_SECTION* lock) : lock_(lock), board_(EmptyBoard()) {}

Board SharedBoard::Get() const {
    if (lock_)
        EnterCriticalSection(lock_);
    Board copy = board_;
    if (lock_)
        LeaveCriticalSection(lock_);
    return copy;
}

// Get and Set lock separately, so a change made by Get, edit, Set can overwrite another thread's
// update in between.
void SharedBoard::Set(const Board& board) {
    if (lock_)
        EnterCriticalSection(lock_);
    board_ = board;
    if (lock_)
        LeaveCriticalSection(lock_);
}
