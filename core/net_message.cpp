/*
 * Converts a NetMessage to and from its fixed 1084-byte record one byte at a time, so struct
 * padding and the host's byte order stay off the wire. Write and Read share one set of offsets and
 * name the ten clock fields in the same order, so a change in one needs the same change in the
 * other. Read also ends the text with a zero, since a peer's bytes may lack one.
 */
#include "core/net_message.h"

#include <cstring>

namespace {

void Put32(std::uint8_t* p, std::int32_t v) {
    const auto u = std::uint32_t(v);
    p[0] = std::uint8_t(u);
    p[1] = std::uint8_t(u >> 8);
    p[2] = std::uint8_t(u >> 16);
    p[3] = std::uint8_t(u >> 24);
}

std::int32_t Get32(const std::uint8_t* p) {
    return std::int32_t(std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                        std::uint32_t(p[3]) << 24);
}

// The fields' offsets in the record.
constexpr std::size_t kArgument = 4, kTimes = 8, kMove = 48, kPromotion = 53, kSpare = 55,
                      kText = 58;
// The text is the last field: 58 + 1026 = 1084.
static_assert(kText + NetMessage::kTextBytes == NetMessage::kSize);

}  // namespace

void NetMessage::Write(std::uint8_t out[kSize]) const {
    // Bytes 2 and 3 belong to no field; without this they would carry stack contents to the peer.
    std::memset(out, 0, kSize);
    out[0] = std::uint8_t(type);
    out[1] = std::uint8_t(type >> 8);
    Put32(out + kArgument, argument);
    const std::int32_t clock[10] = {whiteTime, blackTime, period1, period2, period3,
                                    increment, mode,      moves1,  moves2,  moves3};
    for (int i = 0; i < 10; ++i)
        Put32(out + kTimes + 4 * i, clock[i]);
    std::memcpy(out + kMove, move, sizeof move);
    std::memcpy(out + kPromotion, promotion, sizeof promotion);
    std::memcpy(out + kSpare, spare, sizeof spare);
    std::memcpy(out + kText, text, sizeof text);
}

void NetMessage::Read(const std::uint8_t in[kSize]) {
    type = std::uint16_t(in[0] | in[1] << 8);
    argument = Get32(in + kArgument);
    std::int32_t* clock[10] = {&whiteTime, &blackTime, &period1, &period2, &period3,
                               &increment, &mode,      &moves1,  &moves2,  &moves3};
    for (int i = 0; i < 10; ++i)
        *clock[i] = Get32(in + kTimes + 4 * i);
    std::memcpy(move, in + kMove, sizeof move);
    std::memcpy(promotion, in + kPromotion, sizeof promotion);
    std::memcpy(spare, in + kSpare, sizeof spare);
    std::memcpy(text, in + kText, sizeof text);
    text[kTextBytes - 1] = 0;
}
