// FEN texts (the position file's placement, a PGN [FEN] tag): a position that is taken is
// sound, writes back without a zero byte, reads back the same, and plays its legal moves.
#include <cstddef>
#include <cstdint>

#include "engine/movegen.h"
#include "engine/position.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    chess::Position pos;
    if (!pos.SetFen(fuzz::Text(data, size)))
        return 0;
    const std::string fen = pos.Fen();
    fuzz::Check(fen.find('\0') == std::string::npos, "a zero byte in a written FEN");
    fuzz::Check(pos.IsOk(), "a taken position is not sound");
    chess::Position again;
    fuzz::Check(again.SetFen(fen) && again.Fen() == fen, "a written FEN does not read back");
    for (const chess::ScoredMove& m : chess::MoveList(pos)) {
        pos.DoMove(m.move);
        chess::MoveList replies(pos);
        pos.UndoMove();
    }
    fuzz::Check(pos.Fen() == fen, "moves played and taken back changed the position");
    return 0;
}
