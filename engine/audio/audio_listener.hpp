#pragma once
#include <algorithm>
#include <array>

#include <glm/glm.hpp>

#include "engine/audio/audio_bus.hpp"

namespace engine {

/// Where and how the world is heard from. The audio system puts the listener where the active camera is
/// every frame (see AudioSystem); sources placed in the world are panned and fall off from there.
struct ListenerPose {
    /// false while no camera looks: placed sounds then play as if at the listener
    bool placed = false;
    glm::vec3 position{0.0f};
    /// the listener's right, a unit vector
    glm::vec3 right{1.0f, 0.0f, 0.0f};
};

/// The global audio volume and the buses' volumes, 0 to 1: every source is scaled by the global volume and by
/// its bus's, where the mix is made.
struct AudioListener {
    static float volume() { return volume_; }
    static void setVolume(float v) { volume_ = std::clamp(v, 0.0f, 1.0f); }

    static float busVolume(AudioBus bus) { return buses_[index(bus)]; }
    static void setBusVolume(AudioBus bus, float v) { buses_[index(bus)] = std::clamp(v, 0.0f, 1.0f); }
    static const std::array<float, kAudioBusCount>& busVolumes() { return buses_; }

    static const ListenerPose& pose() { return pose_; }
    static void setPose(const ListenerPose& p) { pose_ = p; }

    /// Everything back to full volume, heard from nowhere in particular (a new run, a test).
    static void reset() {
        volume_ = 1.0f;
        buses_.fill(1.0f);
        pose_ = {};
    }

private:
    static size_t index(AudioBus bus) {
        return std::min(static_cast<size_t>(bus), static_cast<size_t>(kAudioBusCount - 1));
    }
    static inline float volume_ = 1.0f;
    static inline std::array<float, kAudioBusCount> buses_{1.0f, 1.0f};
    static inline ListenerPose pose_{};
};

}  // namespace engine
