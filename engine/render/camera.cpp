#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"

namespace engine {

Camera* Camera::main() {
    for (Component* c : Engine::get().activeComponents())
        if (auto* cam = dynamic_cast<Camera*>(c); cam && cam->gameObject().compareTag("MainCamera")) return cam;
    return nullptr;
}

void lookAt(Transform& t, const glm::vec3& point) {
    const glm::vec3 d = point - t.position();
    const float len = glm::length(d);
    if (len < 1e-6f) return;
    const glm::vec3 n = d / len;
    const float yaw = glm::degrees(std::atan2(n.x, n.z));
    const float pitch = glm::degrees(-std::asin(std::clamp(n.y, -1.0f, 1.0f)));
    t.setRotation(Transform::fromEuler({pitch, yaw, 0.0f}));
}

}  // namespace engine
