/*
 * Ties one mixer to one output and creates the buffers that play through it. Automatic and null
 * devices own an output whose thread pulls samples from the mixer; a memory device has no thread,
 * so its owner advances the mixer through Render. The last Release deletes the device, which
 * closes the output first and then shuts the mixer.
 */
#include "platform/sound/direct_sound.h"

#include "platform/sound/audio_output.h"
#include "platform/sound/mixer.h"

IDirectSound::IDirectSound(snd::Output output)
    : m_output(output), m_mixer(std::make_shared<snd::Mixer>()) {
    if (output != snd::Output::Memory) {
        m_audio = std::make_unique<snd::AudioOutput>(m_mixer, output == snd::Output::Null,
                                                     [this] { LoseBuffers(); });
    }
}

IDirectSound::~IDirectSound() {
    // Destroying the output joins the mixer thread, which may be inside LoseBuffers through the
    // captured pointer, so this has to finish before the device's members go.
    m_audio.reset();
    m_mixer->Shutdown();
}

ULONG IDirectSound::AddRef() {
    return ++m_refs;
}

ULONG IDirectSound::Release() {
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT IDirectSound::SetCooperativeLevel(HWND, DWORD level) {
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
        return DSERR_INVALIDPARAM;
    m_level = level;
    return DS_OK;
}

HRESULT IDirectSound::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer,
                                        void* outer) {
    if (!buffer)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (!desc || desc->dwSize != sizeof(DSBUFFERDESC) || outer)
        return DSERR_INVALIDPARAM;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER)
        return DSERR_INVALIDCALL;
    if (!desc->lpwfxFormat)
        return DSERR_INVALIDPARAM;
    if (!snd::IsPlayablePcm(*desc->lpwfxFormat))
        return DSERR_BADFORMAT;
    // At least one whole frame must fit. The size need not be a multiple of it: 7 bytes hold one
    // 4-byte frame.
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
        desc->dwBufferBytes < desc->lpwfxFormat->nBlockAlign)
        return DSERR_INVALIDPARAM;
    *buffer =
        new IDirectSoundBuffer(m_mixer, desc->dwFlags, *desc->lpwfxFormat, desc->dwBufferBytes);
    return DS_OK;
}

DWORD IDirectSound::OutputRate() const {
    return m_mixer->OutputRate();
}

HRESULT IDirectSound::Render(std::int16_t* out, DWORD frames) {
    // Beside a running output thread, a second caller would take samples meant for the output. A
    // null target passes only with zero frames.
    if (m_output != snd::Output::Memory || (!out && frames))
        return DSERR_INVALIDCALL;
    m_mixer->Render(out, frames);
    return DS_OK;
}

bool IDirectSound::HasDevice() const {
    return m_audio && m_audio->HasDevice();
}

// Runs on the mixer thread, after the output has released its own lock.
void IDirectSound::LoseBuffers() {
    m_mixer->LoseAll();
}

HRESULT CreateDirectSoundOn(snd::Output output, IDirectSound** device) {
    if (!device)
        return DSERR_INVALIDPARAM;
    *device = new IDirectSound(output);
    return DS_OK;
}

HRESULT DirectSoundCreate(LPGUID guid, LPDIRECTSOUND* device, void* outer) {
    if (!device)
        return DSERR_INVALIDPARAM;
    *device = nullptr;
    if (outer)
        return DSERR_INVALIDPARAM;
    if (guid)
        return DSERR_NODRIVER;
    return CreateDirectSoundOn(snd::Output::Automatic, device);
}
