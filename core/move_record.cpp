/*
 * Builds the nodes of the game tree, links them and converts them to and from their 116-byte form.
 * A node is filled by one of the Init methods, either by playing a move on the previous board or
 * by comparing a received board with the one before, and LinkToParent then makes it visible to
 * readers. Links and comments are word indexes that are resolved through the current tree or book,
 * so a node's methods give sensible results only while its own pool is installed. Writers link
 * under the pool's lock; readers follow the links without it.
 */
#include "core/move_record.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "core/game_tree_file.h"
#include "core/notation.h"

namespace {

std::atomic<ClockStampSource> clockSource{nullptr};

// Both squares are set or neither is, so callers test only `from`.
struct Squares {
    int from = -1, to = -1;
};

// The two squares of a move text, or from = -1 when it does not name two squares.
Squares ParseSquares(const char* text) {
    Squares s;
    // Only the first four characters are read and anything behind them is ignored; a shorter text
    // would be read past its end.
    if (!text || std::strlen(text) < 4)
        return s;
    const int from = SquareIndex(text[0], text[1]);
    const int to = SquareIndex(text[2], text[3]);
    if (from >= 0 && to >= 0) {
        s.from = from;
        s.to = to;
    }
    return s;
}

// Clearing first and copying at most size - 1 characters keeps the field zero-terminated: in the
// 5-byte moveText, "e7e8q" is kept as "e7e8".
void CopyText(char* field, std::size_t size, const char* text) {
    std::memset(field, 0, size);
    if (text)
        std::strncpy(field, text, size - 1);
}

// Writes no terminating zero; callers rely on a field that was cleared beforehand.
void SetSquareText(char* out, int index) {
    out[0] = FileCharOf(index);
    out[1] = RankCharOf(index);
}

// Gives -1 for an unknown letter, 0 included, and the caller then keeps the piece it had.
int PromotedPiece(char letter, bool isBlack) {
    int kind;
    switch (letter) {
        case 'B':
        case 'b':
            kind = kBishopKind;
            break;
        case 'N':
        case 'n':
            kind = kKnightKind;
            break;
        case 'Q':
        case 'q':
            kind = kQueenKind;
            break;
        case 'R':
        case 'r':
            kind = kRookKind;
            break;
        default:
            return -1;
    }
    return PieceFromIndex(isBlack, kind);
}

// The acquire pairs with the release in StoreLink: whoever sees a new index also sees the contents
// written to that node before it was linked.
std::uint32_t LoadLink(const std::uint32_t& word) {
    return std::atomic_ref<const std::uint32_t>(word).load(std::memory_order_acquire);
}

void StoreLink(std::uint32_t& word, std::uint32_t value) {
    std::atomic_ref<std::uint32_t>(word).store(value, std::memory_order_release);
}

}  // namespace

void SetClockStampSource(ClockStampSource source) {
    clockSource = source;
}

int IsWhitePieceCode(const MoveRecord& node) {
    return IsWhiteCode(node.piece) ? 1 : 0;
}

// Returns 0 for white and 1 for black. The piece of the first move played outranks the stored
// rootSide, which counts only while the root has no children.
int RootSideToMove(const MoveRecord& root) {
    if (const MoveRecord* first = root.GetFirstChild())
        return IsWhitePieceCode(*first) ? 0 : 1;
    return root.rootSide & 1;
}

// The cleared links mean no child and no sibling, so anything done to the node before Init is
// lost.
void MoveRecord::Init(const Board& position) {
    std::memset(this, 0, sizeof *this);
    board = position;
}

void MoveRecord::StampClock() {
    const ClockStampSource source = clockSource.load();
    // The stamp is 16 bits on disk: a longer remaining time (the clock takes up to 100 hours)
    // is held at the largest the field shows instead of wrapping to a negative time.
    const int seconds = source ? source() : 0;
    clockStamp = std::int16_t(std::clamp(seconds, -32768, 32767));
}

