// Bullet shapes for our colliders, and the poses that place them.
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.hpp"
#include "engine/physics/bullet_internal.hpp"

namespace engine::detail {

// Sums the transform versions from o up to, but not including, stop (null: up to the root). As
// long as versions only grow, a move anywhere in the chain gives a new sum, and callers compare it
// with the stamp they stored.
unsigned long long chainStamp(const GameObject* o, const GameObject* stop) {
    unsigned long long s = 0;
    for (; o && o != stop; o = o->parent()) s += o->transform().version();
    return s;
}

// Multiplies local scales axis by axis and ignores rotations between parents: (2, 1, 1) under (3,
// 1, 1) gives (6, 1, 1).
glm::vec3 lossyScale(const GameObject& o) {
    glm::vec3 s(1.0f);
    for (const GameObject* p = &o; p; p = p->parent()) s *= p->transform().localScale();
    return s;
}

GameObject* Entry::anchor() const {
    if (kind == EntryKind::Body) return body ? &body->gameObject() : nullptr;
    return slots.empty() ? nullptr : &slots.front().collider->gameObject();
}

namespace {
/// A terrain's ground: Bullet centres it on its middle, our terrains start at their object's origin.
class TerrainShape : public btHeightfieldTerrainShape {
public:
    // Built with unit spacing and heights 0..1, then stretched: 101 samples over 200 m give a
    // scale of 2. Bullet keeps the pointer to the heights, so the heightfield has to outlive this
    // shape.
    explicit TerrainShape(const Heightfield& h)
        : btHeightfieldTerrainShape(h.resolution(), h.resolution(), h.heights(), 1.0f, 0.0f, 1.0f, 1, PHY_FLOAT,
                                    false) {
        const float cells = static_cast<float>(h.resolution() - 1);
        setLocalScaling(btVector3(h.size().x / cells, h.size().y, h.size().z / cells));
    }
};

float maxAbs(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }
}  // namespace

std::unique_ptr<btCollisionShape> WorldImpl::makeShape(Collider& c, const glm::vec3& scale) {
    const glm::vec3 s = glm::abs(scale);
    switch (c.kind()) {
        case Collider::Kind::Box: {
            const glm::vec3 half = glm::max(static_cast<BoxCollider&>(c).size() * s * 0.5f, glm::vec3(1e-3f));
            return std::make_unique<btBoxShape>(bt(half));
        }
        case Collider::Kind::Sphere: {
            // Bullet's sphere stays round, so the largest axis scale decides.
            const float r = static_cast<SphereCollider&>(c).radius() * std::max({s.x, s.y, s.z});
            return std::make_unique<btSphereShape>(std::max(r, 1e-3f));
        }
        case Collider::Kind::Capsule: {
            auto& cap = static_cast<CapsuleCollider&>(c);
            const int axis = std::clamp(cap.direction(), 0, 2);
            const float along = axis == 0 ? s.x : (axis == 1 ? s.y : s.z);
            const float across = axis == 0 ? maxAbs(s.y, s.z) : (axis == 1 ? maxAbs(s.x, s.z) : maxAbs(s.x, s.y));
            const float r = std::max(cap.radius() * across, 1e-3f);
            // Bullet wants the length between the round ends: height 2 and radius 0.5 leave 1,
            // while height 0.8 would leave -0.2 and is raised to 0, a plain ball.
            const float straight = std::max(cap.height() * along - 2.0f * r, 0.0f);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, straight);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, straight);
            return std::make_unique<btCapsuleShape>(r, straight);
        }
        case Collider::Kind::Terrain: {
            auto& t = static_cast<TerrainCollider&>(c);
            // rebuildSingle() takes the null as a sign to leave the entry out of the world.
            if (!t.heightfield() || t.heightfield()->resolution() < 2) return nullptr;
            return std::make_unique<TerrainShape>(*t.heightfield());
        }
    }
    return nullptr;
}

btTransform WorldImpl::colliderWorldPose(const Collider& c) {
    const Transform& t = c.gameObject().transform();
    if (c.kind() == Collider::Kind::Terrain) {
        // The heightfield is centred on its middle (heights 0..1 of size.y); terrains are never rotated.
        const auto& h = static_cast<const TerrainCollider&>(c).heightfield();
        const glm::vec3 size = h ? h->size() : glm::vec3(0.0f);
        return btTransform(btQuaternion::getIdentity(), bt(t.position() + size * 0.5f));
    }
    const glm::vec3 centre = t.transformPoint(c.center());
    return bt(centre, t.rotation());
}

btTransform WorldImpl::bodyWorldPose(const RigidBody& b) {
    const Transform& t = b.gameObject().transform();
    const glm::quat q = t.rotation();
    // A body's origin in Bullet is its centre of mass; syncOut() takes the same offset off again.
    return bt(t.position() + q * b.centerOfMass(), q);
}

btTransform WorldImpl::colliderBodyPose(const Collider& c, const RigidBody& b) {
    // The collider's pose seen from the body's centre of mass, so that body pose times this gives
    // back the world pose.
    return bodyWorldPose(b).inverse() * colliderWorldPose(c);
}

}  // namespace engine::detail
