/*
 * Keeps a chess position as an array of pieces by square, as bitboards by type and colour, and as
 * a hash key, all in step while moves are played and taken back. SetFen builds the board through
 * PutPiece; DoMove and UndoMove then work in pairs, last move first. What a move destroys, such as
 * castling rights, the captured piece and the key, is kept on a stack of states, so undoing pops
 * an entry, and IsRepetition searches the same stack for equal keys. Legal and GivesCheck judge a
 * move from attack bitboards, and Legal relies on its caller for the pinned pieces.
 */
#include "engine/position.h"

#include <cassert>
#include <cstring>
#include <sstream>

#include "engine/movegen.h"

namespace chess {

namespace Zobrist {
Key psq[PIECE_NB][SQUARE_NB];
Key enpassant[8];
// One key per combination of rights, so a change swaps the old key for the new one.
Key castling[CASTLING_RIGHT_NB];
Key side;
}  // namespace Zobrist

namespace {

// A piece letter's index is its Piece value, so the string serves SetFen by search and Fen by
// lookup: 'P' is 1 and 'p' is 9.
const char PIECE_CHARS[] = " PNBRQK  pnbrqk";
constexpr int MAX_FEN_COUNTER = 1 << 20;

void InitZobrist() {
    // The fixed seed gives the same keys in each run. It must not be zero, since the shifts and
    // XORs would then yield nothing but zero.
    uint64_t s = 1070372;
    auto next = [&s] {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ULL;
    };
    for (auto& row : Zobrist::psq)
        for (auto& k : row)
            k = next();
    for (auto& k : Zobrist::enpassant)
        k = next();
    for (auto& k : Zobrist::castling)
        k = next();
    Zobrist::side = next();
}

struct Tables {
    Tables() {
        Bitboards::Init();
        InitZobrist();
    }
};

}  // namespace

const char* Position::START_FEN = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

Position::Position() {
    // A local static is built once, by the first Position constructed this way; SetStart needs the
    // attack tables and keys already filled.
    static Tables tables;
    SetStart();
}

void Position::Clear() {
    std::memset(board, 0, sizeof(board));
    std::memset(byType, 0, sizeof(byType));
    std::memset(byColor, 0, sizeof(byColor));
    sideToMove = WHITE;
    gamePly = 0;
    states.clear();
    states.reserve(1024);
    states.push_back(StateInfo{});
    st().epSquare = SQ_NONE;
    for (int& m : castlingMask)
        m = 0;
    // The rights that end when a move starts or finishes on the square; zero elsewhere. DoMove
    // clears them with one mask.
    castlingMask[SQ_E1] = WHITE_OO | WHITE_OOO;
    castlingMask[SQ_H1] = WHITE_OO;
    castlingMask[SQ_A1] = WHITE_OOO;
    castlingMask[SQ_E8] = BLACK_OO | BLACK_OOO;
    castlingMask[SQ_H8] = BLACK_OO;
    castlingMask[SQ_A8] = BLACK_OOO;
}

void Position::SetStart() {
    SetFen(START_FEN);
}

bool Position::SetFen(const std::string& fen, std::string* error) {
    auto fail = [error](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    std::istringstream in(fen);
    std::string placement, side, castle = "-", ep = "-";
    int rule50 = 0, moveNumber = 1;
    in >> placement >> side;
    if (placement.empty() || side.empty())
        return fail("missing fields");
    in >> castle >> ep;
    if (!(in >> rule50))
        rule50 = 0;
    if (!(in >> moveNumber))
        moveNumber = 1;
    // Counters from a file: far beyond any game, and kept small enough that the ply count and
    // the fifty-move counter cannot overflow as moves are played.
    if (rule50 > MAX_FEN_COUNTER || moveNumber > MAX_FEN_COUNTER)
        return fail("move counter out of range");

    Piece cells[64] = {};
    int file = 0, rank = 7;
    for (char c : placement) {
        if (c == '/') {
            if (file != 8 || rank == 0)
                return fail("bad rank layout");
            file = 0;
            --rank;
        } else if (c >= '1' && c <= '8') {
            file += c - '0';
            if (file > 8)
                return fail("rank too long");
        } else {
            // strchr also finds the terminator: a zero byte is no piece letter.
            const char* p = c ? std::strchr(PIECE_CHARS, c) : nullptr;
            if (!p || c == ' ' || file > 7)
                return fail("bad piece letter");
            cells[MakeSquare(file++, rank)] = Piece(p - PIECE_CHARS);
        }
    }
    if (rank != 0 || file != 8)
        return fail("bad board size");
    if (side != "w" && side != "b")
        return fail("bad side to move");

    // The checks below need the new board in place, so the old position is kept and put back on
    // failure; a false return leaves the object as it was.
    Position saved = *this;
    Clear();
    for (int s = 0; s < 64; ++s)
        if (cells[s])
            PutPiece(cells[s], Square(s));
    sideToMove = side == "w" ? WHITE : BLACK;
    int rights = 0;
    for (char c : castle) {
        if (c == 'K')
            rights |= WHITE_OO;
        if (c == 'Q')
            rights |= WHITE_OOO;
        if (c == 'k')
            rights |= BLACK_OO;
        if (c == 'q')
            rights |= BLACK_OOO;
    }
    // Keep only rights the placement can still have: king and rook on their home squares.
    if (board[SQ_E1] != W_KING)
        rights &= ~(WHITE_OO | WHITE_OOO);
    if (board[SQ_H1] != W_ROOK)
        rights &= ~WHITE_OO;
    if (board[SQ_A1] != W_ROOK)
        rights &= ~WHITE_OOO;
    if (board[SQ_E8] != B_KING)
        rights &= ~(BLACK_OO | BLACK_OOO);
    if (board[SQ_H8] != B_ROOK)
        rights &= ~BLACK_OO;
    if (board[SQ_A8] != B_ROOK)
        rights &= ~BLACK_OOO;
    st().castlingRights = rights;
    st().epSquare = SQ_NONE;
    if (ep.size() == 2 && ep[0] >= 'a' && ep[0] <= 'h' &&
        ep[1] == (sideToMove == WHITE ? '6' : '3')) {
        Square e = MakeSquare(ep[0] - 'a', ep[1] - '1');
        // Only the square a pawn of theirs has just passed counts (the pawn beyond it, the square
        // and the one it left empty), and only when a pawn can capture there (keys match).
        const int ahead = sideToMove == WHITE ? -8 : 8;
        // With White to move and "e6", a black pawn must stand on e5, e6 and e7 must be empty, and
        // a white pawn must stand on d5 or f5, the squares a black pawn on e6 would attack.
        if (board[e + ahead] == MakePiece(~sideToMove, PAWN) && Empty(e) &&
            Empty(Square(e - ahead)) && (PawnAttacks[~sideToMove][e] & Pieces(sideToMove, PAWN)))
            st().epSquare = e;
    }
    st().rule50 = rule50 < 0 ? 0 : rule50;
    // Move 12 with Black to move gives 2 * 11 + 1 = 23, and Fen turns it back with 1 + 23 / 2 =
    // 12.
    gamePly = 2 * (std::max(moveNumber, 1) - 1) + (sideToMove == BLACK);

    const char* why = nullptr;
    // The king count comes first: the check test at the end of the chain looks up a king's square
    // and needs a king there.
    if (PopCount(Pieces(WHITE, KING)) != 1 || PopCount(Pieces(BLACK, KING)) != 1)
        why = "each side needs exactly one king";
    else if (Pieces(PAWN) & (RANK_1_BB | RANK_8_BB))
        why = "pawn on the first or last rank";
    else if (PopCount(Pieces(WHITE)) > 16 || PopCount(Pieces(BLACK)) > 16 ||
             PopCount(Pieces(WHITE, PAWN)) > 8 || PopCount(Pieces(BLACK, PAWN)) > 8)
        why = "too many pieces";
    else if (Attacked(KingSquare(~sideToMove), sideToMove))
        why = "the side not to move is in check";
    if (why) {
        *this = saved;
        return fail(why);
    }
    st().checkers = AttackersTo(KingSquare(sideToMove), Pieces()) & Pieces(~sideToMove);
    st().key = ComputeKey();
    st().move = MOVE_NONE;
    return true;
}

std::string Position::Fen() const {
    std::string out;
    for (int r = 7; r >= 0; --r) {
        int empty = 0;
        for (int f = 0; f < 8; ++f) {
            Piece p = board[MakeSquare(f, r)];
            if (!p) {
                ++empty;
                continue;
            }
            if (empty)
                out += char('0' + empty);
            empty = 0;
            out += PIECE_CHARS[p];
        }
        if (empty)
            out += char('0' + empty);
        if (r)
            out += '/';
    }
    out += sideToMove == WHITE ? " w " : " b ";
    int cr = CastlingRights();
    if (cr & WHITE_OO)
        out += 'K';
    if (cr & WHITE_OOO)
        out += 'Q';
    if (cr & BLACK_OO)
        out += 'k';
    if (cr & BLACK_OOO)
        out += 'q';
    if (!cr)
        out += '-';
    out += ' ';
    // The square is set only if a pawn can capture there, so after 1. e4 from the start this
    // writes "-" where other programs may write "e3".
    if (EpSquare() != SQ_NONE) {
        out += char('a' + FileOf(EpSquare()));
        out += char('1' + RankOf(EpSquare()));
    } else {
        out += '-';
    }
    out += ' ' + std::to_string(Rule50()) + ' ' + std::to_string(1 + gamePly / 2);
    return out;
}

// The square must be empty: an old piece would keep its bits in its own type and colour sets.
// byType[0] is the set of all pieces. PutPiece, RemovePiece and MovePiece leave the key alone;
// DoMove updates it itself.
void Position::PutPiece(Piece p, Square s) {
    board[s] = p;
    Bitboard b = SquareBB(s);
    byType[0] |= b;
    byType[TypeOf(p)] |= b;
    byColor[ColorOf(p)] |= b;
}

void Position::RemovePiece(Square s) {
    Piece p = board[s];
    Bitboard b = SquareBB(s);
    byType[0] ^= b;
    byType[TypeOf(p)] ^= b;
    byColor[ColorOf(p)] ^= b;
    board[s] = NO_PIECE;
}

// One XOR over both squares clears `from` and sets `to`, which holds only if `to` is empty; DoMove
// removes a captured piece first.
void Position::MovePiece(Square from, Square to) {
    Piece p = board[from];
    Bitboard b = SquareBB(from) | SquareBB(to);
    byType[0] ^= b;
    byType[TypeOf(p)] ^= b;
    byColor[ColorOf(p)] ^= b;
    board[from] = NO_PIECE;
    board[to] = p;
}

Key Position::ComputeKey() const {
    Key k = 0;
    for (int s = 0; s < 64; ++s)
        if (board[s])
            k ^= Zobrist::psq[board[s]][s];
    if (EpSquare() != SQ_NONE)
        k ^= Zobrist::enpassant[FileOf(EpSquare())];
    k ^= Zobrist::castling[CastlingRights()];
    if (sideToMove == BLACK)
        k ^= Zobrist::side;
    return k;
}

// Looks outward from s as if each kind of piece stood there. For pawns the colour is reversed:
// white pawns attacking e4 stand on d3 and f3, where a black pawn on e4 would attack. `occupied`
// changes only the sliders' lines; the piece sets stay those of the current board, so callers mask
// out captured pieces.
Bitboard Position::AttackersTo(Square s, Bitboard occupied) const {
    return (PawnAttacks[BLACK][s] & Pieces(WHITE, PAWN)) |
           (PawnAttacks[WHITE][s] & Pieces(BLACK, PAWN)) | (KnightAttacks[s] & Pieces(KNIGHT)) |
           (RookAttacks(s, occupied) & Pieces(ROOK, QUEEN)) |
           (BishopAttacks(s, occupied) & Pieces(BISHOP, QUEEN)) | (KingAttacks[s] & Pieces(KING));
}

bool Position::Attacked(Square s, Color by) const {
    return AttackersTo(s, Pieces()) & Pieces(by);
}

Bitboard Position::Pinned(Color c) const {
    Square ksq = KingSquare(c);
    // Sliders that would reach the king on an empty board. Exactly one piece in between makes a
    // pin, if it is c's own; with two, neither is pinned on that line.
    Bitboard snipers = ((RookAttacks(ksq, 0) & Pieces(~c, ROOK, QUEEN)) |
                        (BishopAttacks(ksq, 0) & Pieces(~c, BISHOP, QUEEN)));
    Bitboard pinned = 0;
    while (snipers) {
        Bitboard between = BetweenBB[ksq][PopLsb(snipers)] & Pieces();
        if (between && !MoreThanOne(between))
            pinned |= between & Pieces(c);
    }
    return pinned;
}

bool Position::Legal(Move m, Bitboard pinned) const {
    Color us = sideToMove;
    Square from = FromSq(m), to = ToSq(m), ksq = KingSquare(us);
    if (KindOf(m) == EN_PASSANT) {
        // Every attacker of the king on the board as it will be, the captured pawn gone (a set-up
        // position may check by a knight or pawn that the capture does not answer).
        Square capsq = Square(to - (us == WHITE ? 8 : -8));
        // Two pieces can leave one rank here, which Pinned does not see: with a white king on a5,
        // white pawn d5, black pawn e5 and black rook h5, dxe6 opens the whole rank.
        Bitboard occ = (Pieces() ^ SquareBB(from) ^ SquareBB(capsq)) | SquareBB(to);
        return !(AttackersTo(ksq, occ) & (Pieces(~us) ^ SquareBB(capsq)));
    }
    if (KindOf(m) == CASTLING) {
        // Movegen already checked the squares the king crosses; the target is checked here.
        return !(AttackersTo(to, Pieces()) & Pieces(~us));
    }
    // The king is lifted from the board so that it does not shield the square behind it: on e2,
    // checked by a rook on e8, it may not step back to e1.
    if (TypeOf(board[from]) == KING)
        return !(AttackersTo(to, Pieces() ^ SquareBB(from)) & Pieces(~us));
    // Against two checkers only a king move helps. Against one, the piece must capture it or land
    // between it and the king.
    if (st().checkers) {
        if (MoreThanOne(st().checkers))
            return false;
        Square checker = Lsb(st().checkers);
        if (!((BetweenBB[ksq][checker] | st().checkers) & SquareBB(to)))
            return false;
    }
    return !(pinned & SquareBB(from)) || Aligned(from, to, ksq);
}

bool Position::GivesCheck(Move m) {
    if (KindOf(m) != NORMAL) {  // castling, en passant and promotions: rare, played out
        DoMove(m);
        bool check = InCheck();
        UndoMove();
        return check;
    }
    Color us = sideToMove;
    Square from = FromSq(m), to = ToSq(m);
    Square ksq = KingSquare(~us);
    PieceType pt = TypeOf(board[from]);
    Bitboard occ = (Pieces() ^ SquareBB(from)) | SquareBB(to);
    // Direct: the moved piece attacks the king from its new square.
    if (pt == PAWN ? (PawnAttacks[us][to] & SquareBB(ksq)) != 0
                   : pt != KING && (AttacksBB(pt, to, occ) & SquareBB(ksq)) != 0)
        return true;
    // Discovered: a slider of ours behind the square left (the moved piece is not at `from`).
    Bitboard sliders = ((BishopAttacks(ksq, occ) & Pieces(us, BISHOP, QUEEN)) |
                        (RookAttacks(ksq, occ) & Pieces(us, ROOK, QUEEN))) &
                       ~SquareBB(from);
    return sliders != 0;
}

void Position::DoMove(Move m) {
    // A copy, not a reference: push_back may move the stack's storage and leave a reference
    // dangling.
    StateInfo prev = st();
    states.push_back(prev);
    StateInfo& s = st();
    Color us = sideToMove, them = ~us;
    Square from = FromSq(m), to = ToSq(m);
    Piece pc = board[from];
    Key k = prev.key ^ Zobrist::side;
    s.move = m;
    s.rule50 = prev.rule50 + 1;
    s.pliesFromNull = prev.pliesFromNull + 1;
    s.captured = NO_PIECE;
    if (prev.epSquare != SQ_NONE)
        k ^= Zobrist::enpassant[FileOf(prev.epSquare)];
    s.epSquare = SQ_NONE;

    if (KindOf(m) == CASTLING) {
        bool kingSide = to > from;
        // The move names only the king's squares: e1g1 takes the rook from h1 to f1, e1c1 from a1
        // to d1.
        Square rfrom = kingSide ? Square(from + 3) : Square(from - 4);
        Square rto = kingSide ? Square(from + 1) : Square(from - 1);
        Piece rook = board[rfrom];
        MovePiece(from, to);
        MovePiece(rfrom, rto);
        k ^= Zobrist::psq[pc][from] ^ Zobrist::psq[pc][to] ^ Zobrist::psq[rook][rfrom] ^
             Zobrist::psq[rook][rto];
    } else {
        Square capsq = to;
        if (KindOf(m) == EN_PASSANT)
            capsq = Square(to - (us == WHITE ? 8 : -8));
        Piece captured = board[capsq];
        if (captured) {
            s.captured = captured;
            RemovePiece(capsq);
            k ^= Zobrist::psq[captured][capsq];
            s.rule50 = 0;
        }
        MovePiece(from, to);
        k ^= Zobrist::psq[pc][from] ^ Zobrist::psq[pc][to];
        if (TypeOf(pc) == PAWN) {
            s.rule50 = 0;
            // Only a double step gives 16: e2 is 12, e4 is 28, and 12 ^ 28 = 16, while e2 to e3
            // gives 24. The square is recorded only if an enemy pawn attacks it, matching SetFen,
            // so equal positions get equal keys.
            if ((int(to) ^ int(from)) == 16 &&
                (PawnAttacks[us][Square(to - (us == WHITE ? 8 : -8))] & Pieces(them, PAWN))) {
                s.epSquare = Square((from + to) / 2);
                k ^= Zobrist::enpassant[FileOf(s.epSquare)];
            }
            if (KindOf(m) == PROMOTION) {
                Piece promoted = MakePiece(us, PromotionType(m));
                RemovePiece(to);
                PutPiece(promoted, to);
                k ^= Zobrist::psq[pc][to] ^ Zobrist::psq[promoted][to];
            }
        }
    }
    // Both squares count: a rook captured on h8 costs Black that right just as a rook leaving it
    // does.
    int rights = prev.castlingRights & ~(castlingMask[from] | castlingMask[to]);
    if (rights != prev.castlingRights)
        k ^= Zobrist::castling[prev.castlingRights] ^ Zobrist::castling[rights];
    s.castlingRights = rights;
    s.key = k;
    sideToMove = them;
    ++gamePly;
    s.checkers = AttackersTo(KingSquare(them), Pieces()) & Pieces(us);
    assert(IsOk());
}

// Reverses only board, side and ply by hand; key, rights, counters and checkers come back when the
// top entry is popped. s refers to that entry, so the pop must wait until s is no longer read.
void Position::UndoMove() {
    const StateInfo& s = st();
    Move m = s.move;
    sideToMove = ~sideToMove;
    Color us = sideToMove;
    Square from = FromSq(m), to = ToSq(m);
    if (KindOf(m) == CASTLING) {
        bool kingSide = to > from;
        Square rfrom = kingSide ? Square(from + 3) : Square(from - 4);
        Square rto = kingSide ? Square(from + 1) : Square(from - 1);
        MovePiece(to, from);
        MovePiece(rto, rfrom);
    } else {
        if (KindOf(m) == PROMOTION) {
            RemovePiece(to);
            PutPiece(MakePiece(us, PAWN), to);
        }
        MovePiece(to, from);
        if (s.captured) {
            Square capsq = to;
            if (KindOf(m) == EN_PASSANT)
                capsq = Square(to - (us == WHITE ? 8 : -8));
            // Only after the mover has left `to`, since PutPiece needs an empty square.
            PutPiece(s.captured, capsq);
        }
    }
    states.pop_back();
    --gamePly;
    assert(IsOk());
}

void Position::DoNullMove() {
    StateInfo prev = st();
    states.push_back(prev);
    StateInfo& s = st();
    Key k = prev.key ^ Zobrist::side;
    if (prev.epSquare != SQ_NONE)
        k ^= Zobrist::enpassant[FileOf(prev.epSquare)];
    s.epSquare = SQ_NONE;
    s.key = k;
    s.move = MOVE_NULL;
    s.captured = NO_PIECE;
    s.rule50 = prev.rule50 + 1;
    // Keeps IsRepetition from looking back across the null move.
    s.pliesFromNull = 0;
    sideToMove = ~sideToMove;
    s.checkers = 0;
    ++gamePly;
}

void Position::UndoNullMove() {
    states.pop_back();
    sideToMove = ~sideToMove;
    --gamePly;
}

bool Position::IsRepetition(bool countTwofold) const {
    int n = int(states.size()) - 1;
    // A capture or pawn move cannot be reversed by play, so positions before it cannot recur.
    // Steps of two keep the same side to move, and the first possible repeat is four plies back.
    int end = std::min(st().rule50, st().pliesFromNull);
    int seen = 0;
    // The test of n - i guards the stack: the fifty-move count of a FEN may reach back further
    // than the moves played here.
    for (int i = 4; i <= end && n - i >= 0; i += 2) {
        if (states[n - i].key == st().key) {
            if (countTwofold || ++seen >= 2)
                return true;
        }
    }
    return false;
}

bool Position::InsufficientMaterial() const {
    if (Pieces(PAWN) || Pieces(ROOK) || Pieces(QUEEN))
        return false;
    Bitboard minors = Pieces(KNIGHT, BISHOP);
    if (PopCount(minors) <= 1)
        return true;
    // Only bishops, all on squares of one colour: no mate is possible.
    if (!Pieces(KNIGHT)) {
        Bitboard b = Pieces(BISHOP);
        return !(b & DARK_SQUARES) || !(b & ~DARK_SQUARES);
    }
    return false;
}

GameStatus Position::Status() {
    MoveList moves(*this);
    if (moves.Size() == 0)
        return InCheck() ? GameStatus::CHECKMATE : GameStatus::STALEMATE;
    // 100 plies are fifty moves by each side. Mate is tested first, so a mate on the hundredth ply
    // still counts as mate.
    if (Rule50() >= 100)
        return GameStatus::FIFTY_MOVES;
    if (InsufficientMaterial())
        return GameStatus::INSUFFICIENT;
    if (IsRepetition(false))
        return GameStatus::REPETITION;
    return GameStatus::ONGOING;
}

// DoMove and UndoMove call this inside assert, so builds with NDEBUG skip it there. The last test
// catches a key update that DoMove missed.
bool Position::IsOk() const {
    if (PopCount(Pieces(WHITE, KING)) != 1 || PopCount(Pieces(BLACK, KING)) != 1)
        return false;
    if (Pieces(WHITE) & Pieces(BLACK))
        return false;
    for (int s = 0; s < 64; ++s) {
        Piece p = board[s];
        bool set = Pieces() & SquareBB(Square(s));
        if (bool(p) != set)
            return false;
        if (p && !(Pieces(ColorOf(p), TypeOf(p)) & SquareBB(Square(s))))
            return false;
    }
    return ComputeKey() == st().key;
}

}  // namespace chess
