/*
 * Keeps a clip's bytes and play settings in one voice, which stays attached to a mixer for the
 * object's whole life. Calls that read or change the voice hold the mixer's lock, since the mixer
 * works on it too. The frequency, pan and volume calls check the creation flags first. Samples are
 * written through Lock, which copies a range into a staging area, and Unlock, which copies it
 * back; Fill runs both. Once the voice is marked lost, Play and Lock fail until Restore clears the
 * mark.
 */
#include "platform/sound/sound_buffer.h"

#include <algorithm>
#include <cstring>

IDirectSoundBuffer::IDirectSoundBuffer(std::shared_ptr<snd::Mixer> mixer, DWORD flags,
                                       const WAVEFORMATEX& format, DWORD bytes)
    : m_mixer(std::move(mixer)), m_flags(flags) {
    m_voice.format = format;
    m_voice.format.cbSize = 0;
    // Silence is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones.
    m_voice.samples.assign(bytes, format.wBitsPerSample == 8 ? 0x80 : 0);
    m_voice.frequency = format.nSamplesPerSec;
    // Attached last, once the voice is filled in, because the mixer gets a pointer into this
    // object.
    m_mixer->Attach(&m_voice);
}

IDirectSoundBuffer::~IDirectSoundBuffer() {
    // Must come before the members are destroyed, as the mixer was given the address of m_voice.
    m_mixer->Detach(&m_voice);
}

ULONG IDirectSoundBuffer::AddRef() {
    return ++m_refs;
}

