// Builds RIFF WAVE images in memory for the sound tests (header only: the media tests use it
// too).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace testwave {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& b, std::uint32_t v) {
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}
inline void PutU32(Bytes& b, std::uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}
inline void PutId(Bytes& b, const char* id) {
    b.insert(b.end(), id, id + 4);
}

// A chunk: id, size, data, and the pad byte after odd-sized data.
inline Bytes Chunk(const char* id, const Bytes& data) {
    Bytes b;
    PutId(b, id);
    PutU32(b, std::uint32_t(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    if (data.size() & 1)
        b.push_back(0);
    return b;
}

// The 16-byte PCM "fmt " body.
inline Bytes PcmFormat(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate) {
    Bytes b;
    PutU16(b, 1);
    PutU16(b, channels);
    PutU32(b, rate);
    PutU32(b, rate * channels * bits / 8);
    PutU16(b, channels * bits / 8);
    PutU16(b, bits);
    return b;
}

// "RIFF" <size> "WAVE" followed by the given chunks.
inline Bytes Riff(const std::vector<Bytes>& chunks, const char* form = "WAVE") {
    Bytes body;
    PutId(body, form);
    for (const Bytes& c : chunks)
        body.insert(body.end(), c.begin(), c.end());
    return Chunk("RIFF", body);
}

inline Bytes Wave(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
                  const Bytes& samples) {
    return Riff({Chunk("fmt ", PcmFormat(channels, bits, rate)), Chunk("data", samples)});
}

// Little-endian bytes of 16-bit samples.
inline Bytes Pcm16(const std::vector<std::int16_t>& samples) {
    Bytes b;
    for (std::int16_t s : samples)
        PutU16(b, std::uint16_t(s));
    return b;
}

// A mono 16-bit clip of `frames` frames of one constant value.
inline Bytes ConstantWave(std::uint32_t rate, std::size_t frames, std::int16_t value = 10000) {
    return Wave(1, 16, rate, Pcm16(std::vector<std::int16_t>(frames, value)));
}

}  // namespace testwave
