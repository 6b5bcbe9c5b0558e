#pragma once
#include <cstdint>
#include <vector>

#include "engine/audio/audio_bus.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

struct ListenerPose;

/// How loud a placed source is in each ear, 0 to 1.
struct StereoGains {
    float left = 1.0f, right = 1.0f;
};

/// Plays a clip in the world or the interface. Sounds run on real time: stopping game time does not pause
/// them (the global volume mutes them instead). A source plays only while it is active and enabled. It is
/// mixed on its bus (the effects unless the scene says otherwise), and, when placed in the world
/// (`spatialBlend` 1), panned by its direction from the listener and quieter with distance.
class AudioSource : public Component {
    DELVECRAFT_COMPONENT(AudioSource)
public:
    AudioSource();
    ~AudioSource() override;

    AudioClipRef clip;
    bool loop = false;
    /// 0 to 1
    float volume = 1.0f;
    /// playback rate: 2 plays an octave up and twice as fast
    float pitch = 1.0f;
    bool mute = false;
    bool playOnAwake = false;
    /// the bus it is mixed on: its volume and headroom (a player's setting that switches effects or music
    /// off acts there)
    AudioBus bus = AudioBus::Effects;
    /// 0: heard the same wherever it is (music, the interface); 1: placed where its object is
    float spatialBlend = 0.0f;
    /// metres: full loudness up to `minDistance`, then half as loud at twice the distance, and so on;
    /// past `maxDistance` it is out of hearing (it fades out over the last fifth before it)
    float minDistance = 1.0f;
    float maxDistance = 500.0f;

    /// Starts the clip from its beginning (restarting it if it plays).
    void play();
    /// Stops the clip and any one-shots.
    void stop();
    /// Plays a clip once over whatever the source is playing, without interrupting it.
    void playOneShot(const AudioClipRef& oneShot, float volumeScale = 1.0f);
    /// Whether the source's own clip is playing (one-shots aside).
    bool isPlaying() const { return playing_; }
    /// seconds into the clip
    float time() const { return static_cast<float>(time_); }
    int oneShotsPlaying() const { return static_cast<int>(oneShots_.size()); }
    /// Loudness as heard now: volume × the global volume × its bus's volume, 0 when muted (where it is
    /// aside).
    float audibleVolume() const;
    /// Each ear's share of it heard from the listener: 1 for an unplaced source.
    StereoGains placement(const ListenerPose& listener) const;

    /// Moves the clip and the one-shots on by `seconds` of real time (the audio system calls it).
    void advance(double seconds);

    /// A clip played once over the source's own.
    struct OneShot {
        AudioClipRef clip;
        float volume;
        /// seconds into it
        double time;
        /// counts the source's one-shots from 1
        std::uint64_t serial;
    };
    const std::vector<OneShot>& oneShots() const { return oneShots_; }
    /// Unique for the run (an address can be reused).
    std::uint64_t id() const { return id_; }
    /// Bumped by every play() and stop(), so a sound device can tell a restart from a clip that plays on.
    std::uint32_t playGeneration() const { return generation_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    /// Every source that is active and enabled.
    static const std::vector<AudioSource*>& active();

    static void reflect(Reflector<AudioSource>& r) {
        r.field("clip", &AudioSource::clip)
            .field("loop", &AudioSource::loop)
            .field("volume", &AudioSource::volume)
            .field("pitch", &AudioSource::pitch)
            .field("mute", &AudioSource::mute)
            .field("playOnAwake", &AudioSource::playOnAwake)
            .field("bus", &AudioSource::bus)
            .field("spatialBlend", &AudioSource::spatialBlend)
            .field("minDistance", &AudioSource::minDistance)
            .field("maxDistance", &AudioSource::maxDistance);
        r.op("Play", &AudioSource::play).op("Stop", &AudioSource::stop);
    }

private:
    bool canPlay(const char* call);
    void unlist();
    bool playing_ = false;
    double time_ = 0.0;
    std::vector<OneShot> oneShots_;
    std::uint64_t id_;
    std::uint64_t oneShotSerial_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
