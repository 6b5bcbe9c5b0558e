#include "engine/render/follow_camera.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"

namespace engine {
namespace {
float headingOf(const Transform& t) {
    const glm::vec3 f = t.forward();
    return glm::degrees(std::atan2(f.x, f.z));
}
float lerpAngle(float a, float b, float k) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return a + d * k;
}
glm::vec3 behind(float yaw) {
    const float r = glm::radians(yaw);
    return {std::sin(r), 0.0f, std::cos(r)};
}
/// metres kept between the camera and a wall in front of it, and the least it comes up to the target
constexpr float kWallGap = 0.4f;
constexpr float kNearest = 1.0f;
}  // namespace

glm::vec3 FollowCamera::wantedPosition() const {
    GameObject* t = target.get();
    if (!t) return transform().position();
    const glm::vec3 p = t->transform().position();
    glm::vec3 out = p - behind(headingOf(t->transform())) * distance;
    out.y = p.y + height;
    return out;
}

void FollowCamera::snap() { snapNext_ = true; }

void FollowCamera::onEnable() { snapNext_ = true; }

void FollowCamera::place(float yaw, float y) {
    GameObject* t = target.get();
    const glm::vec3 p = t->transform().position();
    glm::vec3 pos = p - behind(yaw) * distance;
    pos.y = y;
    glm::vec3 look = p;
    if (avoidWalls) {
        // From the middle of what the target rides on (the target itself may be in a wall beside it) out
        // to the camera's place: a wall or the ground on the way brings the camera in front of it, and
        // the nearer it comes, the more it looks at that middle rather than at the target.
        const RigidBody* body = t->getComponentInParent<RigidBody>();
        glm::vec3 from = body ? body->transform().position() : p;
        from.y = p.y;
        const glm::vec3 out = pos - from;
        const float reach = glm::length(out);
        RaycastHit hit;
        if (reach > kNearest && Physics::raycast(from, out / reach, hit, reach + kWallGap) && !hit.rigidbody) {
            const float kept = std::max(kNearest, std::min(reach, hit.distance - kWallGap));
            pos = from + out / reach * kept;
            look = from + (p - from) * std::clamp(kept / reach, 0.0f, 1.0f);
        }
    }
    transform().setPosition(pos);
    lookAt(transform(), look);
}

void FollowCamera::lateUpdate() {
    GameObject* t = target.get();
    if (!t) return;
    const float wantedYaw = headingOf(t->transform());
    const float wantedY = t->transform().position().y + height;
    if (snapNext_ || t != last_) {
        yaw_ = wantedYaw;
        y_ = wantedY;
        snapNext_ = false;
        last_ = t;
    } else {
        const float dt = Time::deltaTime();
        const float kr = rotationDamping > 0 ? std::min(1.0f, rotationDamping * dt) : 1.0f;
        const float kh = heightDamping > 0 ? std::min(1.0f, heightDamping * dt) : 1.0f;
        yaw_ = lerpAngle(yaw_, wantedYaw, kr);
        y_ += (wantedY - y_) * kh;
    }
    place(yaw_, y_);
}

}  // namespace engine
