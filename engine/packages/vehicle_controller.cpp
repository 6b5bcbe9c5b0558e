/*
 * Drives a wheeled vehicle on Bullet's raycast vehicle, built over the object's rigid body from
 * the wheel colliders named in its axle lists. Each fixedUpdate() samples the driver's input,
 * rebuilds the rig if the body has changed, and lets drive() turn pedals, gears and steering into
 * forces and brakes per wheel. The rig's pre-step hook then has Bullet apply them to the chassis,
 * and update() places the visible wheels. Wheel i in rig_->wheels is wheel i in Bullet, and the
 * code relies on this throughout.
 */
#include "engine/packages/vehicle_controller.hpp"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/physics/bullet_internal.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine {
using detail::bt;
using detail::gl;

namespace {
constexpr float kTwoPi = 6.2831853f;

// Shared by all controllers and built on first use, so a factory can be set before any other
// static here exists.
std::function<std::unique_ptr<VehicleInputBlock>()>& factory() {
    static std::function<std::unique_ptr<VehicleInputBlock>()> f;
    return f;
}

/// Wheel rays see solid ground only: not the vehicle itself and not triggers.
class GroundRaycaster : public btVehicleRaycaster {
public:
    GroundRaycaster(btDynamicsWorld* world, const btCollisionObject* self) : world_(world), self_(self) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Ground : btCollisionWorld::ClosestRayResultCallback {
            Ground(const btVector3& f, const btVector3& t, const btCollisionObject* s)
                : ClosestRayResultCallback(f, t), self(s) {}
            const btCollisionObject* self;
            // Asked for each candidate before the exact ray test, so an excluded object cannot
            // hide the ground behind it. Filtering after the ray had found its closest hit would
            // leave the wheel without ground.
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                return o != self && !detail::isTriggerObject(o) && ClosestRayResultCallback::needsCollision(proxy);
            }
        } cb(from, to, self_);
        world_->rayTest(from, to, cb);
        // Bullet takes a null result as a wheel in the air; a hit must return something non-null.
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }

private:
    btDynamicsWorld* world_;
    const btCollisionObject* self_;
};

/// One Bullet wheel and the records it answers to.
struct WheelRef {
    WheelCollider* collider = nullptr;
    // This and `trailer` point into the controller's axle vectors, so they hold only while those
    // vectors are not resized; a change there needs a new rig.
    WheelInfo* driven = nullptr;          // for wheels of an axle
    TrailerWheelInfo* trailer = nullptr;  // for trailer wheels
    int axle = -1;                        // index into axleInfos, -1 for trailer wheels
    glm::vec3 position{0.0f};             // in the vehicle object's space
};
}  // namespace

struct VehicleController::Rig : detail::PreStepHook {
    VehicleController* owner = nullptr;
    btDiscreteDynamicsWorld* world = nullptr;
    btRigidBody* chassis = nullptr;
    unsigned entryId = 0;
    glm::vec3 com{0.0f};
    btRaycastVehicle::btVehicleTuning tuning;
    // Declared before the vehicle, which keeps a plain pointer to it: members are destroyed in
    // reverse order, so the vehicle goes first.
    std::unique_ptr<GroundRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    std::vector<WheelRef> wheels;

    ~Rig() override {
        // The hook is taken off only if the world it was added for is still the current one.
        if (world && detail::bulletWorld() == world) detail::removePreStepHook(this);
    }
    /// The Bullet body the vehicle was built on is still the rigid body's.
    bool valid(const VehicleController& c) const {
        auto* rb = c.gameObject().getComponent<RigidBody>();
        unsigned id = 0;
        // The id is compared as well as the pointer, because a new body may be allocated at the
        // address of a freed one.
        return rb && detail::currentBulletBody(*rb, &id) == chassis && id == entryId;
    }
    void preStep(float dt) override { owner->stepRig(dt); }
};

VehicleController::VehicleController() {
    // The factory is asked once, at construction: setting another one later does not change
    // controllers that already exist, and without one inputs_ stays null and the vehicle counts as
    // undriven.
    if (factory()) inputs_ = factory()();
}
VehicleController::~VehicleController() = default;

void VehicleController::setInputFactory(std::function<std::unique_ptr<VehicleInputBlock>()> f) {
    factory() = std::move(f);
}

