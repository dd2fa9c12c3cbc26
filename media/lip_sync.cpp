/*
 * Converts lip-sync records between a Record and their packed bytes. Write lays down the header
 * and then the entries, low byte first. Parse asks ClaimedSize how long the record must be, and
 * only after that check uses the field readers, which test no bounds themselves.
 */
#include "media/lip_sync.h"

namespace lipsync {

namespace {
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v & 0xFF));
    out.push_back(std::uint8_t(v >> 8));
}
}  // namespace

std::string MemberName(int speechId) {
    return std::to_string(speechId) + ".rls";
}

// Reads offset and offset + 1 unchecked, so the caller must have proved both lie inside the
// record. Bytes 34 12 (hex) give 0x1234.
std::uint16_t ReadU16(const std::uint8_t* bytes, std::size_t offset) {
    return std::uint16_t(bytes[offset] | (bytes[offset + 1] << 8));
}

std::vector<std::uint8_t> Write(const Record& record) {
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderSize + kEntrySize * record.entries.size());
    PutU16(out, record.clip);
    PutU16(out, record.rest);
    PutU16(out, std::uint16_t(record.entries.size()));
    for (const Entry& e : record.entries) {
        PutU16(out, e.row);
        PutU16(out, e.ticks);
    }
    return out;
}

std::size_t ClaimedSize(const std::uint8_t* bytes, std::size_t size) {
    if (!bytes || size < kHeaderSize)
        return 0;
    const std::uint16_t n = CountOf(bytes);
    // Three entries claim 6 + 4 * 3 = 18 bytes. 0 doubles as the refusal, which Parse tests for.
    return n == 0 ? 0 : kHeaderSize + kEntrySize * n;
}

bool Parse(const std::uint8_t* bytes, std::size_t size, Record* record) {
    const std::size_t claimed = ClaimedSize(bytes, size);
    if (claimed == 0 || size < claimed || !record)
        return false;
    Record r;
    r.clip = ClipOf(bytes);
    r.rest = RestOf(bytes);
    const int n = CountOf(bytes);
    r.entries.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        r.entries.push_back(Entry{RowOf(bytes, i), TicksOf(bytes, i)});
    *record = std::move(r);
    return true;
}

}  // namespace lipsync
