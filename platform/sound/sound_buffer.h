// A static secondary sound buffer: the whole clip is written into it once and then played
// once or looped, with its own frequency, pan and volume. Created by the device
// (IDirectSound::CreateSoundBuffer); freed by its last Release.
//
// Lock hands out a staging copy of the locked bytes and Unlock writes them into the buffer
// under the mixer's lock, so filling a buffer never races the mixer thread. One lock at a
// time.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/sound/dsound_types.h"
#include "platform/sound/mixer.h"

class IDirectSound;

class IDirectSoundBuffer {
  public:
    ULONG AddRef();
    ULONG Release();

    // DSBSTATUS_PLAYING / _LOOPING while playing, DSBSTATUS_BUFFERLOST once the output was lost
    // (until Restore).
    HRESULT GetStatus(DWORD* status);
    // Plays from the current position; DSBPLAY_LOOPING repeats until Stop. Playing a playing
    // buffer only changes its looping. Fails with DSERR_BUFFERLOST on a lost buffer.
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    // Stops where it is (the position is kept).
    HRESULT Stop();
    // Positions are byte offsets into the buffer.
    HRESULT SetCurrentPosition(DWORD position);
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
    // Each control needs its DSBCAPS_CTRL... flag at creation (else DSERR_CONTROLUNAVAIL).
    HRESULT SetFrequency(DWORD hz);  // DSBFREQUENCY_ORIGINAL: the format's rate
    HRESULT GetFrequency(DWORD* hz);
    HRESULT SetPan(LONG pan);
    HRESULT GetPan(LONG* pan);
    HRESULT SetVolume(LONG volume);
    HRESULT GetVolume(LONG* volume);
    // Locks `bytes` from `offset` (DSBLOCK_ENTIREBUFFER: all of it); a range past the end
    // wraps to the start as the second part.
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1, LPVOID* part2,
                 DWORD* bytes2, DWORD flags);
    // Writes back the first `bytes1` / `bytes2` bytes of the two parts of the current lock.
    HRESULT Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2);
    // Brings a lost buffer back, silent: its bytes must be written again.
    HRESULT Restore();
    HRESULT GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written);

    // Writes `size` bytes from the start of the buffer: Lock, copy and Unlock in one call.
    HRESULT Fill(const void* bytes, DWORD size);

  private:
    friend class IDirectSound;
    IDirectSoundBuffer(std::shared_ptr<snd::Mixer> mixer, DWORD flags, const WAVEFORMATEX& format,
                       DWORD bytes);
    ~IDirectSoundBuffer();
    HRESULT Control(DWORD flag) const;

    std::shared_ptr<snd::Mixer> m_mixer;
    snd::Voice m_voice;  // guarded by the mixer's lock
    DWORD m_flags;
    std::atomic<ULONG> m_refs{1};
    // The current lock, if any.
    bool m_locked = false;
    DWORD m_lockOffset = 0;
    DWORD m_lockBytes1 = 0;
    DWORD m_lockBytes2 = 0;
    std::vector<BYTE> m_lockArea;
};

using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;