bool VehicleController::isDriven() const { return gameObject().compareTag(kDrivenTag); }
int VehicleController::wheelCount() const { return rig_ ? static_cast<int>(rig_->wheels.size()) : 0; }

void VehicleController::reflect(Reflector<VehicleController>& r) {
    // Registers the tuning values only; running state such as currentGear, engineRpm and speedKmh
    // is left out.
    r.field("axleInfos", &VehicleController::axleInfos)
        .field("trailerAxleInfos", &VehicleController::trailerAxleInfos)
        .field("maxMotorTorque", &VehicleController::maxMotorTorque)
        .field("maxBrakeTorque", &VehicleController::maxBrakeTorque)
        .field("maxSteeringAngle", &VehicleController::maxSteeringAngle)
        .field("highSpeedSteering", &VehicleController::highSpeedSteering)
        .field("maxSpeed", &VehicleController::maxSpeed)
        .field("gearRatios", &VehicleController::gearRatios)
        .field("reverseGearRatio", &VehicleController::reverseGearRatio)
        .field("finalDriveRatio", &VehicleController::finalDriveRatio)
        .field("idleRpm", &VehicleController::idleRpm)
        .field("maxRpm", &VehicleController::maxRpm)
        .field("shiftUpRpm", &VehicleController::shiftUpRpm)
        .field("shiftDownRpm", &VehicleController::shiftDownRpm)
        .field("coastDeceleration", &VehicleController::coastDeceleration)
        .field("rollInfluence", &VehicleController::rollInfluence)
        .field("awd", &VehicleController::awd)
        .field("abs", &VehicleController::abs);
}

// Dropping the rig also removes its pre-step hook, so a disabled vehicle gets no wheel forces; the
// next fixedUpdate() builds it anew.
void VehicleController::onDisable() { dropRig(); }

void VehicleController::dropRig() { rig_.reset(); }

bool VehicleController::buildRig() {
    // The old rig goes first, so a failed build leaves none behind rather than one tied to an
    // outdated body.
    dropRig();
    auto* rb = gameObject().getComponent<RigidBody>();
    unsigned id = 0;
    btRigidBody* chassis = rb ? detail::bulletBody(*rb, &id) : nullptr;
    btDiscreteDynamicsWorld* world = detail::bulletWorld();
    if (!chassis || !world) return false;

    std::vector<WheelRef> refs;
    // Wheels whose collider is not set are passed over, so an index into refs is not an index into
    // the axles; WheelRef::axle keeps that link.
    for (size_t a = 0; a < axleInfos.size(); ++a)
        for (WheelInfo* w : {&axleInfos[a].leftWheel, &axleInfos[a].rightWheel})
            if (WheelCollider* c = w->collider.get()) refs.push_back({c, w, nullptr, static_cast<int>(a)});
    for (auto& t : trailerAxleInfos)
        for (TrailerWheelInfo* w : {&t.leftWheel, &t.rightWheel})
            if (WheelCollider* c = w->collider.get()) refs.push_back({c, nullptr, w, -1});
    if (refs.empty()) return false;

    auto rig = std::make_unique<Rig>();
    rig->owner = this;
    rig->world = world;
    rig->chassis = chassis;
    rig->entryId = id;
    rig->com = rb->centerOfMass();
    rig->raycaster = std::make_unique<GroundRaycaster>(world, chassis);
    rig->vehicle = std::make_unique<btRaycastVehicle>(rig->tuning, chassis, rig->raycaster.get());
    // Our axes: x right, y up, z forward.
    rig->vehicle->setCoordinateSystem(0, 1, 2);
    const Transform& self = transform();
    const float mass = std::max(rb->mass, 1.0f);
    // Adds the wheels in the order of refs, which is what makes the indices agree. Spring, damper,
    // travel and roll influence are copied into Bullet here and not again, so changing them takes
    // effect at the next build; friction is set anew in drive().
    for (WheelRef& w : refs) {
        const WheelCollider& c = *w.collider;
        // Undoes the vehicle's rotation but not its scale, so the result is in metres along the
        // vehicle's own axes.
        w.position = glm::inverse(self.rotation()) * (c.transform().position() - self.position());
        btRaycastVehicle::btVehicleTuning t;
        t.m_suspensionStiffness = c.suspensionSpring;
        // Damping as a share of critical: 2 sqrt(k) per kilogram.
        t.m_suspensionCompression = c.suspensionDamper * 2.0f * std::sqrt(c.suspensionSpring) * 0.8f;
        // A spring of 35 with a damper of 0.5 gives 0.5 * 2 * sqrt(35) = 5.9 for rebound, and 0.8
        // of that, 4.7, for compression.
        t.m_suspensionDamping = c.suspensionDamper * 2.0f * std::sqrt(c.suspensionSpring);
        t.m_maxSuspensionTravelCm = c.suspensionDistance * 100.0f;
        t.m_frictionSlip = c.friction;
        // One wheel may push with up to four times the vehicle's weight: 39240 N for 1000 kg.
        t.m_maxSuspensionForce = mass * 9.81f * 4.0f;
        // Bullet's chassis space starts at the centre of mass, not at the object's origin, hence
        // the subtraction. The axle test comes before the lookup because a trailer wheel's -1 is
        // no index.
        btWheelInfo& info = rig->vehicle->addWheel(bt(w.position - rig->com), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                                   c.suspensionDistance, c.radius, t, w.axle >= 0 &&
                                                   axleInfos[w.axle].steering);
        info.m_rollInfluence = rollInfluence;
    }
    rig->wheels = std::move(refs);
    // The hook list gets the rig's heap address, which stays the same when the unique_ptr is moved
    // into rig_.
    detail::addPreStepHook(rig.get());
    rig_ = std::move(rig);
    return true;
}

