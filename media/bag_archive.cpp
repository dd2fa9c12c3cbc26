/*
 * Maps an archive file whole and checks its directory once, so that later lookups and reads need
 * only bounds tests against a single member. The path-building variants end in Open unless the
 * joined path is too long, and Open sets m_pDirectory last, since a non-null directory is what
 * counts as open. OpenMember finds a name by binary search and hands out a free slot of m_pSlots;
 * the public calls that take a stream first confirm through IsOurs that it is a used slot of this
 * archive. Locked ranges share one counter, m_nLocks, which holds off Close until it is back at
 * zero.
 */
#include "media/bag_archive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "media/media_host.h"
#include "platform/win/files.h"
#include "platform/win/kernel.h"
#include "platform/win/mapping.h"

namespace {

constexpr std::size_t kPathSize = 260;

// Folds A-Z only and ignores the locale, so the directory order is the same on every machine;
// bytes from 0x80 up pass through unchanged.
unsigned char Fold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The stored name of an entry: up to its first NUL, at most 13 bytes (Open has checked that a
// NUL comes within the first 13).
std::string_view EntryName(const BagEntry& e) {
    return std::string_view(e.name, strnlen(e.name, sizeof e.name));
}

// Checks the directory of an image of `size` bytes: room for the count and N entries, every
// name terminated, names strictly ascending, offsets inside the data area and never running
// backwards. The end marker's offset bounds the last member.
bool DirectoryIsSound(const BYTE* image, std::uint64_t size) {
    if (size < 4)
        return false;
    DWORD n;
    std::memcpy(&n, image, 4);
    // Summed in 64 bits because a large n would wrap 32. With n = 3 the directory ends at 4 + 3 *
    // 17 = 55, which is then the lowest offset accepted.
    const std::uint64_t dirEnd = 4 + std::uint64_t(n) * sizeof(BagEntry);
    if (n < 1 || dirEnd > size)
        return false;
    const auto* dir = reinterpret_cast<const BagEntry*>(image + 4);
    for (DWORD i = 0; i < n; ++i) {
        if (memchr(dir[i].name, 0, sizeof dir[i].name) == nullptr)
            return false;
        if (dir[i].offset < dirEnd || dir[i].offset > size)
            return false;
        if (i > 0) {
            // Equal offsets pass and make an empty member; a smaller one would make the size
            // subtraction in OpenMember wrap to a huge value.
            if (dir[i].offset < dir[i - 1].offset)
                return false;
            // Equality is refused as well, so names that differ only in case cannot both be
            // present and the binary search has one answer.
            if (bag::CompareNames(EntryName(dir[i - 1]), EntryName(dir[i])) >= 0)
                return false;
        }
    }
    return true;
}

}  // namespace

// Bytes compare as unsigned, so 0xFF sorts after the letters whatever the sign of char. When one
// name is a prefix of the other, the shorter comes first: "ab" before "ABC".
int bag::CompareNames(std::string_view a, std::string_view b) {
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char ca = Fold(static_cast<unsigned char>(a[i]));
        const unsigned char cb = Fold(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

BagArchive::~BagArchive() {
    // Close returns at once while ranges are locked, so the count has to be cleared first.
    m_nLocks = 0;
    Close();
}

int BagArchive::Open(LPCSTR path, int slots, int tag) {
    m_nTag = tag;
    // Dropping the locks lets the Close below take effect. Streams and locked pointers from the
    // previous archive are therefore dead even when this open fails.
    m_nLocks = 0;
    Close();
    if (!path || slots < 0)
        return 0;
    m_pSlots = new (std::nothrow) BagStream[std::size_t(slots) + 1]();  // +1: never a null table
    if (!m_pSlots)
        return 0;
    m_nSlots = slots;

    // The program carries no archive images of its own, so every archive is a file.
    HANDLE file =
        CreateFile(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    m_hFile = file == INVALID_HANDLE_VALUE ? nullptr : file;
    if (!m_hFile) {
        Close();
        return 0;
    }
    DWORD high = 0;
    const DWORD low = GetFileSize(m_hFile, &high);
    const std::uint64_t size = (std::uint64_t(high) << 32) | low;
    m_hMapping = CreateFileMapping(m_hFile, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* view = m_hMapping ? MapViewOfFile(m_hMapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    // An empty file cannot be mapped and ends here with a null view. Keeping the size within 32
    // bits also limits the entry count, at 17 bytes each, to what an int holds.
    if (!view || low == INVALID_FILE_SIZE || size > 0xFFFFFFFFu ||
        !DirectoryIsSound(static_cast<const BYTE*>(view), size)) {
        // Unmapped by hand because m_pBase is still null and Close would skip the view.
        if (view)
            UnmapViewOfFile(view);
        Close();
        return 0;
    }
    m_pBase = static_cast<const BYTE*>(view);
    std::memcpy(&m_nEntries, m_pBase, 4);
    m_pDirectory = reinterpret_cast<const BagEntry*>(m_pBase + 4);
    m_endOffset = m_pDirectory[m_nEntries - 1].offset;
    return 1;
}

// Folder and name are joined with nothing between them, so the folder must bring its own trailing
// separator.
int BagArchive::OpenFormatted(BagArchive& archive, LPCSTR folder, LPCSTR name, int slots, int tag) {
    char path[kPathSize];
    const int n = std::snprintf(path, sizeof path, "%s%s", folder ? folder : "", name ? name : "");
    // snprintf returns the length it wanted to write: 259 characters fit with their NUL, 260 are
    // refused. The previous archive is closed here too, as Open would have done.
    if (n < 0 || std::size_t(n) >= sizeof path) {  // a cut path would name another file
        archive.m_nTag = tag;
        archive.m_nLocks = 0;
        archive.Close();
        return 0;
    }
    return archive.Open(path, slots, tag);
}

int BagArchive::OpenInDataFolder(int useDataFolder, LPCSTR name, int slots, int tag) {
    const std::string folder = useDataFolder ? media::DataFolder() : media::InstallFolder();
    return OpenFormatted(*this, folder.c_str(), name, slots, tag);
}

int BagArchive::OpenInFolder(LPCSTR folder, LPCSTR name, int slots, int tag) {
    const std::string install = media::InstallFolder();
    return OpenFormatted(*this, folder ? folder : install.c_str(), name, slots, tag);
}

int BagArchive::OpenJoined(LPCSTR, LPCSTR folder, LPCSTR name, int slots, int tag) {
    return OpenFormatted(*this, folder, name, slots, tag);
}

void BagArchive::Close() {
    if (m_nLocks != 0)
        return;
    if (m_hMapping && m_pBase)
        UnmapViewOfFile(m_pBase);
    if (m_hMapping)
        CloseHandle(m_hMapping);
    if (m_hFile)
        CloseHandle(m_hFile);
    // Handles and pointers are nulled so that a second Close finds nothing to release. The tag
    // stays, which is harmless to IsOpenedBy because it asks IsOpen first.
    m_hMapping = m_hFile = nullptr;
    delete[] m_pSlots;
    m_pSlots = nullptr;
    m_nSlots = 0;
    m_pBase = nullptr;
    m_nEntries = 0;
    m_pDirectory = nullptr;
}

BagStream* BagArchive::OpenMember(LPCSTR name) {
    if (!IsOpen() || !name || !*name)
        return nullptr;
    // Looks at 13 characters at most; a length of 13 means the name is too long, and it is refused
    // rather than cut.
    const std::string_view wanted(name, strnlen(name, bag::kMaxNameLength + 1));
    if (wanted.size() > std::size_t(bag::kMaxNameLength))
        return nullptr;
    int lo = 0, hi = m_nEntries - 1;
    int found = -1;
    while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        const int c = bag::CompareNames(wanted, EntryName(m_pDirectory[mid]));
        if (c == 0) {
            found = mid;
            break;
        }
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    // The end marker is no member: it has no next entry to bound it.
    if (found < 0 || found == m_nEntries - 1)
        return nullptr;
    for (int i = 0; i < m_nSlots; ++i) {
        BagStream& s = m_pSlots[i];
        if (s.inUse)
            continue;
        const BagEntry& e = m_pDirectory[found];
        // The next entry's offset bounds the member: offsets 55 and 155 give a size of 100.
        // Opening a name twice takes two slots with separate positions.
        s = BagStream{1, e.offset, m_pDirectory[found + 1].offset - e.offset, &e};
        return &s;
    }
    return nullptr;
}

// The stream is dereferenced only once its address has matched a slot, so a foreign pointer gives
// false without being read.
bool BagArchive::IsOurs(const BagStream* stream) const {
    if (!stream || !m_pSlots || !IsOpen())
        return false;
    // Compared slot by slot: subtracting a pointer that may not point into the table would
    // itself be undefined.
    for (int i = 0; i < m_nSlots; ++i)
        if (&m_pSlots[i] == stream)
            return stream->inUse != 0;
    return false;
}

// Does no check of its own: callers must have had true from IsOurs first.
DWORD BagArchive::EndOf(const BagStream* stream) const {
    return stream->entry->offset + stream->size;
}

int BagArchive::CloseMember(BagStream* stream) {
    if (!IsOurs(stream))
        return 0;
    *stream = BagStream{};
    return 1;
}

int BagArchive::Read(BagStream* stream, void* buffer, int n) {
    if (!IsOurs(stream) || n < 0 || (n > 0 && !buffer))
        return 0;
    // Added in 64 bits so that the sum cannot wrap. At position 90 of a 100-byte member, 10 bytes
    // succeed and leave the stream at its end, while 11 fail and do not move it.
    if (std::uint64_t(stream->position) + std::uint64_t(n) > EndOf(stream))
        return 0;
    if (n > 0)  // memcpy must not see a null buffer, even for no bytes
        std::memcpy(buffer, m_pBase + stream->position, std::size_t(n));
    stream->position += DWORD(n);
    return 1;
}

int BagArchive::Seek(BagStream* stream, LONG offset, int origin) {
    if (!IsOurs(stream))
        return 0;
    const std::int64_t start = stream->entry->offset, end = EndOf(stream);
    switch (origin) {
        case 0:
            if (offset < 0 || std::int64_t(offset) >= stream->size)
                return 0;
            stream->position = DWORD(start + offset);
            return 1;
        case 1: {
            const std::int64_t to = std::int64_t(stream->position) + offset;
            // The end itself is refused here, so a relative seek of 0 fails once the stream has
            // been read to its end.
            if (to < start || to >= end)
                return 0;
            stream->position = DWORD(to);
            return 1;
        }
        case 2:
            // The offset counts backwards: 30 in a 100-byte member lands on 70. An offset equal to
            // the size is refused, so the start is reached through origin 0 or 1.
            if (offset < 0 || std::int64_t(offset) >= stream->size)
                return 0;
            stream->position = DWORD(end - offset);
            return 1;
        default:
            return 0;
    }
}

LONG BagArchive::Tell(BagStream* stream) const {
    if (!IsOurs(stream))
        return -1;
    return LONG(stream->position - stream->entry->offset);
}

// A negative offset reaches back from the position: at 40, offset -10 with n = 20 covers bytes 30
// to 49. An empty range at the very end is accepted.
bool BagArchive::RangeInMember(const BagStream* stream, LONG offset, int n) const {
    if (!IsOurs(stream) || n < 0)
        return false;
    const std::int64_t from = std::int64_t(stream->position) + offset;
    return from >= std::int64_t(stream->entry->offset) && from + n <= std::int64_t(EndOf(stream));
}

const BYTE* BagArchive::LockRange(BagStream* stream, LONG offset, int n) {
    if (!RangeInMember(stream, offset, n))
        return nullptr;
    // Only a count is kept, not which range was locked; the stream's position does not move.
    ++m_nLocks;
    return m_pBase + stream->position + offset;
}

int BagArchive::UnlockRange(BagStream* stream, LONG offset, int n) {
    // The range is tested against the current position, so a Read or Seek since the lock can make
    // the same arguments fail and leave the count up.
    if (!RangeInMember(stream, offset, n) || m_nLocks == 0)
        return 0;
    --m_nLocks;
    return 1;
}
