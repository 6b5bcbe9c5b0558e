/*
 * Keeps a yaw and pitch that screen drags change, and from them places the camera around its
 * target. lateUpdate() does the moving, so a drag shows only once it runs.
 */
#include "engine/render/orbit_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.hpp"
#include "engine/ui/event_system.hpp"

namespace engine {

void OrbitCamera::orbit(const glm::vec2& pixels) {
    yaw_ += pixels.x * xSpeed;
    // fmod keeps the sign, so yaw stays between -360 and 360: 370 becomes 10, -370 becomes -10.
    yaw_ = std::fmod(yaw_, 360.0f);
    pitch_ = std::clamp(pitch_ - pixels.y * ySpeed, yMinLimit, yMaxLimit);
}

void OrbitCamera::dragged(glm::vec2, glm::vec2 delta) { orbit(delta); }

void OrbitCamera::onEnable() {
    // Start from where the camera looks now, so switching to it does not jump the view around.
    const glm::vec3 f = transform().forward();
    yaw_ = glm::degrees(std::atan2(f.x, f.z));
    // The inner clamp keeps rounding from pushing f.y outside asin's domain, which would give NaN.
    pitch_ = std::clamp(glm::degrees(-std::asin(std::clamp(f.y, -1.0f, 1.0f))), yMinLimit, yMaxLimit);
    UIEventSystem::screenDrag().add<&OrbitCamera::dragged>(this);
}

void OrbitCamera::onDisable() { UIEventSystem::screenDrag().remove<&OrbitCamera::dragged>(this); }

void OrbitCamera::lateUpdate() {
    GameObject* t = TargetLookAt.get();
    if (!t) return;
    const glm::vec3 centre = t->transform().position();
    const glm::quat q = Transform::fromEuler({pitch_, yaw_, 0.0f});
    // Steps back from the centre along the view direction.
    transform().setPosition(centre - q * glm::vec3(0.0f, 0.0f, 1.0f) * distance);
    lookAt(transform(), centre);
}

}  // namespace engine
