/*
 * Plays clips through DirectSound buffers, one per channel. PlayClip loads a clip's wave data into
 * a new buffer and hands over to PlayChannel, which restores a lost buffer, sets pan and volume
 * and starts it. Loading depends on m_soundStarted, which StartSound sets once the device is open
 * and StopSound clears. Restoring can replace or release buffers, so a buffer pointer must be
 * fetched after that step and not kept across it.
 */
#include "media/sound_system.h"

#include <algorithm>
#include <string>

#include "media/wave_data.h"

namespace {

// The clips that stay loaded, with their channels.
struct PreloadedClip {
    int channel;
    const char* id;
};
constexpr PreloadedClip PRELOADED[] = {{1, "9200"}, {2, "9000"}, {3, "9001"}, {4, "9003"}};

// Static buffers with frequency, pan and volume control.
constexpr DWORD CHANNEL_BUFFER_FLAGS =
    DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

bool IsOn(const std::int32_t* word) {
    return word && *word != 0;
}

}  // namespace

SoundSystem::SoundSystem(SoundSwitches switches) : m_switches(switches) {}

SoundSystem::~SoundSystem() {
    StopSound();
}

LPDIRECTSOUNDBUFFER SoundSystem::Channel(int channel) const {
    return IsChannel(channel) ? m_channels[channel] : nullptr;
}

bool SoundSystem::IsSoundChannelEnabled(int channel) const {
    // Numbers outside the channel range also land in the effects category; the range check is left
    // to the loading and playing methods.
    switch (channel) {
        case 5:
        case 9:
            return IsOn(m_switches.speech);
        case 6:
            return IsOn(m_switches.music);
        default:
            return IsOn(m_switches.effects);
    }
}

void SoundSystem::ResetSoundState() {
    StopSound();
    m_soundStarted = 0;
    m_pDirectSound = nullptr;
    std::fill(std::begin(m_channels), std::end(m_channels), nullptr);
}

BOOL SoundSystem::StartSound(HWND window) {
    if (m_soundStarted)
        return TRUE;
    if (FAILED(DirectSoundCreate(nullptr, &m_pDirectSound, nullptr))) {
        StopSound();
        return FALSE;
    }
    if (FAILED(m_pDirectSound->SetCooperativeLevel(window, DSSCL_NORMAL))) {
        StopSound();
        return FALSE;
    }
    // Set before preloading because PreloadClips and LoadClip refuse to work while it is 0. If a
    // clip fails, PreloadClips calls StopSound, which clears it again.
    m_soundStarted = 1;
    return PreloadClips();
}

void SoundSystem::StopSound() {
    // Buffers are released before the device that created them. Empty channels and a null device
    // are skipped, so this also cleans up a half-finished start and can be called repeatedly.
    for (int ch = FIRST_CHANNEL; ch <= LAST_CHANNEL; ++ch)
        ReleaseChannel(ch);
    if (m_pDirectSound)
        m_pDirectSound->Release();
    m_pDirectSound = nullptr;
    m_soundStarted = 0;
}

void SoundSystem::ReleaseChannel(int channel) {
    if (!IsChannel(channel) || !m_channels[channel])
        return;
    m_channels[channel]->Release();
    m_channels[channel] = nullptr;
}

BOOL SoundSystem::LoadClip(int channel, const char* id) {
    if (!m_soundStarted || !IsChannel(channel) || !id)
        return FALSE;
    // The old buffer goes first, so a failed load leaves the channel empty rather than holding the
    // previous clip.
    ReleaseChannel(channel);
    CWaveData wave;
    if (!wave.LoadFromBag((std::string(id) + ".wav").c_str()))
        return FALSE;
    WAVEFORMATEX format;
    DWORD size = wave.GetDataSize();
    if (size == 0 || !wave.ReadFormat(&format))
        return FALSE;
    DSBUFFERDESC desc;
    desc.dwFlags = CHANNEL_BUFFER_FLAGS;
    desc.dwBufferBytes = size;
    desc.lpwfxFormat = &format;
    if (FAILED(m_pDirectSound->CreateSoundBuffer(&desc, &m_channels[channel], nullptr)))
        return FALSE;
    LPDIRECTSOUNDBUFFER buffer = m_channels[channel];
    LPVOID part1 = nullptr;
    LPVOID part2 = nullptr;
    DWORD bytes1 = 0;
    DWORD bytes2 = 0;
    // Locking the whole buffer from offset 0 does not wrap around its end, so part1 spans all the
    // data and part2 has none; hence the 0 bytes reported for part2 in Unlock.
    bool filled = SUCCEEDED(buffer->Lock(0, size, &part1, &bytes1, &part2, &bytes2, 0));
    if (filled) {
        DWORD read = wave.ReadData(&part1, bytes1);
        filled = SUCCEEDED(buffer->Unlock(part1, read, part2, 0));
    }
    if (!filled)
        ReleaseChannel(channel);  // an unfilled buffer would play as silence
    return filled;
}