void VehicleController::fixedUpdate() {
    // The driver's block runs whatever the vehicle is made of, so that a vehicle without wheels still
    // answers its pedals.
    const bool driven = isDriven();
    if (driven && inputs_) inputs_->sample(*this);

    auto* rb = gameObject().getComponent<RigidBody>();
    unsigned id = 0;
    btRigidBody* chassis = rb && rb->isActiveAndEnabled() ? detail::bulletBody(*rb, &id) : nullptr;
    // No body, or one whose component is inactive: the rig would refer to a chassis that is not in
    // use, so it is dropped.
    if (!chassis) {
        dropRig();
        return;
    }
    // Also true after a failed build, so building is tried again each fixed step until body, world
    // and wheels are there.
    if (!rig_ || rig_->entryId != id || rig_->chassis != chassis) {
        if (!buildRig()) return;
    }
    // Moving the centre of mass shifts Bullet's chassis space; re-basing the connection points
    // keeps the wheels in place on the vehicle without a rebuild.
    if (rb->centerOfMass() != rig_->com) {
        rig_->com = rb->centerOfMass();
        for (int i = 0; i < rig_->vehicle->getNumWheels(); ++i)
            rig_->vehicle->getWheelInfo(i).m_chassisConnectionPointCS = bt(rig_->wheels[i].position - rig_->com);
    }
    // The driven vehicle never sleeps; one left standing may.
    if (driven && !chassis->isStaticOrKinematicObject()) chassis->setActivationState(DISABLE_DEACTIVATION);
    else if (chassis->getActivationState() == DISABLE_DEACTIVATION) chassis->forceActivationState(ACTIVE_TAG);
    drive(Engine::get().fixedDeltaTime());
}

