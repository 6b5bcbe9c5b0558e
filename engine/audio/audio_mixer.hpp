#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/audio_bus.hpp"
#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_listener.hpp"

namespace engine {

class AudioSource;

/// What the game side tells the mixer. Plain data (the clip is kept alive by the sender), so it can cross
/// to the sound device's thread through a lock-free queue.
struct MixCommand {
    enum class Kind : std::uint8_t {
        /// the source's clip from its start, in place of what the source played (which fades out)
        Play,
        /// a clip once over the source's own; `volume` is the one-shot's own scale
        OneShot,
        /// the source's loudness, placement and rate for everything it plays
        Set,
        /// silences the source: its clip and its one-shots fade out
        Stop,
        /// the global volume
        Master,
        /// a bus's volume (`bus`, `volume`)
        Bus,
    };
    Kind kind = Kind::Stop;
    /// AudioSource::id()
    std::uint64_t source = 0;
    const AudioClip* clip = nullptr;
    bool loop = false;
    /// for Play and OneShot: the source's bus; for Bus: the bus
    AudioBus bus = AudioBus::Effects;
    /// 0..1: the source's volume (0 when muted); the one-shot's scale for OneShot; the global for Master;
    /// the bus's for Bus
    float volume = 1.0f;
    /// the source's loudness for OneShot
    float sourceVolume = 1.0f;
    /// playback rate: 2 plays an octave up and twice as fast
    float pitch = 1.0f;
    /// each ear's share of the source, 0..1 (where it is placed in the world)
    float left = 1.0f, right = 1.0f;
};

/// Our own small mixer: voices of mono clips at their rates and pitches, resampled with linear
/// interpolation, each scaled by its source's volume (and a one-shot's own scale) and placed between the
/// left and right ears; summed on their bus, each bus at its volume and headroom; the buses summed at the
/// global volume, through a limiter that keeps the mix under full scale. Every change of loudness (a start,
/// a stop, a volume, a bus, the global volume, a move) is spread over a few milliseconds, so nothing clicks.
/// Stereo inside; a mono device gets both ears' mean, one with more channels the front pair. It allocates
/// nothing while mixing, so it can run on the sound device's thread.
class AudioMixer {
  public:
    static constexpr int kMaxVoices = 64;
    /// seconds over which a voice, a bus or the global volume goes from silent to full (or back); smaller
    /// changes take less
    static constexpr double kRampSeconds = 0.004;
    /// Each bus's share of full scale: headroom, most of it on the effects (the engines, the tools, the
    /// blast and the ambience add up), so that together with the music they rarely need the limiter.
    static constexpr std::array<float, kAudioBusCount> kBusHeadroom{0.7f, 0.85f};
    /// The limiter holds the mix's peaks near this level...
    static constexpr float kLimit = 0.85f;
    /// ...and what its attack lets past is bent softly from `kKnee` towards `kCeiling`, which no sample
    /// reaches.
    static constexpr float kKnee = 0.9f;
    static constexpr float kCeiling = 0.98f;

    /// frames per second, and interleaved channels per frame
    AudioMixer(int sampleRate, int channels);

    void apply(const MixCommand& c);
    /// Writes `frames` frames of interleaved samples (the mix replaces what was there).
    void render(float* out, int frames);

    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    /// Voices sounding, fading out ones included.
    int voicesPlaying() const;
    /// The global volume asked for (the mix moves to it over kRampSeconds).
    float masterVolume() const { return masterTarget_; }
    /// Voices asked for while all were busy (the quietest gives way; see apply).
    long long voicesDropped() const { return dropped_; }
    /// The loudest sample each bus put into the mix since the last resetMeters() (after its volume and
    /// headroom, before the global volume): what a bus contributed, for tests and tools.
    float busPeak(AudioBus bus) const { return busPeak_[static_cast<size_t>(bus)]; }
    void resetMeters() { busPeak_.fill(0.0f); }
    /// The limiter's gain now: 1 when it is not holding the mix down.
    float limiterGain() const { return limiterGain_; }

  private:
    struct Voice {
        bool used = false;
        bool oneShot = false;
        bool loop = false;
        /// stopped or replaced: fading out, then free
        bool releasing = false;
        AudioBus bus = AudioBus::Effects;
        std::uint64_t source = 0;
        const AudioClip* clip = nullptr;
        /// in the clip's samples
        double position = 0.0;
        /// the clip's samples per output frame
        double step = 1.0;
        float sourceVolume = 1.0f;
        float scale = 1.0f;
        float left = 1.0f, right = 1.0f;
        /// each ear's gain now, moving towards sourceVolume × scale × its share
        float gainLeft = 0.0f, gainRight = 0.0f;
    };
    /// frames mixed at a time, in scratch buffers of a fixed size
    static constexpr int kBlock = 256;

    Voice* freeVoice();
    double stepFor(const AudioClip& clip, float pitch) const;
    void mixVoice(Voice& v, int frames);
    void renderBlock(float* out, int frames);

    int rate_, channels_;
    /// the largest change of a gain in one frame
    float ramp_;
    float masterTarget_ = 1.0f, master_ = 1.0f;
    std::array<float, kAudioBusCount> busTarget_{}, busGain_{};
    std::array<float, kAudioBusCount> busPeak_{};
    std::array<Voice, kMaxVoices> voices_{};
    /// each bus's stereo mix of the block
    std::array<std::array<float, kBlock * 2>, kAudioBusCount> busMix_{};
    float limiterEnvelope_ = 0.0f, limiterGain_ = 1.0f;
    float attack_, release_;
    long long dropped_ = 0;
};

/// What the mix is heard with this frame: the global volume, the buses' volumes and the listener.
struct Listening {
    float master = 1.0f;
    std::array<float, kAudioBusCount> buses{1.0f, 1.0f};
    ListenerPose pose;
    /// As the listener's settings are now.
    static Listening now();
};

/// Follows the game's audio sources from frame to frame and says what changed as mixer commands: a source
/// that starts or restarts (its play generation moved on while it plays), stops, changes its volume, pitch
/// or place, plays a one-shot, or goes away; and the global and bus volumes. A clip that simply ends needs
/// nothing: the mixer's voice ends too. It keeps every clip it has named alive for as long as it lives.
class AudioFeed {
  public:
    /// `send` takes each command; the feed calls it on the caller's thread.
    template <class Send>
    void update(const std::vector<AudioSource*>& sources, const Listening& listening, Send&& send) {
        std::vector<MixCommand> out;
        diff(sources, listening, out);
        for (const MixCommand& c : out)
            send(c);
    }
    void diff(const std::vector<AudioSource*>& sources, const Listening& listening, std::vector<MixCommand>& out);
    /// Clips named so far (kept alive).
    size_t clipsKept() const { return kept_.size(); }

  private:
    struct Seen {
        std::uint32_t generation = 0;
        float volume = 0.0f, pitch = 1.0f, left = 1.0f, right = 1.0f;
        std::uint64_t lastOneShot = 0;
        bool live = false;
    };
    const AudioClip* keep(const AudioClipRef& clip);

    std::map<std::uint64_t, Seen> seen_;
    std::map<const AudioClip*, AudioClipRef> kept_;
    float master_ = -1.0f;
    std::array<float, kAudioBusCount> buses_{-1.0f, -1.0f};
};

}  // namespace engine
