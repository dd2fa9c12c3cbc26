/*
 * Sets up what the board tests run on: an application over temporary folders, message boxes
 * answered without a user, and a view filled with sprites. StartFrom clears the old sprites,
 * writes the position into the line's root node, then has AddSprite enter each piece in both the
 * view's array and its piece list.
 */
#include "support/board_fixtures.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "board/chess_piece.h"
#include "core/board.h"
#include "core/game_flow.h"
#include "core/move_record.h"
#include "platform/afx/msgbox.h"

namespace board_test {

BoardApp::BoardApp(const std::string& dataFolder) : sound(new RecordingSound) {
    tree.MakeFolder("install");
    tree.MakeFolder("data");
    install = tree.Path("install/");
    data = dataFolder.empty() ? tree.Path("data/") : dataFolder;
    app.m_installFolder = strdup(install.c_str());
    std::snprintf(app.m_dataFolder, sizeof app.m_dataFolder, "%s", data.c_str());
    app.m_pSound = sound;
    app.m_settings[core::kSetAnimateMoves] = 1;
}

BoardApp::~BoardApp() = default;

std::string StageFolder() {
    const char* stage = std::getenv("KESTRIX_STAGE");
    // The variable alone is not enough: without disc1/tiles.bag the stage counts as not made.
    if (!stage || !std::filesystem::exists(std::string(stage) + "/disc1/tiles.bag"))
        return "";
    return stage;
}

BoxCounter::BoxCounter() {
    // The callback captures this, so the destructor has to clear it; no earlier responder is
    // restored.
    win::SetMessageBoxResponder([this](const std::string&, UINT) {
        ++count;
        return IDOK;
    });
}

BoxCounter::~BoxCounter() {
    win::SetMessageBoxResponder(nullptr);
}

namespace {

void AddSprite(CChessBdView& view, BoardGeometry& geometry, int i, int code, char rank, char file,
               BOOL onBoard) {
    auto* piece = new CChessPiece(&geometry);
    piece->SetView(&view);
    // Folds white codes onto the black ones, so one comparison catches pawns of both colours.
    const int black = code > kWhiteOffset ? code - kWhiteOffset : code;
    const int kind = black == kBlackPawn ? kPawnKind : IndexFromPiece(code);
    piece->Setup(IsBlackCode(code) ? 1 : 0, WORD(kind), rank, file, onBoard, FALSE);
    if (!onBoard)
        piece->TakeOffBoard();
    view.m_pieces[i] = piece;
    view.m_pieceList.Insert(piece);
}

}  // namespace

void StartFrom(CChessBdView& view, BoardGeometry& geometry, std::initializer_list<Piece> pieces) {
    for (CChessPiece*& piece : view.m_pieces) {
        // The list holds the same pointer, so it must let go before the delete.
        if (piece)
            view.m_pieceList.Remove(piece);
        delete piece;
        piece = nullptr;
    }
    Board board;
    std::memset(board.sq, kEmpty, sizeof board.sq);
    for (const Piece& p : pieces)
        board[SquareIndex(p.file, p.rank)] = std::int8_t(p.code);
    GetLineNode(0)->board = board;
    int i = 0;
    for (const Piece& p : pieces)
        AddSprite(view, geometry, i++, p.code, p.rank, p.file, TRUE);
    // Given two pieces, slots 2 to 31 become off-board spares, leaving none of the 32 null.
    for (; i < 32; ++i)
        AddSprite(view, geometry, i, kWhitePawn, '0', 'z', FALSE);
}

}  // namespace board_test
