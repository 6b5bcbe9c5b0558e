#include "engine/render/orbit_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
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
    pitch_ = std::clamp(glm::degrees(-std::asin(std::clamp(f.y, -1.0f, 1.0f))), yMinLimit, yMaxLimit);
    UIEventSystem::screenDrag().add<&OrbitCamera::dragged>(this);
    kept_ = -1.0f;
}

void OrbitCamera::onDisable() { UIEventSystem::screenDrag().remove<&OrbitCamera::dragged>(this); }

void OrbitCamera::lateUpdate() {
    GameObject* t = TargetLookAt.get();
    if (!t) return;
    const glm::vec3 centre = t->transform().position();
    const glm::quat q = Transform::fromEuler({pitch_, yaw_, 0.0f});
    const glm::vec3 out = -(q * glm::vec3(0.0f, 0.0f, 1.0f));
    float kept = distance;
    if (avoidWalls && distance > 0.0f) {
        const float r = std::max(0.01f, wallRadius);
        QueryIgnore ignore;
        RaycastHit hit;
        bool met = Physics::sphereCast(centre, r, out, hit, distance, ignore);
        // A look-at point inside a vehicle (its own anchor) looks out through that vehicle.
        if (met && hit.distance <= 0.0f && hit.rigidbody) {
            ignore.body = hit.rigidbody;
            met = Physics::sphereCast(centre, r, out, hit, distance, ignore);
        }
        const float clear = met ? hit.distance : distance;
        // In at once, back out at a walk, so that a post passing between does not jerk the view.
        kept = kept_ < 0.0f ? clear : std::min(clear, kept_ + 6.0f * Time::deltaTime());
        kept_ = kept;
    }
    transform().setPosition(centre + out * kept);
    lookAt(transform(), centre);
}

}  // namespace engine
