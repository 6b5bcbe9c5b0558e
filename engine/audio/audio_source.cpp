/*
 * Keeps the game-side state of a sound: whether the clip plays, how far in it is, and which
 * one-shots are running. No samples are produced here; advance() only counts time, while the
 * generation and the one-shot serials let a listener outside notice starts and stops. Enabled
 * sources sit in one shared list of raw pointers, so each must leave it before it dies.
 */
#include "engine/audio/audio_source.hpp"

#include <algorithm>
#include <atomic>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/game_object.hpp"
#include "engine/core/log.hpp"

namespace engine {
namespace {
std::vector<AudioSource*>& activeList() {
    static std::vector<AudioSource*> l;
    return l;
}
std::string clipName(const AudioClipRef& c) { return c ? c->name : std::string(); }
std::atomic<std::uint64_t> g_nextId{1};
}  // namespace

AudioSource::AudioSource() : id_(g_nextId++) {}

const std::vector<AudioSource*>& AudioSource::active() { return activeList(); }

float AudioSource::audibleVolume() const {
    if (mute) return 0.0f;
    return std::clamp(volume, 0.0f, 1.0f) * AudioListener::volume();
}

bool AudioSource::canPlay(const char* call) {
    if (isActiveAndEnabled()) return true;
    Log::write(std::string("audio source '") + gameObject().path() + "' is not active: " + call + " ignored");
    return false;
}

void AudioSource::play() {
    if (!canPlay("play")) return;
    // Moves on even when the clip is missing or empty, so the end of whatever played before is
    // still noticed.
    ++generation_;
    time_ = 0.0;
    playing_ = clip && !clip->samples.empty();
    if (AudioSystem* s = AudioSystem::current())
        s->record(*this, "play", clipName(clip), playing_ && audibleVolume() > 0);
}

void AudioSource::stop() {
    // Unlike play(), this works on an inactive source too; only the record is skipped then.
    ++generation_;
    playing_ = false;
    time_ = 0.0;
    oneShots_.clear();
    if (AudioSystem* s = AudioSystem::current(); s && isActiveAndEnabled())
        s->record(*this, "stop", clipName(clip), false);
}

void AudioSource::playOneShot(const AudioClipRef& oneShot, float volumeScale) {
    if (!canPlay("playOneShot")) return;
    // Empty clips are never queued, so advance() can use each one-shot's clip without a null
    // check.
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
        // A looping 2-second clip that reaches 5.5 s drops two whole lengths and goes on at 1.5 s,
        // so one long step may span several loops.
        if (time_ >= len) {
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

// Erasing an absent pointer does nothing, so disable, destroy and the destructor can each call
// this in turn.
void AudioSource::unlist() { std::erase(activeList(), this); }

// Unity-style: a source that goes inactive stops, and starts again only when asked (or by playOnAwake).
void AudioSource::onDisable() {
    playing_ = false;
    time_ = 0.0;
    oneShots_.clear();
    unlist();
}

void AudioSource::onDestroy() { unlist(); }
AudioSource::~AudioSource() { unlist(); }

}  // namespace engine
