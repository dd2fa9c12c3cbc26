// The node of the game tree: one move with the position after it.
//
// A MoveRecord is a 116-byte record of the game-tree file (little-endian, packed as below) and
// lives in the mapped pool itself (game_tree_file.h): nodes refer to each other by word index,
// and the rest of the program holds MoveRecord* into the pool. Every offset is pinned by a
// static_assert; EncodeMoveRecord/DecodeMoveRecord give the same bytes field by field for code
// that reads records from a byte buffer (the tree checker, tools).
//
// Nodes are built from what the engine answers, since the program holds no chess rules.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/board.h"

// Flags of a node (MoveRecord::flags).
enum MoveFlags : std::uint16_t {
    kFlagMove = 0x0001,
    kFlagShortCastle = 0x0002,
    kFlagLongCastle = 0x0004,
    kFlagCheck = 0x0008,
    kFlagMate = 0x0010,
    kFlagEnPassant = 0x0020,
    kFlagPromotion = 0x0040,
    kFlagResignation = 0x0080,
    kFlagDraw = 0x0200,
    kFlagFiftyMoves = 0x0400,
    kFlagInsufficient = 0x0800,
    kFlagStalemate = 0x1000,
    kFlagTimeLoss = 0x2000,
};
// Every way a game ends except a loss on time, which callers test by itself.
constexpr std::uint16_t kGameOverMask = 0x1f90;

// The last child's next-sibling word is its parent's index with this bit set.
constexpr std::uint32_t kParentLinkBit = 0x80000000u;

// InitFromMove codes: promotion pieces, then the marks.
enum MoveCode : int {
    kCodeNone = 0,
    kCodePromoteQueen = 1,
    kCodePromoteRook = 2,
    kCodePromoteKnight = 3,
    kCodePromoteBishop = 4,
    kCodeMate = 5,
    kCodeCheck = 6,
};

struct MoveRecord {
    std::uint32_t firstChild;   // word index, 0 none
    std::uint32_t nextSibling;  // word index; the last child holds parent | kParentLinkBit
    std::uint32_t comment;      // word index of a zero-terminated text (book: a node script)
    std::uint32_t reserved0;
    std::uint16_t flags;
    // In the root only: the side to move in its position (1 Black). Nodes of moves, and roots
    // of games from the starting position, hold 0 here, as in files written without it.
    std::uint16_t rootSide;
    float score;                  // the engine's evaluation after the move
    std::int16_t clockStamp;      // remaining seconds of the side to move when made
    std::int16_t conditionCode;   // book: 'W' play when the variable is above the value, 'w' below
    std::int16_t conditionVar;    // book: script variable index
    std::int16_t conditionValue;  // book: value
    Board board;                  // the position after the move
    char moveText[5];             // "e2e4"; "rrrr" a resignation, "time" a loss on time
    char extraText[5];            // castling rook's move, en passant square, promotion letter
    char notation[9];             // short algebraic notation, at most 8 characters
    std::uint8_t piece;           // the moved piece after the move (a promotion's new piece)

    // ---- Building (the memory comes zeroed from AllocMoveRecord) ----

    // A root: zeroes and the given position (callers pass the shared board).
    void Init(const Board& position);
    // From a move and the engine's reply line ("HUM e2-e4", "COMP 12...e7-e8=Q+"): the position
    // is `previous`'s with the move played, castling's rook and the pawn taken en passant moved
    // too; "++" marks mate, '+' check, "=X" the promotion piece. Returns false, with a node
    // holding only the previous position, when the text does not name two squares.
    bool InitFromReply(const char* text, const char* reply, const MoveRecord& previous);
    // The same with the promotion piece and the marks from a MoveCode.
    bool InitFromMove(const char* text, const MoveRecord& previous, int code);
    // From the engine's status line for a move ("e2-e4 CHECK") and its text board dump; `before`
    // is the position before the move. False when the dump or the line is unusable.
    bool InitFromText(const char* line, std::string_view textBoard, const Board& before);
    // Flags, move text, piece and extra text from a status line, with the position after the
    // move already in the node: castling and en passant are read from the squares that changed.
    bool ParseStatus(const char* line, const Board& before);
    // A resignation ("rrrr") or loss on time ("time") by the side; `current` gives the position.
    void InitResignation(bool isBlack, const MoveRecord& current);
    void InitTimeLoss(bool isBlack, const MoveRecord& current);
    // Another node's move, position and flags with score 0 and a fresh clock stamp.
    void InitCopy(const MoveRecord& other);
    // Characters 0, 1, 3 and 4 of "e2-e4" as the move text.
    void CopyMoveText(const char* text);
    void StampClock();

    // ---- Links (in the current tree's pool) ----

    // Formats the notation against the parent and appends the node as its last child.
    void LinkToParent(MoveRecord& parent);
    // The child with that 4-character move text, or null.
    MoveRecord* FindChild(const char* text) const;

    std::uint32_t GetFirstChildIndex() const;
    std::uint32_t GetNextSiblingIndex() const;
    MoveRecord* GetFirstChild() const;   // null when none
    MoveRecord* GetNextSibling() const;  // null at the parent link
    std::uint16_t GetFlags() const { return flags; }
    float GetScore() const { return score; }
    const char* GetMoveText() const { return moveText; }
    const char* GetExtraText() const { return extraText; }
    std::uint8_t GetPiece() const { return piece; }
    std::int16_t GetCondition() const { return conditionCode; }
    std::int16_t GetConditionVar() const { return conditionVar; }
    std::int16_t GetConditionValue() const { return conditionValue; }
    // The comment text in the tree's pool (GetBookComment: the book's), null when none.
    const char* GetComment() const;
    const char* GetBookComment() const;
    // Stores the index of a text that lives in the tree's (book's) pool.
    void SetComment(const char* textInTree);
    void SetBookComment(const char* textInBook);
};

static_assert(std::endian::native == std::endian::little, "records are little-endian on disk");
static_assert(sizeof(MoveRecord) == 116);
static_assert(offsetof(MoveRecord, nextSibling) == 4 && offsetof(MoveRecord, comment) == 8);
static_assert(offsetof(MoveRecord, flags) == 16 && offsetof(MoveRecord, score) == 20);
static_assert(offsetof(MoveRecord, clockStamp) == 24 && offsetof(MoveRecord, conditionCode) == 26);
static_assert(offsetof(MoveRecord, conditionVar) == 28 &&
              offsetof(MoveRecord, conditionValue) == 30);
static_assert(offsetof(MoveRecord, board) == 32 && offsetof(MoveRecord, moveText) == 96);
static_assert(offsetof(MoveRecord, extraText) == 101 && offsetof(MoveRecord, notation) == 106);
static_assert(offsetof(MoveRecord, piece) == 115);

constexpr std::size_t kMoveRecordBytes = 116;
constexpr std::uint32_t kMoveRecordWords = 29;

void EncodeMoveRecord(const MoveRecord& record, std::uint8_t* out);  // 116 bytes
MoveRecord DecodeMoveRecord(const std::uint8_t* bytes);              // 116 bytes

// Whether the node's moved piece is white.
int IsWhitePieceCode(const MoveRecord& node);

// The side to move in a root's position (1 Black): the colour of its first move when it has one
// (trees written without the root's side know it only so), else the side the root holds. Reads
// the current tree's pool.
int RootSideToMove(const MoveRecord& root);

// The clock stamp's source: the remaining whole seconds of the side to move. The clock installs
// it; without one the stamp is 0.
using ClockStampSource = int (*)();
void SetClockStampSource(ClockStampSource source);
