#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.hpp"

namespace engine {

class AudioSource;

/// What the game side tells the mixer. Plain data (the clip is kept alive by the sender), so it can cross
/// to the sound device's thread through a lock-free queue.
struct MixCommand {
    enum class Kind : std::uint8_t {
        /// the source's clip from its start, in place of what the source played
        Play,
        /// a clip once over the source's own; `volume` is the one-shot's own scale
        OneShot,
        /// the source's loudness and rate for everything it plays
        Set,
        /// silences the source: its clip and its one-shots
        Stop,
        /// the global volume
        Master,
    };
    Kind kind = Kind::Stop;
    /// AudioSource::id()
    std::uint64_t source = 0;
    const AudioClip* clip = nullptr;
    bool loop = false;
    /// 0..1: the source's volume (0 when muted); the one-shot's scale for OneShot; the global for Master
    float volume = 1.0f;
    /// the source's loudness for OneShot
    float sourceVolume = 1.0f;
    /// playback rate: 2 plays an octave up and twice as fast
    float pitch = 1.0f;
};

/// Our own small mixer: voices of mono clips at their rates and pitches, resampled with linear
/// interpolation, each scaled by its source's volume (and a one-shot's own scale), summed, scaled by the
/// global volume and clipped to -1..1, the same on every channel. It allocates nothing while mixing, so
/// it can run on the sound device's thread.
class AudioMixer {
  public:
    static constexpr int kMaxVoices = 64;

    /// frames per second, and interleaved channels per frame
    AudioMixer(int sampleRate, int channels);

    void apply(const MixCommand& c);
    /// Writes `frames` frames of interleaved samples (the mix replaces what was there).
    void render(float* out, int frames);

    int sampleRate() const { return rate_; }
    int channels() const { return channels_; }
    int voicesPlaying() const;
    float masterVolume() const { return master_; }
    /// Voices asked for while all were busy (the quietest gives way; see apply).
    long long voicesDropped() const { return dropped_; }

  private:
    struct Voice {
        bool used = false;
        bool oneShot = false;
        bool loop = false;
        std::uint64_t source = 0;
        const AudioClip* clip = nullptr;
        /// in the clip's samples
        double position = 0.0;
        /// the clip's samples per output frame
        double step = 1.0;
        float sourceVolume = 1.0f;
        float scale = 1.0f;
    };
    Voice* freeVoice();
    double stepFor(const AudioClip& clip, float pitch) const;

    int rate_, channels_;
    float master_ = 1.0f;
    std::array<Voice, kMaxVoices> voices_{};
    long long dropped_ = 0;
};

/// Follows the game's audio sources from frame to frame and says what changed as mixer commands: a source
/// that starts or restarts (its play generation moved on while it plays), stops, changes its volume or
/// pitch, plays a one-shot, or goes away; and the global volume. A clip that simply ends needs nothing:
/// the mixer's voice ends too. It keeps every clip it has named alive for as long as it lives.
class AudioFeed {
  public:
    /// `send` takes each command; the feed calls it on the caller's thread.
    template <class Send>
    void update(const std::vector<AudioSource*>& sources, float globalVolume, Send&& send) {
        std::vector<MixCommand> out;
        diff(sources, globalVolume, out);
        for (const MixCommand& c : out)
            send(c);
    }
    void diff(const std::vector<AudioSource*>& sources, float globalVolume, std::vector<MixCommand>& out);
    /// Clips named so far (kept alive).
    size_t clipsKept() const { return kept_.size(); }

  private:
    struct Seen {
        std::uint32_t generation = 0;
        float volume = 0.0f, pitch = 1.0f;
        std::uint64_t lastOneShot = 0;
        bool live = false;
    };
    const AudioClip* keep(const AudioClipRef& clip);

    std::map<std::uint64_t, Seen> seen_;
    std::map<const AudioClip*, AudioClipRef> kept_;
    float master_ = -1.0f;
};

}  // namespace engine
