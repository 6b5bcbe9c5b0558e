#pragma once
#include <glm/glm.hpp>

namespace engine {

/// The sky's colour along a view ray, as the renderer draws it: the horizon colour low down rising to the
/// colour overhead, a glow around the sun and its disc. `dir` and `toSun` are unit vectors in world space
/// (y up); colours 0..1. The shader in gl_shaders.hpp computes the same.
glm::vec3 skyColor(const glm::vec3& dir, const glm::vec3& horizon, const glm::vec3& zenith, const glm::vec3& toSun,
                   const glm::vec3& sunColor);

/// Cosine of the sun disc's angular radius, and of the edge of its soft rim.
inline constexpr float kSunDiscInner = 0.99970f, kSunDiscOuter = 0.99935f;

}  // namespace engine