BOOL SoundSystem::PreloadClips() {
    if (!m_soundStarted)
        return FALSE;
    for (const PreloadedClip& clip : PRELOADED) {
        if (!LoadClip(clip.channel, clip.id)) {
            StopSound();
            return FALSE;
        }
    }
    return TRUE;
}

BOOL SoundSystem::RestoreChannels() {
    if (!m_soundStarted)
        return FALSE;
    for (int ch = FIRST_CHANNEL; ch <= LAST_CHANNEL; ++ch) {
        // Restore leaves a buffer that was not lost as it is and succeeds, so no status check is
        // needed first.
        if (m_channels[ch] && FAILED(m_channels[ch]->Restore()))
            return FALSE;
    }
    return PreloadClips();
}

// The caller must have checked that the channel is in range and loaded, because its pointer is
// used at once.
bool SoundSystem::RestoreIfLost(int channel) {
    DWORD status = 0;
    if (m_channels[channel]->GetStatus(&status) == DS_OK && (status & DSBSTATUS_BUFFERLOST))
        RestoreChannels();
    // Restoring reloads channels 1 to 4 into new buffers, or stops sound when that fails.
    return m_channels[channel] != nullptr;
}

void SoundSystem::PlayClip(int channel, const char* id, LONG volume, DWORD flags) {
    if (!m_soundStarted || !IsSoundChannelEnabled(channel) || !LoadClip(channel, id))
        return;
    // Not gated, since the device and the category were checked above. LoadClip has just put a new
    // buffer in the channel, so the still-playing test in PlayChannel does not hold this clip
    // back.
    PlayChannel(channel, volume, flags, FALSE);
}

void SoundSystem::PlayChannel(int channel, LONG volume, DWORD flags, BOOL gated) {
    if (gated && (!m_soundStarted || !IsSoundChannelEnabled(channel)))
        return;
    if (!IsChannel(channel) || !m_channels[channel] || !RestoreIfLost(channel))
        return;
    // Fetched after RestoreIfLost, which may have put a new buffer into channels 1 to 4.
    LPDIRECTSOUNDBUFFER buffer = m_channels[channel];
    DWORD status = 0;
    buffer->GetStatus(&status);
    if (status & DSBSTATUS_PLAYING)
        return;
    buffer->SetPan(DSBPAN_CENTER);
    buffer->SetVolume(volume);
    buffer->Play(0, 0, flags);
}

void SoundSystem::ReplayChannel(int channel) {
    if (m_soundStarted)
        PlayChannel(channel, 0, PLAY_ONCE, TRUE);
}

bool SoundSystem::IsChannelPlaying(int channel) const {
    if (!m_soundStarted || !IsChannel(channel) || !m_channels[channel])
        return false;
    bool speechOrMusic = channel == 5 || channel == 6 || channel == 9;
    if (!speechOrMusic && !IsOn(m_switches.effects))
        return false;
    DWORD status = 0;
    return m_channels[channel]->GetStatus(&status) == DS_OK && (status & DSBSTATUS_PLAYING);
}

void SoundSystem::FadeChannel(int channel, LONG step) {
    if (!m_soundStarted || !IsChannel(channel) || !m_channels[channel] || !RestoreIfLost(channel))
        return;
    LPDIRECTSOUNDBUFFER buffer = m_channels[channel];
    DWORD status = 0;
    LONG volume = 0;
    if (buffer->GetStatus(&status) != DS_OK || !(status & DSBSTATUS_PLAYING) ||
        buffer->GetVolume(&volume) != DS_OK)
        return;
    // DSBVOLUME_MIN is -10000, so a buffer at -9900 lowered by 200 ends at -10000 and not at
    // -10100.
    buffer->SetVolume(std::max(volume - step, DSBVOLUME_MIN));
}

void SoundSystem::StopChannel(int channel) {
    // Channel() gives null for a number out of range as well as for an empty channel, so one test
    // covers both.
    if (!m_soundStarted || !Channel(channel))
        return;
    m_channels[channel]->Stop();
    m_channels[channel]->SetCurrentPosition(0);
}

void SoundSystem::PauseChannel(int channel) {
    if (!m_soundStarted || !Channel(channel))
        return;
    // The play position is kept, so a later PlayChannel goes on from here, while StopChannel
    // rewinds.
    m_channels[channel]->Stop();
}

// The object keeps these pointers and reads through them at each call, so the settings words must
// outlive it. The result is allocated with new and belongs to the caller.
SoundService* MakeSoundSystem(const std::int32_t* effects, const std::int32_t* music,
                              const std::int32_t* speech) {
    SoundSwitches switches;
    switches.effects = effects;
    switches.music = music;
    switches.speech = speech;
    return new SoundSystem(switches);
}
