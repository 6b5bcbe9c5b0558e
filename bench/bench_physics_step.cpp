// One physics step of a world with a terrain, one driven vehicle (the engineer's car, held on its
// brake) and 100 loose stones resting on the ground, through the engine (a frame of exactly one step:
// the vehicle controller samples its input block, transforms go in and out, the callbacks are sorted
// out) against the same world stepped by plain Bullet with nothing around it. The ratio of the two is
// the engine's overhead.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/systems.hpp"
#include "engine/core/engine.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/physics/wheel_collider.hpp"
#include "engine/register_components.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/ingame/inputs.hpp"
#include "game/register_components.hpp"

namespace {

// Builds the same car, stones and flat ground twice, once as engine scene objects and once as bare
// Bullet bodies, and times single steps of each. The constants below feed both builders, so a
// change to one reaches both worlds. Each constructor runs 300 untimed steps, 6 s of simulated
// time, so that timing starts from a settled state. Each benchmark then refuses to measure unless
// all 100 stones sleep, and reports the car's height as `carY`, which lets the two resting poses
// be compared.
constexpr float kStep = 0.02f;
constexpr int kRes = 201;
// kFlat is a fraction of kHeightRange: 0.25 * 40 puts the ground at 10 m. The start heights of the
// car (10.1) and the stones (10.5) depend on that product. With kRes samples across kSize, the
// grid spacing is 200 / 200 = 1 m.
constexpr float kSize = 200.0f, kHeightRange = 40.0f, kFlat = 0.25f;
constexpr int kStones = 100;
constexpr float kCarMass = 1200.0f, kStoneMass = 150.0f;
constexpr float kRadius = 0.34f, kRest = 0.3f, kSpring = 35.0f, kDamper = 0.45f, kGrip = 1.2f;
constexpr float kBrakeTorque = 900.0f;
const glm::vec3 kCarAt(100, 10.1f, 40), kCom(0, 0.5f, 0.1f);
const glm::vec3 kWheels[4] = {{-0.78f, 0.57f, 1.3f}, {0.78f, 0.57f, 1.3f}, {-0.78f, 0.57f, -1.3f}, {0.78f, 0.57f, -1.3f}};

// A 10 by 10 grid with a 3 m pitch: stone 37 stands at x = 20 + 7 * 3 = 41, z = 100 + 3 * 3 = 109.
// One-metre boxes leave 2 m gaps, so no stone touches another, and y = 10.5 puts their undersides
// right on the ground.
glm::vec3 stoneAt(int i) { return {20.0f + (i % 10) * 3.0f, 10.5f, 100.0f + (i / 10) * 3.0f}; }
// Bullet multiplies velocity by (1 - damping)^dt, so this turns a decay rate into the fraction
// lost in one second. A rate of 0.5 gives 0.393, and velocity then falls as exp(-0.5 t) whatever
// the step length.
float damping(float perSecond) { return 1.0f - std::exp(-perSecond); }

// ---------------------------------------------------------------- through the engine

struct EngineWorld {
    engine::Engine engine;
    app::Systems systems{true};
    engine::RigidBody* car = nullptr;
    std::vector<engine::RigidBody*> stones;