void VehicleController::drive(float dt) {
    Rig& rig = *rig_;
    btRaycastVehicle& v = *rig.vehicle;
    const bool driven = isDriven() && inputs_;
    const float steer = driven ? std::clamp(inputs_->steerInput(), -1.0f, 1.0f) : 0.0f;
    const float throttle = driven ? std::clamp(inputs_->throttleInput(), -1.0f, 1.0f) : 0.0f;
    const float direction = driven ? inputs_->directionInput() : 0.0f;
    // Nobody at the wheel: the parking brake holds it.
    const bool braking = driven ? brake : true;
    const float wheelBrake = driven ? brakeTorque : maxBrakeTorque;

    // A static body has an inverse mass of 0; the inner floor avoids dividing by it. The mass is
    // used only for the coasting brake.
    const float mass = std::max(1.0f / std::max(rig.chassis->getInvMass(), 1e-6f), 1.0f);
    // metres per second along the vehicle's nose
    const float forward = glm::dot(gl(rig.chassis->getLinearVelocity()),
                                   gl(rig.chassis->getWorldTransform().getBasis().getColumn(2)));
    speedKmh = forward * 3.6f;

    // Automatic gearbox.
    if (direction < 0) currentGear = -1;
    else if (direction > 0 && currentGear < 1) currentGear = 1;
    int drivenCount = 0;
    float drivenRadius = 0.0f;
    for (const WheelRef& w : rig.wheels)
        if (w.axle >= 0 && (awd || axleInfos[w.axle].motor)) {
            ++drivenCount;
            drivenRadius += w.collider->radius;
        }
    // The mean radius of the driven wheels; 0.4 stands in when there are none, so that the rpm
    // below can still be worked out.
    drivenRadius = drivenCount ? drivenRadius / drivenCount : 0.4f;
    const int gears = static_cast<int>(gearRatios.size());
    // Reverse gives a negative ratio whatever the sign of the setting, and that alone turns the
    // torque backwards, since the throttle is used by size. Gear 0 counts as first, and an empty
    // list gives 1.
    auto ratioOf = [&](int g) {
        if (g < 0) return -std::fabs(reverseGearRatio);
        return gears ? gearRatios[std::clamp(g, 1, gears) - 1] : 1.0f;
    };
    // Taken from the chassis speed rather than the wheels' spin, so a slipping wheel does not
    // cause a shift. At 10 m/s on 0.4 m wheels it is 239 rpm; a ratio of 3 and a final drive of 4
    // make 2865 at the engine.
    const float wheelRpm = std::fabs(forward) / (kTwoPi * drivenRadius) * 60.0f;
    auto rpmIn = [&](int g) { return wheelRpm * std::fabs(ratioOf(g)) * finalDriveRatio; };
    if (currentGear >= 1) {
        // Shifts one gear at most per step. It goes down only if the lower gear would stay under
        // shiftUpRpm, or the box would swing between two gears.
        if (rpmIn(currentGear) > shiftUpRpm && currentGear < gears) ++currentGear;
        else if (rpmIn(currentGear) < shiftDownRpm && currentGear > 1 && rpmIn(currentGear - 1) < shiftUpRpm)
            --currentGear;
    }
    const float rpm = rpmIn(currentGear);
    // Only the published value is clamped; the torque curve uses the raw rpm, so that it can tell
    // when the limiter is reached.
    engineRpm = std::clamp(rpm, idleRpm, maxRpm);
    // Full torque up to three quarters of the rev range, then less, none at the limiter.
    const float curve = rpm >= maxRpm ? 0.0f : std::clamp(1.0f - (rpm - 0.75f * maxRpm) / (0.25f * maxRpm) * 0.6f, 0.4f, 1.0f);
    // With maxRpm 6000 the curve is 1 up to 4500, 0.7 at 5250 and close to 0.4 just under 6000,
    // where it drops to 0.
    float engineTorque = std::fabs(throttle) * maxMotorTorque * curve;
    // The speed limiter eases off over the last 5 km/h.
    if (forward * direction > 0) engineTorque *= std::clamp((maxSpeed - std::fabs(speedKmh)) / 5.0f, 0.0f, 1.0f);
    if (braking) engineTorque = 0.0f;  // the brake wins over the throttle
    const float axleTorque = engineTorque * ratioOf(currentGear) * finalDriveRatio;

    // Steering: full lock at a standstill, less at speed.
    const float speedShare = std::clamp(std::fabs(speedKmh) / std::max(maxSpeed, 1.0f), 0.0f, 1.0f);
    // highSpeedSteering is the share of lock left at maxSpeed: with 35 degrees and 0.4, half of
    // maxSpeed leaves 35 * (1 - 0.6 * 0.5) = 24.5 degrees.
    const float steerDeg = steer * maxSteeringAngle * (1.0f - (1.0f - highSpeedSteering) * speedShare);

    const int n = static_cast<int>(rig.wheels.size());
    // The wheel loop below adds into these fields, so they must start from zero each step.
    for (auto& a : axleInfos) {
        a.torque = 0;
        a.axleRpm = 0;
        a.axleSlip = false;
    }
    for (int i = 0; i < n; ++i) {
        WheelRef& w = rig.wheels[i];
        btWheelInfo& info = v.getWheelInfo(i);
        WheelCollider& c = *w.collider;
        const bool isDrivenWheel = w.axle >= 0 && (awd || axleInfos[w.axle].motor);
        // The torque is shared evenly among the driven wheels: 2400 Nm over two gives 1200 each.
        const float motor = isDrivenWheel && drivenCount ? axleTorque / drivenCount : 0.0f;
        // Bullet's skid value is 1 at full grip and falls as the tyre slides. It dates from the
        // last vehicle step, and a wheel off the ground does not count as sliding.
        const bool sliding = info.m_skidInfo < 0.9f && info.m_raycastInfo.m_isInContact;

        float brakeNm = 0.0f;
        if (braking) {
            brakeNm = wheelBrake;
            // Anti-lock: a wheel that starts to slide is eased off, so it keeps its grip sideways.
            if (abs && sliding) brakeNm *= 0.5f;
        }
        // Bullet's brake is an impulse per step, not a torque: 1500 Nm on a 0.5 m wheel over 0.02
        // s is 60 newton seconds.
        float brakeImpulse = brakeNm / c.radius * dt;
        // With no pedal pressed, a light brake slows the vehicle by coastDeceleration, shared over
        // all wheels including the trailer's; buildRig() refuses an empty rig, so n is at least 1.
        if (!braking && throttle == 0.0f) brakeImpulse = mass * coastDeceleration / n * dt;
        // A locked wheel (no abs) slides and steers poorly.
        info.m_frictionSlip = braking && !abs && sliding ? c.friction * 0.6f : c.friction;

        const float steerWheel =
            w.axle >= 0 && axleInfos[w.axle].steering ? steerDeg * axleInfos[w.axle].steerCoeff : 0.0f;
        // With our axes (x right, z forward) a positive angle turns the wheel to the right.
        v.setSteeringValue(glm::radians(steerWheel), i);
        v.applyEngineForce(motor / c.radius, i);
        // A wheel gets either drive or brake in a step, not both.
        v.setBrake(motor != 0.0f ? 0.0f : brakeImpulse, i);

        c.steerAngle = steerWheel;
        c.motorTorque = motor;
        c.brakeTorque = brakeNm;
        c.isGrounded = info.m_raycastInfo.m_isInContact;
        // m_deltaRotation is the angle turned in one step, in radians: 0.5 in 0.02 s is 25 radians
        // per second, or 239 rpm.
        c.rpm = info.m_deltaRotation / std::max(dt, 1e-6f) / kTwoPi * 60.0f;
        c.slipping = sliding;
        if (w.driven) {
            w.driven->torque = motor;
            w.driven->brakeTorque = brakeNm;
            w.driven->slip = sliding;
            AxleInfo& a = axleInfos[w.axle];
            a.torque += motor;
            // Half from each wheel makes the mean of a pair: 200 and 240 rpm give 220.
            a.axleRpm += c.rpm * 0.5f;
            a.axleSlip = a.axleSlip || sliding;
        }
        if (w.trailer) w.trailer->brakeTorque = brakeNm;
    }
}

