// The position file "zuzuza.epd" read by "{": whatever it holds, the engine's take-back board,
// its PGN and its coordinate moves hold no zero byte, and a PGN it writes reads back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/protocol.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool inFolder = chdir(fuzz::Folder().c_str()) == 0;
    fuzz::Check(inFolder, "no folder to work in");
    fuzz::WriteFile("zuzuza.epd", data, size);
    std::string replies;
    auto keep = [&replies](const std::string& text) { replies += text; };
    chess::EngineProtocol engine(chess::EngineKind::QUEEN, 1 << 20, keep, keep);
    engine.Start();
    for (const char* command : {"r", "{", "t", ">game.pgn", ">tempnew.tmp", "n", "<game.pgn"})
        engine.Handle(command);
    engine.WaitIdle();
    fuzz::Check(replies.find('\0') == std::string::npos, "a zero byte in a reply");
    const std::string pgn = fuzz::ReadFile(fuzz::Folder() + "game.pgn");
    fuzz::Check(pgn.find('\0') == std::string::npos, "a zero byte in the written PGN");
    fuzz::Check(fuzz::ReadFile(fuzz::Folder() + "tempnew.tmp").find('\0') == std::string::npos,
                "a zero byte in the written moves");
    return 0;
}
