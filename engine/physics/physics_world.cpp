/*
 * Keeps a Bullet world in step with the scene's bodies and colliders and answers queries against
 * it. Registering a component marks the structure dirty; syncStructure() later turns it into
 * entries, one per body with its solid colliders, one per still collider and one per trigger. Each
 * step carries poses into Bullet, simulates, writes the moved bodies back and then dispatches
 * events. Change stamps on the transform chains tell moves made by game code from those the
 * simulation wrote. Bullet's global contact callbacks reach the pair table through g_world, so one
 * world is current at a time.
 */
#include "engine/physics/physics_world.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.hpp"
#include "engine/physics/bullet_internal.hpp"

namespace engine {
namespace detail {
namespace {
// Set and cleared by PhysicsWorld's constructor and destructor. It does not own the world.
PhysicsWorld* g_world = nullptr;

void onManifoldStarted(btPersistentManifold* const& m) {
    if (g_world) g_world->impl().manifoldStarted(m);
}
void onManifoldEnded(btPersistentManifold* const& m) {
    if (g_world) g_world->impl().manifoldEnded(m);
}

Slot slotFor(Collider& c) {
    Slot s;
    s.collider = &c;
    return s;
}

template <class T>
void eraseValue(std::vector<T*>& v, T* x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}
}  // namespace

btDiscreteDynamicsWorld* bulletWorld() { return g_world ? &g_world->impl().world : nullptr; }

btRigidBody* bulletBody(RigidBody& rb, unsigned* entryId) {
    // A body that was just enabled has no Bullet object until syncStructure() has run, so it is
    // built here on demand. The pointer and id hold until the entry is destroyed; shape changes
    // keep the same btRigidBody.
    if (!g_world || !rb.isActiveAndEnabled()) return nullptr;
    auto& w = g_world->impl();
    w.syncStructure();
    Entry* e = w.bodyEntry(rb);
    if (!e || !e->inWorld) return nullptr;
    if (entryId) *entryId = e->id;
    return e->rigid();
}

Entry* entryOf(const RigidBody& rb) { return rb.entry_; }

btRigidBody* currentBulletBody(const RigidBody& rb, unsigned* entryId) {
    // Unlike bulletBody() this builds nothing, so a body added since the last sync gives nullptr.
    Entry* e = entryOf(rb);
    if (!e || !e->inWorld) return nullptr;
    if (entryId) *entryId = e->id;
    return e->rigid();
}

btTransform bodyPoseOf(const RigidBody& rb) { return WorldImpl::bodyWorldPose(rb); }

void addPreStepHook(PreStepHook* h) {
    if (g_world) g_world->impl().preStepHooks.push_back(h);
}
void removePreStepHook(PreStepHook* h) {
    if (g_world) eraseValue(g_world->impl().preStepHooks, h);
}

WorldImpl::WorldImpl() {
    world.setGravity(btVector3(0, -9.81f, 0));
    // Runs before each tick, as the last argument asks. A hook may add or remove hooks, so the
    // loop goes over a copy and skips those that have been removed meanwhile.
    world.setInternalTickCallback(
        [](btDynamicsWorld* w, btScalar dt) {
            auto* self = static_cast<WorldImpl*>(w->getWorldUserInfo());
            const std::vector<PreStepHook*> hooks = self->preStepHooks;
            for (PreStepHook* h : hooks)
                if (std::find(self->preStepHooks.begin(), self->preStepHooks.end(), h) != self->preStepHooks.end())
                    h->preStep(dt);
        },
        this, true);
    // Same inputs, same run: pairs are processed in a fixed order, not in hash order.
    world.getDispatchInfo().m_deterministicOverlappingPairs = true;
    // Only what moves needs new bounds each step: still things and sleeping bodies keep theirs, and
    // everything this world moves itself (teleports, still colliders, children of bodies) gets its
    // bounds at once.
    world.setForceUpdateAllAabbs(false);
}

WorldImpl::~WorldImpl() {
    // Components may outlive the world, so their links back into it are cleared before the entries
    // are freed. The pair table goes first: nobody is to hear of the contacts that end as objects
    // leave Bullet.
    pairs.clear();
    for (auto& [id, e] : entries) {
        if (e->inWorld) removeFromWorld(*e);
        e->object->setUserPointer(nullptr);
    }
    for (RigidBody* b : bodies) b->entry_ = nullptr;
    for (Collider* c : colliders) {
        c->entry_ = nullptr;
        c->slot_ = -1;
    }
    entries.clear();
}

// ---------------------------------------------------------------- registration

void WorldImpl::addBody(RigidBody& b) {
    if (std::find(bodies.begin(), bodies.end(), &b) != bodies.end()) return;
    // The number is given once and survives removal, so a body that comes back keeps its place in
    // the order.
    if (!b.seq_) b.seq_ = nextSeq++;
    bodies.push_back(&b);
    // A new body may be nearer to some colliders than the one they belong to, so all homes are
    // checked again.
    structureDirty = rehomeAll = true;
}

void WorldImpl::removeBody(RigidBody& b, ExitTo exits) {
    if (std::find(bodies.begin(), bodies.end(), &b) == bodies.end() && !b.entry_) return;
    {
        // This scope ends before the relays are dropped, since the exits look up their relay
        // counts to reach the body's object.
        Batch batch(*this);
        detachBody(b, exits);
    }
    // What the body's object heard goes once its exits are out; exits held back for a callback to return
    // clear it themselves as they go.
    if (exits == ExitTo::Nobody || callbackDepth == 0) dropRelaysOf(b);
}

void WorldImpl::detachBody(RigidBody& b, ExitTo exits) {
    eraseValue(bodies, &b);
    if (Entry* e = b.entry_) {
        // Its solid colliders go elsewhere (a body above, or standing still) at the next step.
        for (Slot& s : e->slots) {
            s.collider->entry_ = nullptr;
            s.collider->slot_ = -1;
            homeless.push_back(s.collider);
        }
        e->slots.clear();
        destroyEntry(e, exits);
    }
    b.entry_ = nullptr;
    // Triggers that followed it look for a new host.
    for (Entry* t : std::vector<Entry*>(triggerEntries))
        if (t->body == &b) {
            Collider* c = t->slots.front().collider;
            destroyEntry(t, exits);
            homeless.push_back(c);
        }
    structureDirty = rehomeAll = true;
}

void WorldImpl::addCollider(Collider& c) {
    if (std::find(colliders.begin(), colliders.end(), &c) != colliders.end()) return;
    if (!c.seq_) c.seq_ = nextSeq++;
    colliders.push_back(&c);
    // No entry is made yet. Waiting in homeless until syncStructure() lets colliders added
    // together be attached in creation order, after the bodies they may belong to.
    homeless.push_back(&c);
    structureDirty = true;
}

void WorldImpl::removeCollider(Collider& c, ExitTo exits) {
    Batch batch(*this);
    eraseValue(colliders, &c);
    eraseValue(homeless, &c);
    if (c.entry_) detachSlot(c, exits);
}

// With rehome the collider changes its kind of entry, as when a trigger becomes solid, so it
// leaves the old one with exits and waits for a new one. Otherwise a body's shape is only marked
// for the next sync, while a still collider or trigger, having a shape of its own, is rebuilt at
// once. A collider that is not registered is left alone, for attach() reads its current values
// when it comes in.
void WorldImpl::colliderChanged(Collider& c, bool rehome) {
    Batch batch(*this);
    if (std::find(colliders.begin(), colliders.end(), &c) == colliders.end()) return;
    Entry* e = c.entry_;
    if (!e) {
        if (std::find(homeless.begin(), homeless.end(), &c) == homeless.end()) homeless.push_back(&c);
        structureDirty = true;
        return;
    }
    if (rehome) {
        detachSlot(c, ExitTo::BothSides);
        homeless.push_back(&c);
        structureDirty = true;
    } else if (e->kind == EntryKind::Body) {
        e->shapeDirty = true;
        structureDirty = true;
    } else {
        rebuildSingle(*e);
    }
}

// ---------------------------------------------------------------- entries

RigidBody* WorldImpl::hostOf(const Collider& c) const {
    if (c.kind() == Collider::Kind::Terrain) return nullptr;
    // Starts at the collider's own object and climbs. A body that is not registered is passed over
    // in favour of one further up, and the result is null if there is none.
    for (const GameObject* o = &c.gameObject(); o; o = o->parent()) {
        RigidBody* rb = o->getComponent<RigidBody>();
        if (rb && std::find(bodies.begin(), bodies.end(), rb) != bodies.end()) return rb;
    }
    return nullptr;
}

Entry& WorldImpl::makeEntry(EntryKind kind) {
    auto e = std::make_unique<Entry>();
    // Ids count up and are not handed out again, which lets pair keys and relays name an entry
    // that may be gone. The entries table owns the entry; the lists by kind hold plain pointers
    // that destroyEntry() removes.
    e->id = nextId++;
    e->kind = kind;
    Entry& ref = *e;
    entries.emplace(ref.id, std::move(e));
    (kind == EntryKind::Body ? bodyEntries : kind == EntryKind::Still ? stillEntries : triggerEntries).push_back(&ref);
    return ref;
}

Entry* WorldImpl::bodyEntry(RigidBody& b) {
    if (b.entry_) return b.entry_;
    if (std::find(bodies.begin(), bodies.end(), &b) == bodies.end()) return nullptr;
    Entry& e = makeEntry(EntryKind::Body);
    e.body = &b;
    // Starts massless with an empty shape and outside the world; rebuildBody() gives it the real
    // shape and mass and adds it.
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &emptyShape);
    e.object = std::make_unique<btRigidBody>(info);
    e.object->setUserPointer(&e);
    e.shapeDirty = true;
    b.entry_ = &e;
    structureDirty = true;
    return &e;
}

void WorldImpl::attach(Collider& c) {
    RigidBody* host = hostOf(c);
    // A trigger gets an entry of its own even under a body, because it must not become part of the
    // body's solid shape. The host is only remembered, so that the trigger can follow it.
    if (c.isTrigger()) {
        Entry& e = makeEntry(EntryKind::Trigger);
        e.body = host;
        e.slots.push_back(slotFor(c));
        c.entry_ = &e;
        c.slot_ = 0;
        e.object = std::make_unique<btCollisionObject>();
        e.object->setUserPointer(&e);
        rebuildSingle(e);
        return;
    }
    if (host) {
        // The host may have no entry yet, in which case bodyEntry() makes one. The collider takes
        // the next free slot: with two already there it gets slot 2.
        Entry* e = bodyEntry(*host);
        c.entry_ = e;
        c.slot_ = static_cast<int>(e->slots.size());
        e->slots.push_back(slotFor(c));
        e->shapeDirty = true;
        return;
    }
    Entry& e = makeEntry(EntryKind::Still);
    e.slots.push_back(slotFor(c));
    c.entry_ = &e;
    c.slot_ = 0;
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, &emptyShape);
    e.object = std::make_unique<btRigidBody>(info);
    e.object->setUserPointer(&e);
    rebuildSingle(e);
}

