// The wave format record that wave files carry and sound buffers are created from. Its 18
// bytes are the file's "fmt " layout, so it is read straight from a clip's image.
#pragma once

#include "platform/win/types.h"

#pragma pack(push, 1)
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;  // bytes of extra format data after the record (none for PCM)
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);

using LPWAVEFORMATEX = WAVEFORMATEX*;

constexpr WORD WAVE_FORMAT_PCM = 1;

namespace snd {

// The lowest and highest sample rates a buffer plays at (also the SetFrequency range).
constexpr DWORD MIN_SAMPLE_RATE = 100;
constexpr DWORD MAX_SAMPLE_RATE = 100000;

// Whether the mixer can play `format`: PCM, 8-bit unsigned or 16-bit signed samples, one or
// two channels, a rate in [MIN_SAMPLE_RATE, MAX_SAMPLE_RATE] and a block size that matches.
bool IsPlayablePcm(const WAVEFORMATEX& format);

}  // namespace snd
