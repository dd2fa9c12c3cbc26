// Positions and piece codes.
//
// A `Board` is 64 signed bytes, index = row * 8 + column, row 0 = rank 8, column 0 = file a.
// Each byte is a piece code or kEmpty. Codes: Black king 1, queen 2, knight 3, rook 5,
// bishop 7, pawn 9; White = Black + 16. Every game-tree node stores one, so the layout is part
// of the game-tree file and never changes.
#pragma once

#include <cstdint>
#include <string_view>

struct CRITICAL_SECTION;

struct Board {
    std::int8_t sq[64];

    std::int8_t& operator[](int i) { return sq[i]; }
    std::int8_t operator[](int i) const { return sq[i]; }
    friend bool operator==(const Board&, const Board&) = default;
};
static_assert(sizeof(Board) == 64);

// ---- Piece codes -----------------------------------------------------------------------------

constexpr std::int8_t kEmpty = -1;  // 0xFF on disk
constexpr int kBlackKing = 1, kBlackQueen = 2, kBlackKnight = 3, kBlackRook = 5, kBlackBishop = 7,
              kBlackPawn = 9;
constexpr int kWhiteOffset = 16;
constexpr int kWhiteKing = 17, kWhiteQueen = 18, kWhiteKnight = 19, kWhiteRook = 21,
              kWhiteBishop = 23, kWhitePawn = 25;

// The order of the letters "prbqkn" and of the piece pictures.
enum PieceKind : int {
    kPawnKind = 0,
    kRookKind = 1,
    kBishopKind = 2,
    kQueenKind = 3,
    kKingKind = 4,
    kKnightKind = 5,
};

bool IsBlackCode(int code);
bool IsWhiteCode(int code);

// Kind 0..5 of the colour to its code; a kind outside 0..5 gives 0.
int PieceFromIndex(bool isBlack, int kind);
// Code to kind: king 4, queen 3, knight 5, rook 1, bishop 2; pawns, empty squares and anything
// else 0 (so a pawn and an empty square both give 0).
int IndexFromPiece(int code);
// 1 for the six black codes, else 0.
int IsBlackPiece(int code);

// ---- Squares ---------------------------------------------------------------------------------

int IsRankChar(char c);  // 1 for '1'..'8'
int IsFileChar(char c);  // 1 for 'a'..'h'
// Index of a square written as file and rank ("e4"), or -1 when either is off the board.
int SquareIndex(char file, char rank);
inline char FileCharOf(int index) {
    return char('a' + index % 8);
}
inline char RankCharOf(int index) {
    return char('8' - index / 8);
}

// ---- Positions -------------------------------------------------------------------------------

Board StartingBoard();
Board EmptyBoard();

// Material by side: queen 9, rook 5, bishop 3, knight 3, pawn 1, king 0; other codes count
// nothing. 39 each in the starting position.
void CountMaterial(const Board& board, int* white, int* black);

// ---- Engine text boards ----------------------------------------------------------------------

// The engine's board dump: 8 rows, rank 8 first, each of 8 three-character cells and one
// separator (25 characters a row, 200 in all). A cell "W" + KQRBNP is a white piece, "b" +
// kqrbnp a black one, anything else empty; the third character is not read.
constexpr int kTextBoardChars = 200;

int ParseTextCell(const char* cell);
// Fills `board` from a text board. Returns false, leaving `board` alone, when the text is
// shorter than a whole board (the dump comes from another process and may be cut short).
bool ParseTextBoard(Board& board, std::string_view text);

// The position that the user interface and the game-loop thread hand to each other; the
// application keeps one, guarded by its command lock (which it passes in).
class SharedBoard {
  public:
    explicit SharedBoard(CRITICAL_SECTION* lock = nullptr);
    void SetLock(CRITICAL_SECTION* lock) { lock_ = lock; }
    Board Get() const;
    void Set(const Board& board);
    // The starting position (what start-up and a new game begin from).
    void Reset() { Set(StartingBoard()); }

  private:
    CRITICAL_SECTION* lock_;
    Board board_;
};

// Whole seconds of a time span (any type with GetTotalSeconds, such as CTimeSpan).
template <class Span>
long TimeSpanSeconds(const Span& span) {
    return static_cast<long>(span.GetTotalSeconds());
}