void WorldImpl::detachSlot(Collider& c, ExitTo exits) {
    Entry* e = c.entry_;
    c.entry_ = nullptr;
    const int slot = c.slot_;
    c.slot_ = -1;
    if (!e) return;
    if (e->kind != EntryKind::Body) {
        destroyEntry(e, exits);
        return;
    }
    e->slots.erase(e->slots.begin() + slot);
    // Later slots move down and their colliders have to know: when slot 1 of 0, 1, 2 goes, the
    // last one becomes 1.
    for (size_t i = 0; i < e->slots.size(); ++i) e->slots[i].collider->slot_ = static_cast<int>(i);
    e->shapeDirty = true;
    structureDirty = true;
    // Pairs that this collider stood for go on with another collider of the body, if there is one;
    // the next step tells whether they still touch.
    Collider* replacement = e->slots.empty() ? nullptr : e->slots.front().collider;
    if (replacement) repointPairs(e, &c, replacement);
    else exitPairsOf(e, exits);
}

void WorldImpl::destroyEntry(Entry* e, ExitTo exits) {
    // Pairs go first, so that Bullet's callbacks during the removal find nothing to update.
    std::vector<Pair> gone = takePairsOf(e, exits);
    for (Slot& s : e->slots) {
        s.collider->entry_ = nullptr;
        s.collider->slot_ = -1;
    }
    if (e->kind == EntryKind::Body && e->body) e->body->entry_ = nullptr;
    if (e->kind == EntryKind::Trigger && e->body)
        for (Entry* t : triggerEntries)
            if (t != e && t->body == e->body) t->object->setIgnoreCollisionCheck(e->object.get(), false);
    if (e->inWorld) removeFromWorld(*e);
    e->object->setUserPointer(nullptr);
    auto& list = e->kind == EntryKind::Body ? bodyEntries : e->kind == EntryKind::Still ? stillEntries : triggerEntries;
    eraseValue(list, e);
    entries.erase(e->id);  // frees e; the pairs taken keep handles to the colliders, which are still alive
    // Sent last, when the entry is out of every list, so that callbacks meet a finished state.
    for (Pair& p : gone) deliverExit(std::move(p));
}

