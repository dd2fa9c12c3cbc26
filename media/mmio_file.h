// Thin wrappers over the multimedia-I/O reader for reading wave images held in memory.
#pragma once

#include "platform/afx/object.h"
#include "platform/sound/mmio.h"

// An MMIOINFO for a read-only memory file over `bytes`: I/O procedure "MEM ", the clip's
// bytes as the buffer, growth increment 0; everything else zero.
struct MemoryMmioInfo : MMIOINFO {
    MemoryMmioInfo(const void* bytes, DWORD size);
};

// An MMCKINFO whose chunk id or form type is built from four characters.
struct ChunkInfo : MMCKINFO {
    static ChunkInfo WithId(const char (&id)[5]);
    static ChunkInfo WithForm(const char (&form)[5]);
};

// One multimedia-I/O file handle, closed with the object.
class CMmioFile : public CObject {
  public:
    CMmioFile() = default;
    ~CMmioFile() override;
    CMmioFile(const CMmioFile&) = delete;
    CMmioFile& operator=(const CMmioFile&) = delete;

    // Opens a memory file (no name, read/write) over `info`'s buffer.
    BOOL OpenMemory(MMIOINFO& info);
    void Close();

    LONG Read(void* buffer, LONG count) {
        return mmioRead(m_hmmio, static_cast<char*>(buffer), count);
    }
    UINT Descend(MMCKINFO& ck, const MMCKINFO* parent, UINT flags) {
        return mmioDescend(m_hmmio, &ck, parent, flags);
    }
    UINT Ascend(MMCKINFO& ck, UINT flags) { return mmioAscend(m_hmmio, &ck, flags); }

  private:
    HMMIO m_hmmio = nullptr;
};
