// A wave clip held whole in memory (a RIFF WAVE image) and the reads that take its format
// and samples out of it. Clips come from the sound archives and are outside input: every
// read checks the image (see platform/sound/mmio.h) and fails cleanly on a damaged one.
#pragma once

#include <vector>

#include "platform/afx/object.h"
#include "platform/sound/wave_format.h"

class CMmioFile;
struct MMCKINFO;

class CWaveData : public CObject {
  public:
    CWaveData() = default;
    ~CWaveData() override = default;

    // Frees what is held, then reads member `member` ("9000.wav") of the sound archive that
    // its first character chooses. 1 when the whole member was read.
    BOOL LoadFromBag(const char* member);
    // The clip's "fmt " chunk as a WAVEFORMATEX. A chunk shorter than the 16 bytes of a PCM
    // format is refused; a 16-byte one gives cbSize 0.
    BOOL ReadFormat(WAVEFORMATEX* format) const;
    // The size of the "data" chunk; 0 when there is none (or nothing is held).
    DWORD GetDataSize() const;
    // Copies min(data size, maxSize) bytes of the "data" chunk into *buffer. When *buffer is
    // null, allocates the whole chunk with std::malloc (the caller frees it with std::free),
    // stores it in *buffer and fills it. Returns the bytes read.
    DWORD ReadData(void** buffer, DWORD maxSize) const;
    void Free();

    bool IsLoaded() const { return !m_bytes.empty(); }

  private:
    // Opens the image and descends into chunk `id` of the RIFF WAVE form.
    bool OpenChunk(CMmioFile& file, const char (&id)[5], MMCKINFO& chunk) const;

    std::vector<BYTE> m_bytes;
};
