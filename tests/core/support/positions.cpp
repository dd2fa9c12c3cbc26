/*
 * Converts piece lists into boards and move records, and a board back into text.
 */
#include "support/positions.h"

#include <cctype>
#include <cstring>
#include <sstream>

Board BoardOf(const std::string& pieces) {
    Board board = EmptyBoard();
    std::istringstream in(pieces);
    std::string item;
    const std::string kinds = "prbqkn";
    while (in >> item) {
        // Case gives the colour and the place in `kinds` the piece index, so "Nf3" is a white
        // piece of index 5. Every item needs a letter from `kinds`, then a file and a rank.
        const bool white = std::isupper(static_cast<unsigned char>(item[0]));
        const int kind = int(kinds.find(char(std::tolower(item[0]))));
        board[SquareIndex(item[1], item[2])] = std::int8_t(PieceFromIndex(!white, kind));
    }
    return board;
}

MoveRecord NodeOf(const std::string& pieces) {
    MoveRecord node;
    node.Init(BoardOf(pieces));
    return node;
}

std::string TextBoardOf(const Board& board) {
    std::string text;
    const std::string white = "PRBQKN", black = "prbqkn";
    for (int row = 0; row < 8; ++row) {
        for (int col = 0; col < 8; ++col) {
            const int code = board[row * 8 + col];
            if (code == kEmpty)
                text += "---";
            else if (IsWhiteCode(code))
                text += std::string("W") + white[IndexFromPiece(code)] + "-";
            else
                text += std::string("b") + black[IndexFromPiece(code)] + "-";
        }
        // Eight cells of 3 characters and the LF make 25 a row, 200 in all.
        text += '\n';
    }
    return text;
}
