#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"
#include "engine/physics/heightfield.hpp"

namespace engine {

class RigidBody;
namespace detail {
struct Entry;
struct WorldImpl;
}

/// A shape in the physics world. On an object with a rigid body, or under one (the nearest body above
/// wins), it is part of that body's shape; elsewhere it stands still. A trigger collides with nothing
/// but reports what overlaps it (onTriggerEnter/Stay/Exit on both sides).
class Collider : public Component {
public:
    enum class Kind { Box, Sphere, Capsule, Terrain };

    Collider();
    ~Collider() override;

    virtual Kind kind() const = 0;
    bool isTrigger() const { return isTrigger_; }
    /// Can be switched at any time; a trigger that becomes solid reports its exits.
    void setTrigger(bool t);
    /// Offset of the shape from the object's origin, in the object's local space (metres).
    const glm::vec3& center() const { return center_; }
    void setCenter(const glm::vec3& c);
    /// The body this collider belongs to at the last physics step, or nullptr.
    RigidBody* attachedRigidbody() const;

    void onEnable() override;
    void onDisable() override;

protected:
    /// The shape's parameters changed: rebuild it before the next step.
    void shapeChanged();
    template <class T>
    static void reflectCommon(Reflector<T>& r) {
        r.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger_))
            .field("center", static_cast<glm::vec3 T::*>(&Collider::center_));
    }

private:
    friend struct detail::Entry;
    friend struct detail::WorldImpl;
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    detail::Entry* entry_ = nullptr;
    int slot_ = -1;
    unsigned long long seq_ = 0;
};

/// A box of size metres (before the object's scale).
class BoxCollider : public Collider {
    DELVECRAFT_COMPONENT(BoxCollider)
public:
    Kind kind() const override { return Kind::Box; }
    const glm::vec3& size() const { return size_; }
    void setSize(const glm::vec3& s);
    static void reflect(Reflector<BoxCollider>& r) {
        reflectCommon(r);
        r.field("size", &BoxCollider::size_);
    }

private:
    glm::vec3 size_{1.0f};
};

class SphereCollider : public Collider {
    DELVECRAFT_COMPONENT(SphereCollider)
public:
    Kind kind() const override { return Kind::Sphere; }
    float radius() const { return radius_; }
    void setRadius(float r);
    static void reflect(Reflector<SphereCollider>& r) {
        reflectCommon(r);
        r.field("radius", &SphereCollider::radius_);
    }

private:
    float radius_ = 0.5f;
};

/// A capsule along one of the object's axes (0 x, 1 y, 2 z); height counts the round ends.
class CapsuleCollider : public Collider {
    DELVECRAFT_COMPONENT(CapsuleCollider)
public:
    Kind kind() const override { return Kind::Capsule; }
    float radius() const { return radius_; }
    float height() const { return height_; }
    int direction() const { return direction_; }
    void setRadius(float r);
    void setHeight(float h);
    static void reflect(Reflector<CapsuleCollider>& r) {
        reflectCommon(r);
        r.field("radius", &CapsuleCollider::radius_)
            .field("height", &CapsuleCollider::height_)
            .field("direction", &CapsuleCollider::direction_);
    }

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

/// The ground of a terrain. It reads the heights in place, so every write to them counts at once.
/// Always stands still, even under a rigid body. Its object's position is the terrain's corner.
class TerrainCollider : public Collider, public HeightfieldObserver {
    DELVECRAFT_COMPONENT(TerrainCollider)
public:
    ~TerrainCollider() override;
    Kind kind() const override { return Kind::Terrain; }
    const std::shared_ptr<Heightfield>& heightfield() const { return heightfield_; }
    void setHeightfield(std::shared_ptr<Heightfield> h);
    void heightsChanged(int x0, int z0, int w, int h) override;
    static void reflect(Reflector<TerrainCollider>& r) { reflectCommon(r); }

private:
    std::shared_ptr<Heightfield> heightfield_;
};

/// One point where two colliders touch.
struct ContactPoint {
    /// world space
    glm::vec3 point{0.0f};
    /// world space, pointing from the other collider towards ours
    glm::vec3 normal{0.0f};
    /// metres; negative when the shapes overlap
    float separation = 0.0f;
};

/// A contact as one side sees it: the other side's collider, object and body, and where they touch.
struct Collision {
    Collider* collider = nullptr;
    Collider* thisCollider = nullptr;
    RigidBody* rigidbody = nullptr;
    /// metres per second: the other side's velocity relative to ours
    glm::vec3 relativeVelocity{0.0f};
    std::vector<ContactPoint> contacts;

    GameObject* gameObject() const { return collider ? &collider->gameObject() : nullptr; }
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
    /// The tag of the other collider's object.
    const std::string& tag() const;
};

}  // namespace engine
