/*
 * Turns moves into coordinate text or standard algebraic notation and back. The parsers do not
 * build a move from the text; they compare it with the position's legal moves, so the result is a
 * legal move or MOVE_NONE. MoveToSan has to play the move to learn whether it gives check or mate,
 * which is why it and ParseSan, which calls it for candidate moves, take a position they can
 * change; the position is restored before they return.
 */
#include "engine/notation.h"

#include <cctype>
#include <cstring>

#include "engine/movegen.h"

namespace chess {

namespace {
// Indexed by PieceType; the two blanks fill the places before KNIGHT.
const char PROMO_LETTERS[] = "  nbrq";
const char SAN_LETTERS[] = "  NBRQK";
}  // namespace

std::string SquareName(Square s) {
    return {char('a' + FileOf(s)), char('1' + RankOf(s))};
}

std::string MoveToCoordinate(Move m) {
    if (m == MOVE_NONE)
        return "0000";
    std::string s = SquareName(FromSq(m)) + SquareName(ToSq(m));
    if (KindOf(m) == PROMOTION)
        s += PROMO_LETTERS[PromotionType(m)];
    return s;
}

// The `promotion` argument wins over a fifth character in the text. `needsPromotion` may be null;
// it is set when the squares fit a promotion but no piece was named, so that the caller can ask
// for one.
Move ParseCoordinateMove(const Position& pos, const std::string& text, char promotion,
                         bool* needsPromotion) {
    if (needsPromotion)
        *needsPromotion = false;
    if (text.size() < 4)
        return MOVE_NONE;
    auto sq = [](char f, char r) -> int {
        if (f < 'a' || f > 'h' || r < '1' || r > '8')
            return -1;
        // Squares count along the ranks from a1 = 0, so "e2" gives 4 + 8 * 1 = 12.
        return (f - 'a') + 8 * (r - '1');
    };
    int from = sq(text[0], text[1]), to = sq(text[2], text[3]);
    if (from < 0 || to < 0)
        return MOVE_NONE;
    if (!promotion && text.size() >= 5)
        promotion = text[4];
    PieceType promo = NO_PIECE_TYPE;
    switch (std::tolower(static_cast<unsigned char>(promotion))) {
        case 'q':
            promo = QUEEN;
            break;
        case 'r':
            promo = ROOK;
            break;
        case 'b':
            promo = BISHOP;
            break;
        case 'n':
            promo = KNIGHT;
            break;
        // An unknown letter counts as no choice at all.
        default:
            break;
    }
    bool sawPromotion = false;
    for (const ScoredMove& m : MoveList(pos)) {
        if (FromSq(m.move) != from || ToSq(m.move) != to)
            continue;
        // Apart from promotions, two squares fix a single legal move, so any extra character is
        // ignored.
        if (KindOf(m.move) != PROMOTION)
            return m.move;
        sawPromotion = true;
        if (promo != NO_PIECE_TYPE && PromotionType(m.move) == promo)
            return m.move;
    }
    if (sawPromotion && promo == NO_PIECE_TYPE && needsPromotion)
        *needsPromotion = true;
    return MOVE_NONE;
}

std::string MoveToSan(Position& pos, Move m) {
    Square from = FromSq(m), to = ToSq(m);
    PieceType pt = TypeOf(pos.PieceOn(from));
    std::string s;
    if (KindOf(m) == CASTLING) {
        // Castling towards the h-file raises the square number: e1 to g1 is 4 to 6.
        s = to > from ? "O-O" : "O-O-O";
    } else {
        if (pt != PAWN) {
            s += SAN_LETTERS[pt];
            // Disambiguate among same-type pieces that can reach the same square.
            bool sameFile = false, sameRank = false, other = false;
            // Only legal moves compete, so a twin piece that is pinned adds no extra letter.
            for (const ScoredMove& o : MoveList(pos)) {
                Square of = FromSq(o.move);
                if (o.move == m || ToSq(o.move) != to || of == from ||
                    TypeOf(pos.PieceOn(of)) != pt)
                    continue;
                other = true;
                if (FileOf(of) == FileOf(from))
                    sameFile = true;
                if (RankOf(of) == RankOf(from))
                    sameRank = true;
            }
            // The file is preferred: knights on b1 and f3 that both reach d2 give "Nbd2". Rooks on
            // a1 and a5 share the file, so a move to a3 gives "R1a3". The full square is used only
            // when other pieces share both file and rank.
            if (other) {
                if (!sameFile)
                    s += char('a' + FileOf(from));
                else if (!sameRank)
                    s += char('1' + RankOf(from));
                else
                    s += SquareName(from);
            }
        }
        if (pos.IsCapture(m)) {
            if (pt == PAWN)
                s += char('a' + FileOf(from));
            s += 'x';
        }
        s += SquareName(to);
        if (KindOf(m) == PROMOTION) {
            s += '=';
            s += SAN_LETTERS[PromotionType(m)];
        }
    }
    pos.DoMove(m);
    // A check with no legal reply is mate. Stalemate gets no sign, because the side to move is not
    // in check.
    if (pos.InCheck())
        s += MoveList(pos).Size() ? "+" : "#";
    pos.UndoMove();
    return s;
}

Move ParseSan(Position& pos, const std::string& input) {
    std::string t;
    // Marks that do not identify the move are dropped here and from the generated text below, so
    // "e8=Q+" and "e8Q" compare equal. Case is kept, since "bc3" is a pawn capture and "Bc3" a
    // bishop move.
    for (char c : input)
        if (!std::strchr("+#!?x=", c))
            t += c;
    if (t == "0-0")
        t = "O-O";
    if (t == "0-0-0")
        t = "O-O-O";
    for (const ScoredMove& sm : MoveList(pos)) {
        Move m = sm.move;
        std::string san = MoveToSan(pos, m), plain;
        for (char c : san)
            if (!std::strchr("+#x=", c))
                plain += c;
        if (plain == t)
            return m;
    }
    // Over-specified or lower-case-promotion forms ("Ng1f3", "e8q"): match loosely.
    for (const ScoredMove& sm : MoveList(pos)) {
        // This pass runs only after no legal move matched exactly, so a loose reading cannot
        // displace a proper one.
        Move m = sm.move;
        std::string coord = MoveToCoordinate(m);
        PieceType pt = TypeOf(pos.PieceOn(FromSq(m)));
        std::string full = (pt == PAWN ? "" : std::string(1, SAN_LETTERS[pt])) + coord;
        std::string lower;
        for (char c : t)
            lower += char(std::tolower(static_cast<unsigned char>(c)));
        if (t == full || lower == coord)
            return m;
        if (pt == PAWN && KindOf(m) == PROMOTION) {
            std::string dest = SquareName(ToSq(m)) + PROMO_LETTERS[PromotionType(m)];
            std::string capt = std::string(1, char('a' + FileOf(FromSq(m)))) + dest;
            // A bare "e8q" stands only for the straight push; a capture must name its file, as in
            // "dxe8q", which has become "de8q" by now.
            if ((FileOf(FromSq(m)) == FileOf(ToSq(m)) && lower == dest) || lower == capt)
                return m;
        }
    }
    return MOVE_NONE;
}

}  // namespace chess
