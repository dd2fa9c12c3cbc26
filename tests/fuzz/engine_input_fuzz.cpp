// The engines' input: any bytes, split into commands at zero bytes, handled by the protocol.
// Every level command is read for its limits; the game commands run with one-ply searches (the
// input's own levels, auto play and the benchmark would only make a run slow). Nothing the
// engine writes may hold a zero byte: the system reads replies as zero-terminated texts.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/protocol.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool inFolder = chdir(fuzz::Folder().c_str()) == 0;  // files of "<" and ">"
    fuzz::Check(inFolder, "no folder to work in");
    std::vector<std::string> tokens;
    chess::InputSplitter splitter;
    splitter.Feed(reinterpret_cast<const char*>(data), size, tokens);

    auto check = [](const std::string& text) {
        fuzz::Check(text.find('\0') == std::string::npos, "a zero byte in the engine's output");
    };
    chess::EngineProtocol engine(chess::EngineKind::QUEEN, 1 << 20, check, check);
    engine.Start();
    for (const std::string& t : tokens) {
        if (t[0] == 'l') {
            chess::Level level;
            if (chess::ParseLevel(t, &level)) {
                const chess::SearchLimits l =
                    chess::LevelLimits(level, chess::EngineKind::KING, 3600);
                fuzz::Check(l.softMs >= 0 && l.hardMs >= 0, "negative time limits");
                continue;
            }
        }
        if (t == "a" || t == "e")
            continue;
        engine.Handle("ld1");  // again: a new game ("b") resets the level
        if (!engine.Handle(t))
            break;
        engine.WaitIdle();
    }
    engine.WaitIdle();
    return 0;
}