    EngineWorld() {
        engine::registerComponents();
        game::registerComponents();
        systems.install(engine);
        engine::Scene& s = engine.activeScene();
        engine::GameObject* ground = s.createObject("Terrain");
        // Stays inactive until the size, resolutions and height are set and the collider is added,
        // so the terrain is switched on complete. The car below is built the same way.
        ground->setActive(false);
        auto* t = ground->addComponent<engine::Terrain>();
        t->size = {kSize, kHeightRange, kSize};
        t->heightmapResolution = kRes;
        t->alphamapResolution = 64;
        t->flatHeight = kFlat;
        ground->addComponent<engine::TerrainCollider>();
        ground->setActive(true);

        engine::GameObject* v = s.createObject("Car");
        v->setActive(false);
        v->tag = "Vehicle";
        v->transform().setPosition(kCarAt);
        car = v->addComponent<engine::RigidBody>();
        car->mass = kCarMass;
        car->drag = 0.05f;
        car->angularDrag = 0.5f;
        car->setCenterOfMass(kCom);
        auto* chassis = v->addComponent<engine::BoxCollider>();
        chassis->setCenter({0, 0.75f, 0});
        chassis->setSize({1.8f, 0.6f, 4.2f});
        engine::GameObject* cabin = v->createChild("Cabin");
        cabin->transform().setLocalPosition({0, 1.35f, -0.2f});
        cabin->addComponent<engine::BoxCollider>()->setSize({1.6f, 0.6f, 2.2f});
        auto* vc = v->addComponent<engine::VehicleController>();
        vc->maxBrakeTorque = kBrakeTorque;
        vc->axleInfos.resize(2);
        vc->axleInfos[0].motor = false;
        vc->axleInfos[0].steering = true;
        for (int i = 0; i < 4; ++i) {
            engine::GameObject* w = v->createChild("Wheel" + std::to_string(i));
            w->transform().setLocalPosition(kWheels[i]);
            auto* wc = w->addComponent<engine::WheelCollider>();
            wc->radius = kRadius;
            wc->suspensionDistance = kRest;
            wc->suspensionSpring = kSpring;
            wc->suspensionDamper = kDamper;
            wc->friction = kGrip;
            // Wheels come in pairs, front first and left before right, in the order of kWheels:
            // wheel 3 goes to axle 1, right side.
            engine::AxleInfo& axle = vc->axleInfos[i / 2];
            (i % 2 ? axle.rightWheel : axle.leftWheel).collider = wc;
        }
        // Set once and never released, so the brake holds through settling and timing alike, as
        // the setBrake calls in PlainWorld::step() do.
        vc->inputs<Inputs>()->BreakPress = true;
        v->setActive(true);

        for (int i = 0; i < kStones; ++i) {
            engine::GameObject* st = s.createObject("Stone" + std::to_string(i));
            st->transform().setPosition(stoneAt(i));
            auto* rb = st->addComponent<engine::RigidBody>();
            rb->mass = kStoneMass;
            rb->drag = 0.1f;
            rb->angularDrag = 0.5f;
            st->addComponent<engine::BoxCollider>();
            stones.push_back(rb);
        }
        for (int i = 0; i < 300; ++i) engine.frame(kStep);  // everything lands; the stones fall asleep
    }
    // The body runs before any member is destroyed, so the systems are uninstalled while both they
    // and the engine still exist.
    ~EngineWorld() { systems.uninstall(engine); }
};

void BM_EngineStep(benchmark::State& state) {
    EngineWorld w;
    int asleep = 0;
    for (auto* s : w.stones) asleep += s->isSleeping();
    if (asleep != kStones) return state.SkipWithError("the stones did not settle");
    for (auto _ : state) w.engine.frame(kStep);
    state.counters["carY"] = w.car->gameObject().transform().position().y;
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineStep);

// ---------------------------------------------------------------- plain Bullet

struct PlainWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Bullet's heightfield keeps a pointer to these samples instead of a copy. The vector must not
    // be resized, and it is declared before groundShape so that it outlives it.
    std::vector<float> heights = std::vector<float>(kRes * kRes, kFlat);
    std::unique_ptr<btHeightfieldTerrainShape> groundShape;
    std::unique_ptr<btRigidBody> ground;
    // One shape serves all the stones; bodies do not own their shapes.
    btBoxShape stoneShape{btVector3(0.5f, 0.5f, 0.5f)};
    std::vector<std::unique_ptr<btRigidBody>> stones;
    btBoxShape chassisShape{btVector3(0.9f, 0.3f, 2.1f)}, cabinShape{btVector3(0.8f, 0.3f, 1.1f)};
    btCompoundShape carShape{false, 2};
    std::unique_ptr<btRigidBody> car;
    btRaycastVehicle::btVehicleTuning tuning;
    std::unique_ptr<btDefaultVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;

