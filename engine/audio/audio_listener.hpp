#pragma once
#include <algorithm>

namespace engine {

/// The global audio volume, 0 to 1; every source is scaled by it.
struct AudioListener {
    static float volume() { return volume_; }
    static void setVolume(float v) { volume_ = std::clamp(v, 0.0f, 1.0f); }

private:
    static inline float volume_ = 1.0f;
};

}  // namespace engine