// Runs from the physics step's hook, after drive() has set the forces; updateVehicle() casts the
// wheel rays and applies suspension, drive and brake to the chassis.
void VehicleController::stepRig(float dt) {
    Rig& rig = *rig_;
    // The body may have left the world since our last fixed update, or stopped being dynamic.
    if (!rig.valid(*this)) return;
    if (rig.chassis->isStaticOrKinematicObject() || !rig.chassis->isActive()) return;
    rig.vehicle->updateVehicle(dt);
}

void VehicleController::update() {
    if (!rig_ || !rig_->valid(*this)) return;
    btRaycastVehicle& v = *rig_->vehicle;
    for (int i = 0; i < v.getNumWheels(); ++i) {
        const WheelRef& w = rig_->wheels[i];
        // A wheel belongs either to an axle or to a trailer axle, and the visual comes from
        // whichever record is set; without one there is nothing to place.
        GameObject* visual = w.driven ? w.driven->visual.get() : (w.trailer ? w.trailer->visual.get() : nullptr);
        if (!visual) continue;
        // `true` asks for the chassis pose from its motion state, which is smoothed between
        // physics steps, so the wheels move along with the drawn body.
        v.updateWheelTransform(i, true);
        const btTransform& t = v.getWheelTransformWS(i);
        visual->transform().setPosition(gl(t.getOrigin()));
        visual->transform().setRotation(glm::normalize(gl(t.getRotation())));
    }
}

}  // namespace engine