void WorldImpl::addToWorld(Entry& e) {
    if (e.inWorld) return;
    // Bullet takes group and mask when the object is added, so both must be set before, and a
    // change needs removing and adding again.
    if (btRigidBody* rb = e.rigid()) world.addRigidBody(rb, e.group, e.mask);
    else world.addCollisionObject(e.object.get(), e.group, e.mask);
    // Asleep from the start: what stands still does not count as active, which
    // refreshTriggerPoints() relies on to leave resting pairs alone.
    if (e.kind == EntryKind::Still || (e.kind == EntryKind::Trigger && !e.body))
        e.object->setActivationState(ISLAND_SLEEPING);
    e.inWorld = true;
}

void WorldImpl::removeFromWorld(Entry& e) {
    if (!e.inWorld) return;
    if (btRigidBody* rb = e.rigid()) world.removeRigidBody(rb);
    else world.removeCollisionObject(e.object.get());
    e.inWorld = false;
}

void WorldImpl::rebuildSingle(Entry& e) {
    // Out of the world while the shape is replaced, since the old one goes away as s.shape is
    // assigned. The pairs are kept: contacts that end here are queued, and the next dispatch sends
    // an exit if the shapes no longer touch.
    removeFromWorld(e);
    Slot& s = e.slots.front();
    Collider& c = *s.collider;
    s.scale = lossyScale(c.gameObject());
    s.shape = makeShape(c, s.scale);
    if (!s.shape) {
        e.object->setCollisionShape(&emptyShape);
        return;  // a terrain without heights yet: nothing to collide with
    }
    e.object->setCollisionShape(s.shape.get());
    int flags = e.object->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (e.kind == EntryKind::Trigger) {
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (e.body) {
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            e.group = kGroupMovingTrigger;
            e.mask = kMaskMovingTrigger;
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            e.group = kGroupStillTrigger;
            e.mask = kMaskStillTrigger;
        }
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
        const bool ground = c.kind() == Collider::Kind::Terrain;
        e.group = ground ? kGroupTerrain : kGroupStill;
        e.mask = ground ? kMaskTerrain : kMaskStill;
    }
    e.object->setCollisionFlags(flags);
    if (e.kind == EntryKind::Trigger && e.body) {
        // Kept from sleeping, so that Bullet refreshes its bounds each step as it follows the
        // body.
        e.object->setActivationState(DISABLE_DEACTIVATION);
        // A body's own triggers do not see the body, nor each other.
        if (Entry* host = bodyEntry(*e.body)) e.object->setIgnoreCollisionCheck(host->object.get(), true);
        for (Entry* t : triggerEntries)
            if (t != &e && t->body == e.body) e.object->setIgnoreCollisionCheck(t->object.get(), true);
        // Pose and stamp are relative to the body, so the body's own motion does not count as a
        // change of the trigger.
        s.stamp = chainStamp(&c.gameObject(), &e.body->gameObject());
        s.local = colliderBodyPose(c, *e.body);
        e.object->setWorldTransform(bodyWorldPose(*e.body) * s.local);
    } else {
        e.stamp = chainStamp(&c.gameObject(), nullptr);
        e.object->setWorldTransform(colliderWorldPose(c));
    }
    addToWorld(e);
}

