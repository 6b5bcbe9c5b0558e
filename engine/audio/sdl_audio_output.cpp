/*
 * Turns each frame's changes in the sources into sound on SDL's audio thread. mix() runs on the
 * game's side and queues commands; the device's callback drains that queue, then renders. Once the
 * device is unpaused the mixer belongs to the callback, so the game's side reaches it only through
 * the queue. openSoundOutput() turns a failed start into the null output.
 */
#include "engine/audio/sdl_audio_output.hpp"

#include <SDL.h>

#include <atomic>
#include <optional>
#include <stdexcept>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/spsc_queue.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {
/// frames per second asked for; the device may give another rate, which the mixer then uses
constexpr int kWantedRate = 48000;
/// frames per callback: about 21 ms at 48 kHz, short enough for a click to feel immediate
constexpr Uint16 kBufferFrames = 1024;
}  // namespace

struct SdlAudioOutput::Impl {
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec format{};
    // Optional because the rate and channel count it needs are known only once the device has
    // opened.
    std::optional<AudioMixer> mixer;
    SpscQueue<MixCommand, 4096> queue;
    AudioFeed feed;
    std::atomic<long long> dropped{0};
    std::string driver;

    static void callback(void* user, Uint8* stream, int len) {
        auto* self = static_cast<Impl*>(user);
        MixCommand c;
        while (self->queue.pop(c))
            self->mixer->apply(c);
        // From bytes to sample frames: 8192 bytes of 4-byte floats in 2 channels make 1024 frames.
        const int frames = len / static_cast<int>(sizeof(float) * self->format.channels);
        self->mixer->render(reinterpret_cast<float*>(stream), frames);
    }
};

SdlAudioOutput::SdlAudioOutput() : impl_(std::make_unique<Impl>()) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        throw std::runtime_error(std::string("no audio driver: ") + SDL_GetError());
    SDL_AudioSpec want{};
    want.freq = kWantedRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &Impl::callback;
    want.userdata = impl_.get();
    // Only the rate and the channel count may differ from what was asked, so the callback can rely
    // on float samples.
    impl_->device = SDL_OpenAudioDevice(nullptr, 0, &want, &impl_->format,
                                        SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (impl_->device == 0) {
        // Copied first, since shutting the subsystem down may change SDL's message. The destructor
        // does not run after a throw here, so the shutdown is done by hand.
        const std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        throw std::runtime_error("no sound device: " + why);
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    impl_->driver = driver ? driver : "unknown";
    impl_->mixer.emplace(impl_->format.freq, impl_->format.channels);
    // The device opens paused, so the callback cannot run before the mixer exists; this must stay
    // last.
    SDL_PauseAudioDevice(impl_->device, 0);
}

SdlAudioOutput::~SdlAudioOutput() {
    // Closing waits for the device's thread to leave the mixer; the clips go after.
    SDL_CloseAudioDevice(impl_->device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::mix(const std::vector<AudioSource*>& sources, double) {
    impl_->feed.update(sources, Listening::now(), [this](const MixCommand& c) {
        if (!impl_->queue.push(c)) impl_->dropped.fetch_add(1, std::memory_order_relaxed);
    });
}

std::string SdlAudioOutput::describe() const {
    return "sound: " + impl_->driver + ", " + std::to_string(impl_->format.freq) + " Hz, " +
           std::to_string(impl_->format.channels) + " channels";
}

int SdlAudioOutput::sampleRate() const { return impl_->format.freq; }
long long SdlAudioOutput::commandsDropped() const { return impl_->dropped.load(); }

std::unique_ptr<AudioOutput> openSoundOutput() {
    try {
        auto out = std::make_unique<SdlAudioOutput>();
        Log::write(out->describe());
        return out;
    } catch (const std::exception& e) {
        Log::write(std::string(e.what()) + "; playing without sound");
        return std::make_unique<NullAudioOutput>();
    }
}

}  // namespace engine
