#include "engine/render/camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"

namespace engine {

namespace {
// Kept by the lifecycle hooks: onDisable() always runs before a camera is freed.
std::vector<Camera*>& enabledList() {
    static std::vector<Camera*> l;
    return l;
}
}  // namespace

void Camera::onEnable() { enabledList().push_back(this); }
void Camera::onDisable() { std::erase(enabledList(), this); }
const std::vector<Camera*>& Camera::enabledCameras() { return enabledList(); }

Camera* Camera::main() {
    // The enabled cameras are few: when one of them is tagged, it is the one; with more than one the first
    // in the scene's order wins, as a walk over the scene finds it.
    Camera* only = nullptr;
    int tagged = 0;
    for (Camera* cam : enabledList())
        if (cam->gameObject().compareTag("MainCamera")) only = cam, ++tagged;
    if (tagged <= 1) return only;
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
