/*
 * Keeps what each source is playing and which sources are active, without making any sound itself.
 * play, stop and playOneShot change flags, counters and the one-shot list; AudioFeed reads these
 * each frame and turns the differences into mixer commands. advance moves the source's own clock,
 * apart from the mixer's voices, and decides when isPlaying turns false. Calls are also recorded
 * with the current AudioSystem, if there is one.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <atomic>
#include <glm/geometric.hpp>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {
// A function's static is built on first use, so the list exists whatever order the program's
// globals are initialised in. It does not own the sources.
std::vector<AudioSource*>& activeList() {
    static std::vector<AudioSource*> l;
    return l;
}
std::string clipName(const AudioClipRef& c) { return c ? c->name : std::string(); }
std::atomic<std::uint64_t> g_nextId{1};

/// How much quieter the far ear hears a sound straight to one side (0 not at all, 1 silent): both ears
/// still hear it, as they do in the open.
constexpr float kPanDepth = 0.7f;

constexpr std::pair<const char*, AudioBus> kBusNames[] = {{"effects", AudioBus::Effects}, {"music", AudioBus::Music}};
}  // namespace

const char* audioBusName(AudioBus bus) {
    for (const auto& [name, b] : kBusNames)
        if (b == bus) return name;
    return "effects";
}

void FieldCodec<AudioBus, void>::read(const Json& j, AudioBus& v, const LoadContext& c) {
    if (j.is_string())
        for (const auto& [name, b] : kBusNames)
            if (j.get<std::string>() == name) {
                v = b;
                return;
            }
    failExpected(c, "\"effects\" or \"music\"", j);
}

AudioSource::AudioSource() : id_(g_nextId++) {}

const std::vector<AudioSource*>& AudioSource::active() { return activeList(); }

// For the call record. The feed sends the source's volume alone, since the mixer applies the
// global and bus volumes itself and would count them twice.
float AudioSource::audibleVolume() const {
    if (mute) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f) * AudioListener::volume() * AudioListener::busVolume(bus);
}

StereoGains AudioSource::placement(const ListenerPose& listener) const {
    const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
    if (blend <= 0.0f || !listener.placed) return {};
    const glm::vec3 toSource = transform().position() - listener.position;
    const float distance = glm::length(toSource);
    const float nearBy = std::max(minDistance, 1e-3f);
    const float outOfHearing = std::max(maxDistance, nearBy);
    // With minDistance 1, a source 2 m straight to the right has gain 0.5: the right ear gets 0.5
    // and the left 0.5 × 0.3 = 0.15.
    float gain = nearBy / std::max(distance, nearBy);
    const float fade = 0.2f * outOfHearing;
    if (distance >= outOfHearing) gain = 0.0f;
    else if (distance > outOfHearing - fade) gain *= (outOfHearing - distance) / fade;
    // Left or right of the listener; a source closer than half its full-loudness distance is a big thing
    // all about the listener (an engine under the camera), and comes to the middle.
    float pan = distance > 1e-4f ? std::clamp(glm::dot(toSource / distance, listener.right), -1.0f, 1.0f) : 0.0f;
    // At 0.25 m with minDistance 1 the pan is halved: 0.25 / 0.5.
    pan *= std::min(1.0f, distance / (0.5f * nearBy));
    const float left = gain * (1.0f - kPanDepth * std::max(pan, 0.0f));
    const float right = gain * (1.0f - kPanDepth * std::max(-pan, 0.0f));
    // Blend 0.5 turns an ear's 0.15 into 0.575; below 1, a source out of hearing still keeps its
    // unplaced part.
    return {1.0f + (left - 1.0f) * blend, 1.0f + (right - 1.0f) * blend};
}

bool AudioSource::canPlay(const char* call) {
    if (isActiveAndEnabled()) return true;
    Log::write(std::string("audio source '") + gameObject().path() + "' is not active: " + call + " ignored");
    return false;
}

void AudioSource::play() {
    if (!canPlay("play")) return;
    // Bumped even when the clip is empty: playing_ is then false, and the feed sends a Stop for
    // what sounded before.
    ++generation_;
    time_ = 0.0;
    playing_ = clip && !clip->samples.empty();
    if (AudioSystem* s = AudioSystem::current())
        s->record(*this, "play", clipName(clip), playing_ && audibleVolume() > 0);
}

void AudioSource::stop() {
    ++generation_;
    playing_ = false;
    time_ = 0.0;
    oneShots_.clear();
    if (AudioSystem* s = AudioSystem::current(); s && isActiveAndEnabled())
        s->record(*this, "stop", clipName(clip), false);
}

void AudioSource::playOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!canPlay("playOneShot")) return;
    // generation_ is left alone, so the source's own clip plays on. An empty clip is recorded but
    // not queued, and serials start at 1, above the feed's initial 0.
    if (oneShot && !oneShot->samples.empty())
        oneShots_.push_back({oneShot, std::max(0.0f, volumeScale), 0.0, ++oneShotSerial_});
    if (AudioSystem* s = AudioSystem::current())
        s->record(*this, "playOneShot", clipName(oneShot), oneShot && audibleVolume() * volumeScale > 0);
}

void AudioSource::advance(double seconds) {
    const double step = seconds * std::max(0.0f, pitch);
    if (playing_ && clip) {
        time_ += step;
        const double len = clip->length();
        if (time_ >= len) {
            // Takes off whole lengths: 7.5 s in a 3 s clip becomes 1.5.
            if (loop && len > 0) time_ -= len * static_cast<long long>(time_ / len);
            else playing_ = false, time_ = 0.0;
        }
    }
    for (auto& o : oneShots_) o.time += step;
    std::erase_if(oneShots_, [](const OneShot& o) { return o.time >= o.clip->length(); });
}

void AudioSource::onEnable() {
    activeList().push_back(this);
    if (playOnAwake) play();
}

// Erasing an absent pointer does nothing, so disabling, destroying and destruction can each call
// this.
void AudioSource::unlist() { std::erase(activeList(), this); }

// A source that goes inactive stops, and starts again only when asked (or by playOnAwake).
void AudioSource::onDisable() {
    playing_ = false;
    time_ = 0.0;
    oneShots_.clear();
    unlist();
}

void AudioSource::onDestroy() { unlist(); }
AudioSource::~AudioSource() { unlist(); }

}  // namespace engine
