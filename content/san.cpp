/*
 * Turns a written chess move into a from-to text and a move code, and keeps the position up to
 * date between moves. ResolveSan strips the marks, gathers candidates by piece geometry, plays
 * them on a copy of the board and drops those that leave the own king attacked; exactly one must
 * remain. PlayMove then applies that result to the same position, so a caller alternates the two
 * through a game. Squares run from 0 for a8 to 63 for h1, so white pawns move toward lower rows.
 */
#include "content/san.h"

#include <cstdlib>
#include <vector>

#include "core/board_rules.h"
#include "core/move_record.h"

namespace content {

namespace {

int Row(int sq) {
    return sq / 8;
}
int Col(int sq) {
    return sq % 8;
}
int Sq(int row, int col) {
    return row * 8 + col;
}

int KindOfLetter(char c) {
    switch (c) {
        case 'K':
            return kKingKind;
        case 'Q':
            return kQueenKind;
        case 'R':
            return kRookKind;
        case 'B':
            return kBishopKind;
        case 'N':
            return kKnightKind;
        default:
            return -1;
    }
}

struct Candidate {
    int from, to;
    int promotion;  // kind, -1 none
};

// Whether the piece on `from` moves to `to` by its kind's rule (pawns: pushes and captures,
// en passant included). Castling is handled by itself.
bool Reaches(const Position& pos, int from, int to) {
    const Board& b = pos.board;
    const int code = b[from];
    const bool black = IsBlackCode(code);
    const int target = b[to];
    if (target != kEmpty && IsBlackCode(target) == black)
        return false;
    const int dr = Row(to) - Row(from), dc = Col(to) - Col(from);
    // Pawns get 10 added so that they land on a case of their own, apart from the piece kinds.
    switch (IndexFromPiece(code) + (code == kWhitePawn || code == kBlackPawn ? 10 : 0)) {
        case 10: {  // pawn
            const int step = black ? 1 : -1;
            if (dc == 0 && target == kEmpty) {
                if (dr == step)
                    return true;
                const int startRow = black ? 1 : 6;
                // Two steps need the start row and an empty square between: e2 is 52 and e4 is 36,
                // so dr is -2 and e3, 44, must be empty.
                return dr == 2 * step && Row(from) == startRow &&
                       b[Sq(Row(from) + step, Col(from))] == kEmpty;
            }
            if (std::abs(dc) == 1 && dr == step)
                return target != kEmpty || to == pos.enPassant;
            return false;
        }
        case kKnightKind:
            return (std::abs(dr) == 1 && std::abs(dc) == 2) ||
                   (std::abs(dr) == 2 && std::abs(dc) == 1);
        case kKingKind:
            return std::abs(dr) <= 1 && std::abs(dc) <= 1 && (dr || dc);
        case kRookKind:
            return (dr == 0) != (dc == 0) && IsLineClear(b, Row(from), Col(from), Row(to), Col(to));
        case kBishopKind:
            return dr && std::abs(dr) == std::abs(dc) &&
                   IsLineClear(b, Row(from), Col(from), Row(to), Col(to));
        case kQueenKind:
            return (dr || dc) && (dr == 0 || dc == 0 || std::abs(dr) == std::abs(dc)) &&
                   IsLineClear(b, Row(from), Col(from), Row(to), Col(to));
    }
    return false;
}

std::string MoveText(int from, int to) {
    return {FileCharOf(from), RankCharOf(from), FileCharOf(to), RankCharOf(to)};
}

// The position after the move, by the program's own move rules (MoveRecord), so the board the
// generator checks is the board the tree will hold.
Board After(const Board& before, const std::string& text, int code) {
    MoveRecord prev{}, node{};
    prev.board = before;
    node.InitFromMove(text.c_str(), prev, code);
    return node.board;
}

bool SquareAttacked(const Board& board, int sq, bool byBlack) {
    // Put a king of the other colour there on a copy and ask the king test.
    Board b = board;
    // The old king goes first, so the copy holds one king of that colour and the old one does not
    // shield the squares behind it.
    for (auto& c : b.sq)
        if (c == (byBlack ? kWhiteKing : kBlackKing))
            c = kEmpty;
    b[sq] = byBlack ? kWhiteKing : kBlackKing;
    return IsKingAttacked(b, !byBlack);
}

}  // namespace

// *move is written on success and left alone on failure, while every failing path writes *error,
// so both pointers must be valid.
bool ResolveSan(const Position& pos, std::string_view san, ResolvedMove* move, std::string* error) {
    std::string s(san);
    bool markCheck = false, markMate = false;
    while (!s.empty() &&
           (s.back() == '+' || s.back() == '#' || s.back() == '!' || s.back() == '?')) {
        markCheck |= s.back() == '+';
        markMate |= s.back() == '#';
        s.pop_back();
    }
    const bool black = !pos.whiteToMove;
    std::vector<Candidate> found;
    bool capture = false;
    if (s == "O-O" || s == "0-0" || s == "O-O-O" || s == "0-0-0") {
        const bool longSide = s.size() == 5;
        const int row = black ? 0 : 7;
        // Picks the castling bit: Black's long side gives 2 + 1 = 3, bit 3 of Position::castling.
        const int right = (black ? 2 : 0) + (longSide ? 1 : 0);
        const int king = black ? kBlackKing : kWhiteKing, rook = black ? kBlackRook : kWhiteRook;
        const int rookCol = longSide ? 0 : 7;
        bool ok = (pos.castling >> right & 1) && pos.board[Sq(row, 4)] == king &&
                  pos.board[Sq(row, rookCol)] == rook &&
                  IsLineClear(pos.board, row, 4, row, rookCol);
        // The king may not stand on, cross or reach an attacked square. On the long side these are
        // the e, d and c files; the b file has to be empty but may be attacked.
        for (int c : {4, longSide ? 3 : 5, longSide ? 2 : 6})
            ok = ok && !SquareAttacked(pos.board, Sq(row, c), !black);
        if (ok)
            found.push_back({Sq(row, 4), Sq(row, longSide ? 2 : 6), -1});
    } else {
        int promotion = -1;
        const auto eq = s.find('=');
        if (eq != std::string::npos) {
            if (eq + 2 != s.size() || KindOfLetter(s[eq + 1]) < 0 || s[eq + 1] == 'K') {
                *error = "bad promotion in \"" + std::string(san) + "\"";
                return false;
            }
            promotion = KindOfLetter(s[eq + 1]);
            s.resize(eq);
        }
        int kind = kPawnKind;
        bool pawn = true;
        // Piece letters are capitals and files are small letters, so "Bxc4" is a bishop's move and
        // "bxc4" a pawn's.
        if (!s.empty() && KindOfLetter(s[0]) >= 0) {
            kind = KindOfLetter(s[0]);
            pawn = false;
            s.erase(0, 1);
        }
        if (s.size() < 2 || !IsFileChar(s[s.size() - 2]) || !IsRankChar(s.back())) {
            *error = "\"" + std::string(san) + "\" is not a move";
            return false;
        }
        const int to = SquareIndex(s[s.size() - 2], s.back());
        s.resize(s.size() - 2);
        if (!s.empty() && s.back() == 'x') {
            capture = true;
            s.pop_back();
        }
        int fromFile = -1, fromRank = -1;
        // What is left tells the origin: "Nbd7" leaves "b", so fromFile is 1, and "R1e2" leaves
        // "1", so fromRank is row 7.
        for (char c : s) {
            if (IsFileChar(c))
                fromFile = c - 'a';
            else if (IsRankChar(c))
                fromRank = 8 - (c - '0');
            else {
                *error = "\"" + std::string(san) + "\" is not a move";
                return false;
            }
        }
        const int code = pawn ? (black ? kBlackPawn : kWhitePawn) : PieceFromIndex(black, kind);
        for (int from = 0; from < 64; ++from) {
            if (pos.board[from] != code || (fromFile >= 0 && Col(from) != fromFile) ||
                (fromRank >= 0 && Row(from) != fromRank) || !Reaches(pos, from, to))
                continue;
            const bool lastRow = Row(to) == (black ? 7 : 0);
            // A promotion is required on the last rank and refused elsewhere, so "e8" and "e4=Q"
            // both fail here when a pawn can reach the square.
            if (pawn && lastRow != (promotion >= 0)) {
                *error = "\"" + std::string(san) + "\": a pawn reaching the last rank must promote";
                return false;
            }
            found.push_back({from, to, pawn ? promotion : -1});
        }
        if (!pawn && promotion >= 0)
            found.clear();
    }
    // Legal only when the own king is not left in check.
    std::vector<ResolvedMove> legal;
    for (const auto& c : found) {
        ResolvedMove m;
        m.text = MoveText(c.from, c.to);
        // Indexed by piece kind; the zeros are kinds that a promotion cannot name.
        static const int codes[6] = {0, kCodePromoteRook,  kCodePromoteBishop, kCodePromoteQueen,
                                     0, kCodePromoteKnight};
        m.code = c.promotion >= 0 ? codes[c.promotion] : 0;
        // Pins are settled here: with two knights able to reach a square, one of them pinned, the
        // other remains as the single legal move and the text is not ambiguous.
        const Board after = After(pos.board, m.text, m.code);
        if (!IsKingAttacked(after, black))
            legal.push_back(m);
    }
    if (legal.size() != 1) {
        *error = "\"" + std::string(san) + "\" " +
                 (legal.empty() ? "is not a legal move" : "is ambiguous") + " here";
        return false;
    }
    ResolvedMove m = legal[0];
    const int to = SquareIndex(m.text[2], m.text[3]);
    // En passant lands on an empty square, so it counts as a capture when the mover is a pawn; a
    // knight going there takes nothing.
    const bool takes = pos.board[to] != kEmpty ||
                       (to == pos.enPassant && (pos.board[SquareIndex(m.text[0], m.text[1])] ==
                                                (black ? kBlackPawn : kWhitePawn)));
    if (capture != takes && m.text != "e1g1" && m.text != "e1c1" && m.text != "e8g8" &&
        m.text != "e8c8") {
        *error = "\"" + std::string(san) + "\" " + (capture ? "takes nothing" : "hides a capture");
        return false;
    }
    // The check code follows from this test and not from the '+', so a check written without its
    // mark still gets kCodeCheck.
    const bool gives = IsKingAttacked(After(pos.board, m.text, m.code), !black);
    if (markCheck && !gives) {
        *error = "\"" + std::string(san) + "\" gives no check";
        return false;
    }
    // One code per node: a promotion's piece wins over the check mark.
    if (m.code == 0)
        m.code = markMate ? kCodeMate : gives ? kCodeCheck : 0;
    *move = m;
    return true;
}

// The move has to come from ResolveSan on this same position, as nothing is checked again.
void PlayMove(Position* pos, const ResolvedMove& move) {
    const int from = SquareIndex(move.text[0], move.text[1]);
    const int to = SquareIndex(move.text[2], move.text[3]);
    const int piece = pos->board[from];
    pos->board = After(pos->board, move.text, move.code);
    pos->enPassant = -1;
    // The square passed over is recorded whether or not an enemy pawn can use it: e2e4 gives row
    // (4 + 6) / 2 = 5, column 4, which is e3.
    if ((piece == kWhitePawn || piece == kBlackPawn) && std::abs(Row(to) - Row(from)) == 2)
        pos->enPassant = Sq((Row(to) + Row(from)) / 2, Col(from));
    // Runs on both ends of the move, because a rook taken at home ends a right just as one that
    // leaves does. A rook going from h1 to h8 with rights 15 clears bits 0 and 2 and leaves 10.
    auto touch = [pos](int sq) {
        if (sq == Sq(7, 4))
            pos->castling &= ~3;
        if (sq == Sq(0, 4))
            pos->castling &= ~12;
        if (sq == Sq(7, 7))
            pos->castling &= ~1;
        if (sq == Sq(7, 0))
            pos->castling &= ~2;
        if (sq == Sq(0, 7))
            pos->castling &= ~4;
        if (sq == Sq(0, 0))
            pos->castling &= ~8;
    };
    touch(from);
    touch(to);
    pos->whiteToMove = !pos->whiteToMove;
}

}  // namespace content
