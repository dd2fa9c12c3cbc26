// Lip-sync records (".rls"): the speech clip a talking character says and the mouth rows it
// shows meanwhile, each for a number of ticks of 1/60 s. Member "<id>.rls" of a lip-sync
// archive ("syncf.bag", then "sync.bag", in the install folder).
//
// Layout (little-endian, packed): u16 clip id (the clip "<id>", 0: no voice, the mouth still
// follows its rows); u16 rest row (kKeepRest keeps the rest row shown so far); u16 N >= 1;
// N entries { u16 mouth row (kRestRow: the rest row), u16 duration in ticks }.
//
// The talking sprite reads records and the data generator writes them, both through here.
// Records are outside input: Parse refuses one whose count is 0 or that is shorter than its
// count says, so no reader passes its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lipsync {

constexpr std::uint16_t kKeepRest = 0xFFFF;
constexpr std::uint16_t kRestRow = 0xFFFF;
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 4;
// Ticks per second of the durations.
constexpr int kTicksPerSecond = 60;

struct Entry {
    std::uint16_t row = 0;
    std::uint16_t ticks = 0;
    bool operator==(const Entry&) const = default;
};

struct Record {
    std::uint16_t clip = 0;
    std::uint16_t rest = kKeepRest;
    std::vector<Entry> entries;
    bool operator==(const Record&) const = default;
};

// "%d.rls" of the speech id.
std::string MemberName(int speechId);
// The record's bytes: 6 + 4 x N of them.
std::vector<std::uint8_t> Write(const Record& record);
// The size the header claims (6 + 4 x N), or 0 when the header is incomplete or N is 0.
std::size_t ClaimedSize(const std::uint8_t* bytes, std::size_t size);
// False (record untouched) for a record that ClaimedSize refuses or that is shorter than it
// claims; bytes past the claimed size are ignored.
bool Parse(const std::uint8_t* bytes, std::size_t size, Record* record);

// Field readers over a record image that ClaimedSize accepted.
std::uint16_t ReadU16(const std::uint8_t* bytes, std::size_t offset);
inline std::uint16_t ClipOf(const std::uint8_t* r) {
    return ReadU16(r, 0);
}
inline std::uint16_t RestOf(const std::uint8_t* r) {
    return ReadU16(r, 2);
}
inline std::uint16_t CountOf(const std::uint8_t* r) {
    return ReadU16(r, 4);
}
inline std::uint16_t RowOf(const std::uint8_t* r, int i) {
    return ReadU16(r, kHeaderSize + kEntrySize * std::size_t(i));
}
inline std::uint16_t TicksOf(const std::uint8_t* r, int i) {
    return ReadU16(r, kHeaderSize + kEntrySize * std::size_t(i) + 2);
}

}  // namespace lipsync