    explicit PlainWorld(bool sameSettings) {
        world.setGravity(btVector3(0, -9.81f, 0));
        if (sameSettings) {
            // The two settings of our world: pairs in a fixed order, bounds only for what moves.
            world.getDispatchInfo().m_deterministicOverlappingPairs = true;
            world.setForceUpdateAllAabbs(false);
        }
        groundShape = std::make_unique<btHeightfieldTerrainShape>(kRes, kRes, heights.data(), 1.0f, 0.0f, 1.0f, 1,
                                                                  PHY_FLOAT, false);
        // Samples are stored as 0 to 1 and scaled to metres here: 1 m between samples and 40 m of
        // height.
        groundShape->setLocalScaling(btVector3(kSize / (kRes - 1), kHeightRange, kSize / (kRes - 1)));
        ground = std::make_unique<btRigidBody>(0.0f, nullptr, groundShape.get());
        // Bullet centres a heightfield on the middle of its height range and extent, so the body
        // moves up by half of each. A sample of 0.25 lies at (0.25 - 0.5) * 40 = -10 locally, and
        // at 10 m once raised by 20.
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kSize / 2, kHeightRange / 2, kSize / 2)));
        world.addRigidBody(ground.get());

        // A Bullet body's origin is its centre of mass. The shapes are therefore shifted by -com
        // and the body by +com, which cancel: the chassis centre ends at 10.1 + 0.5 + (0.75 - 0.5)
        // = 10.85 m.
        const btVector3 com(kCom.x, kCom.y, kCom.z);
        carShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.75f, 0) - com), &chassisShape);
        carShape.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1.35f, -0.2f) - com), &cabinShape);
        btVector3 inertia;
        carShape.calculateLocalInertia(kCarMass, inertia);
        car = std::make_unique<btRigidBody>(kCarMass, nullptr, &carShape, inertia);
        car->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(kCarAt.x, kCarAt.y, kCarAt.z) + com));
        car->setDamping(damping(0.05f), damping(0.5f));
        // A braked car at rest would otherwise fall asleep, and the timed steps would leave out
        // its share of the work.
        car->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(car.get());
        raycaster = std::make_unique<btDefaultVehicleRaycaster>(&world);
        vehicle = std::make_unique<btRaycastVehicle>(tuning, car.get(), raycaster.get());
        vehicle->setCoordinateSystem(0, 1, 2);
        btRaycastVehicle::btVehicleTuning t;
        t.m_suspensionStiffness = kSpring;
        // 2 * sqrt(stiffness) is critical damping, about 11.83 here. The ratio 0.45 gives 5.32 for
        // rebound, and compression takes 80% of that, 4.26.
        t.m_suspensionCompression = kDamper * 2.0f * std::sqrt(kSpring) * 0.8f;
        t.m_suspensionDamping = kDamper * 2.0f * std::sqrt(kSpring);
        t.m_maxSuspensionTravelCm = kRest * 100.0f;
        t.m_frictionSlip = kGrip;
        // Caps each wheel's suspension force at four times the car's weight, about 47,088 N.
        t.m_maxSuspensionForce = kCarMass * 9.81f * 4.0f;
        for (int i = 0; i < 4; ++i) {
            // Wheel mounts are also measured from the centre of mass: the front left one becomes
            // (-0.78, 0.07, 1.2).
            const glm::vec3 p = kWheels[i] - kCom;
            vehicle->addWheel(btVector3(p.x, p.y, p.z), btVector3(0, -1, 0), btVector3(-1, 0, 0), kRest, kRadius, t,
                              i < 2).m_rollInfluence = 0.1f;
        }
        world.addAction(vehicle.get());

        for (int i = 0; i < kStones; ++i) {
            btVector3 in;
            stoneShape.calculateLocalInertia(kStoneMass, in);
            auto rb = std::make_unique<btRigidBody>(kStoneMass, nullptr, &stoneShape, in);
            const glm::vec3 p = stoneAt(i);
            rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z)));
            rb->setDamping(damping(0.1f), damping(0.5f));
            world.addRigidBody(rb.get());
            stones.push_back(std::move(rb));
        }
        for (int i = 0; i < 300; ++i) step();
    }
    ~PlainWorld() {
        // The bodies and the vehicle are declared after `world`, so they are destroyed before it.
        // Unless they are taken out here, the world's destructor would walk pointers to dead
        // objects.
        world.removeAction(vehicle.get());
        for (auto& s : stones) world.removeRigidBody(s.get());
        world.removeRigidBody(car.get());
        world.removeRigidBody(ground.get());
    }
    /// What a game on plain Bullet does every step: the driver's controls, then the step.
    void step() {
        for (int i = 0; i < 4; ++i) {
            vehicle->applyEngineForce(0.0f, i);
            vehicle->setSteeringValue(0.0f, i);
            // Bullet takes the brake as an impulse per step, not a torque: 900 / 0.34 is about
            // 2647 N at the tread, times 0.02 s is about 52.9 N s. A different kStep changes it
            // accordingly.
            vehicle->setBrake(kBrakeTorque / kRadius * kStep, i);
        }
        // Zero substeps makes Bullet advance once by exactly kStep, with no accumulator or
        // interpolation, to match the engine's one-step frame.
        world.stepSimulation(kStep, 0);
    }
};

void BM_PlainBulletStep(benchmark::State& state) {
    PlainWorld w(state.range(0) != 0);
    int asleep = 0;
    for (auto& s : w.stones) asleep += !s->isActive();
    if (asleep != kStones) return state.SkipWithError("the stones did not settle");
    for (auto _ : state) w.step();
    // The body's origin sits at the centre of mass, so its height is taken off to give the same
    // reference point as the engine's carY.
    state.counters["carY"] = w.car->getWorldTransform().getOrigin().y() - kCom.y;
    state.SetItemsProcessed(state.iterations());
}
// 1: Bullet set up as our world sets it up (the peer of the overhead ratio); 0: Bullet's defaults.
BENCHMARK(BM_PlainBulletStep)->ArgName("sameSettings")->Arg(1)->Arg(0);

}  // namespace
