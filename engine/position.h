// Position: the board, the side to move, castling, en passant, the fifty-move counter and the
// key history needed for repetitions. DoMove/UndoMove restore exactly the same state.
#pragma once

#include <string>
#include <vector>

#include "engine/bitboard.h"

namespace chess {

namespace Zobrist {
extern Key psq[PIECE_NB][SQUARE_NB];
extern Key enpassant[8];
extern Key castling[CASTLING_RIGHT_NB];
extern Key side;
}  // namespace Zobrist

// What DoMove changes beyond the board, kept on a stack so UndoMove can restore it.
struct StateInfo {
    Key key;
    int castlingRights;
    Square epSquare;
    int rule50;
    int pliesFromNull;
    Piece captured;
    Bitboard checkers;
    Move move;
};

// How a game stands for the side to move.
enum class GameStatus { ONGOING, CHECKMATE, STALEMATE, FIFTY_MOVES, REPETITION, INSUFFICIENT };

class Position {
  public:
    Position();

    // Setting up
    // Sets the position from FEN; returns false (leaving the position unchanged) and a
    // reason when the text is not a valid position.
    bool SetFen(const std::string& fen, std::string* error = nullptr);
    void SetStart();
    std::string Fen() const;
    static const char* START_FEN;

    // Board queries
    Piece PieceOn(Square s) const { return board[s]; }
    bool Empty(Square s) const { return board[s] == NO_PIECE; }
    Bitboard Pieces() const { return byType[0]; }
    Bitboard Pieces(PieceType pt) const { return byType[pt]; }
    Bitboard Pieces(PieceType a, PieceType b) const { return byType[a] | byType[b]; }
    Bitboard Pieces(Color c) const { return byColor[c]; }
    Bitboard Pieces(Color c, PieceType pt) const { return byColor[c] & byType[pt]; }
    Bitboard Pieces(Color c, PieceType a, PieceType b) const {
        return byColor[c] & (byType[a] | byType[b]);
    }
    // (masked so that a board without that king, which SetFen refuses, stays in range)
    Square KingSquare(Color c) const { return Square(Lsb(Pieces(c, KING)) & 63); }
    Color SideToMove() const { return sideToMove; }
    int CastlingRights() const { return st().castlingRights; }
    Square EpSquare() const { return st().epSquare; }
    int Rule50() const { return st().rule50; }
    Key GetKey() const { return st().key; }
    Bitboard Checkers() const { return st().checkers; }
    bool InCheck() const { return st().checkers != 0; }
    int GamePly() const { return gamePly; }
    // Number of plies played since the position was set up (what UndoMove can take back).
    int HistoryLength() const { return int(states.size()) - 1; }
    Move LastMove() const { return st().move; }
    Piece CapturedPiece() const { return st().captured; }

    // Attacks
    Bitboard AttackersTo(Square s, Bitboard occupied) const;
    bool Attacked(Square s, Color by) const;
    // Pieces of colour c that shield their own king from a slider (moving them may expose it).
    Bitboard Pinned(Color c) const;

    // Move properties
    // Whether a pseudo-legal move leaves the mover's king safe.
    bool Legal(Move m, Bitboard pinned) const;
    bool IsCapture(Move m) const {
        return (!Empty(ToSq(m)) && KindOf(m) != CASTLING) || KindOf(m) == EN_PASSANT;
    }
    bool IsCaptureOrPromotion(Move m) const { return IsCapture(m) || KindOf(m) == PROMOTION; }
    // Whether a legal move checks the opponent's king (found without playing it, but for
    // castling, en passant and promotions).
    bool GivesCheck(Move m);

    // Doing and undoing moves
    void DoMove(Move m);
    void UndoMove();
    void DoNullMove();
    void UndoNullMove();

    // Draws and game end
    // A repetition of the current position since the last irreversible move: twice when
    // `countTwofold` (used inside the search), three times otherwise.
    bool IsRepetition(bool countTwofold) const;
    bool InsufficientMaterial() const;
    GameStatus Status();

    // Debug self-check of every incremental field.
    bool IsOk() const;

  private:
    void PutPiece(Piece p, Square s);
    void RemovePiece(Square s);
    void MovePiece(Square from, Square to);
    Key ComputeKey() const;
    void Clear();
    const StateInfo& st() const { return states.back(); }
    StateInfo& st() { return states.back(); }

    Piece board[SQUARE_NB];
    Bitboard byType[PIECE_TYPE_NB];
    Bitboard byColor[COLOR_NB];
    Color sideToMove;
    int gamePly;
    int castlingMask[SQUARE_NB];
    std::vector<StateInfo> states;
};

}  // namespace chess
