/*
 * Walks RIFF chunks in a caller's memory buffer without copying it. A handle is the address of a
 * small file record, looked up in a set of live records before it is followed. Descending into a
 * RIFF chunk fills the description that then bounds the search for chunks inside it; reading
 * starts at the found chunk's data, and ascending moves on to what follows it.
 */
#include "platform/sound/mmio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_set>

namespace {

// The position never exceeds the size: mmioRead subtracts the two as unsigned values and relies on
// it.
struct MemoryFile {
    const BYTE* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t pos = 0;
};

// Live handles, so that a stale or foreign handle is refused instead of followed.
std::mutex& HandlesLock() {
    static std::mutex lock;
    return lock;
}
std::unordered_set<MemoryFile*>& Handles() {
    static std::unordered_set<MemoryFile*> handles;
    return handles;
}

MemoryFile* Lookup(HMMIO h) {
    auto* file = reinterpret_cast<MemoryFile*>(h);
    std::lock_guard<std::mutex> g(HandlesLock());
    return Handles().count(file) ? file : nullptr;
}

// Built byte by byte, so alignment does not matter: bytes 10 02 00 00 in hex give 0x210.
DWORD ReadU32(const BYTE* p) {
    return DWORD(p[0]) | (DWORD(p[1]) << 8) | (DWORD(p[2]) << 16) | (DWORD(p[3]) << 24);
}

bool Matches(UINT flags, const MMCKINFO& want, FOURCC id, FOURCC type) {
    if (flags & MMIO_FINDRIFF)
        return id == FOURCC_RIFF && type == want.fccType;
    if (flags & MMIO_FINDLIST)
        return id == FOURCC_LIST && type == want.fccType;
    if (flags & MMIO_FINDCHUNK)
        return id == want.ckid;
    return true;
}

}  // namespace

HMMIO mmioOpen(LPSTR name, MMIOINFO* info, DWORD flags) {
    (void)flags;
    if (!info)
        return nullptr;
    if (name || info->fccIOProc != FOURCC_MEM || !info->pchBuffer || info->cchBuffer < 0) {
        info->wErrorRet = MMIOERR_CANNOTOPEN;
        return nullptr;
    }
    auto* file = new MemoryFile;
    file->data = reinterpret_cast<const BYTE*>(info->pchBuffer);
    file->size = std::uint64_t(info->cchBuffer);
    info->wErrorRet = MMSYSERR_NOERROR;
    std::lock_guard<std::mutex> g(HandlesLock());
    Handles().insert(file);
    return reinterpret_cast<HMMIO>(file);
}

UINT mmioClose(HMMIO h, UINT) {
    auto* file = reinterpret_cast<MemoryFile*>(h);
    {
        std::lock_guard<std::mutex> g(HandlesLock());
        // Erasing under the lock lets just one of two competing closes reach the delete.
        if (!Handles().erase(file))
            return MMSYSERR_INVALHANDLE;
    }
    delete file;
    return MMSYSERR_NOERROR;
}

LONG mmioRead(HMMIO h, char* buffer, LONG count) {
    MemoryFile* file = Lookup(h);
    if (!file || count < 0 || (!buffer && count > 0))
        return -1;
    std::uint64_t n = std::min<std::uint64_t>(std::uint64_t(count), file->size - file->pos);
    if (n)
        std::memcpy(buffer, file->data + file->pos, n);
    file->pos += n;
    return LONG(n);
}

UINT mmioDescend(HMMIO h, MMCKINFO* ck, const MMCKINFO* parent, UINT flags) {
    MemoryFile* file = Lookup(h);
    if (!file)
        return MMSYSERR_INVALHANDLE;
    if (!ck)
        return MMSYSERR_INVALPARAM;
    // Ends are computed in 64 bits, so a size near 4 GB cannot wrap past the checks. A parent with
    // data at 8 and size 36 stops the search at 44, or at the image's end if that comes sooner.
    std::uint64_t limit = file->size;
    if (parent)
        limit =
            std::min<std::uint64_t>(limit, std::uint64_t(parent->dwDataOffset) + parent->cksize);
    // Searching with a local position leaves the file where it was when nothing matches.
    std::uint64_t pos = file->pos;
    while (pos + 8 <= limit) {
        const BYTE* header = file->data + pos;
        FOURCC id = ReadU32(header);
        DWORD size = ReadU32(header + 4);
        std::uint64_t dataOffset = pos + 8;
        std::uint64_t end = dataOffset + size;
        if (end > limit)
            return MMIOERR_CHUNKNOTFOUND;  // runs past its parent: damaged or truncated
        bool hasForm = id == FOURCC_RIFF || id == FOURCC_LIST;
        // The form type occupies the first 4 data bytes, so they must exist before it is read.
        if (hasForm && size < 4)
            return MMIOERR_CHUNKNOTFOUND;
        FOURCC type = hasForm ? ReadU32(file->data + dataOffset) : 0;
        if (Matches(flags, *ck, id, type)) {
            ck->ckid = id;
            ck->cksize = size;
            ck->fccType = type;
            ck->dwDataOffset = DWORD(dataOffset);
            ck->dwFlags = 0;
            // The offset stored above still points at the form type, which the size includes, so
            // offset plus size remains the chunk's end.
            file->pos = dataOffset + (hasForm ? 4 : 0);
            return MMSYSERR_NOERROR;
        }
        // Steps over the chunk without searching inside it. Odd data has a pad byte: 5 bytes at 20
        // end at 25, and the next header is at 26.
        pos = end + (size & 1);
    }
    return MMIOERR_CHUNKNOTFOUND;
}

UINT mmioAscend(HMMIO h, MMCKINFO* ck, UINT) {
    MemoryFile* file = Lookup(h);
    if (!file)
        return MMSYSERR_INVALHANDLE;
    if (!ck)
        return MMSYSERR_INVALPARAM;
    std::uint64_t end = std::uint64_t(ck->dwDataOffset) + ck->cksize + (ck->cksize & 1);
    // The extra byte admits a final odd chunk whose pad is missing; the position is then clamped
    // to the image's end.
    if (end > file->size + 1)
        return MMIOERR_CANNOTSEEK;
    file->pos = std::min(end, file->size);
    return MMSYSERR_NOERROR;
}
