// The sound device: creates static buffers and mixes them (mixer.h) to its output
// (audio_output.h). DirectSoundCreate opens the default device; when there is no audio
// device it still succeeds, on the null output, so sound behaves the same with nobody
// listening. A memory output has no thread at all: its owner pulls the samples with Render,
// which is how the mixed result is inspected.
#pragma once

#include <atomic>
#include <memory>

#include "platform/sound/dsound_types.h"
#include "platform/sound/sound_buffer.h"

namespace snd {
class AudioOutput;
class Mixer;

enum class Output {
    Automatic,  // an SDL2 audio device, else the null output
    Null,       // the null output clocked in real time
    Memory,     // no clock: the mixer advances only through IDirectSound::Render
};
}  // namespace snd

class IDirectSound {
  public:
    ULONG AddRef();
    // The last Release stops every buffer of the device for good (buffers still held stay
    // valid objects, but no longer play) and closes the output.
    ULONG Release();

    // Any level of DSSCL_NORMAL .. DSSCL_WRITEPRIMARY is accepted; all mix the same way.
    HRESULT SetCooperativeLevel(HWND window, DWORD level);
    // A static secondary buffer of desc->dwBufferBytes bytes in format desc->lpwfxFormat (a
    // playable PCM format, else DSERR_BADFORMAT), silent until written. No primary buffer.
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer);

    // The output's rate; the mixer produces 16-bit stereo at it.
    DWORD OutputRate() const;
    // Memory output only (else DSERR_INVALIDCALL): mixes the next `frames` stereo frames into
    // `out` (2 * frames samples) and advances the buffers by as much.
    HRESULT Render(std::int16_t* out, DWORD frames);
    // Whether the samples reach an audio device (false on the null and memory outputs).
    bool HasDevice() const;
    // The output was lost: every buffer stops and reports DSBSTATUS_BUFFERLOST until it is
    // restored. The output calls it when its device goes away.
    void LoseBuffers();

  private:
    friend HRESULT CreateDirectSoundOn(snd::Output output, IDirectSound** device);
    explicit IDirectSound(snd::Output output);
    ~IDirectSound();

    snd::Output m_output;
    std::shared_ptr<snd::Mixer> m_mixer;
    std::unique_ptr<snd::AudioOutput> m_audio;
    std::atomic<ULONG> m_refs{1};
    DWORD m_level = 0;
};

using LPDIRECTSOUND = IDirectSound*;

// Opens the default device (`guid` must be null) on the automatic output.
HRESULT DirectSoundCreate(LPGUID guid, LPDIRECTSOUND* device, void* outer);
// Opens a device on the given output.
HRESULT CreateDirectSoundOn(snd::Output output, IDirectSound** device);
