/*
 * Checks a format record field by field and refuses it at the first that does not fit.
 */
#include "platform/sound/wave_format.h"

namespace snd {

bool IsPlayablePcm(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM)
        return false;
    if (f.nChannels != 1 && f.nChannels != 2)
        return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16)
        return false;
    if (f.nSamplesPerSec < MIN_SAMPLE_RATE || f.nSamplesPerSec > MAX_SAMPLE_RATE)
        return false;
    // 16-bit stereo needs 2 * 16 / 8 = 4 bytes.
    return f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

}  // namespace snd
