#pragma once
#include <glm/glm.hpp>

namespace engine {

/// The six planes of a view's frustum, pointing inwards (a·x + b·y + c·z + d ≥ 0 inside), for culling.
struct Frustum {
    glm::vec4 planes[6];

    explicit Frustum(const glm::mat4& viewProj) {
        const glm::mat4 m = glm::transpose(viewProj);
        planes[0] = m[3] + m[0];
        planes[1] = m[3] - m[0];
        planes[2] = m[3] + m[1];
        planes[3] = m[3] - m[1];
        planes[4] = m[3] + m[2];
        planes[5] = m[3] - m[2];
        for (glm::vec4& p : planes)
            p /= glm::length(glm::vec3(p));
    }
    /// Whether any of a sphere may be inside.
    bool sees(const glm::vec3& centre, float radius) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
        return true;
    }
    /// Whether any of a box may be inside (its corner furthest along each plane's normal is tested).
    bool sees(const glm::vec3& min, const glm::vec3& max) const {
        for (const glm::vec4& p : planes) {
            const glm::vec3 far{p.x >= 0 ? max.x : min.x, p.y >= 0 ? max.y : min.y, p.z >= 0 ? max.z : min.z};
            if (glm::dot(glm::vec3(p), far) + p.w < 0.0f) return false;
        }
        return true;
    }
};

}  // namespace engine
