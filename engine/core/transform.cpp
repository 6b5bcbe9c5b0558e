/*
 * Converts between an object's stored local pose and its world pose. Only local values are kept:
 * world getters walk up the parent chain on every call, and world setters convert into the
 * parent's space and finish in a local setter, which raises the version counters. Euler angles are
 * in degrees.
 */
#include "engine/core/transform.hpp"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/game_object.hpp"

namespace engine {

Transform* Transform::parent() const {
    GameObject* p = owner_.parent();
    return p ? &p->transform() : nullptr;
}

// Moving a parent also changes its children's world pose, but their own version_ does not rise
// here.
void Transform::touch() {
    ++version_;
    ++globalVersion_;
}

void Transform::setLocalPosition(const glm::vec3& p) {
    localPosition_ = p;
    touch();
}
void Transform::setLocalRotation(const glm::quat& q) {
    localRotation_ = glm::normalize(q);
    touch();
}
void Transform::setLocalScale(const glm::vec3& s) {
    localScale_ = s;
    touch();
}

// Applied to a vector, the product turns it about z first, then x, then y. For example, (0, 90, 0)
// turns +z to +x.
glm::quat Transform::fromEuler(const glm::vec3& d) {
    const glm::vec3 r = glm::radians(d);
    const glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// Maps into [0, 360): -30 gives 330 and 725 gives 5. Values within rounding distance of 360 become
// 0.
static float wrap360(float a) {
    float w = std::fmod(a, 360.0f);
    if (w < 0.0f) w += 360.0f;
    if (w >= 360.0f - 1e-4f) w = 0.0f;
    return w;
}

glm::vec3 Transform::toEuler(const glm::quat& qIn) {
    // Inverse of fromEuler: R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
    // glm is column-major: m[col][row]
    const float m12 = m[2][1];  // row 1, col 2
    float x, y, z;
    const float sx = -m12;
    // Near a pitch of 90 degrees, y and z turn about the same axis, so z is set to 0 and y takes
    // the combined turn: (90, 50, 20) reads back as about (90, 30, 0).
    if (sx > 0.99999f || sx < -0.99999f) {
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    } else {
        x = std::asin(glm::clamp(sx, -1.0f, 1.0f));
        // The cosine of x is positive here and scales both arguments alike, so it cancels out.
        // Angles may differ from those set: (100, 0, 0) reads back as (80, 180, 180), the same
        // rotation.
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

glm::vec3 Transform::localEulerAngles() const { return toEuler(localRotation_); }
void Transform::setLocalEulerAngles(const glm::vec3& d) { setLocalRotation(fromEuler(d)); }

glm::mat4 Transform::localMatrix() const {
    // Points are scaled first, then rotated, then translated.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_);
    m *= glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

glm::mat4 Transform::localToWorld() const {
    const Transform* p = parent();
    return p ? p->localToWorld() * localMatrix() : localMatrix();
}
glm::mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    return p ? glm::vec3(p->localToWorld() * glm::vec4(localPosition_, 1.0f)) : localPosition_;
}

glm::quat Transform::rotation() const {
    const Transform* p = parent();
    return p ? glm::normalize(p->rotation() * localRotation_) : localRotation_;
}
glm::vec3 Transform::eulerAngles() const { return toEuler(rotation()); }

// Under an unrotated parent at x = 10 with scale 2, world x = 14 becomes local x = 2. A zero scale
// among the ancestors leaves no inverse to use.
void Transform::setPosition(const glm::vec3& world) {
    const Transform* p = parent();
    setLocalPosition(p ? glm::vec3(p->worldToLocal() * glm::vec4(world, 1.0f)) : world);
}

void Transform::setRotation(const glm::quat& world) {
    const Transform* p = parent();
    setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}
void Transform::setEulerAngles(const glm::vec3& d) { setRotation(fromEuler(d)); }
// Multiplying on the right turns about the object's own axes, not its parent's.
void Transform::rotateLocal(const glm::vec3& d) { setLocalRotation(localRotation_ * fromEuler(d)); }

glm::vec3 Transform::transformPoint(const glm::vec3& l) const {
    return glm::vec3(localToWorld() * glm::vec4(l, 1.0f));
}
glm::vec3 Transform::inverseTransformPoint(const glm::vec3& w) const {
    return glm::vec3(worldToLocal() * glm::vec4(w, 1.0f));
}
// The direction vectors use rotation alone, so scale does not affect them.
glm::vec3 Transform::forward() const { return rotation() * glm::vec3(0, 0, 1); }
glm::vec3 Transform::up() const { return rotation() * glm::vec3(0, 1, 0); }
glm::vec3 Transform::right() const { return rotation() * glm::vec3(1, 0, 0); }

}  // namespace engine
