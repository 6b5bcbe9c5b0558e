#include "engine/render/sky.hpp"

#include <algorithm>
#include <cmath>

namespace engine {

glm::vec3 skyColor(const glm::vec3& dir, const glm::vec3& horizon, const glm::vec3& zenith, const glm::vec3& toSun,
                   const glm::vec3& sunColor) {
    const float up = std::clamp(dir.y, 0.0f, 1.0f);
    // Most of the change happens low down, as a clear sky pales towards the horizon.
    const float t = 1.0f - (1.0f - up) * (1.0f - up);
    glm::vec3 c = horizon + (zenith - horizon) * t;
    const float s = std::max(glm::dot(dir, toSun), 0.0f);
    const float glow = std::pow(s, 64.0f) * 0.35f + std::pow(s, 8.0f) * 0.08f;
    const float disc = std::clamp((s - kSunDiscOuter) / (kSunDiscInner - kSunDiscOuter), 0.0f, 1.0f);
    c += sunColor * glow;
    c = c + (glm::vec3(1.0f, 0.98f, 0.9f) - c) * disc;
    return glm::clamp(c, glm::vec3(0.0f), glm::vec3(1.0f));
}

}  // namespace engine
