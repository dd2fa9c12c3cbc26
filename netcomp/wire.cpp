/*
 * Builds the messages a side sends and checks the ones it receives, putting them together again
 * from pieces of any length. A reader first collects one hello; once TakeHello accepts it, the
 * bytes that follow are read as frames, a little-endian length and then a record. Finished records
 * wait in a queue. A bad hello, a wrong length or a full queue leaves the reader broken.
 */
#include "netcomp/wire.h"

#include <cstring>

namespace netcomp {

namespace {
constexpr char kMagic[4] = {'K', 'X', 'N', 'W'};

std::uint32_t ReadU32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
           std::uint32_t(p[3]) << 24;
}
}  // namespace

bool IsValidName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameChars)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

// The array starts zeroed and at most 14 characters go into the 16-byte name field, so the zero
// that TakeHello looks for is there.
std::array<std::uint8_t, kHelloSize> MakeHello(int number, const std::string& name) {
    std::array<std::uint8_t, kHelloSize> out{};
    std::memcpy(out.data(), kMagic, 4);
    out[4] = std::uint8_t(kWireVersion & 0xff);
    out[5] = std::uint8_t(kWireVersion >> 8);
    out[6] = std::uint8_t(number);
    out[7] = 0;
    std::memcpy(out.data() + 8, name.data(), std::min(name.size(), kMaxNameChars));
    return out;
}

std::array<std::uint8_t, 4 + kRecordSize> MakeFrame(const void* record) {
    std::array<std::uint8_t, 4 + kRecordSize> out{};
    // 1084 is 0x43c, so the prefix goes out as the bytes 3c 04 00 00.
    const std::uint32_t n = kRecordSize;
    out[0] = std::uint8_t(n);
    out[1] = std::uint8_t(n >> 8);
    out[2] = std::uint8_t(n >> 16);
    out[3] = std::uint8_t(n >> 24);
    std::memcpy(out.data() + 4, record, kRecordSize);
    return out;
}

bool WireReader::TakeHello() {
    const std::uint8_t* h = m_head;
    if (std::memcmp(h, kMagic, 4) != 0)
        return false;
    if ((h[4] | h[5] << 8) != kWireVersion)
        return false;
    if (h[6] != m_peerNumber)
        return false;
    const char* name = reinterpret_cast<const char*>(h + 8);
    // The search stops at the field's end, so a name without its zero is not read past m_head.
    const std::size_t len = strnlen(name, kNameBytes);
    if (len == kNameBytes)
        return false;  // not zero-ended
    const std::string text(name, len);
    if (!IsValidName(text))
        return false;
    m_peerName = text;
    return true;
}

bool WireReader::Feed(const std::uint8_t* data, std::size_t n) {
    while (n > 0) {
        if (m_state == kBroken)
            return false;
        if (m_state == kWantHello) {
            const std::size_t take = std::min(n, kHelloSize - m_headFill);
            std::memcpy(m_head + m_headFill, data, take);
            m_headFill += take;
            data += take;
            n -= take;
            if (m_headFill == kHelloSize) {
                // The length prefixes reuse m_head, so its fill count starts again at zero.
                m_headFill = 0;
                m_state = TakeHello() ? kRunning : kBroken;
            }
            continue;
        }
        if (!m_inRecord) {
            // A prefix can be split: two bytes that end one piece stay in m_head until the next
            // piece brings the other two.
            const std::size_t take = std::min(n, 4 - m_headFill);
            std::memcpy(m_head + m_headFill, data, take);
            m_headFill += take;
            data += take;
            n -= take;
            if (m_headFill == 4) {
                m_headFill = 0;
                if (ReadU32(m_head) != std::uint32_t(kRecordSize)) {
                    m_state = kBroken;
                    return false;
                }
                m_inRecord = true;
                m_recordFill = 0;
            }
            continue;
        }
        const std::size_t take = std::min(n, std::size_t(kRecordSize) - m_recordFill);
        std::memcpy(m_current.data() + m_recordFill, data, take);
        m_recordFill += take;
        data += take;
        n -= take;
        if (m_recordFill == std::size_t(kRecordSize)) {
            m_inRecord = false;
            // Tested before the push: 256 records may wait, and the 257th breaks the link.
            if (m_records.size() >= kMaxQueuedRecords) {
                m_state = kBroken;
                return false;
            }
            m_records.push_back(m_current);
        }
    }
    // A hello refused on the last byte of a piece ends the loop before its own check, so it is
    // reported here.
    return m_state != kBroken;
}

}  // namespace netcomp
