// What a careless or hostile peer sends a hosting program, byte by byte on the wire: the rows that
// the program's end-to-end run and the network flow's unit run both go through.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace peer_garbage {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kHelloBytes = 24;
constexpr std::size_t kRecordBytes = 1084;
constexpr int kMove = 1, kComment = 20, kChat = 22;

inline void PutU32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(v >> (8 * i));
}

// The guest's hello: "KXNW", version 1, the player number, a zero-ended name.
inline Bytes Hello(int number = 1, const char* name = "Remote") {
    Bytes h(kHelloBytes, 0);
    std::memcpy(h.data(), "KXNW", 4);
    h[4] = 1;
    h[6] = std::uint8_t(number);
    std::memcpy(h.data() + 8, name, std::strlen(name));
    return h;
}

// A record's fields; times of -1 are out of range, so such a record carries no clock.
struct Fields {
    int type = kMove;
    const char* move = "";  // up to five bytes, copied as they stand
    std::string text;
    int argument = 0;
    int mode = 0;
    int whiteTime = -1;
    int blackTime = -1;
    bool textWithoutZero = false;  // the whole text field filled with 'x'
};

// The record framed: its length, then its 1084 bytes.
inline Bytes Frame(const Fields& f, std::uint32_t length = kRecordBytes) {
    Bytes b(4 + kRecordBytes, 0);
    PutU32(b, 0, length);
    std::uint8_t* r = b.data() + 4;
    r[0] = std::uint8_t(f.type);
    r[1] = std::uint8_t(f.type >> 8);
    PutU32(b, 4 + 4, std::uint32_t(f.argument));
    PutU32(b, 4 + 8, std::uint32_t(f.whiteTime));
    PutU32(b, 4 + 12, std::uint32_t(f.blackTime));
    PutU32(b, 4 + 32, std::uint32_t(f.mode));
    std::memcpy(r + 48, f.move, std::min<std::size_t>(std::strlen(f.move), 5));
    if (f.textWithoutZero)
        std::memset(r + 58, 'x', kRecordBytes - 58);
    else
        std::memcpy(r + 58, f.text.data(), std::min<std::size_t>(f.text.size(), 1025));
    return b;
}

// The hello followed by `frame`, as one write.
inline Bytes HelloThen(const Bytes& frame) {
    Bytes out = Hello();
    out.resize(kHelloBytes + frame.size());
    std::copy(frame.begin(), frame.end(), out.begin() + kHelloBytes);
    return out;
}

// Refused before the game: what the guest sends in one write once connected (nothing: no hello,
// which the host waits 10 s for). Each ends the connection with a protocol error.
struct Refused {
    const char* name;
    Bytes bytes;
};
inline std::vector<Refused> RefusedBeforeTheGame() {
    Bytes magic = Hello(), version = Hello(), number = Hello(0), name = Hello();
    magic[0] = 'X';
    version[4] = 2;
    std::memset(name.data() + 8, 'a', 16);
    return {{"a bad magic", magic},
            {"a wrong version", version},
            {"the same player number", number},
            {"an unterminated name", name},
            {"a length other than 1084", HelloThen(Frame(Fields{}, 1083))},
            {"no hello", {}}};
}

// Sent during the game, after the host's first move: the game goes on without them. The chat
// lines show in an open chat dialog as "Remote: <text>".
struct Ignored {
    const char* name;
    Fields fields;
};
inline std::vector<Ignored> IgnoredDuringTheGame() {
    Fields unknown, farComment, clock, longText;
    unknown.type = 77;
    farComment.type = kComment;
    farComment.text = "far away";
    farComment.argument = 5000;
    clock.type = kChat;
    clock.text = "mode nine";
    clock.mode = 9;
    clock.whiteTime = clock.blackTime = -5;
    longText.type = kChat;
    longText.textWithoutZero = true;
    return {{"type 77", unknown},
            {"a comment on ply 5000", farComment},
            {"clock mode 9 and a negative time", clock},
            {"a text with no zero", longText}};
}
// What the host's chat shows of those, in order: the clock's line, then the text cut at its
// last byte.
inline std::vector<std::string> IgnoredChatLines() {
    return {"Remote: mode nine", "Remote: " + std::string(kRecordBytes - 58 - 1, 'x')};
}

// The peer's answer to 1. e4 that ends the game with "The other player's move was refused".
inline std::vector<std::string> RefusedMoves() {
    return {"e9e4", std::string("e2\r\n"), "e2e5"};
}

}  // namespace peer_garbage
