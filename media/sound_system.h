// The application's sound: one sound device and nine channels, each a static buffer that a
// clip is loaded into when it is played (channels 1 to 4 keep their four frequent effects
// loaded for the whole run). The application object owns one SoundSystem and forwards its
// sound operations to it.
//
// Every channel belongs to a category that the user switches on and off in the settings:
// channels 5 and 9 speech, 6 music, all others sound effects. The switches are the settings
// words themselves, read at each call.
//
// GUI thread only; no locks. Nothing here ever fails loudly: with sound down every call does
// nothing and no channel plays, so the program runs silent.
#pragma once

#include <cstdint>

#include "core/sound_service.h"
#include "platform/sound/direct_sound.h"
#include "platform/win/types.h"

// Where the three category switches live (the settings words for sound effects, music and
// speech; non-zero is on). A null pointer counts as off.
struct SoundSwitches {
    const std::int32_t* effects = nullptr;
    const std::int32_t* music = nullptr;
    const std::int32_t* speech = nullptr;
};

class SoundSystem : public SoundService {
  public:
    static constexpr int FIRST_CHANNEL = 1;
    static constexpr int LAST_CHANNEL = 9;
    // Play flags: once, or looping until stopped.
    static constexpr DWORD PLAY_ONCE = 0;
    static constexpr DWORD PLAY_LOOPING = DSBPLAY_LOOPING;

    explicit SoundSystem(SoundSwitches switches);
    ~SoundSystem() override;
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // ---- Starting and stopping -------------------------------------------------------------
    // Sound down: not started, no device, every channel empty (anything still held is
    // released). The category switches are left as they are: the saved settings stand.
    void ResetSoundState() override;
    // Opens the default sound device for `window` and preloads the four effects; 1 when sound
    // is up (at once when it already is), else 0 with sound down.
    BOOL StartSound(HWND window) override;
    // Releases every channel and the device.
    void StopSound() override;

    // ---- Clips and channels ----------------------------------------------------------------
    // Loads clip `id` ("9000": member "9000.wav") into a fresh buffer of `channel`, replacing
    // what it held. 0 when sound is down or the clip is missing or unplayable (the channel is
    // then empty).
    BOOL LoadClip(int channel, const char* id) override;
    // Loads "9200", "9000", "9001" and "9003" into channels 1 to 4. A missing one stops all
    // sound (0).
    BOOL PreloadClips() override;
    // Restores every lost buffer, then preloads the four effects again (the other channels
    // keep their emptied buffers until their next load). 0 on the first failure.
    BOOL RestoreChannels() override;
    void ReleaseChannel(int channel) override;

    // ---- Playing ---------------------------------------------------------------------------
    // The common way to play a sound: nothing when sound is down, the channel's category is
    // off or the clip cannot be loaded; else the clip is loaded into the channel (replacing a
    // clip still playing there) and played at `volume` (hundredths of a dB) with `flags`.
    void PlayClip(int channel, const char* id, LONG volume, DWORD flags) override;
    // Plays what `channel` holds, centred at `volume`; a channel still playing is left alone.
    // When `gated`, only with sound up and the channel's category on. A lost buffer is
    // restored first.
    void PlayChannel(int channel, LONG volume, DWORD flags, BOOL gated) override;
    // PlayChannel(channel, 0, once, gated) when sound is up.
    void ReplayChannel(int channel) override;
    // Whether `channel` is playing. Always false with sound down or an empty channel; an
    // effects channel also reads false while sound effects are off. Speech and music report
    // what they do whatever the effects switch says, so waits for speech still wait.
    bool IsChannelPlaying(int channel) const override;
    // Stop and rewind to the start.
    void StopChannel(int channel) override;
    // Stop where it is.
    void PauseChannel(int channel) override;
    // Lowers a playing channel's volume by `step` hundredths of a dB (not below silence).
    void FadeChannel(int channel, LONG step) override;
    // The category switch of `channel`.
    bool IsSoundChannelEnabled(int channel) const override;

    // ---- State ----------------------------------------------------------------------------
    bool IsStarted() const { return m_soundStarted != 0; }
    LPDIRECTSOUND Device() const { return m_pDirectSound; }
    // The buffer of `channel` (null when empty or out of range).
    LPDIRECTSOUNDBUFFER Channel(int channel) const;

  private:
    static bool IsChannel(int channel) {
        return channel >= FIRST_CHANNEL && channel <= LAST_CHANNEL;
    }
    // Restores the channel's buffer when it was lost; false when the channel is empty
    // afterwards.
    bool RestoreIfLost(int channel);

    SoundSwitches m_switches;
    LPDIRECTSOUND m_pDirectSound = nullptr;
    LPDIRECTSOUNDBUFFER m_channels[LAST_CHANNEL + 1] = {};  // index 0 is never used
    int m_soundStarted = 0;
};

// The maker the program registers with the application (SoundServiceMaker).
SoundService* MakeSoundSystem(const std::int32_t* effects, const std::int32_t* music,
                              const std::int32_t* speech);
