/*
 * Takes the format and samples out of a RIFF WAVE image held in memory. LoadFromBag fills m_bytes;
 * each read then opens the image afresh through OpenChunk, so no position is kept between reads
 * and they can come in any order.
 */
#include "media/wave_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/mmio_file.h"
#include "media/sound_archive.h"

namespace {

// The part of a PCM format record that every "fmt " chunk carries.
constexpr DWORD PCM_FORMAT_BYTES = 16;

}  // namespace

BOOL CWaveData::LoadFromBag(const char* member) {
    // The old clip is dropped first, so it is gone even when the load fails.
    Free();
    if (!member || !*member)
        return FALSE;
    return ReadSoundMember(SoundArchiveFor(member).c_str(), member, m_bytes) && !m_bytes.empty();
}

void CWaveData::Free() {
    m_bytes.clear();
    m_bytes.shrink_to_fit();
}

// The caller owns `file`, because the position inside the found chunk must outlast this call.
bool CWaveData::OpenChunk(CMmioFile& file, const char (&id)[5], MMCKINFO& chunk) const {
    if (m_bytes.empty())
        return false;
    MemoryMmioInfo info(m_bytes.data(), DWORD(m_bytes.size()));
    if (!file.OpenMemory(info))
        return false;
    ChunkInfo riff = ChunkInfo::WithForm("WAVE");
    if (file.Descend(riff, nullptr, MMIO_FINDRIFF) != MMSYSERR_NOERROR)
        return false;
    chunk = ChunkInfo::WithId(id);
    return file.Descend(chunk, &riff, MMIO_FINDCHUNK) == MMSYSERR_NOERROR;
}

BOOL CWaveData::ReadFormat(WAVEFORMATEX* format) const {
    CMmioFile file;
    MMCKINFO chunk;
    if (!format || !OpenChunk(file, "fmt ", chunk) || chunk.cksize < PCM_FORMAT_BYTES)
        return FALSE;
    WAVEFORMATEX read{};
    LONG want = LONG(std::min<DWORD>(chunk.cksize, sizeof(WAVEFORMATEX)));
    if (file.Read(&read, want) != want)
        return FALSE;
    // A 16-byte chunk ends before cbSize and a 17-byte one fills half of it, so anything below the
    // full 18 bytes gets 0.
    if (want < LONG(sizeof(WAVEFORMATEX)))
        read.cbSize = 0;
    file.Ascend(chunk, 0);
    *format = read;
    return TRUE;
}

DWORD CWaveData::GetDataSize() const {
    CMmioFile file;
    MMCKINFO chunk;
    return OpenChunk(file, "data", chunk) ? chunk.cksize : 0;
}

DWORD CWaveData::ReadData(void** buffer, DWORD maxSize) const {
    CMmioFile file;
    MMCKINFO chunk;
    if (!buffer || !OpenChunk(file, "data", chunk))
        return 0;
    // maxSize caps only a caller's buffer. The allocated block has at least 1 byte, so null means
    // out of memory even for an empty chunk, and it stays the caller's to free when 0 is returned.
    DWORD count = chunk.cksize;
    if (*buffer) {
        count = std::min(count, maxSize);
    } else {
        *buffer = std::malloc(std::max<DWORD>(count, 1));
        if (!*buffer)
            return 0;
    }
    LONG read = file.Read(*buffer, LONG(count));
    return read > 0 ? DWORD(read) : 0;
}
