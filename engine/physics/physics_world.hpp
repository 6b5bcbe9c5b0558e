#pragma once
#include <limits>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/engine.hpp"

namespace engine {

class Collider;
class RigidBody;
class GameObject;

/// What a ray met first.
struct RaycastHit {
    /// world space
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    /// metres from the ray's origin
    float distance = 0.0f;
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;
    GameObject* gameObject() const;
};

/// Whether a query sees trigger colliders.
enum class QueryTriggers { Ignore, Collide };

/// What a sweep passes through, besides triggers.
struct QueryIgnore {
    /// A body whose colliders, and the bodies carried under its object (an arm's bucket), are passed through:
    /// the one a query starts from.
    const RigidBody* body = nullptr;
};

/// The physics world of a run (one at a time), on Bullet. Every physics step it takes the transforms
/// that game code moved (teleporting bodies, moving kinematic ones and still colliders), steps the
/// simulation, writes the moved bodies back to their objects, then sends the trigger and contact
/// callbacks: each enter, stay and exit once per pair of colliders' owners, in creation order.
class PhysicsWorld : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The world of the run, or nullptr when none is installed.
    static PhysicsWorld* current();

    void physicsStep(float dt) override;
    /// While a scene is torn down nobody hears about the pairs it ends.
    void sceneUnloading() override;
    void sceneLoaded() override;
    /// The pairs of the bodies and colliders that go with the object end at once, and both sides hear
    /// the exits while everything of the departing side is still enabled.
    void objectLeaving(GameObject& root) override;

    /// metres per second squared
    glm::vec3 gravity() const;
    void setGravity(const glm::vec3& g);

    /// The first collider along a ray (direction need not be unit length). An infinite maxDistance
    /// reaches everything in the world. Colliders the ray starts inside are not hit.
    bool raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(),
                 QueryTriggers triggers = QueryTriggers::Ignore);

    /// The first collider a sphere of `radius` metres meets when moved from origin along direction (need not
    /// be unit length), for at most maxDistance metres. The hit's distance is how far the sphere's centre
    /// got; its point is where the sphere touched. A collider the sphere starts in is met at distance 0.
    bool sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                    float maxDistance, const QueryIgnore& ignore = {}, QueryTriggers triggers = QueryTriggers::Ignore);

    /// Number of pairs currently reported as touching or overlapping (tests, diagnostics).
    size_t reportedPairCount() const;

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

/// Game-facing physics queries.
struct Physics {
    static bool raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        QueryTriggers triggers = QueryTriggers::Ignore) {
        PhysicsWorld* w = PhysicsWorld::current();
        return w && w->raycast(origin, direction, hit, maxDistance, triggers);
    }
    static bool sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                           float maxDistance, const QueryIgnore& ignore = {},
                           QueryTriggers triggers = QueryTriggers::Ignore) {
        PhysicsWorld* w = PhysicsWorld::current();
        return w && w->sphereCast(origin, radius, direction, hit, maxDistance, ignore, triggers);
    }
};

}  // namespace engine