// The steps InitFromReply and InitFromMove share: `promotionLetter` is the piece letter of a
// promotion (0 when none is known) and `marks` the check or mate flag to add.
namespace {
// Does not test whether the move is legal. `previous` must be a different record from `node`,
// because node is cleared before the previous board is read.
bool PlayMove(MoveRecord& node, const char* text, const MoveRecord& previous, char promotionLetter,
              bool lowerCaseExtra, std::uint16_t marks) {
    std::memset(&node, 0, sizeof node);
    CopyText(node.moveText, sizeof node.moveText, text);
    node.flags = kFlagMove;
    node.board = previous.board;
    const Squares sq = ParseSquares(text);
    // A text without two squares still leaves a usable node: the unchanged board, the move flag
    // and a clock stamp, with kEmpty as its piece.
    if (sq.from < 0) {
        node.piece = std::uint8_t(kEmpty);
        node.StampClock();
        return false;
    }
    int piece = previous.board[sq.from];
    const char toRank = text[3];
    const bool fileChanges = text[0] != text[2];
    if ((piece == kWhitePawn && toRank == '8') || (piece == kBlackPawn && toRank == '1')) {
        node.flags |= kFlagPromotion;
        // Setting bit 0x20 makes an ASCII letter lower case, 'Q' to 'q'. The test for 0 matters,
        // since 0 with that bit would become a space instead of staying empty.
        node.extraText[0] =
            lowerCaseExtra && promotionLetter ? char(promotionLetter | 0x20) : promotionLetter;
        const int promoted = PromotedPiece(promotionLetter, piece == kBlackPawn);
        if (promoted >= 0)
            piece = promoted;
    } else if ((piece == kWhitePawn || piece == kBlackPawn) && fileChanges &&
               previous.board[sq.to] == kEmpty) {
        // A pawn that changes file onto an empty square has captured en passant. The taken pawn
        // stands on the destination's file and the origin's rank: for e5d6 that is d5.
        const int taken = SquareIndex(text[2], text[1]);
        node.board[taken] = kEmpty;
        SetSquareText(node.extraText, taken);
        node.notation[0] = text[0];
        node.notation[1] = 'x';
        node.notation[2] = text[2];
        node.notation[3] = text[3];
        std::memcpy(node.notation + 4, "ep", 2);
        node.flags |= kFlagEnPassant;
    } else if ((piece == kWhiteKing && sq.from == SquareIndex('e', '1')) ||
               (piece == kBlackKing && sq.from == SquareIndex('e', '8'))) {
        // Only a king leaving its home square for the g or c file of the same rank castles, and
        // the rook is moved along. e1g1 clears h1, puts the rook on f1 and leaves "h1f1" in
        // extraText.
        const char rank = text[1];
        const int rook = piece == kWhiteKing ? kWhiteRook : kBlackRook;
        const bool isShort = text[2] == 'g' && text[3] == rank;
        const bool isLong = text[2] == 'c' && text[3] == rank;
        if (isShort || isLong) {
            const char rookFrom = isShort ? 'h' : 'a', rookTo = isShort ? 'f' : 'd';
            node.board[SquareIndex(rookFrom, rank)] = kEmpty;
            node.board[SquareIndex(rookTo, rank)] = std::int8_t(rook);
            const char extra[5] = {rookFrom, rank, rookTo, rank, 0};
            std::memcpy(node.extraText, extra, 5);
            node.flags |= isShort ? kFlagShortCastle : kFlagLongCastle;
        }
    }
    node.flags |= marks;
    node.board[sq.from] = kEmpty;
    // Places `piece` rather than the man that left the origin, so a promotion shows the new piece
    // on the board and in node.piece.
    node.board[sq.to] = std::int8_t(piece);
    node.piece = std::uint8_t(piece);
    node.StampClock();
    return true;
}
}  // namespace

bool MoveRecord::InitFromReply(const char* text, const char* reply, const MoveRecord& previous) {
    if (!reply)
        reply = "";
    // A promotion reply without "=X" is not expected; the engine then queens, and so do we.
    const char* eq = std::strchr(reply, '=');
    const char letter = eq ? eq[1] : 'Q';
    std::uint16_t marks = 0;
    // The double plus is tested first because the search for a single one would find it too.
    // "e8=N+" gives the letter N and the check flag.
    if (std::strstr(reply, "++"))
        marks = kFlagMate;
    else if (std::strchr(reply, '+'))
        marks = kFlagCheck;
    return PlayMove(*this, text, previous, letter, false, marks);
}

