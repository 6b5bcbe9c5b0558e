/*
 * Passes what happens to a collider component on to the current physics world; without one,
 * setters just store the value. Enabling and disabling register and remove the collider, and
 * setters store first and then report the change through shapeChanged(), while a trigger switch
 * also asks for a new home. Terrain colliders observe their heightfield as well, so edited heights
 * reach the world without a rebuild.
 */
#include "engine/physics/collider.hpp"

#include "engine/physics/bullet_internal.hpp"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
    // Nobody hears an exit from here, unlike in onDisable(): the derived part of the collider is
    // already gone.
    if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().removeCollider(*this, detail::ExitTo::Nobody);
}

void Collider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().addCollider(*this);
}

void Collider::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().removeCollider(*this, detail::ExitTo::BothSides);
}

void Collider::setTrigger(bool t) {
    if (t == isTrigger_) return;
    isTrigger_ = t;
    if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().colliderChanged(*this, true);
}

void Collider::setCenter(const glm::vec3& c) {
    center_ = c;
    shapeChanged();
}

void Collider::shapeChanged() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().colliderChanged(*this, false);
}

RigidBody* Collider::attachedRigidbody() const {
    if (!entry_ || entry_->kind == detail::EntryKind::Still) return nullptr;
    return entry_->body;
}

void BoxCollider::setSize(const glm::vec3& s) {
    size_ = s;
    shapeChanged();
}

void SphereCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    height_ = h;
    shapeChanged();
}

TerrainCollider::~TerrainCollider() {
    if (heightfield_) heightfield_->removeObserver(this);
}

void TerrainCollider::setHeightfield(std::shared_ptr<Heightfield> h) {
    // Setting the same heightfield again must not register a second observer.
    if (h == heightfield_) return;
    if (heightfield_) heightfield_->removeObserver(this);
    heightfield_ = std::move(h);
    if (heightfield_) heightfield_->addObserver(this);
    shapeChanged();
}

void TerrainCollider::heightsChanged(int x0, int z0, int w, int h) {
    if (PhysicsWorld* world = PhysicsWorld::current()) world->impl().heightsChanged(*this, x0, z0, w, h);
}

const std::string& Collision::tag() const {
    // Returned by reference, so the empty tag has to outlive the call.
    static const std::string none;
    return collider ? collider->gameObject().tag : none;
}

}  // namespace engine
