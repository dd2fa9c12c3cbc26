// PGN files read by "<name": a game that is read writes back as coordinate moves without a
// zero byte, and as PGN that reads back to the same start, moves and result.
#include <cstddef>
#include <cstdint>

#include "engine/pgn.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    chess::PgnGame game;
    if (!chess::ReadPgn(fuzz::Text(data, size), game))
        return 0;
    fuzz::Check(chess::WriteCoordinateMoves(game.moves).find('\0') == std::string::npos,
                "a zero byte in written moves");
    chess::PgnGame again;
    fuzz::Check(chess::ReadPgn(chess::WritePgn(game), again), "a written PGN does not read back");
    fuzz::Check(
        again.moves == game.moves && again.startFen == game.startFen && again.result == game.result,
        "a written PGN reads back another game");
    return 0;
}
