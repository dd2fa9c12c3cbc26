#include "platform/sound/audio_output.h"

#include <SDL.h>

#include <chrono>
#include <cstring>

#include "platform/win/debug.h"

namespace snd {

namespace {

constexpr std::size_t BLOCK_FRAMES = 512;  // about 12 ms at 44.1 kHz
constexpr std::size_t QUEUE_FRAMES = 4 * BLOCK_FRAMES;
constexpr auto NULL_TICK = std::chrono::milliseconds(5);
constexpr auto DEVICE_POLL = std::chrono::milliseconds(20);

}  // namespace

AudioOutput::AudioOutput(std::shared_ptr<Mixer> mixer, bool nullOnly, std::function<void()> onLost)
    : m_mixer(std::move(mixer)), m_onLost(std::move(onLost)) {
    m_queue.assign(QUEUE_FRAMES * 2, 0);
    if (!nullOnly)
        OpenDevice();
    if (m_device)
        SDL_PauseAudioDevice(m_device, 0);
    m_thread = std::thread([this] { Run(); });
}

AudioOutput::~AudioOutput() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
    CloseDevice();
    if (m_sdlAudioInit)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioOutput::HasDevice() const {
    std::lock_guard<std::mutex> g(m_lock);
    return m_device != 0;
}

// SDL's dummy driver counts as no device: the null output keeps the clock itself.
bool AudioOutput::OpenDevice() {
    // The program handles SIGINT and SIGTERM itself (it ends as a close does); SDL's own
    // handlers would swallow them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        win::DebugPrintf("sound: no audio (%s); using the null output\n", SDL_GetError());
        return false;
    }
    m_sdlAudioInit = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || std::strcmp(driver, "dummy") == 0)
        return false;
    SDL_AudioSpec want{};
    want.freq = int(m_mixer->OutputRate());
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = BLOCK_FRAMES;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!m_device) {
        win::DebugPrintf("sound: no audio device (%s); using the null output\n", SDL_GetError());
        return false;
    }
    return true;
}

void AudioOutput::CloseDevice() {
    SDL_AudioDeviceID device;
    {
        std::lock_guard<std::mutex> g(m_lock);
        device = m_device;
        m_device = 0;
    }
    // Closing waits for a running callback, which takes m_lock: never close under it. The
    // audio subsystem itself stays up until the output goes (SDL's init count is not meant
    // for other threads).
    if (device)
        SDL_CloseAudioDevice(device);
}

// SDL's audio thread: take what the queue holds, silence for the rest.
void AudioOutput::Callback(void* user, std::uint8_t* stream, int bytes) {
    auto* self = static_cast<AudioOutput*>(user);
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    std::size_t wanted = std::size_t(bytes) / (2 * sizeof(std::int16_t));
    std::size_t done = 0;
    {
        std::lock_guard<std::mutex> g(self->m_lock);
        while (done < wanted && self->m_queueFrames > 0) {
            std::size_t run =
                std::min({wanted - done, self->m_queueFrames, QUEUE_FRAMES - self->m_queueRead});
            std::memcpy(out + done * 2, self->m_queue.data() + self->m_queueRead * 2,
                        run * 2 * sizeof(std::int16_t));
            done += run;
            self->m_queueRead = (self->m_queueRead + run) % QUEUE_FRAMES;
            self->m_queueFrames -= run;
        }
    }
    std::memset(out + done * 2, 0, (wanted - done) * 2 * sizeof(std::int16_t));
    self->m_wake.notify_all();
}

void AudioOutput::Run() {
    std::vector<std::int16_t> block(BLOCK_FRAMES * 2);
    std::unique_lock<std::mutex> lk(m_lock);
    while (!m_stop) {
        if (m_device)
            FeedDevice(lk, block);
        else
            FeedNullClock(lk, block);
    }
}

// Tops the queue up; notices a device that went away (unplugged, server gone) and goes on
// with the null clock, telling the device so that its buffers report the loss.
void AudioOutput::FeedDevice(std::unique_lock<std::mutex>& lk, std::vector<std::int16_t>& block) {
    if (QUEUE_FRAMES - m_queueFrames >= BLOCK_FRAMES) {
        lk.unlock();
        m_mixer->Render(block.data(), BLOCK_FRAMES);
        lk.lock();
        std::size_t write = (m_queueRead + m_queueFrames) % QUEUE_FRAMES;
        for (std::size_t i = 0; i < BLOCK_FRAMES; ++i) {
            std::size_t at = (write + i) % QUEUE_FRAMES;
            m_queue[at * 2] = block[i * 2];
            m_queue[at * 2 + 1] = block[i * 2 + 1];
        }
        m_queueFrames += BLOCK_FRAMES;
        return;
    }
    m_wake.wait_for(lk, DEVICE_POLL);
    if (m_stop || !m_device || SDL_GetAudioDeviceStatus(m_device) != SDL_AUDIO_STOPPED)
        return;
    win::DebugPrintf("sound: the audio device went away; using the null output\n");
    lk.unlock();
    CloseDevice();
    if (m_onLost)
        m_onLost();
    lk.lock();
}

// Renders exactly as many frames as the steady clock says are due since the null output
// started, so buffers keep real time however the thread is scheduled.
void AudioOutput::FeedNullClock(std::unique_lock<std::mutex>& lk,
                                std::vector<std::int16_t>& block) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const std::uint64_t rate = m_mixer->OutputRate();
    std::uint64_t rendered = 0;
    while (!m_stop) {
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        std::uint64_t due = std::uint64_t(elapsed.count()) * rate / 1000000;
        lk.unlock();
        while (rendered < due) {
            std::size_t n = std::size_t(std::min<std::uint64_t>(due - rendered, BLOCK_FRAMES));
            m_mixer->Render(block.data(), n);
            rendered += n;
        }
        lk.lock();
        m_wake.wait_for(lk, NULL_TICK);
    }
}

}  // namespace snd
