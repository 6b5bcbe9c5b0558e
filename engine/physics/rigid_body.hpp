#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// Axes a body is held on. Freezing all of them holds it still.
enum class RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = (1u << 1) | (1u << 2) | (1u << 3),
    FreezeRotation = (1u << 4) | (1u << 5) | (1u << 6),
    FreezeAll = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6),
};
inline RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
inline bool has(RigidbodyConstraints set, RigidbodyConstraints f) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(f)) == static_cast<unsigned>(f);
}

/// A body the physics world moves: mass, dynamic or kinematic, constraints, velocity.
class RigidBody : public Component {
    DELVECRAFT_COMPONENT(RigidBody)
public:
    /// kilograms
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    /// Linear and angular damping, per second.
    float drag = 0.0f;
    float angularDrag = 0.05f;

    RigidbodyConstraints constraints() const { return constraints_; }
    virtual void setConstraints(RigidbodyConstraints c) { constraints_ = c; }
    virtual void setKinematic(bool k) { isKinematic = k; }
    /// metres per second, world space
    virtual glm::vec3 velocity() const { return velocity_; }
    virtual void setVelocity(const glm::vec3& v) { velocity_ = v; }
    float speed() const { return glm::length(velocity()); }
    /// In the body's local space.
    virtual glm::vec3 centerOfMass() const { return centerOfMass_; }
    virtual void setCenterOfMass(const glm::vec3& c) { centerOfMass_ = c; }

    static void reflect(Reflector<RigidBody>& r) {
        r.field("mass", &RigidBody::mass)
            .field("isKinematic", &RigidBody::isKinematic)
            .field("useGravity", &RigidBody::useGravity)
            .field("drag", &RigidBody::drag)
            .field("angularDrag", &RigidBody::angularDrag)
            .field("constraints", &RigidBody::constraints_);
    }

protected:
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    glm::vec3 velocity_{0.0f};
    glm::vec3 centerOfMass_{0.0f};
};

}  // namespace engine
