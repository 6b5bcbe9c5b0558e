/*
 * Keeps a component's stored settings and velocities in step with a Bullet body that exists only
 * while the physics world simulates it. Enabling and disabling go through the current world's
 * addBody and removeBody; the other methods look the Bullet body up on each call. While it is
 * live, velocity reads come from Bullet; otherwise they come from the stored fields, which
 * disabling refreshes. Setters filter velocities through the frozen axes before storing them, and
 * wake the body so that a sleeping one reacts.
 */
#include "engine/physics/rigid_body.hpp"

#include "engine/physics/bullet_internal.hpp"

namespace engine {
using detail::bt;
using detail::gl;

namespace {
// Null both without an entry and with an entry that is not in the world, so callers need one test
// before falling back to the stored fields.
btRigidBody* live(detail::Entry* e) { return e && e->inWorld ? e->rigid() : nullptr; }

glm::vec3 freeLinear(RigidbodyConstraints c, glm::vec3 v) {
    if (has(c, RigidbodyConstraints::FreezePositionX)) v.x = 0;
    if (has(c, RigidbodyConstraints::FreezePositionY)) v.y = 0;
    if (has(c, RigidbodyConstraints::FreezePositionZ)) v.z = 0;
    return v;
}
glm::vec3 freeAngular(RigidbodyConstraints c, glm::vec3 w) {
    if (has(c, RigidbodyConstraints::FreezeRotationX)) w.x = 0;
    if (has(c, RigidbodyConstraints::FreezeRotationY)) w.y = 0;
    if (has(c, RigidbodyConstraints::FreezeRotationZ)) w.z = 0;
    return w;
}
}  // namespace

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().removeBody(*this, detail::ExitTo::Nobody);
}

void RigidBody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().addBody(*this);
}

void RigidBody::onDisable() {
    // Velocities are copied out before removeBody, while the Bullet body can still be reached;
    // velocity() then goes on giving the last simulated value.
    if (btRigidBody* rb = live(entry_)) {
        velocity_ = gl(rb->getLinearVelocity());
        angularVelocity_ = gl(rb->getAngularVelocity());
    }
    if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().removeBody(*this, detail::ExitTo::BothSides);
}

void RigidBody::setConstraints(RigidbodyConstraints c) {
    constraints_ = c;
    velocity_ = freeLinear(c, velocity_);
    angularVelocity_ = freeAngular(c, angularVelocity_);
    if (btRigidBody* rb = live(entry_)) {
        // Filters Bullet's own velocity rather than pushing velocity_, which can be out of date
        // while the simulation moves the body.
        rb->setLinearVelocity(bt(freeLinear(c, gl(rb->getLinearVelocity()))));
        rb->setAngularVelocity(bt(freeAngular(c, gl(rb->getAngularVelocity()))));
        if (PhysicsWorld* w = PhysicsWorld::current()) w->impl().applyBodySettings(*entry_);
        rb->activate(true);
    }
}

void RigidBody::setKinematic(bool k) {
    isKinematic = k;
    wakeUp();
}

glm::vec3 RigidBody::velocity() const {
    if (btRigidBody* rb = live(entry_)) return gl(rb->getLinearVelocity());
    return velocity_;
}

void RigidBody::setVelocity(const glm::vec3& v) {
    velocity_ = freeLinear(constraints_, v);
    // For a live kinematic body only the stored value changes; velocity() still reports Bullet's.
    if (btRigidBody* rb = live(entry_); rb && !isKinematic) {
        rb->setLinearVelocity(bt(velocity_));
        rb->activate(true);
    }
}

glm::vec3 RigidBody::angularVelocity() const {
    if (btRigidBody* rb = live(entry_)) return gl(rb->getAngularVelocity());
    return angularVelocity_;
}

void RigidBody::setAngularVelocity(const glm::vec3& w) {
    angularVelocity_ = freeAngular(constraints_, w);
    if (btRigidBody* rb = live(entry_); rb && !isKinematic) {
        rb->setAngularVelocity(bt(angularVelocity_));
        rb->activate(true);
    }
}

void RigidBody::addForce(const glm::vec3& f, ForceMode mode) {
    if (isKinematic) return;
    btRigidBody* rb = live(entry_);
    // A zero or negative mass counts as 1, which keeps the division below finite. With mass 2, an
    // impulse of 10 adds 5 m/s.
    const float m = mass > 0 ? mass : 1.0f;
    if (!rb) {
        // Not simulating yet: impulses still change the velocity it will start with.
        if (mode == ForceMode::Impulse) velocity_ = freeLinear(constraints_, velocity_ + f / m);
        if (mode == ForceMode::VelocityChange) velocity_ = freeLinear(constraints_, velocity_ + f);
        return;
    }
    // Bullet scales forces and impulses by the body's frozen axes itself.
    switch (mode) {
        case ForceMode::Force: rb->applyCentralForce(bt(f)); break;
        // Bullet divides by mass, so multiplying first cancels it: at mass 2, an acceleration of 3
        // becomes a force of 6.
        case ForceMode::Acceleration: rb->applyCentralForce(bt(f * m)); break;
        case ForceMode::Impulse: rb->applyCentralImpulse(bt(f)); break;
        case ForceMode::VelocityChange: rb->applyCentralImpulse(bt(f * m)); break;
    }
    rb->activate(true);
}

void RigidBody::setCenterOfMass(const glm::vec3& c) {
    centerOfMass_ = c;
    wakeUp();
}

bool RigidBody::isSleeping() const {
    btRigidBody* rb = live(entry_);
    // False also for a kinematic body and for one not being simulated.
    return rb && !isKinematic && !rb->isActive();
}

void RigidBody::sleep() {
    if (btRigidBody* rb = live(entry_); rb && !isKinematic) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    }
}

void RigidBody::wakeUp() {
    if (btRigidBody* rb = live(entry_)) rb->activate(true);
}

}  // namespace engine
