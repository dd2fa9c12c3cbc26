// The software mixer under the sound device.
//
// Every sound buffer is a Voice attached to its device's mixer. Render mixes the playing
// voices into interleaved 16-bit stereo at the output rate and advances them: a voice that
// reaches its end stops and rewinds to its start, a looping one wraps. Render is called by
// the device's output (the mixer thread) or, for a memory output, by whoever wants the
// samples. Voice state is guarded by the mixer's lock, which every buffer call takes.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/sound/wave_format.h"

namespace snd {

struct Voice {
    WAVEFORMATEX format{};
    std::vector<BYTE> samples;   // the buffer's bytes; whole frames are played
    std::uint64_t position = 0;  // play position in frames, 32.32 fixed point
    DWORD frequency = 0;         // playback rate in Hz
    LONG volume = 0;             // hundredths of a dB, -10000..0
    LONG pan = 0;                // hundredths of a dB, -10000..10000
    bool playing = false;
    bool looping = false;
    bool lost = false;

    std::uint64_t Frames() const { return samples.size() / format.nBlockAlign; }
};

// The linear gain of an attenuation in hundredths of a dB (0 -> 1, -10000 and below -> 0).
float GainOf(LONG hundredthsOfDb);

class Mixer {
  public:
    static constexpr DWORD DEFAULT_OUTPUT_RATE = 44100;

    explicit Mixer(DWORD outputRate = DEFAULT_OUTPUT_RATE) : m_outputRate(outputRate) {}

    DWORD OutputRate() const { return m_outputRate; }
    std::mutex& Lock() const { return m_lock; }

    // Attach and detach take the lock themselves.
    void Attach(Voice* voice);
    void Detach(Voice* voice);

    // Mixes `frames` stereo frames (left, right) of every playing voice into `out`,
    // saturating at the 16-bit range, and advances the voices.
    void Render(std::int16_t* out, std::size_t frames);

    // The output went away: every voice stops and is marked lost.
    void LoseAll();
    // The device is gone: every voice stops for good and Play is refused from now on.
    void Shutdown();
    // Whether the device is still there (false after Shutdown). Call with the lock held.
    bool IsOpen() const { return m_open; }

  private:
    void MixVoice(Voice& v, std::size_t frames);

    DWORD m_outputRate;
    mutable std::mutex m_lock;
    std::vector<Voice*> m_voices;
    std::vector<float> m_mix;
    bool m_open = true;
};

}  // namespace snd
