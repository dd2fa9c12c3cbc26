// What the application object asks of the sound channels. The media engine's SoundSystem
// implements it and the program registers a maker for it at start-up, so the application (in
// core) owns and forwards to the channels without depending on the media engine above it.
#pragma once

#include <cstdint>

#include "platform/win/types.h"

class SoundService {
  public:
    virtual ~SoundService() = default;
    virtual void ResetSoundState() = 0;
    virtual BOOL StartSound(HWND window) = 0;
    virtual void StopSound() = 0;
    virtual BOOL LoadClip(int channel, const char* id) = 0;
    virtual BOOL PreloadClips() = 0;
    virtual BOOL RestoreChannels() = 0;
    virtual void ReleaseChannel(int channel) = 0;
    virtual void PlayClip(int channel, const char* id, LONG volume, DWORD flags) = 0;
    virtual void PlayChannel(int channel, LONG volume, DWORD flags, BOOL gated) = 0;
    virtual void ReplayChannel(int channel) = 0;
    virtual void StopChannel(int channel) = 0;
    virtual void PauseChannel(int channel) = 0;
    virtual void FadeChannel(int channel, LONG step) = 0;
    virtual bool IsChannelPlaying(int channel) const = 0;
    virtual bool IsSoundChannelEnabled(int channel) const = 0;
};

// Makes the sound service over the settings words that switch effects, music and speech.
using SoundServiceMaker = SoundService* (*)(const std::int32_t* effects, const std::int32_t* music,
                                            const std::int32_t* speech);
