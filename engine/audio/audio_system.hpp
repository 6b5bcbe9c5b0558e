#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_listener.hpp"
#include "engine/audio/audio_mixer.hpp"
#include "engine/core/engine.hpp"

namespace engine {

class AudioSource;

/// One call made on an audio source, as the null output records it.
struct AudioCall {
    /// the source's object path
    std::string source;
    /// "play", "stop" or "playOneShot"
    std::string call;
    /// the clip's name; empty when none
    std::string clip;
    /// for play and playOneShot: whether it could be heard when it was made (the global volume, its bus's
    /// volume and the source's volume above 0, not muted; where it is aside); false for stop
    bool heard = false;
};

/// Where the sources' sound goes. Every output remembers the calls made on sources (the dump's record of
/// what was played); the null output plays nothing, a device output mixes them (SdlAudioOutput).
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual void called(const AudioCall& call);
    /// Once a frame, with the sources as the frame's calls left them, before they move on by `seconds`
    /// of real time.
    virtual void mix(const std::vector<AudioSource*>& sources, double seconds) = 0;
    /// The calls since the last take (the oldest are dropped past a few thousand).
    std::vector<AudioCall> take();
    const std::vector<AudioCall>& recent() const { return calls_; }

private:
    std::vector<AudioCall> calls_;
};

class NullAudioOutput : public AudioOutput {
public:
    void mix(const std::vector<AudioSource*>&, double) override {}
};

/// Mixes the sources in step with the frames, into memory: each frame's real time becomes as many sample
/// frames, with the commands of that frame applied first. What a device would have played, the same on
/// every run, for tests and tools that look at the mix without a device or its clock.
class MemoryAudioOutput : public AudioOutput {
public:
    explicit MemoryAudioOutput(int sampleRate = 48000, int channels = 2);
    ~MemoryAudioOutput() override;
    void mix(const std::vector<AudioSource*>& sources, double seconds) override;
    /// Interleaved samples mixed so far.
    const std::vector<float>& samples() const { return samples_; }
    /// Takes the samples mixed so far (and starts afresh).
    std::vector<float> takeSamples() { return std::exchange(samples_, {}); }
    AudioMixer& mixer() { return *mixer_; }
    int sampleRate() const;
    int channels() const;

private:
    std::unique_ptr<AudioMixer> mixer_;
    AudioFeed feed_;
    std::vector<float> samples_;
    /// the part of a sample frame that the frames' times have not filled yet
    double carry_ = 0.0;
};

/// Puts the listener where the active camera is, moves every playing source on by the frame's real time
/// and hands the mix to the output. One at a time; sources report their calls to the current one.
class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioOutput> output);
    ~AudioSystem() override;

    static AudioSystem* current();
    AudioOutput& output() { return *output_; }
    /// Plays through another output from the next frame on (the record of calls starts afresh with it).
    void useOutput(std::unique_ptr<AudioOutput> output) { output_ = std::move(output); }
    /// Where the world is heard from: the camera that shows the screen, the enabled one drawn last (the
    /// highest depth; of equal ones the latest enabled), leaving out orthographic ones (a map is no place
    /// to listen from). Not placed when there is none.
    static ListenerPose activeCameraPose();
    /// The record of calls made on sources (every output keeps one).
    AudioOutput* recorder() { return output_.get(); }

    void record(const AudioSource& source, const char* call, const std::string& clip, bool heard);
    void endFrame() override;

private:
    std::unique_ptr<AudioOutput> output_;
    AudioSystem* previous_ = nullptr;
};

}  // namespace engine
