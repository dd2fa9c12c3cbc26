// The record that two programs exchange in a network game, and the network component's entry
// points as the program calls them.
#pragma once

#include <cstddef>
#include <cstdint>

// Record types.
enum NetRecordType : std::uint16_t {
    kNetNo = 0,        // the answer no to a request
    kNetMove = 1,      // a move
    kNetResign = 14,   // a resignation
    kNetRequest = 17,  // a request to the peer (a draw offer)
    kNetComment = 20,  // a comment on a ply
    kNetChat = 22,     // a chat line
    kNetTakeBack = 27,
    kNetTakeBackYes = 28,
    kNetRequestYes = 256,
};

// The 1084-byte record, little-endian on the wire. Read and Write convert it byte by byte.
struct NetMessage {
    static constexpr std::size_t kSize = 1084;
    static constexpr std::size_t kTextBytes = 1026;

    std::uint16_t type = 0;
    std::int32_t argument = 0;                  // a comment's ply or a chat line's remark index
    std::int32_t whiteTime = 0, blackTime = 0;  // remaining whole seconds
    std::int32_t period1 = 0, period2 = 0, period3 = 0, increment = 0;
    std::int32_t mode = 0;
    std::int32_t moves1 = 0, moves2 = 0, moves3 = 0;
    char move[5] = {};       // four move characters and a zero
    char promotion[2] = {};  // a letter and a zero
    char spare[3] = {};      // not used (the request filler runs into it)
    char text[kTextBytes] = {};

    void Write(std::uint8_t out[kSize]) const;
    // Reads a record from a peer; the text's last byte is forced to zero.
    void Read(const std::uint8_t in[kSize]);
};

// The network component's functions, found by name in its library.
struct NetFunctions {
    int (*initialize)(char* address, int port, int role) = nullptr;
    int (*gameStatus)(int zero) = nullptr;
    int (*playerStatus)(int side) = nullptr;
    int (*myNumber)() = nullptr;
    int (*playerName)(int player, char* buffer) = nullptr;
    int (*send)(const void* record, int size) = nullptr;
    int (*peek)(void* record, int size, int side) = nullptr;
    int (*recv)(void* record, int value, int side) = nullptr;
    void (*gameClose)() = nullptr;
    void (*closeDll)() = nullptr;
};
