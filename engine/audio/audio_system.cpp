/*
 * Runs the audio once a frame: the listener takes the camera's place, the output mixes the active
 * sources, and then the sources' clocks move on. MemoryAudioOutput does its mixing into a growing
 * sample buffer, and outputs also keep a bounded record of the calls made on sources. The newest
 * AudioSystem is the current one until it is destroyed.
 */
#include "engine/audio/audio_system.hpp"

#include <cmath>

#include "engine/audio/audio_mixer.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/render/camera.hpp"

namespace engine {
namespace {
AudioSystem* g_current = nullptr;
constexpr size_t kMaxRecorded = 4000;
}  // namespace

void AudioOutput::called(const AudioCall& call) {
    // When full, the oldest call goes, so the latest 4000 remain.
    if (calls_.size() >= kMaxRecorded) calls_.erase(calls_.begin());
    calls_.push_back(call);
}

std::vector<AudioCall> AudioOutput::take() { return std::exchange(calls_, {}); }

MemoryAudioOutput::MemoryAudioOutput(int sampleRate, int channels)
    : mixer_(std::make_unique<AudioMixer>(sampleRate, channels)) {}

MemoryAudioOutput::~MemoryAudioOutput() = default;

int MemoryAudioOutput::sampleRate() const { return mixer_->sampleRate(); }
int MemoryAudioOutput::channels() const { return mixer_->channels(); }

void MemoryAudioOutput::mix(const std::vector<AudioSource*>& sources, double seconds) {
    feed_.update(sources, Listening::now(), [this](const MixCommand& c) { mixer_->apply(c); });
    // The fraction of a frame is carried over: 551.25 frames a call come out as 551, 551, 551,
    // then 552. Commands are applied even when no frame is due.
    carry_ += std::max(seconds, 0.0) * mixer_->sampleRate();
    const auto frames = static_cast<long long>(std::floor(carry_));
    if (frames <= 0) return;
    carry_ -= static_cast<double>(frames);
    const size_t at = samples_.size();
    samples_.resize(at + static_cast<size_t>(frames) * mixer_->channels());
    // The pointer is taken after the resize, which may move the buffer.
    mixer_->render(samples_.data() + at, static_cast<int>(frames));
}

AudioSystem::AudioSystem(std::unique_ptr<AudioOutput> output) : output_(std::move(output)), previous_(g_current) {
    g_current = this;
}

AudioSystem::~AudioSystem() {
    // A system destroyed while a newer one is current leaves that one in place.
    if (g_current == this) g_current = previous_;
}

AudioSystem* AudioSystem::current() { return g_current; }

void AudioSystem::record(const AudioSource& source, const char* call, const std::string& clip, bool heard) {
    output_->called({source.gameObject().path(), call, clip, heard});
}

ListenerPose AudioSystem::activeCameraPose() {
    const Camera* shown = nullptr;
    // The highest depth wins, and on a tie the later camera; orthographic ones do not count.
    for (const Camera* c : Camera::enabledCameras())
        if (!c->orthographic && (!shown || c->depth >= shown->depth)) shown = c;
    ListenerPose pose;
    if (!shown) return pose;
    pose.placed = true;
    pose.position = shown->transform().position();
    pose.right = shown->transform().right();
    return pose;
}

void AudioSystem::endFrame() {
    const double dt = Engine::get().unscaledDeltaTime();
    // Set before the mix, which reads the pose through Listening::now().
    AudioListener::setPose(activeCameraPose());
    // The list may change if a source's object goes away; walk a copy.
    const std::vector<AudioSource*> sources = AudioSource::active();
    // The output hears this frame's plays and one-shots before a short one is over.
    output_->mix(sources, dt);
    for (AudioSource* s : sources) s->advance(dt);
}

}  // namespace engine