void WorldImpl::rebuildBody(Entry& e) {
    e.shapeDirty = false;
    RigidBody& b = *e.body;
    btRigidBody* rb = e.rigid();
    const bool wasInWorld = e.inWorld;
    removeFromWorld(e);

    e.com = b.centerOfMass();
    // One collider on the body's own object, with neither an offset nor a shifted centre of mass,
    // can be the body's shape directly. Everything else needs a compound to hold the offsets: a
    // centre of mass of (0, 0.5, 0) alone is enough to call for one.
    bool single = e.slots.size() == 1 && e.com == glm::vec3(0.0f) &&
                  &e.slots[0].collider->gameObject() == &b.gameObject() &&
                  e.slots[0].collider->center() == glm::vec3(0.0f);
    for (Slot& s : e.slots) {
        s.scale = lossyScale(s.collider->gameObject());
        s.shape = makeShape(*s.collider, s.scale);
        s.stamp = chainStamp(&s.collider->gameObject(), &b.gameObject());
        s.local = colliderBodyPose(*s.collider, b);
        s.childIndex = -1;
    }
    std::erase_if(e.slots, [](const Slot& s) { return !s.shape; });
    for (size_t i = 0; i < e.slots.size(); ++i) e.slots[i].collider->slot_ = static_cast<int>(i);
    single = single && e.slots.size() == 1;
    btCollisionShape* shape = &emptyShape;
    e.rootShape.reset();
    if (single) {
        shape = e.slots[0].shape.get();
        e.slots[0].childIndex = 0;
    } else if (!e.slots.empty()) {
        // Bullet's tree over the children is asked for from nine on; eight or fewer do without it.
        auto compound = std::make_unique<btCompoundShape>(e.slots.size() > 8, static_cast<int>(e.slots.size()));
        for (size_t i = 0; i < e.slots.size(); ++i) {
            compound->addChildShape(e.slots[i].local, e.slots[i].shape.get());
            e.slots[i].childIndex = static_cast<int>(i);
        }
        shape = compound.get();
        e.rootShape = std::move(compound);
    }
    rb->setCollisionShape(shape);
    e.mass = -1.0f;  // re-apply everything
    e.constraints = ~0u;
    // Comes after the shape is set, because the inertia is computed from it. The mass of -1 cannot
    // equal the clamped one, so the mass branch runs, and it forces the gravity branch along with
    // it.
    applyBodySettings(e);
    if (!wasInWorld) {
        // First time in the world: start where the object stands, with what the component was given.
        rb->setWorldTransform(bodyWorldPose(b));
        rb->setInterpolationWorldTransform(rb->getWorldTransform());
        e.stamp = chainStamp(&b.gameObject(), nullptr);
        // Written only on the first entry: later rebuilds keep the velocity Bullet has.
        if (!e.kinematic) {
            rb->setLinearVelocity(bt(b.velocity_));
            rb->setAngularVelocity(bt(b.angularVelocity_));
        }
    } else {
        rb->setWorldTransform(bodyWorldPose(b));
        e.stamp = chainStamp(&b.gameObject(), nullptr);
    }
    addToWorld(e);
    rb->activate(true);
}

void WorldImpl::applyBodySettings(Entry& e) {
    RigidBody& b = *e.body;
    btRigidBody* rb = e.rigid();
    // The centre of mass is part of the children's poses, so a new one needs a rebuild; here it is
    // only marked.
    if (b.centerOfMass() != e.com) {
        e.shapeDirty = true;
        structureDirty = true;
    }
    // Bullet treats mass 0 as immovable, so a mass of 0 or less becomes 0.0001.
    const float mass = std::max(b.mass, 1e-4f);
    const bool massChanged = mass != e.mass || b.isKinematic != e.kinematic;
    if (massChanged) {
        const bool reAdd = e.inWorld && b.isKinematic != e.kinematic;
        if (reAdd) removeFromWorld(e);
        e.mass = mass;
        e.kinematic = b.isKinematic;
        int flags = rb->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (e.kinematic) {
            rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setMassProps(0.0f, btVector3(0, 0, 0));
            rb->setLinearVelocity(btVector3(0, 0, 0));
            rb->setAngularVelocity(btVector3(0, 0, 0));
            rb->setActivationState(DISABLE_DEACTIVATION);
            e.group = kGroupKinematic;
            e.mask = kMaskKinematic;
        } else {
            rb->setCollisionFlags(flags);
            btVector3 inertia(1, 1, 1);
            // Without colliders there is no shape to ask, so the inertia is made up from the mass:
            // a mass of 2 gives 0.2 on each axis.
            if (rb->getCollisionShape() != &emptyShape) rb->getCollisionShape()->calculateLocalInertia(mass, inertia);
            else inertia *= mass * 0.1f;
            rb->setMassProps(mass, inertia);
            // Forced, because setActivationState() does not lead out of DISABLE_DEACTIVATION,
            // which a formerly kinematic body still has.
            rb->forceActivationState(ACTIVE_TAG);
            e.group = kGroupDynamic;
            e.mask = kMaskDynamic;
        }
        rb->updateInertiaTensor();
        if (reAdd) {
            addToWorld(e);
            rb->setInterpolationWorldTransform(rb->getWorldTransform());
        }
        rb->activate(true);
        // Bullet stores gravity as a force made from the mass, so a new mass needs it set again.
        e.gravity = !b.useGravity;  // forces the gravity branch below
    }
    if (b.useGravity != e.gravity) {
        e.gravity = b.useGravity;
        int flags = rb->getFlags();
        if (e.gravity) {
            rb->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(world.getGravity());
        } else {
            rb->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            rb->setGravity(btVector3(0, 0, 0));
        }
        rb->activate(true);
    }
    if (b.drag != e.drag || b.angularDrag != e.angularDrag) {
        e.drag = b.drag;
        e.angularDrag = b.angularDrag;
        // Damping per second d becomes Bullet's share of velocity lost per second.
        auto share = [](float d) { return d <= 0 ? 0.0f : std::min(1.0f - std::exp(-d), 1.0f); };
        // Bullet keeps (1 - share)^t of the velocity after t seconds, which is then e^(-d t). A
        // drag of 1 gives a share of about 0.632; zero or negative drag gives none.
        rb->setDamping(share(b.drag), share(b.angularDrag));
    }
    if (b.friction != e.friction) {
        e.friction = b.friction;
        rb->setFriction(std::max(0.0f, b.friction));
    }
    const unsigned c = static_cast<unsigned>(b.constraints_);
    // Returns early when nothing changed, so anything added below this runs only on a change of
    // constraints.
    if (c == e.constraints) return;
    e.constraints = c;
    // A frozen axis gets factor 0, which cancels forces and impulses along it: freezing X alone
    // gives (0, 1, 1).
    auto freeAxis = [c](RigidbodyConstraints f) { return (c & static_cast<unsigned>(f)) ? 0.0f : 1.0f; };
    rb->setLinearFactor(btVector3(freeAxis(RigidbodyConstraints::FreezePositionX),
                                  freeAxis(RigidbodyConstraints::FreezePositionY),
                                  freeAxis(RigidbodyConstraints::FreezePositionZ)));
    rb->setAngularFactor(btVector3(freeAxis(RigidbodyConstraints::FreezeRotationX),
                                   freeAxis(RigidbodyConstraints::FreezeRotationY),
                                   freeAxis(RigidbodyConstraints::FreezeRotationZ)));
}

