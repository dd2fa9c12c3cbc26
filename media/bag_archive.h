// ".bag" archives: a read-only file of a sorted directory of short member names followed by
// the members' bytes, mapped whole and read through a few stream slots.
//
// Format (little-endian, packed, no magic): u32 N, the number of directory entries with the
// end marker; N 17-byte entries { u32 offset from the start of the file; char name[13],
// NUL-terminated and NUL-padded }; then the member data. Entries are sorted by name folded to
// lower case (A-Z only) and compared as unsigned bytes. Entry N-1 is the end marker: its offset
// is one past the last member byte and its name sorts after every member's. Member i is the
// bytes [offset(i), offset(i+1)).
//
// The reader and the packer (BagPacker) share this definition. Archives are outside input: Open
// refuses a directory that is unsorted, points outside the file or runs backwards, so no later
// call can read outside the image.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/types.h"

#pragma pack(push, 1)
struct BagEntry {
    DWORD offset;
    char name[13];
};
#pragma pack(pop)
static_assert(sizeof(BagEntry) == 17);

// One stream slot: a member opened for reading.
struct BagStream {
    DWORD inUse;     // 1 in use, 0 free
    DWORD position;  // absolute offset in the image
    DWORD size;      // the member's size in bytes
    const BagEntry* entry;
};

namespace bag {
constexpr int kMaxNameLength = 12;
// The case-folded comparison that orders the directory: < 0, 0 or > 0.
int CompareNames(std::string_view a, std::string_view b);
}  // namespace bag

class BagArchive {
  public:
    // Only the directory pointer is set: archives are static objects, zero before use.
    BagArchive() { m_pDirectory = nullptr; }
    // Owners close the archive after each use; destruction releases only what is still held.
    ~BagArchive();
    BagArchive(const BagArchive&) = delete;
    BagArchive& operator=(const BagArchive&) = delete;

    // Opens the archive at a full path with `slots` stream slots and keeps `tag`; whatever was
    // open is closed first. 1 opened, 0 failed (missing file, damaged directory, no memory).
    int Open(LPCSTR path, int slots, int tag);
    // Path = data folder (flag non-zero) or install folder, followed by `name`.
    int OpenInDataFolder(int useDataFolder, LPCSTR name, int slots, int tag);
    // Path = `folder` (the install folder when null) followed by `name`.
    int OpenInFolder(LPCSTR folder, LPCSTR name, int slots, int tag);
    // Path = `folder` followed by `name`; the first argument is ignored.
    int OpenJoined(LPCSTR ignored, LPCSTR folder, LPCSTR name, int slots, int tag);
    // Does nothing while ranges are locked; otherwise unmaps and frees every slot.
    void Close();

    bool IsOpen() const { return m_pDirectory != nullptr; }
    bool IsOpenedBy(int tag) const { return IsOpen() && m_nTag == tag; }
    int GetEntryCount() const { return m_nEntries; }

    // The member `name` (any case, at most 12 characters) in the first free slot, or null when
    // closed, not found or no slot is free.
    BagStream* OpenMember(LPCSTR name);
    // 1, or 0 for a null stream, one not in use or not of this archive.
    int CloseMember(BagStream* stream);
    // All or nothing: n bytes from the stream's position, or 0 and nothing copied when they
    // would pass the member's end.
    int Read(BagStream* stream, void* buffer, int n);
    // Origin 0 from the member's start (0 <= offset < size), 1 from the current position
    // (staying inside the member), 2 back from its end (0 <= offset < size; 0 is the end).
    int Seek(BagStream* stream, LONG offset, int origin);
    // Position within the member, or -1.
    LONG Tell(BagStream* stream) const;
    // Pointer to n bytes at the position plus `offset` inside the member; while any range is
    // locked Close does nothing. Null when the range leaves the member.
    const BYTE* LockRange(BagStream* stream, LONG offset, int n);
    int UnlockRange(BagStream* stream, LONG offset, int n);

  private:
    bool IsOurs(const BagStream* stream) const;
    bool RangeInMember(const BagStream* stream, LONG offset, int n) const;
    DWORD EndOf(const BagStream* stream) const;
    static int OpenFormatted(BagArchive& archive, LPCSTR folder, LPCSTR name, int slots, int tag);

    // Field order as the archive objects have always had it.
    int m_nLocks = 0;
    HANDLE m_hFile = nullptr;
    HANDLE m_hMapping = nullptr;
    const BagEntry* m_pDirectory;
    const BYTE* m_pBase = nullptr;
    int m_nEntries = 0;
    BagStream* m_pSlots = nullptr;
    int m_nSlots = 0;
    DWORD m_endOffset = 0;
    int m_nTag = 0;
};

// The packer: builds archives in the format above (the data generator's writer).
class BagPacker {
  public:
    // Adds or replaces a member. False for a name that is empty, longer than 12 characters or
    // would not sort before the end marker.
    bool Add(std::string_view name, std::vector<BYTE> data);
    // The archive image: the sorted directory with its end marker, then the members. Empty when
    // the members do not fit 32-bit offsets.
    std::vector<BYTE> Build() const;
    // Writes the image to a Windows path; false on failure.
    bool Write(LPCSTR path) const;

  private:
    struct Member {
        std::string name;
        std::vector<BYTE> data;
    };
    std::vector<Member> m_members;
};
