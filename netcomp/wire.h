// The network component's wire format: a 24-byte hello from each side, then length-prefixed
// records of exactly kRecordSize bytes. Everything the peer sends passes WireReader first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

namespace netcomp {

constexpr int kRecordSize = 1084;
constexpr std::size_t kHelloSize = 24;
constexpr std::uint16_t kWireVersion = 1;
constexpr std::size_t kNameBytes = 16;  // with its zero; at most 14 characters are used
constexpr std::size_t kMaxNameChars = 14;
// Received records not yet taken by the program; a peer that floods past it is refused.
constexpr std::size_t kMaxQueuedRecords = 256;

using Record = std::array<std::uint8_t, kRecordSize>;

// A player name as the dialog accepts it: 1 to 14 printable ASCII characters.
bool IsValidName(const std::string& name);

// The hello of player `number` named `name` (at most 14 characters are sent).
std::array<std::uint8_t, kHelloSize> MakeHello(int number, const std::string& name);
// The length prefix and the record, as sent.
std::array<std::uint8_t, 4 + kRecordSize> MakeFrame(const void* record);

// Reads the peer's bytes as they arrive, in pieces of any size.
class WireReader {
  public:
    enum State { kWantHello, kRunning, kBroken };

    // `peerNumber` is the player number the peer's hello must carry.
    explicit WireReader(int peerNumber) : m_peerNumber(peerNumber) {}

    // Takes `n` bytes; false (and the reader broken for good) on a protocol error.
    bool Feed(const std::uint8_t* data, std::size_t n);

    State state() const { return m_state; }
    bool helloSeen() const { return m_state == kRunning; }
    const std::string& peerName() const { return m_peerName; }
    std::deque<Record>& records() { return m_records; }

  private:
    bool TakeHello();

    int m_peerNumber;
    State m_state = kWantHello;
    std::string m_peerName;
    std::uint8_t m_head[kHelloSize] = {};
    std::size_t m_headFill = 0;
    Record m_current{};
    std::size_t m_recordFill = 0;
    bool m_inRecord = false;
    std::deque<Record> m_records;
};

}  // namespace netcomp
