// Mixing cost: all nine channels playing at once (8- and 16-bit, mono and stereo, at rates
// that need resampling), mixed in the output thread's 512-frame blocks. The counter
// "realtime_x" says how many times faster than real time the mixer runs.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/sound/direct_sound.h"

namespace {

void BM_MixNineChannels(benchmark::State& state) {
    IDirectSound* ds = nullptr;
    CreateDirectSoundOn(snd::Output::Memory, &ds);
    std::vector<IDirectSoundBuffer*> buffers;
    const DWORD rates[] = {11025, 22050, 44100, 8000, 22050, 44100, 11025, 22050, 16000};
    for (int i = 0; i < 9; ++i) {
        WORD channels = WORD(1 + i % 2);
        WORD bits = i % 3 == 0 ? 8 : 16;
        WAVEFORMATEX f{WAVE_FORMAT_PCM, channels, rates[i], 0, WORD(channels * bits / 8), bits, 0};
        f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
        DSBUFFERDESC desc;
        desc.dwFlags =
            DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
        desc.dwBufferBytes = f.nAvgBytesPerSec;  // one second
        desc.lpwfxFormat = &f;
        IDirectSoundBuffer* b = nullptr;
        ds->CreateSoundBuffer(&desc, &b, nullptr);
        std::vector<BYTE> noise(desc.dwBufferBytes);
        for (std::size_t j = 0; j < noise.size(); ++j)
            noise[j] = BYTE(j * 37 + i);
        b->Fill(noise.data(), DWORD(noise.size()));
        b->SetVolume(-300 * i);
        b->SetPan(i * 1000 - 4000);
        b->Play(0, 0, DSBPLAY_LOOPING);
        buffers.push_back(b);
    }
    constexpr DWORD BLOCK = 512;
    std::vector<std::int16_t> out(BLOCK * 2);
    for (auto _ : state) {
        ds->Render(out.data(), BLOCK);
        benchmark::DoNotOptimize(out.data());
    }
    double seconds = double(state.iterations()) * BLOCK / ds->OutputRate();
    state.counters["realtime_x"] = benchmark::Counter(seconds, benchmark::Counter::kIsRate);
    for (auto* b : buffers)
        b->Release();
    ds->Release();
}
BENCHMARK(BM_MixNineChannels);

}  // namespace

BENCHMARK_MAIN();
