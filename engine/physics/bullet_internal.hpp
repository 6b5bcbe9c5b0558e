#pragma once
// Bullet's side of the physics world. Private: included only by .cpp files of engine/physics and of the
// engine modules that drive Bullet directly (engine/packages); game code never sees it.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/collider.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"

namespace engine::detail {

// Broadphase groups. Which kinds meet which is in the masks below: still things never meet still
// things, kinematic bodies only meet what can report to them, triggers meet everything that moves.
enum : int {
    kGroupDynamic = 1,  // Bullet's default group: queries (rays) use it
    kGroupStill = 2,
    kGroupKinematic = 4,
    kGroupTerrain = 8,
    kGroupStillTrigger = 16,
    kGroupMovingTrigger = 64,
};
constexpr int kMaskDynamic =
    kGroupDynamic | kGroupStill | kGroupKinematic | kGroupTerrain | kGroupStillTrigger | kGroupMovingTrigger;
constexpr int kMaskStill = kGroupDynamic | kGroupMovingTrigger;
// Triggers in the ground are found by our own test (the ground is everything under the surface), not by
// Bullet, which only knows the surface.
constexpr int kMaskTerrain = kGroupDynamic;
constexpr int kMaskKinematic = kGroupDynamic | kGroupStillTrigger | kGroupMovingTrigger;
constexpr int kMaskStillTrigger = kGroupDynamic | kGroupKinematic | kGroupMovingTrigger;
constexpr int kMaskMovingTrigger = kMaskDynamic & ~kGroupTerrain;

inline btVector3 bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 gl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion bt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat gl(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform bt(const glm::vec3& p, const glm::quat& q) { return btTransform(bt(q), bt(p)); }

/// Sum of the transform versions from o up to (not including) stop: changes whenever any transform on
/// that chain is written.
unsigned long long chainStamp(const GameObject* o, const GameObject* stop);
/// Product of local scales from o up to the root.
glm::vec3 lossyScale(const GameObject& o);

enum class EntryKind { Body, Still, Trigger };

/// Work that runs at the start of every simulation step, before gravity and contacts (wheeled
/// vehicles push on their suspension there, so that a vehicle at rest reads no speed).
struct PreStepHook {
    virtual ~PreStepHook() = default;
    virtual void preStep(float dt) = 0;
};

/// One collider inside an entry.
struct Slot {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    /// Pose of the shape relative to the entry's Bullet object (bodies) when last built.
    btTransform local = btTransform::getIdentity();
    unsigned long long stamp = 0;
    glm::vec3 scale{1.0f};
    int childIndex = -1;
};

/// One Bullet collision object: a rigid body with the shape of its solid colliders, a still solid
/// collider, or a trigger (still, or following a body).
struct Entry {
    unsigned id = 0;
    EntryKind kind = EntryKind::Still;
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> rootShape;  // compound or empty shape, when the body owns one
    std::vector<Slot> slots;
    /// Body: its owner. Trigger: the body it follows, or nullptr when still.
    RigidBody* body = nullptr;
    unsigned long long stamp = 0;
    bool inWorld = false;
    bool shapeDirty = false;
    int group = 0, mask = 0;
    // Body settings as last applied to Bullet.
    float mass = -1.0f;
    bool kinematic = false;
    bool gravity = true;
    float drag = -1.0f, angularDrag = -1.0f;
    float friction = -1.0f;
    glm::vec3 com{0.0f};
    unsigned constraints = ~0u;

    btRigidBody* rigid() const { return btRigidBody::upcast(object.get()); }
    bool isDynamicBody() const { return kind == EntryKind::Body && !kinematic; }
    /// The object that carries the entry's pose (the body's, or the single collider's).
    GameObject* anchor() const;
    static Entry* of(const btCollisionObject* o) { return o ? static_cast<Entry*>(o->getUserPointer()) : nullptr; }
};

/// Contact or overlap state of two entries, ids a < b.
struct Pair {
    Entry* a = nullptr;
    Entry* b = nullptr;
    unsigned idA = 0, idB = 0;
    bool trigger = false;
    /// Manifolds of this pair that hold at least one point (a compound body has one per child).
    std::vector<btPersistentManifold*> manifolds;
    /// A trigger in the ground (our own test, see kMaskTerrain).
    bool inGround = false;
    /// An enter was delivered and no exit yet.
    bool reported = false;
    Handle<Collider> colA, colB;
    /// The bodies whose objects hear the pair (through their relays), and their registration numbers.
    Handle<RigidBody> bodyA, bodyB;
    unsigned long long relayA = 0, relayB = 0;
    /// Waiting in the dirty list for the next dispatch.
    bool queued = false;

    bool touching() const { return !manifolds.empty() || inGround; }
};

/// What a body's object has heard about one other entry: a body hears one enter and one exit per
/// other collider, however many of its own colliders and triggers meet it.
struct Relay {
    int count = 0;
    unsigned long long lastStay = 0;
};

/// Who hears the exits of pairs that end because a collider or body leaves the world: both sides, or
/// nobody (the component is being freed, or the scene is torn down).
enum class ExitTo { Nobody, BothSides };

/// The world's state; PhysicsWorld::Impl is this.
struct WorldImpl {
    WorldImpl();
    ~WorldImpl();

    /// Bullet's pools start at 4096 contact manifolds and 4096 pair algorithms (about 4 MiB, all of it
    /// touched up front); a level meets a few hundred at most. Past the pool it allocates as it needs.
    static btDefaultCollisionConstructionInfo poolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 512;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
        return info;
    }
    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Registered components (enabled), and the entries made for them.
    std::vector<RigidBody*> bodies;
    std::vector<Collider*> colliders;
    std::vector<Collider*> homeless;  // registered colliders that wait for an entry
    std::map<unsigned, std::unique_ptr<Entry>> entries;
    std::vector<Entry*> bodyEntries, stillEntries, triggerEntries;  // by id
    bool structureDirty = false;
    bool rehomeAll = false;
    unsigned nextId = 1;
    unsigned long long nextSeq = 1;
    unsigned long long lastGlobalVersion = ~0ull;
    bool unloading = false;
    btEmptyShape emptyShape;

    std::vector<PreStepHook*> preStepHooks;  // in registration order

    std::unordered_map<uint64_t, Pair> pairs;
    std::vector<uint64_t> dirtyPairs;
    std::set<uint64_t> reportedTriggers;
    std::set<uint64_t> triggerPairs;  // every trigger pair in the table
    std::map<std::tuple<unsigned long long, unsigned, bool>, Relay> relays;  // (body, other entry, trigger)
    unsigned long long stepCount = 0;

    // Registration (physics_world.cpp)
    void addBody(RigidBody& b);
    void removeBody(RigidBody& b, ExitTo exits);
    void detachBody(RigidBody& b, ExitTo exits);
    void addCollider(Collider& c);
    void removeCollider(Collider& c, ExitTo exits);
    void colliderChanged(Collider& c, bool rehome);
    void heightsChanged(Collider& terrain, int x0, int z0, int w, int h);

    // Structure and poses (physics_world.cpp)
    void syncStructure();
    void syncIn();
    void syncOut();
    RigidBody* hostOf(const Collider& c) const;
    Entry& makeEntry(EntryKind kind);
    Entry* bodyEntry(RigidBody& b);
    void attach(Collider& c);
    void detachSlot(Collider& c, ExitTo exits);
    void destroyEntry(Entry* e, ExitTo exits);
    void rebuildBody(Entry& e);
    void rebuildSingle(Entry& e);
    void addToWorld(Entry& e);
    void removeFromWorld(Entry& e);
    void applyBodySettings(Entry& e);
    void teleportBody(Entry& e);
    void placeSingle(Entry& e);
    void wakeRegion(const btVector3& min, const btVector3& max, const btCollisionObject* ground);
    void cleanPairsOf(btCollisionObject* o);

    // Shapes (physics_shapes.cpp)
    static std::unique_ptr<btCollisionShape> makeShape(Collider& c, const glm::vec3& scale);
    /// Pose of a collider's shape in the world.
    static btTransform colliderWorldPose(const Collider& c);
    /// Pose of a collider's shape relative to its body's Bullet transform.
    static btTransform colliderBodyPose(const Collider& c, const RigidBody& b);
    static btTransform bodyWorldPose(const RigidBody& b);

    // Pairs and callbacks (physics_events.cpp)
    void manifoldStarted(btPersistentManifold* m);
    void manifoldEnded(btPersistentManifold* m);
    void dispatchEvents();
    void exitPairsOf(Entry* e, ExitTo exits);
    /// Ends, with an exit to both sides, the reported pairs of every entry that goes away with root (see
    /// PhysicsWorld::objectLeaving). A pair stays in the table, unreported, until its entry is removed.
    void objectLeaving(const GameObject& root);
    /// Takes every pair of e out of the table; returns the reported ones, in key order, to be exited.
    std::vector<Pair> takePairsOf(Entry* e, ExitTo exits);
    void repointPairs(Entry* e, Collider* gone, Collider* replacement);
    void deliverEnter(uint64_t key);
    void deliverStay(uint64_t key);
    /// Exits wait while callbacks run, so every component of a side hears an enter before the exits
    /// those callbacks cause; they go out as soon as the outermost callback returns.
    void deliverExit(Pair p);
    void deliverExitNow(const Pair& p);
    void flushExits();
    std::vector<Pair> pendingExits;
    int callbackDepth = 0;
    /// Holds exits back while the world changes its own lists; they go out when the outermost batch ends.
    struct Batch {
        explicit Batch(WorldImpl& w) : w(w) { ++w.callbackDepth; }
        ~Batch() {
            if (--w.callbackDepth == 0) w.flushExits();
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
        WorldImpl& w;
    };
    void forgetPair(uint64_t key);
    Pair& pairFor(Entry* x, Entry* y);
    /// Triggers that follow bodies against every terrain: in the ground when part of them is below its
    /// surface.
    void findTriggersInGround();
    /// Trigger pairs get fresh contact points every step (a trigger that passed through a surface would
    /// otherwise keep points from the far side).
    void refreshTriggerPoints();
    void dropRelaysOf(const RigidBody& b);
    template <class F>
    void deliverSide(int phase, Collider* self, RigidBody* body, unsigned long long relay, unsigned otherId,
                     bool trigger, F&& fn);
    static uint64_t keyOf(const Entry* x, const Entry* y);
};

/// The Bullet world of the installed physics world, or nullptr.
btDiscreteDynamicsWorld* bulletWorld();
/// The Bullet body of a rigid body, built now if the world has not done so yet; nullptr when it does
/// not simulate. entryId (when given) receives an id that changes whenever the Bullet body is replaced.
btRigidBody* bulletBody(RigidBody& rb, unsigned* entryId = nullptr);
/// The Bullet body of a rigid body as it is now (no rebuild): safe during a step.
btRigidBody* currentBulletBody(const RigidBody& rb, unsigned* entryId = nullptr);
/// The Bullet transform of a rigid body relative to its object: the object's pose moved to the centre of
/// mass.
btTransform bodyPoseOf(const RigidBody& rb);
void addPreStepHook(PreStepHook* h);
void removePreStepHook(PreStepHook* h);
/// Whether a Bullet object is a trigger (it pushes nothing).
inline bool isTriggerObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

}  // namespace engine::detail

namespace engine {
struct PhysicsWorld::Impl : detail::WorldImpl {};
}  // namespace engine