void WorldImpl::cleanPairsOf(btCollisionObject* o) {
    // An object outside the world has no broadphase handle and no pairs. Dropping the contacts
    // makes Bullet call manifoldEnded(); pairs that still touch get new manifolds in the next
    // step, before events are dispatched, and so hear nothing.
    if (o->getBroadphaseHandle())
        world.getPairCache()->cleanProxyFromPairs(o->getBroadphaseHandle(), &dispatcher);
}

void WorldImpl::teleportBody(Entry& e) {
    btRigidBody* rb = e.rigid();
    const btTransform t = bodyWorldPose(*e.body);
    rb->setWorldTransform(t);
    // A kinematic body keeps its old interpolation pose instead: Bullet derives its velocity from
    // the difference between the two, which is what lets it push others.
    if (!e.kinematic) {
        // A dynamic body jumps: no sweep from the old place, and no contacts kept from there.
        rb->setInterpolationWorldTransform(t);
        cleanPairsOf(rb);
    }
    rb->activate(true);
    // Bounds are not refreshed for every object each step, so a moved one has to get them here.
    if (e.inWorld) world.updateSingleAabb(rb);
}

void WorldImpl::placeSingle(Entry& e) {
    Slot& s = e.slots.front();
    if (s.scale != lossyScale(s.collider->gameObject())) {
        rebuildSingle(e);
        return;
    }
    btVector3 oldMin, oldMax;
    // Bounds before and after the move are joined and everything in them is woken, so that what
    // rested on the collider falls and what it moved into reacts. A move from x 0..1 to 3..4 wakes
    // 0..4, the gap included.
    e.object->getCollisionShape()->getAabb(e.object->getWorldTransform(), oldMin, oldMax);
    e.object->setWorldTransform(colliderWorldPose(*s.collider));
    if (!e.inWorld) return;
    world.updateSingleAabb(e.object.get());
    cleanPairsOf(e.object.get());
    btVector3 newMin, newMax;
    e.object->getCollisionShape()->getAabb(e.object->getWorldTransform(), newMin, newMax);
    oldMin.setMin(newMin);
    oldMax.setMax(newMax);
    wakeRegion(oldMin, oldMax, nullptr);
}

void WorldImpl::syncStructure() {
    Batch batch(*this);
    if (!structureDirty) return;
    // Cleared at the start and again at the end, because bodyEntry() sets it while the work it
    // asks for is being done.
    structureDirty = false;
    if (rehomeAll) {
        rehomeAll = false;
        // A body came or went: colliders whose nearest body changed move to it.
        std::vector<Collider*> moving;
        for (Collider* c : colliders) {
            Entry* e = c->entry_;
            if (!e) continue;
            RigidBody* now = e->kind == EntryKind::Still ? nullptr : e->body;
            if (hostOf(*c) != now) moving.push_back(c);
        }
        for (Collider* c : moving) {
            detachSlot(*c, ExitTo::BothSides);
            homeless.push_back(c);
        }
    }
    // Bodies first (in registration order), then their colliders, so that ids follow creation order.
    std::vector<RigidBody*> newBodies;
    for (RigidBody* b : bodies)
        if (!b->entry_) newBodies.push_back(b);
    std::sort(newBodies.begin(), newBodies.end(), [](RigidBody* x, RigidBody* y) { return x->seq_ < y->seq_; });
    for (RigidBody* b : newBodies) bodyEntry(*b);
    std::vector<Collider*> waiting;
    waiting.swap(homeless);
    std::sort(waiting.begin(), waiting.end(), [](Collider* x, Collider* y) { return x->seq_ < y->seq_; });
    waiting.erase(std::unique(waiting.begin(), waiting.end()), waiting.end());
    for (Collider* c : waiting)
        if (!c->entry_ && std::find(colliders.begin(), colliders.end(), c) != colliders.end()) attach(*c);
    for (Entry* e : std::vector<Entry*>(bodyEntries))
        if (e->shapeDirty) rebuildBody(*e);
    structureDirty = false;
}

