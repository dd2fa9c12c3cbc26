// The multimedia-I/O reader of RIFF files, for images held in memory.
//
// A memory file is opened over a caller's buffer (I/O procedure "MEM "); chunks are found by
// descending into them and left by ascending. Clips are outside input, so every chunk found
// must lie wholly inside its parent (or the image): a chunk whose size runs past that end is
// damaged or truncated and is not found. Nothing is ever read outside the buffer.
#pragma once

#include "platform/win/types.h"

using FOURCC = DWORD;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
    return DWORD(BYTE(a)) | (DWORD(BYTE(b)) << 8) | (DWORD(BYTE(c)) << 16) | (DWORD(BYTE(d)) << 24);
}

constexpr FOURCC FOURCC_RIFF = mmioFOURCC('R', 'I', 'F', 'F');
constexpr FOURCC FOURCC_LIST = mmioFOURCC('L', 'I', 'S', 'T');
constexpr FOURCC FOURCC_MEM = mmioFOURCC('M', 'E', 'M', ' ');

// Open flags.
constexpr DWORD MMIO_READ = 0x0;
constexpr DWORD MMIO_WRITE = 0x1;
constexpr DWORD MMIO_READWRITE = 0x2;
// Descend flags.
constexpr UINT MMIO_FINDCHUNK = 0x10;
constexpr UINT MMIO_FINDRIFF = 0x20;
constexpr UINT MMIO_FINDLIST = 0x40;

// Results.
constexpr UINT MMSYSERR_NOERROR = 0;
constexpr UINT MMSYSERR_INVALHANDLE = 5;
constexpr UINT MMSYSERR_INVALPARAM = 11;
constexpr UINT MMIOERR_CANNOTOPEN = 259;
constexpr UINT MMIOERR_CANNOTSEEK = 263;
constexpr UINT MMIOERR_CHUNKNOTFOUND = 265;

struct MMIOINFO {
    DWORD dwFlags = 0;
    FOURCC fccIOProc = 0;  // FOURCC_MEM: a memory file over pchBuffer
    UINT wErrorRet = 0;    // why mmioOpen failed
    LONG cchBuffer = 0;    // bytes in pchBuffer
    char* pchBuffer = nullptr;
    DWORD adwInfo[3] = {};  // adwInfo[0]: growth increment of a memory file (0: fixed size)
};

// One chunk: its id, the size of its data, the form type of a RIFF or LIST chunk, and where
// its data starts (after id and size) in the file.
struct MMCKINFO {
    FOURCC ckid = 0;
    DWORD cksize = 0;
    FOURCC fccType = 0;
    DWORD dwDataOffset = 0;
    DWORD dwFlags = 0;
};

struct HMMIO__;
using HMMIO = HMMIO__*;

// Opens a memory file described by `info` (name must be null: only memory files exist
// here). Null on failure, with the reason in info->wErrorRet. The buffer is not copied and
// must outlive the handle.
HMMIO mmioOpen(LPSTR name, MMIOINFO* info, DWORD flags);
UINT mmioClose(HMMIO file, UINT flags);
// Reads up to `count` bytes at the current position; returns the bytes read (0 at the end)
// or -1 on a bad handle or count.
LONG mmioRead(HMMIO file, char* buffer, LONG count);
// Finds a chunk from the current position, inside `parent` when given: with MMIO_FINDCHUNK
// the first of id ck->ckid, with MMIO_FINDRIFF / MMIO_FINDLIST the first RIFF / LIST chunk of
// form ck->fccType, with no flag the next chunk. On success fills `ck` and leaves the position
// at the chunk's data (after the form type of a RIFF or LIST chunk).
UINT mmioDescend(HMMIO file, MMCKINFO* ck, const MMCKINFO* parent, UINT flags);
// Moves past the end of chunk `ck` (and its pad byte).
UINT mmioAscend(HMMIO file, MMCKINFO* ck, UINT flags);
