#pragma once
#include <memory>
#include <string>
#include <vector>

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
    /// for play and playOneShot: whether it could be heard when it was made (global volume and source
    /// volume above 0, not muted); false for stop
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

/// Moves every playing source on by the frame's real time and hands the mix to the output. One at a time;
/// sources report their calls to the current one.
class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(std::unique_ptr<AudioOutput> output);
    ~AudioSystem() override;

    static AudioSystem* current();
    AudioOutput& output() { return *output_; }
    /// The record of calls made on sources (every output keeps one).
    AudioOutput* recorder() { return output_.get(); }

    void record(const AudioSource& source, const char* call, const std::string& clip, bool heard);
    void endFrame() override;

private:
    std::unique_ptr<AudioOutput> output_;
    AudioSystem* previous_ = nullptr;
};

}  // namespace engine