void WorldImpl::syncIn() {
    Batch batch(*this);
    syncStructure();
    // The version stays the same while nobody writes a transform, and then the stamps need no
    // checking. syncOut() records it after its own writes, so these do not count as moves.
    const bool moved = Transform::globalVersion() != lastGlobalVersion;
    std::vector<Collider*> leaving;
    for (Entry* e : bodyEntries) {
        // A sleeping body takes new settings when it wakes (setKinematic() and the like wake it).
        if (e->kinematic || !e->inWorld || e->rigid()->isActive()) applyBodySettings(*e);
        if (!moved) continue;
        RigidBody& b = *e->body;
        const unsigned long long s = chainStamp(&b.gameObject(), nullptr);
        // A different stamp means that the object or one above it was moved from outside the
        // simulation, so the object's pose wins over Bullet's.
        if (s != e->stamp) {
            e->stamp = s;
            teleportBody(*e);
        }
        // Colliders on children that moved relative to the body (an arm, a bucket).
        btCompoundShape* compound = e->rootShape ? static_cast<btCompoundShape*>(e->rootShape.get()) : nullptr;
        bool childMoved = false;
        for (Slot& slot : e->slots) {
            const unsigned long long cs = chainStamp(&slot.collider->gameObject(), &b.gameObject());
            if (cs == slot.stamp) continue;
            slot.stamp = cs;
            // Collected for later, since detachSlot() erases from the slots this loop walks over.
            if (hostOf(*slot.collider) != &b) {
                // Moved out from under the body (a new parent): it finds its new place below.
                leaving.push_back(slot.collider);
                continue;
            }
            // Without a compound the single shape cannot take an offset, and a new scale needs a
            // new shape; both go through rebuildBody().
            if (slot.scale != lossyScale(slot.collider->gameObject()) || !compound) {
                e->shapeDirty = true;
                continue;
            }
            slot.local = colliderBodyPose(*slot.collider, b);
            // The false puts off the compound's bounds, which are then worked out once below for
            // all moved children.
            compound->updateChildTransform(slot.childIndex, slot.local, false);
            childMoved = true;
        }
        if (childMoved) {
            compound->recalculateLocalAabb();
            if (e->inWorld) world.updateSingleAabb(e->object.get());
            e->rigid()->activate(true);
        }
        if (e->shapeDirty) structureDirty = true;
    }
    for (Collider* c : leaving) {
        detachSlot(*c, ExitTo::BothSides);
        homeless.push_back(c);
        structureDirty = true;
    }
    // Colliders that changed homes get their entries now, before the still ones and the triggers
    // are placed.
    if (structureDirty) syncStructure();
    if (moved) {
        for (Entry* e : std::vector<Entry*>(stillEntries)) {
            const unsigned long long s = chainStamp(e->anchor(), nullptr);
            if (s == e->stamp) continue;
            e->stamp = s;
            placeSingle(*e);
        }
    }
    for (Entry* e : std::vector<Entry*>(triggerEntries)) {
        Slot& s = e->slots.front();
        if (!e->body) {
            if (!moved) continue;
            const unsigned long long st = chainStamp(e->anchor(), nullptr);
            if (st == e->stamp) continue;
            e->stamp = st;
            placeSingle(*e);
            continue;
        }
        if (moved) {
            const unsigned long long st = chainStamp(&s.collider->gameObject(), &e->body->gameObject());
            if (st != s.stamp) {
                s.stamp = st;
                if (s.scale != lossyScale(s.collider->gameObject())) {
                    rebuildSingle(*e);
                    continue;
                }
                s.local = colliderBodyPose(*s.collider, *e->body);
            }
        }
        // A body in the world is followed where Bullet has it, on every sync, since the simulation
        // moves it without changing the stamp between the two.
        Entry* host = e->body->entry_;
        const btTransform bodyPose = host && host->inWorld ? host->object->getWorldTransform() : bodyWorldPose(*e->body);
        e->object->setWorldTransform(bodyPose * s.local);
    }
}

void WorldImpl::syncOut() {
    for (Entry* e : bodyEntries) {
        if (e->kinematic || !e->inWorld) continue;
        btRigidBody* rb = e->rigid();
        // Sleeping bodies have not moved, and leaving their transforms unwritten keeps their
        // stamps valid.
        if (!rb->isActive()) continue;
        const btTransform& t = rb->getWorldTransform();
        const glm::quat q = glm::normalize(gl(t.getRotation()));
        Transform& tr = e->body->gameObject().transform();
        tr.setRotation(q);
        // Bullet's origin is the centre of mass: at height 5, with a centre of mass 1 above the
        // object's origin and no rotation, the object goes to height 4.
        tr.setPosition(gl(t.getOrigin()) - q * e->com);
        // Stamped after the write, so that the next syncIn() does not take the simulated pose for
        // a teleport.
        e->stamp = chainStamp(&e->body->gameObject(), nullptr);
    }
    lastGlobalVersion = Transform::globalVersion();
}

void WorldImpl::wakeRegion(const btVector3& min, const btVector3& max, const btCollisionObject* ground) {
    struct Visit : btBroadphaseAabbCallback {
        std::vector<btCollisionObject*> found;
        bool process(const btBroadphaseProxy* p) override {
            found.push_back(static_cast<btCollisionObject*>(p->m_clientObject));
            return true;
        }
    } visit;
    broadphase.aabbTest(min, max, visit);
    btCollisionObject* groundObject = const_cast<btCollisionObject*>(ground);
    for (btCollisionObject* o : visit.found) {
        if (o->isStaticObject() || o == ground) continue;
        o->activate(true);
        // Only the contacts go and the pair stays, so the next step computes new ones against the
        // new heights.
        if (!groundObject || !o->getBroadphaseHandle() || !groundObject->getBroadphaseHandle()) continue;
        // Contacts with the old ground would hold the body where the ground was.
        if (btBroadphasePair* pair =
                world.getPairCache()->findPair(o->getBroadphaseHandle(), groundObject->getBroadphaseHandle()))
            world.getPairCache()->cleanOverlappingPair(*pair, &dispatcher);
    }
}

