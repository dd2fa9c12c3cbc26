/*
 * Fills in the structures that the multimedia-I/O calls take and ties an open handle to the life
 * of its object.
 */
#include "media/mmio_file.h"

MemoryMmioInfo::MemoryMmioInfo(const void* bytes, DWORD size) {
    fccIOProc = FOURCC_MEM;
    // The structure wants a non-const buffer, hence the cast; the bytes are not copied here.
    pchBuffer = static_cast<char*>(const_cast<void*>(bytes));
    cchBuffer = LONG(size);
    adwInfo[0] = 0;
}

ChunkInfo ChunkInfo::WithId(const char (&id)[5]) {
    ChunkInfo ck;
    ck.ckid = mmioFOURCC(id[0], id[1], id[2], id[3]);
    return ck;
}

ChunkInfo ChunkInfo::WithForm(const char (&form)[5]) {
    ChunkInfo ck;
    ck.fccType = mmioFOURCC(form[0], form[1], form[2], form[3]);
    return ck;
}

CMmioFile::~CMmioFile() {
    Close();
}

BOOL CMmioFile::OpenMemory(MMIOINFO& info) {
    // Without this a second open would lose the earlier handle.
    Close();
    m_hmmio = mmioOpen(nullptr, &info, MMIO_READWRITE);
    return m_hmmio != nullptr;
}

void CMmioFile::Close() {
    if (m_hmmio)
        mmioClose(m_hmmio, 0);
    m_hmmio = nullptr;
}
