#include "engine/audio/audio_system.hpp"

#include "engine/audio/audio_source.hpp"

namespace engine {
namespace {
AudioSystem* g_current = nullptr;
constexpr size_t kMaxRecorded = 4000;
}  // namespace

void AudioOutput::called(const AudioCall& call) {
    if (calls_.size() >= kMaxRecorded) calls_.erase(calls_.begin());
    calls_.push_back(call);
}

std::vector<AudioCall> AudioOutput::take() { return std::exchange(calls_, {}); }

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output) : output_(std::move(output)), previous_(g_current) {
    g_current = this;
}

AudioSystem::~AudioSystem() {
    if (g_current == this) g_current = previous_;
}

AudioSystem* AudioSystem::current() { return g_current; }

void AudioSystem::record(const AudioSource& source, const char* call, const std::string& clip, bool heard) {
    output_->called({source.gameObject().path(), call, clip, heard});
}

void AudioSystem::endFrame() {
    const double dt = Engine::get().unscaledDeltaTime();
    // The list may change if a source's object goes away; walk a copy.
    const std::vector<AudioSource*> sources = AudioSource::active();
    // The output hears this frame's plays and one-shots before a short one is over.
    output_->mix(sources, dt);
    for (AudioSource* s : sources) s->advance(dt);
}

}  // namespace engine