void WorldImpl::heightsChanged(Collider& terrain, int x0, int z0, int w, int h) {
    Entry* e = terrain.entry_;
    auto& t = static_cast<TerrainCollider&>(terrain);
    if (!e || !e->inWorld || !t.heightfield()) return;
    const Heightfield& hf = *t.heightfield();
    const float cells = static_cast<float>(hf.resolution() - 1);
    const glm::vec3 cell(hf.size().x / cells, 0.0f, hf.size().z / cells);
    const glm::vec3 corner = terrain.gameObject().transform().position();
    // Triangles next to the edited samples change too: one cell more on every side.
    const btVector3 min(corner.x + (x0 - 1) * cell.x, corner.y - 1.0f, corner.z + (z0 - 1) * cell.z);
    // With x0 = 4 and w = 3 samples 4 to 6 changed, and the region runs from sample 3 to 7. One
    // metre is added below and above the height range.
    const btVector3 max(corner.x + (x0 + w) * cell.x, corner.y + hf.size().y + 1.0f, corner.z + (z0 + h) * cell.z);
    wakeRegion(min, max, e->object.get());
}

}  // namespace detail

using detail::Entry;

PhysicsWorld* PhysicsWorld::current() { return detail::g_world; }

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {
    detail::g_world = this;
    gContactStartedCallback = detail::onManifoldStarted;
    gContactEndedCallback = detail::onManifoldEnded;
}

PhysicsWorld::~PhysicsWorld() {
    // Runs before impl_ is destroyed, so contacts ended by the teardown find no world. A world
    // that is no longer current leaves its successor's callbacks alone.
    if (detail::g_world == this) {
        detail::g_world = nullptr;
        gContactStartedCallback = nullptr;
        gContactEndedCallback = nullptr;
    }
}

void PhysicsWorld::physicsStep(float dt) {
    Impl& w = *impl_;
    // The order matters: ground and trigger checks need the synced poses, and trigger points must
    // be cleared before the step that finds them anew. Events go last, when callbacks see the
    // transforms the step has written and no simulation is running.
    w.syncIn();
    w.findTriggersInGround();
    w.refreshTriggerPoints();
    // With 0 sub-steps allowed Bullet advances by dt in a single tick, so dt is also the length of
    // the simulated step.
    w.world.stepSimulation(dt, 0);
    w.syncOut();
    w.dispatchEvents();
}

// From here until sceneLoaded() exits are dropped, so the objects going away cause no exit
// callbacks.
void PhysicsWorld::sceneUnloading() { impl_->unloading = true; }
void PhysicsWorld::sceneLoaded() {
    Impl& w = *impl_;
    w.unloading = false;
    // What bodies that stay heard about the old scene's colliders is over.
    std::erase_if(w.relays, [&w](const auto& r) { return !w.entries.count(std::get<1>(r.first)); });
}

void PhysicsWorld::objectLeaving(GameObject& root) { impl_->objectLeaving(root); }

glm::vec3 PhysicsWorld::gravity() const { return detail::gl(impl_->world.getGravity()); }
void PhysicsWorld::setGravity(const glm::vec3& g) {
    impl_->world.setGravity(detail::bt(g));
    // Bullet passes new gravity on only to bodies that are awake, so each one is set here and then
    // woken. Bodies that do not use gravity keep theirs at zero.
    for (Entry* e : impl_->bodyEntries) {
        btRigidBody* rb = e->rigid();
        if (e->gravity) rb->setGravity(detail::bt(g));
        rb->activate(true);
    }
}

size_t PhysicsWorld::reportedPairCount() const {
    size_t n = 0;
    for (auto& [k, p] : impl_->pairs) n += p.reported ? 1 : 0;
    return n;
}

GameObject* RaycastHit::gameObject() const { return collider ? &collider->gameObject() : nullptr; }

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit, float maxDistance,
                           QueryTriggers triggers) {
    Impl& w = *impl_;
    const float len = glm::length(direction);
    // Written as negated comparisons so that NaN is refused too. The direction need not be of unit
    // length, and an infinite maxDistance is allowed.
    if (!(len > 0.0f) || !(maxDistance > 0.0f) || !std::isfinite(len)) return false;
    // The world's poses as game code left them, so that a ray sees what was just moved.
    w.syncIn();
    const glm::vec3 dir = direction / len;
    float reach = maxDistance;
    if (!std::isfinite(reach)) {
        // "No limit": as far as the farthest corner of everything in the world.
        btVector3 mn, mx;
        w.broadphase.getBroadphaseAabb(mn, mx);
        reach = 1.0f;
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 c((i & 1) ? mx.x() : mn.x(), (i & 2) ? mx.y() : mn.y(), (i & 4) ? mx.z() : mn.z());
            reach = std::max(reach, glm::distance(origin, c) + 1.0f);
        }
    }
    const btVector3 from = detail::bt(origin);
    const btVector3 to = detail::bt(origin + dir * reach);
    struct Closest : btCollisionWorld::ClosestRayResultCallback {
        Closest(const btVector3& f, const btVector3& t, bool withTriggers)
            : ClosestRayResultCallback(f, t), triggers(withTriggers) {}
        bool triggers;
        int child = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ClosestRayResultCallback::needsCollision(proxy)) return false;
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return triggers || !detail::isTriggerObject(o);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            const btScalar f = ClosestRayResultCallback::addSingleResult(r, normalInWorld);
            // For a compound Bullet reports the index of the child here, which is compared with
            // childIndex below; on terrain it names a triangle and goes unused.
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return f;
        }
    } cb(from, to, triggers == QueryTriggers::Collide);
    w.world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    Entry* e = Entry::of(cb.m_collisionObject);
    if (!e || e->slots.empty()) return false;
    const detail::Slot* slot = &e->slots.front();
    if (e->kind == detail::EntryKind::Body && e->rootShape)
        for (const auto& s : e->slots)
            if (s.childIndex == cb.child) slot = &s;
    hit.point = detail::gl(cb.m_hitPointWorld);
    hit.normal = glm::normalize(detail::gl(cb.m_hitNormalWorld));
    // The fraction runs along the whole ray: 0.2 of a reach of 50 m is 10 m.
    hit.distance = cb.m_closestHitFraction * reach;
    hit.collider = slot->collider;
    hit.rigidbody = e->kind == detail::EntryKind::Still ? nullptr : e->body;
    return true;
}