bool MoveRecord::InitFromMove(const char* text, const MoveRecord& previous, int code) {
    static const char letters[] = {0, 'q', 'r', 'n', 'b'};
    // The code itself is the index into the table, so the letters must stay in the order of the
    // promotion codes. The range test keeps other codes from reading outside it.
    const char letter = code >= kCodePromoteQueen && code <= kCodePromoteBishop ? letters[code] : 0;
    const std::uint16_t marks = code == kCodeMate ? kFlagMate : code == kCodeCheck ? kFlagCheck : 0;
    return PlayMove(*this, text, previous, letter, true, marks);
}

bool MoveRecord::InitFromText(const char* line, std::string_view textBoard, const Board& before) {
    std::memset(this, 0, sizeof *this);
    if (!ParseTextBoard(board, textBoard))
        return false;
    // ParseStatus compares `board` with `before`, so the new board has to be parsed first. A bad
    // status line still gets a clock stamp, a bad board does not.
    const bool ok = ParseStatus(line, before);
    StampClock();
    return ok;
}

bool MoveRecord::ParseStatus(const char* line, const Board& before) {
    flags = kFlagMove;
    if (!line || std::strlen(line) < 5)
        return false;
    // The order decides when one word contains or accompanies another: "CHECKMATE" counts as mate,
    // not check, and below "DRAW 50" is tried before the plain "DRAW" it contains.
    if (std::strstr(line, "MATE"))
        flags |= kFlagMate;
    else if (std::strstr(line, "CHECK"))
        flags |= kFlagCheck;
    if (std::strstr(line, "DRAW 50"))
        flags |= kFlagFiftyMoves;
    else if (std::strstr(line, "DRAW"))
        flags |= kFlagDraw;
    if (std::strstr(line, "STALE"))
        flags |= kFlagStalemate;
    if (std::strstr(line, "INS"))
        flags |= kFlagInsufficient;

    CopyMoveText(line);
    std::memset(extraText, 0, sizeof extraText);
    const Squares sq = ParseSquares(moveText);
    if (sq.from < 0)
        return false;
    // Taken from the board after the move, so a promotion yields the new piece, not the pawn.
    piece = std::uint8_t(board[sq.to]);

    int vacated = -1;
    // Looks for a second square that emptied besides the origin. Ordinary moves and captures have
    // none; castling empties the rook's corner and en passant the taken pawn's square, so e1g1
    // finds h1 and e5d6 finds d5.
    for (int i = 0; i < 64 && vacated < 0; ++i)
        if (i != sq.from && before[i] != kEmpty && board[i] == kEmpty)
            vacated = i;
    if (vacated < 0) {
        const int mover = before[sq.from];
        // A white pawn leaving rank 7 or a black one leaving rank 2 can only land on the last
        // rank, so the origin alone proves a promotion.
        if ((mover == kWhitePawn && moveText[1] == '7') ||
            (mover == kBlackPawn && moveText[1] == '2')) {
            flags |= kFlagPromotion;
            // Masking out the white offset leaves the black codes, so one switch serves both
            // colours.
            switch (board[sq.to] & ~kWhiteOffset) {
                case kBlackKnight:
                    extraText[0] = 'n';
                    break;
                case kBlackRook:
                    extraText[0] = 'r';
                    break;
                case kBlackBishop:
                    extraText[0] = 'b';
                    break;
                default:
                    extraText[0] = 'q';
            }
        }
        return true;
    }
    SetSquareText(extraText, vacated);
    int arrived = -1;
    // Looks for a second square that filled besides the destination. Castling has one, the rook's
    // new square; en passant has none, and that tells the two apart.
    for (int i = 0; i < 64 && arrived < 0; ++i)
        if (i != sq.to && before[i] == kEmpty && board[i] != kEmpty)
            arrived = i;
    if (arrived < 0) {
        const char ep[] = {moveText[0], 'x', moveText[2], moveText[3], 'e', 'p', 0};
        std::memcpy(notation, ep, sizeof ep);
        flags |= kFlagEnPassant;
    } else {
        SetSquareText(extraText + 2, arrived);
        // The rook ends on the d file after long castling and on f after short, so its file is
        // enough to choose the flag.
        flags |= FileCharOf(arrived) == 'd' ? kFlagLongCastle : kFlagShortCastle;
    }
    return true;
}

