// The engine's replies as the system's reply readers take them (zero-terminated texts, line by
// line): the move of a HUM or COMP reply built into a node, the "#It" score lines, the speed
// figure, and a status line with a text board dump. The pipe draining around them is left out:
// its loop waits for the engine process, and this target has none.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/engine.h"
#include "core/move_record.h"
#include "core/notation.h"
#include "core/player.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The readers take what the pipe gave up to its first zero byte.
    const std::string reply(reinterpret_cast<const char*>(data),
                            strnlen(reinterpret_cast<const char*>(data), size));
    MoveRecord before{};
    before.Init(StartingBoard());

    char move[5] = {};
    if (ReadReplyMove(reply.c_str(), move)) {
        MoveRecord node{};
        node.InitFromReply(move, reply.c_str(), before);
        fuzz::Check(std::strlen(node.GetMoveText()) <= 4, "a move text past its field");
        std::vector<char> line(reply.begin(), reply.end());
        line.resize(line.size() + 16, '\0');
        FormatEngineMoveSan(move, line.data(), line.size(), before);
        fuzz::Check(std::memchr(line.data(), 0, line.size()) != nullptr,
                    "an unterminated notation");
    }
    FindReplyMove(reply.c_str());
    ParseNodesPerSecond(reply.c_str());

    // Line by line, as the score readers walk a reply.
    std::size_t at = 0;
    while (at <= reply.size()) {
        std::size_t nl = reply.find('\n', at);
        const std::string line =
            reply.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
        float score = 0;
        char pv[128];
        if (ParseScoreLine(line.c_str(), &score, pv))
            fuzz::Check(std::memchr(pv, 0, sizeof pv) != nullptr, "an unterminated variation");
        EnginePlayer::ParseScore(line.c_str());
        if (nl == std::string::npos)
            break;
        at = nl + 1;
    }

    // A status line and the board dump after it.
    const std::size_t nl = reply.find('\n');
    if (nl != std::string::npos) {
        MoveRecord node{};
        node.InitFromText(reply.substr(0, nl).c_str(), std::string_view(reply).substr(nl + 1),
                          before.board);
        Board board = EmptyBoard();
        ParseTextBoard(board, std::string_view(reply).substr(nl + 1));
    }
    return 0;
}
