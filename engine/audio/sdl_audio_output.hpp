#pragma once
#include <memory>
#include <string>

#include "engine/audio/audio_system.hpp"

namespace engine {

/// Sound through the platform's audio device (SDL), mixed by our own AudioMixer on the device's thread.
/// Each frame the game's sources are compared with the last frame's (AudioFeed) and what changed crosses
/// to the mixer through a lock-free queue; the mixer never touches game objects, and the clips it plays
/// are kept alive here until the device is closed.
class SdlAudioOutput : public AudioOutput {
  public:
    /// Opens the default device of SDL's audio driver (SDL_AUDIODRIVER picks another, such as "disk" or
    /// "dummy"). Throws std::runtime_error saying why when none opens.
    SdlAudioOutput();
    ~SdlAudioOutput() override;

    void mix(const std::vector<AudioSource*>& sources, double seconds) override;
    /// "sound: <driver>, 48000 Hz, 2 channels"
    std::string describe() const;
    int sampleRate() const;
    /// Commands the device's thread had no room for (it was stalled for many frames).
    long long commandsDropped() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

/// The output for a run with a window: the sound device, or, when none can be opened, the null output
/// and exactly one log line saying so.
std::unique_ptr<AudioOutput> openSoundOutput();

}  // namespace engine