// Unlike PlayMove this does not clear the record: links, comment and the other fields keep their
// values, which are zero in a node fresh from the pool. The pawn code only carries the colour of
// the side given.
void MoveRecord::InitResignation(bool isBlack, const MoveRecord& current) {
    std::memcpy(moveText, "rrrr", 5);
    piece = isBlack ? kBlackPawn : kWhitePawn;
    board = current.board;
    flags = kFlagMove | kFlagResignation;
    StampClock();
}

void MoveRecord::InitTimeLoss(bool isBlack, const MoveRecord& current) {
    std::memcpy(moveText, "time", 5);
    piece = isBlack ? kBlackPawn : kWhitePawn;
    board = current.board;
    flags = kFlagMove | kFlagTimeLoss;
    StampClock();
}

// Takes over just the move text, board and flags. Links and comment stay as they are, so the copy
// does not inherit the other node's place in the tree.
void MoveRecord::InitCopy(const MoveRecord& other) {
    std::memcpy(moveText, other.moveText, sizeof moveText);
    board = other.board;
    flags = other.flags;
    score = 0;
    StampClock();
}

void MoveRecord::CopyMoveText(const char* text) {
    std::memset(moveText, 0, sizeof moveText);
    if (!text)
        return;
    const std::size_t n = std::strlen(text);
    // Skips the separator at position 2, so "e2-e4" becomes "e2e4". The text must have one: "e2e4"
    // itself would come out as "e24".
    const std::size_t from[] = {0, 1, 3, 4};
    for (int i = 0; i < 4 && from[i] < n; ++i)
        moveText[i] = text[from[i]];
}

// ---- Links ------------------------------------------------------------------------------------

std::uint32_t MoveRecord::GetFirstChildIndex() const {
    return LoadLink(firstChild);
}

std::uint32_t MoveRecord::GetNextSiblingIndex() const {
    return LoadLink(nextSibling);
}

MoveRecord* MoveRecord::GetFirstChild() const {
    const std::int32_t index = std::int32_t(GetFirstChildIndex());
    return index < 1 ? nullptr : TreePtr(std::uint32_t(index));
}

MoveRecord* MoveRecord::GetNextSibling() const {
    // As a signed number, an index with the parent bit set is negative, so the last sibling's link
    // back to parent 3, 0x80000003, reads as the end of the list.
    const std::int32_t index = std::int32_t(GetNextSiblingIndex());
    return index < 1 ? nullptr : TreePtr(std::uint32_t(index));
}

void MoveRecord::LinkToParent(MoveRecord& parent) {
    // The notation is written before the node is linked, so readers never meet it half filled; it
    // is written even when there is no current tree.
    FormatMoveSan(*this, parent, notation);
    GameTreeFile* tree = CurrentTree();
    if (!tree)
        return;
    std::lock_guard<std::recursive_mutex> hold(tree->Lock());
    const std::uint32_t self = tree->IndexOf(this);
    MoveRecord* last = parent.GetFirstChild();
    if (!last) {
        // The only child ends the list itself, with its parent's index and the parent bit. Its own
        // link is stored before the parent's, or a reader could reach a node whose list has no
        // proper end.
        StoreLink(nextSibling, tree->IndexOf(&parent) | kParentLinkBit);
        StoreLink(parent.firstChild, self);
        return;
    }
    // The chain is bounded by the pool's node count, so a damaged chain cannot loop forever.
    for (std::uint32_t steps = tree->UsedWords() / kMoveRecordWords; steps > 0; --steps) {
        MoveRecord* next = last->GetNextSibling();
        if (!next)
            break;
        last = next;
    }
    // The new node takes over the last sibling's end mark before that sibling is pointed at it.
    // With parent 3 and child 32, adding 61 gives 61 the link 0x80000003, then 32 the link 61.
    StoreLink(nextSibling, last->GetNextSiblingIndex());
    StoreLink(last->nextSibling, self);
}

