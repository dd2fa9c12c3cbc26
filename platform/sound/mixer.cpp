/*
 * Sums the playing voices as floats and converts the total to 16 bits once at the end. A voice's
 * position is 32.32 fixed point: the high half picks the frame, the low half the blend towards the
 * next. One lock covers the voice list and the mixing, so voices cannot come or go during a
 * render.
 */
#include "platform/sound/mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/dsound_types.h"

namespace snd {

namespace {

constexpr std::uint64_t ONE = std::uint64_t{1} << 32;

// One sample of `channel` (0 left, 1 right; mono gives its one channel to both) in the
// 16-bit range.
float SampleAt(const Voice& v, std::uint64_t frame, int channel) {
    int ch = v.format.nChannels == 2 ? channel : 0;
    const BYTE* p = v.samples.data() + frame * v.format.nBlockAlign;
    // Unsigned 8-bit samples rest at 128: 128 gives 0, 0 gives -32768 and 255 gives 32512.
    if (v.format.wBitsPerSample == 8)
        return float((int(p[ch]) - 128) * 256);
    p += ch * 2;
    return float(std::int16_t(std::uint16_t(p[0]) | (std::uint16_t(p[1]) << 8)));
}

}  // namespace

float GainOf(LONG hundredthsOfDb) {
    if (hundredthsOfDb <= DSBVOLUME_MIN)
        return 0.0f;
    if (hundredthsOfDb >= 0)
        return 1.0f;
    // Twenty decibels are a factor of ten in amplitude: -2000 gives 0.1.
    return float(std::pow(10.0, hundredthsOfDb / 2000.0));
}

void Mixer::Attach(Voice* voice) {
    std::lock_guard<std::mutex> g(m_lock);
    m_voices.push_back(voice);
}

// Render holds the lock throughout, so once this returns the mixer no longer touches the voice and
// its owner may free it.
void Mixer::Detach(Voice* voice) {
    std::lock_guard<std::mutex> g(m_lock);
    m_voices.erase(std::remove(m_voices.begin(), m_voices.end(), voice), m_voices.end());
}

void Mixer::Render(std::int16_t* out, std::size_t frames) {
    std::lock_guard<std::mutex> g(m_lock);
    m_mix.assign(frames * 2, 0.0f);
    for (Voice* v : m_voices) {
        if (v->playing)
            MixVoice(*v, frames);
    }
    // Clamping waits for the full sum: 30000 plus 10000 ends as 32767 instead of wrapping.
    for (std::size_t i = 0; i < frames * 2; ++i)
        out[i] = std::int16_t(std::lround(std::clamp(m_mix[i], -32768.0f, 32767.0f)));
}

// Linear interpolation between neighbouring frames; at the rate of the output the samples
// pass through unchanged.
void Mixer::MixVoice(Voice& v, std::size_t frames) {
    const std::uint64_t count = v.Frames();
    if (count == 0) {
        v.playing = false;
        v.position = 0;
        return;
    }
    const float volume = GainOf(v.volume);
    // Pan only turns down the far side: 2000 cuts the left to a tenth and leaves the right alone.
    const float left = volume * (v.pan > 0 ? GainOf(-v.pan) : 1.0f);
    const float right = volume * (v.pan < 0 ? GainOf(v.pan) : 1.0f);
    // A 22050 Hz voice on a 44100 Hz output advances half a frame per output frame.
    const std::uint64_t step = (std::uint64_t(v.frequency) << 32) / m_outputRate;
    const std::uint64_t end = count * ONE;
    for (std::size_t i = 0; i < frames; ++i) {
        std::uint64_t frame = v.position >> 32;
        // The last frame blends into the first when looping, otherwise into itself, which keeps
        // the read in range.
        std::uint64_t next = frame + 1 < count ? frame + 1 : (v.looping ? 0 : frame);
        float t = float(v.position & (ONE - 1)) / float(ONE);
        for (int ch = 0; ch < 2; ++ch) {
            float a = SampleAt(v, frame, ch);
            float s = t == 0.0f ? a : a + (SampleAt(v, next, ch) - a) * t;
            m_mix[i * 2 + ch] += s * (ch == 0 ? left : right);
        }
        v.position += step;
        if (v.position >= end) {
            if (!v.looping) {
                v.playing = false;
                v.position = 0;
                return;
            }
            // The remainder carries the overshoot across the seam: in a 2-frame loop, 2.5 becomes
            // 0.5.
            v.position %= end;
        }
    }
}

void Mixer::LoseAll() {
    std::lock_guard<std::mutex> g(m_lock);
    for (Voice* v : m_voices) {
        v->playing = false;
        v->lost = true;
    }
}

void Mixer::Shutdown() {
    std::lock_guard<std::mutex> g(m_lock);
    m_open = false;
    for (Voice* v : m_voices)
        v->playing = false;
}

}  // namespace snd