bool PhysicsWorld::sphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction, RaycastHit& hit,
                              float maxDistance, const QueryIgnore& ignore, QueryTriggers triggers) {
    Impl& w = *impl_;
    const float len = glm::length(direction);
    if (!(len > 0.0f) || !std::isfinite(len) || !(radius > 0.0f) || !std::isfinite(radius) || !(maxDistance > 0.0f) ||
        !std::isfinite(maxDistance))
        return false;
    w.syncIn();
    const glm::vec3 dir = direction / len;
    const GameObject* ignored = ignore.body ? &ignore.body->gameObject() : nullptr;
    struct Closest : btCollisionWorld::ClosestConvexResultCallback {
        Closest(const btVector3& f, const btVector3& t) : ClosestConvexResultCallback(f, t) {}
        bool triggers = false;
        const GameObject* ignored = nullptr;
        int child = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!ClosestConvexResultCallback::needsCollision(proxy)) return false;
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!triggers && detail::isTriggerObject(o)) return false;
            const Entry* e = Entry::of(o);
            if (!e) return true;
            // Leaves out body entries on the ignored object or below it. Still colliders and
            // triggers there are not filtered by this.
            if (ignored && e->kind == detail::EntryKind::Body) {
                const GameObject* a = e->anchor();
                if (a && (a == ignored || a->isChildOf(ignored))) return false;
            }
            return true;
        }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            const btScalar f = ClosestConvexResultCallback::addSingleResult(r, normalInWorld);
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return f;
        }
    };
    const btVector3 from = detail::bt(origin);
    const btVector3 to = detail::bt(origin + dir * maxDistance);
    Closest cb(from, to);
    cb.triggers = triggers == QueryTriggers::Collide;
    cb.ignored = ignored;
    btSphereShape sphere(radius);
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    // Bullet's sweep reports a shape it starts in only when it moves deeper into it: look for those first,
    // so that a sphere that starts in something always meets it at once.
    struct Overlap : btCollisionWorld::ContactResultCallback {
        const Closest* filter = nullptr;
        const btCollisionObject* self = nullptr;
        const btCollisionObject* found = nullptr;
        btVector3 point{0, 0, 0}, normal{0, 0, 0};
        int child = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            return !found && filter->needsCollision(proxy);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (found || cp.getDistance() >= 0) return 0;
            // Bullet may hand over the two objects in either order, so point, normal and child are
            // taken for the other object, with the normal pointing towards the sphere.
            const bool selfFirst = w0->getCollisionObject() == self;
            found = selfFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            child = selfFirst ? index1 : index0;
            point = selfFirst ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA();
            normal = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
            return 0;
        }
    } overlap;
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(a);
    overlap.filter = &cb;
    overlap.self = &probe;
    overlap.m_collisionFilterGroup = cb.m_collisionFilterGroup;
    overlap.m_collisionFilterMask = cb.m_collisionFilterMask;
    w.world.contactTest(&probe, overlap);
    const btCollisionObject* object = overlap.found;
    if (object) {
        // Written into the sweep's result so that the code below serves both cases; fraction 0
        // makes the distance 0.
        cb.m_hitPointWorld = overlap.point;
        cb.m_hitNormalWorld = overlap.normal;
        cb.m_closestHitFraction = 0;
        cb.child = overlap.child;
    } else {
        w.world.convexSweepTest(&sphere, a, b, cb);
        if (!cb.hasHit()) return false;
        object = cb.m_hitCollisionObject;
    }
    Entry* e = Entry::of(object);
    if (!e || e->slots.empty()) return false;
    const detail::Slot* slot = &e->slots.front();
    if (e->kind == detail::EntryKind::Body && e->rootShape)
        for (const auto& s : e->slots)
            if (s.childIndex == cb.child) slot = &s;
    hit.point = detail::gl(cb.m_hitPointWorld);
    const glm::vec3 n = detail::gl(cb.m_hitNormalWorld);
    // Normalising a zero vector would give NaN, so the normal then faces back along the cast.
    hit.normal = glm::length(n) > 0.0f ? glm::normalize(n) : -dir;
    hit.distance = std::clamp(static_cast<float>(cb.m_closestHitFraction), 0.0f, 1.0f) * maxDistance;
    hit.collider = slot->collider;
    hit.rigidbody = e->kind == detail::EntryKind::Still ? nullptr : e->body;
    return true;
}

}  // namespace engine
