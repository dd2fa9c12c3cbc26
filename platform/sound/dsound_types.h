// Result codes, flags, limits and the buffer description of the sound device, with the
// platform's own values so that the numbers the system passes keep their meaning.
#pragma once

#include "platform/sound/wave_format.h"
#include "platform/win/types.h"

using HRESULT = std::int32_t;

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_ALLOCATED = HRESULT(0x8878000A);
constexpr HRESULT DSERR_CONTROLUNAVAIL = HRESULT(0x8878001E);
constexpr HRESULT DSERR_INVALIDPARAM = HRESULT(0x80070057);
constexpr HRESULT DSERR_INVALIDCALL = HRESULT(0x88780032);
constexpr HRESULT DSERR_BADFORMAT = HRESULT(0x88780064);
constexpr HRESULT DSERR_NODRIVER = HRESULT(0x88780078);
constexpr HRESULT DSERR_BUFFERLOST = HRESULT(0x88780096);
constexpr HRESULT DSERR_OUTOFMEMORY = HRESULT(0x8007000E);

// Cooperative levels.
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSSCL_EXCLUSIVE = 3;
constexpr DWORD DSSCL_WRITEPRIMARY = 4;

// Buffer capabilities.
constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x01;
constexpr DWORD DSBCAPS_STATIC = 0x02;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x20;
constexpr DWORD DSBCAPS_CTRLPAN = 0x40;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;

// Play flags.
constexpr DWORD DSBPLAY_LOOPING = 0x1;

// Status bits.
constexpr DWORD DSBSTATUS_PLAYING = 0x1;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
constexpr DWORD DSBSTATUS_LOOPING = 0x4;

// Lock flags.
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

// Volume and pan in hundredths of a decibel: volume 0 is the clip as recorded, -10000 is
// silence; pan -10000 silences the right side, +10000 the left.
constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_CENTER = 0;
constexpr LONG DSBPAN_RIGHT = 10000;
// SetFrequency(DSBFREQUENCY_ORIGINAL) goes back to the rate of the buffer's format.
constexpr DWORD DSBFREQUENCY_ORIGINAL = 0;
constexpr DWORD DSBFREQUENCY_MIN = snd::MIN_SAMPLE_RATE;
constexpr DWORD DSBFREQUENCY_MAX = snd::MAX_SAMPLE_RATE;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

struct DSBUFFERDESC {
    DWORD dwSize = sizeof(DSBUFFERDESC);
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwReserved = 0;
    LPWAVEFORMATEX lpwfxFormat = nullptr;
};

// Device ids; only the default device (a null id) exists here.
struct GUID {
    DWORD Data1 = 0;
    WORD Data2 = 0;
    WORD Data3 = 0;
    BYTE Data4[8] = {};
};
using LPGUID = GUID*;
