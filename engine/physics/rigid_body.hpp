#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

class RigidBody;
namespace detail {
struct Entry;
struct WorldImpl;
Entry* entryOf(const RigidBody& rb);
}  // namespace detail

/// Axes a body is held on, in world space. Freezing all of them holds it still.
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

/// How addForce() applies its vector.
enum class ForceMode {
    Force,           ///< newtons, over the coming physics step
    Acceleration,    ///< metres per second squared, whatever the mass
    Impulse,         ///< newton seconds, at once
    VelocityChange,  ///< metres per second, at once, whatever the mass
};

/// A body the physics world moves: mass, dynamic or kinematic, constraints, velocity, sleeping.
/// Its shape is made of the colliders on its object and on children that have no body of their own.
/// A dynamic body moves its object after every physics step; writing the object's transform from game
/// code teleports the body there. A kinematic body follows its object and pushes dynamic ones.
class RigidBody : public Component {
    DELVECRAFT_COMPONENT(RigidBody)
public:
    RigidBody();
    ~RigidBody() override;

    // Designer settings; changes made at run time take effect at the next physics step (on a sleeping
    // body, when it wakes: the setters below wake it).
    /// kilograms
    float mass = 1.0f;
    bool isKinematic = false;
    bool useGravity = true;
    /// Linear and angular damping, per second.
    float drag = 0.0f;
    float angularDrag = 0.05f;
    /// How it grips what it slides on: the friction of a contact is the product of both sides' (still
    /// colliders and the ground have 0.5).
    float friction = 0.5f;

    RigidbodyConstraints constraints() const { return constraints_; }
    /// Freezes (or frees) position and rotation per world axis; frozen axes lose their velocity at once.
    void setConstraints(RigidbodyConstraints c);
    void setKinematic(bool k);
    /// metres per second, world space
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    /// radians per second, world space
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);
    float speed() const { return glm::length(velocity()); }
    void addForce(const glm::vec3& f, ForceMode mode = ForceMode::Force);
    /// In the body's local space (metres from its object's origin).
    glm::vec3 centerOfMass() const { return centerOfMass_; }
    void setCenterOfMass(const glm::vec3& c);

    /// A sleeping body costs nothing until something touches it, it is pushed or its ground changes.
    bool isSleeping() const;
    void sleep();
    void wakeUp();

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<RigidBody>& r) {
        r.field("mass", &RigidBody::mass)
            .field("isKinematic", &RigidBody::isKinematic)
            .field("useGravity", &RigidBody::useGravity)
            .field("drag", &RigidBody::drag)
            .field("angularDrag", &RigidBody::angularDrag)
            .field("friction", &RigidBody::friction)
            .field("constraints", &RigidBody::constraints_)
            .field("centerOfMass", &RigidBody::centerOfMass_);
    }

private:
    friend struct detail::Entry;
    friend struct detail::WorldImpl;
    friend detail::Entry* detail::entryOf(const RigidBody&);
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    glm::vec3 centerOfMass_{0.0f};
    /// The world's record of this body while it simulates; nullptr otherwise.
    detail::Entry* entry_ = nullptr;
    /// Order of first registration with the physics world (events and rebuilds go by it).
    unsigned long long seq_ = 0;
};

}  // namespace engine