MoveRecord* MoveRecord::FindChild(const char* text) const {
    if (!text || std::strlen(text) != 4)
        return nullptr;
    GameTreeFile* tree = CurrentTree();
    // An upper limit on the nodes present: 61 used words divided by 29 give 2, and comment texts
    // only raise the figure. Without a current tree nothing is searched.
    std::uint32_t steps = tree ? tree->UsedWords() / kMoveRecordWords : 0;
    for (MoveRecord* child = GetFirstChild(); child && steps > 0;
         child = child->GetNextSibling(), --steps)
        if (std::memcmp(child->moveText, text, 4) == 0)
            return child;
    return nullptr;
}

const char* MoveRecord::GetComment() const {
    GameTreeFile* tree = CurrentTree();
    // The same index means different texts in the tree and in the book, so the getter has to match
    // the pool the node lives in. Index 0 means no comment.
    return comment && tree ? tree->Text(comment) : nullptr;
}

const char* MoveRecord::GetBookComment() const {
    GameTreeFile* book = CurrentBook();
    return comment && book ? book->Text(comment) : nullptr;
}

void MoveRecord::SetComment(const char* textInTree) {
    GameTreeFile* tree = CurrentTree();
    // The text must already lie in the tree's pool, as AllocText returns it; an address outside
    // the pool has index 0 and so counts as no comment.
    comment = textInTree && tree ? tree->IndexOf(textInTree) : 0;
}

void MoveRecord::SetBookComment(const char* textInBook) {
    GameTreeFile* book = CurrentBook();
    // A book opened only for reading is mapped without write access, so storing into one of its
    // nodes would fault.
    if (book && book->IsWritable())
        comment = textInBook ? book->IndexOf(textInBook) : 0;
}

// ---- Byte form --------------------------------------------------------------------------------

namespace {
template <class T>
void Put(std::uint8_t* out, std::size_t offset, T value) {
    // The byte copy needs no alignment of `out`. The width comes from the field's type, so
    // changing a field's type also changes the file layout.
    std::memcpy(out + offset, &value, sizeof value);  // little-endian host (static_assert)
}
template <class T>
T Get(const std::uint8_t* in, std::size_t offset) {
    T value;
    std::memcpy(&value, in + offset, sizeof value);
    return value;
}
}  // namespace

// The fields fill bytes 0 to 115 without a gap, which makes the 29 words of a node; `out` must
// have room for all 116.
void EncodeMoveRecord(const MoveRecord& r, std::uint8_t* out) {
    Put(out, 0, r.firstChild);
    Put(out, 4, r.nextSibling);
    Put(out, 8, r.comment);
    Put(out, 12, r.reserved0);
    Put(out, 16, r.flags);
    Put(out, 18, r.rootSide);
    Put(out, 20, r.score);
    Put(out, 24, r.clockStamp);
    Put(out, 26, r.conditionCode);
    Put(out, 28, r.conditionVar);
    Put(out, 30, r.conditionValue);
    std::memcpy(out + 32, r.board.sq, 64);
    std::memcpy(out + 96, r.moveText, 5);
    std::memcpy(out + 101, r.extraText, 5);
    std::memcpy(out + 106, r.notation, 9);
    out[115] = r.piece;
}

// Each field is assigned because `r` starts uninitialised, so a new field needs a line here and in
// EncodeMoveRecord. Values are copied as they stand, with no check of links or of terminating
// zeros in the texts.
MoveRecord DecodeMoveRecord(const std::uint8_t* in) {
    MoveRecord r;
    r.firstChild = Get<std::uint32_t>(in, 0);
    r.nextSibling = Get<std::uint32_t>(in, 4);
    r.comment = Get<std::uint32_t>(in, 8);
    r.reserved0 = Get<std::uint32_t>(in, 12);
    r.flags = Get<std::uint16_t>(in, 16);
    r.rootSide = Get<std::uint16_t>(in, 18);
    r.score = Get<float>(in, 20);
    r.clockStamp = Get<std::int16_t>(in, 24);
    r.conditionCode = Get<std::int16_t>(in, 26);
    r.conditionVar = Get<std::int16_t>(in, 28);
    r.conditionValue = Get<std::int16_t>(in, 30);
    std::memcpy(r.board.sq, in + 32, 64);
    std::memcpy(r.moveText, in + 96, 5);
    std::memcpy(r.extraText, in + 101, 5);
    std::memcpy(r.notation, in + 106, 9);
    r.piece = in[115];
    return r;
}