ULONG IDirectSoundBuffer::Release() {
    // The count is kept in a local because the object may be gone by the return.
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT IDirectSoundBuffer::Control(DWORD flag) const {
    return (m_flags & flag) ? DS_OK : DSERR_CONTROLUNAVAIL;
}

HRESULT IDirectSoundBuffer::GetStatus(DWORD* status) {
    if (!status)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    DWORD s = 0;
    // Looping is reported only together with playing, though Stop leaves the looping flag as it
    // was.
    if (m_voice.playing)
        s |= DSBSTATUS_PLAYING | (m_voice.looping ? DSBSTATUS_LOOPING : 0);
    if (m_voice.lost)
        s |= DSBSTATUS_BUFFERLOST;
    *status = s;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Play(DWORD, DWORD, DWORD flags) {
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    if (!m_mixer->IsOpen())
        return DSERR_NODRIVER;
    if (m_voice.lost)
        return DSERR_BUFFERLOST;
    m_voice.looping = (flags & DSBPLAY_LOOPING) != 0;
    m_voice.playing = true;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Stop() {
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    m_voice.playing = false;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetCurrentPosition(DWORD position) {
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    if (position >= m_voice.samples.size())
        return DSERR_INVALIDPARAM;
    // The upper 32 bits hold the frame number. With 4-byte frames, byte 7 becomes frame 1 and
    // reads back as byte 4.
    m_voice.position = std::uint64_t(position / m_voice.format.nBlockAlign) << 32;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    DWORD at = DWORD((m_voice.position >> 32) * m_voice.format.nBlockAlign);
    if (play)
        *play = at;
    if (write)
        *write = at;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetFrequency(DWORD hz) {
    if (HRESULT hr = Control(DSBCAPS_CTRLFREQUENCY); FAILED(hr))
        return hr;
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    // Swapped for the format's own rate before the range check, which then applies to that rate.
    if (hz == DSBFREQUENCY_ORIGINAL)
        hz = m_voice.format.nSamplesPerSec;
    if (hz < DSBFREQUENCY_MIN || hz > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    m_voice.frequency = hz;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFrequency(DWORD* hz) {
    if (HRESULT hr = Control(DSBCAPS_CTRLFREQUENCY); FAILED(hr))
        return hr;
    if (!hz)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    *hz = m_voice.frequency;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetPan(LONG pan) {
    if (HRESULT hr = Control(DSBCAPS_CTRLPAN); FAILED(hr))
        return hr;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    m_voice.pan = pan;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetPan(LONG* pan) {
    if (HRESULT hr = Control(DSBCAPS_CTRLPAN); FAILED(hr))
        return hr;
    if (!pan)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    *pan = m_voice.pan;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::SetVolume(LONG volume) {
    if (HRESULT hr = Control(DSBCAPS_CTRLVOLUME); FAILED(hr))
        return hr;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    m_voice.volume = volume;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetVolume(LONG* volume) {
    if (HRESULT hr = Control(DSBCAPS_CTRLVOLUME); FAILED(hr))
        return hr;
    if (!volume)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    *volume = m_voice.volume;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* part1, DWORD* bytes1,
                                 LPVOID* part2, DWORD* bytes2, DWORD flags) {
    if (!part1 || !bytes1)
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    // A second lock would resize the staging area and could move it away from the pointers already
    // handed out.
    if (m_locked)
        return DSERR_INVALIDCALL;
    if (m_voice.lost)
        return DSERR_BUFFERLOST;
    const DWORD size = DWORD(m_voice.samples.size());
    // Either flag overrides the caller's offset. The entire-buffer flag wins when both are set,
    // and replaces the byte count as well.
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    } else if (flags & DSBLOCK_FROMWRITECURSOR) {
        offset = DWORD((m_voice.position >> 32) * m_voice.format.nBlockAlign);
    }
    if (bytes == 0 || bytes > size || offset >= size)
        return DSERR_INVALIDPARAM;
    // In a 1000-byte buffer, offset 900 and 300 bytes give a first part of 100 and a second of 200
    // from the start.
    DWORD first = std::min(bytes, size - offset);
    DWORD second = bytes - first;
    if (second && !(part2 && bytes2))
        return DSERR_INVALIDPARAM;
    m_lockArea.resize(bytes);
    // The current samples are copied in, so bytes the caller leaves alone go back unchanged. Both
    // parts lie end to end in the staging area.
    std::memcpy(m_lockArea.data(), m_voice.samples.data() + offset, first);
    std::memcpy(m_lockArea.data() + first, m_voice.samples.data(), second);
    m_locked = true;
    m_lockOffset = offset;
    m_lockBytes1 = first;
    m_lockBytes2 = second;
    *part1 = m_lockArea.data();
    *bytes1 = first;
    if (part2)
        *part2 = second ? m_lockArea.data() + first : nullptr;
    if (bytes2)
        *bytes2 = second;
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Unlock(LPVOID part1, DWORD bytes1, LPVOID part2, DWORD bytes2) {
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    // The pointers must be those Lock gave out, while the counts may be smaller than what was
    // locked. A mismatch leaves the lock in place.
    if (!m_locked || part1 != m_lockArea.data() || bytes1 > m_lockBytes1 || bytes2 > m_lockBytes2 ||
        (bytes2 && part2 != m_lockArea.data() + m_lockBytes1))
        return DSERR_INVALIDPARAM;
    // Cleared before the lost check, so if the output was lost meanwhile the data is dropped but
    // the lock still ends.
    m_locked = false;
    if (m_voice.lost)
        return DSERR_BUFFERLOST;
    std::memcpy(m_voice.samples.data() + m_lockOffset, m_lockArea.data(), bytes1);
    std::memcpy(m_voice.samples.data(), m_lockArea.data() + m_lockBytes1, bytes2);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Restore() {
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    if (!m_mixer->IsOpen())
        return DSERR_NODRIVER;
    if (m_voice.lost) {
        std::fill(m_voice.samples.begin(), m_voice.samples.end(),
                  m_voice.format.wBitsPerSample == 8 ? 0x80 : 0);
        m_voice.position = 0;
        m_voice.lost = false;
    }
    return DS_OK;
}

HRESULT IDirectSoundBuffer::GetFormat(WAVEFORMATEX* format, DWORD size, DWORD* written) {
    if (!format || size < sizeof(WAVEFORMATEX))
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> g(m_mixer->Lock());
    *format = m_voice.format;
    if (written)
        *written = sizeof(WAVEFORMATEX);
    return DS_OK;
}

HRESULT IDirectSoundBuffer::Fill(const void* bytes, DWORD size) {
    LPVOID p1 = nullptr;
    LPVOID p2 = nullptr;
    DWORD n1 = 0;
    DWORD n2 = 0;
    if (!bytes)
        return DSERR_INVALIDPARAM;
    // A range starting at 0 never wraps, so the second part is empty and Unlock can take null for
    // it. A size of 0 or beyond the buffer fails here.
    HRESULT hr = Lock(0, size, &p1, &n1, &p2, &n2, 0);
    if (FAILED(hr))
        return hr;
    std::memcpy(p1, bytes, n1);
    return Unlock(p1, n1, nullptr, 0);
}
