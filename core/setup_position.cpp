/*
 * Turns a board into the one-line position text and writes it to disk, and separately counts
 * pieces to judge the position. The writer does not run the check, so a caller has to call
 * CheckSetupBoard first and go on only when it gives 0. No state is kept between calls.
 */
#include "core/setup_position.h"

#include <cstdio>

#include "resources/string_ids.h"

namespace {

char PieceLetter(int code) {
    switch (code) {
        case kWhiteKing:
            return 'K';
        case kWhiteQueen:
            return 'Q';
        case kWhiteRook:
            return 'R';
        case kWhiteBishop:
            return 'B';
        case kWhiteKnight:
            return 'N';
        case kWhitePawn:
            return 'P';
        case kBlackKing:
            return 'k';
        case kBlackQueen:
            return 'q';
        case kBlackRook:
            return 'r';
        case kBlackBishop:
            return 'b';
        case kBlackKnight:
            return 'n';
        case kBlackPawn:
            return 'p';
        default:
            return 'z';
    }
}

}  // namespace

std::string SetupPositionLine(const Board& board, int side) {
    std::string placement;
    for (int row = 0; row < 8; ++row) {
        if (row)
            placement += '/';
        // The run starts again in each row, so it never crosses a slash and never passes 8, which
        // keeps it to one digit.
        int empty = 0;
        for (int column = 0; column < 8; ++column) {
            const int code = board[row * 8 + column];
            if (code == kEmpty) {
                ++empty;
                continue;
            }
            if (empty)
                placement += char('0' + empty);
            empty = 0;
            placement += PieceLetter(code);
        }
        // A run that reaches the edge has no piece after it to write it out. A lone white king in
        // column 4 gives "4K" inside the loop and the last 3 here: "4K3".
        if (empty)
            placement += char('0' + empty);
    }
    return "d8 v2 " + placement + (side ? " b" : " w") + " kqKQ - ; id mv 1;";
}

unsigned int CheckSetupBoard(const Board& board) {
    int whiteKings = 0, blackKings = 0, whiteQueens = 0, blackQueens = 0, occupied = 0;
    for (int i = 0; i < 64; ++i) {
        const int code = board[i];
        occupied += code != kEmpty;
        whiteKings += code == kWhiteKing;
        blackKings += code == kBlackKing;
        whiteQueens += code == kWhiteQueen;
        blackQueens += code == kBlackQueen;
    }
    // This test comes first, so an empty board reports missing kings and not too few pieces.
    if (!whiteKings || !blackKings)
        return kTextSetupNoKings;
    if (occupied < 3)
        return kTextSetupTooFew;
    if (whiteKings != blackKings)
        return kTextSetupKingCount;
    if (whiteQueens > 9 || blackQueens > 9)
        return kTextSetupTooManyQueens;
    return 0;
}

bool WriteSetupPositionFile(const std::string& path, const Board& board, int side) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const std::string text = SetupPositionLine(board, side);
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close runs even after a short write, and its result counts because buffered bytes may
    // only reach the disk then.
    return std::fclose(f) == 0 && written;
}
