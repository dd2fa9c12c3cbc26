// Where the mixer's samples go, and the mixer thread that makes them.
//
// The thread renders ahead in small blocks. With an audio device (SDL2) it keeps a short
// queue filled that SDL's callback drains; without one (no device, SDL's dummy driver, or a
// device that went away) it renders against the steady clock and drops the samples: the null
// output. Either way buffers advance in real time, so a clip still ends and "is playing"
// still turns false when nobody can hear it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sound/mixer.h"

namespace snd {

class AudioOutput {
  public:
    // Opens an SDL2 device unless `nullOnly`; falls back to the null output when none opens.
    // `onLost` runs on the mixer thread when an open device goes away (the output then goes
    // on with the null clock).
    AudioOutput(std::shared_ptr<Mixer> mixer, bool nullOnly, std::function<void()> onLost);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Whether samples reach a real audio device.
    bool HasDevice() const;

  private:
    static void Callback(void* self, std::uint8_t* stream, int bytes);
    bool OpenDevice();
    void CloseDevice();
    void Run();
    void FeedDevice(std::unique_lock<std::mutex>& lk, std::vector<std::int16_t>& block);
    void FeedNullClock(std::unique_lock<std::mutex>& lk, std::vector<std::int16_t>& block);

    std::shared_ptr<Mixer> m_mixer;
    std::function<void()> m_onLost;
    mutable std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::uint32_t m_device = 0;  // SDL_AudioDeviceID, 0 for the null output
    bool m_sdlAudioInit = false;
    // The queue between the mixer thread and SDL's callback: interleaved stereo frames.
    std::vector<std::int16_t> m_queue;
    std::size_t m_queueRead = 0;
    std::size_t m_queueFrames = 0;
    std::thread m_thread;
};

}  // namespace snd
