// Contact and trigger pairs: Bullet tells when a manifold gets its first point and loses its last one;
// after each step every pair whose state changed gets its enter or exit, once, in creation order, and
// every overlapping trigger pair its stay. A collider's own object hears each pair it is part of; its
// body's object hears, through a relay, one enter and one exit per other collider, however many of the
// body's colliders and triggers meet it.
#include <algorithm>
#include <cmath>

#include "engine/physics/bullet_internal.hpp"

namespace engine::detail {
namespace {
enum Phase { kEnter, kStay, kExit };

/// The collider of entry e that the pair touches (a body's child, from the first contact point).
Collider* touchingCollider(const Entry& e, const Pair& p) {
    if (e.slots.empty()) return nullptr;
    // Only a compound root shape has children to choose between. Pairs known by height alone, with
    // no manifold, also fall back to the first collider.
    if (e.kind != EntryKind::Body || !e.rootShape || p.manifolds.empty()) return e.slots.front().collider;
    const btPersistentManifold* m = p.manifolds.front();
    if (m->getNumContacts() == 0) return e.slots.front().collider;
    const btManifoldPoint& pt = m->getContactPoint(0);
    // Bullet may put either object first in the manifold, so the child index is read from the side
    // that holds this entry. It matches the childIndex that rebuildBody() gave each slot.
    const int child = m->getBody0() == e.object.get() ? pt.m_index0 : pt.m_index1;
    for (const Slot& s : e.slots)
        if (s.childIndex == child) return s.collider;
    return e.slots.front().collider;
}

RigidBody* bodyOf(const Entry& e) { return e.kind == EntryKind::Still ? nullptr : e.body; }

/// Calls fn on every active component of an object (those enabled when the call began).
template <class F>
void sendToObject(GameObject& o, F& fn) {
    // Callbacks may destroy, disable or add components, so the list is taken up front as handles
    // and each one is checked again just before its turn. What an earlier callback destroyed or
    // disabled is skipped, and what it added hears nothing this time.
    std::vector<Handle<Component>> targets;
    targets.reserve(o.components().size());
    for (auto& c : o.components()) targets.emplace_back(c.get());
    for (auto& h : targets)
        if (Component* c = h.get(); c && c->isActiveAndEnabled()) fn(*c);
}

glm::vec3 velocityOf(const Entry* e) {
    const btRigidBody* rb = e ? e->rigid() : nullptr;
    return rb ? gl(rb->getLinearVelocity()) : glm::vec3(0.0f);
}

// Describes the contact from self's side, so deliverEnter() calls it twice with the sides swapped.
// With self moving at 2 m/s and the other at 5 m/s along x, relativeVelocity is 3 for self and -3
// for the other.
Collision collisionFor(const Entry& self, Collider& selfCol, const Entry& other, Collider& otherCol, const Pair& p) {
    Collision c;
    c.collider = &otherCol;
    c.thisCollider = &selfCol;
    c.rigidbody = bodyOf(other);
    c.relativeVelocity = velocityOf(&other) - velocityOf(&self);
    for (const btPersistentManifold* m : p.manifolds) {
        const bool selfIs0 = m->getBody0() == self.object.get();
        for (int i = 0; i < m->getNumContacts(); ++i) {
            const btManifoldPoint& pt = m->getContactPoint(i);
            ContactPoint cp;
            cp.point = (gl(pt.getPositionWorldOnA()) + gl(pt.getPositionWorldOnB())) * 0.5f;
            // Bullet's normal points from the manifold's second object towards its first.
            cp.normal = selfIs0 ? gl(pt.m_normalWorldOnB) : -gl(pt.m_normalWorldOnB);
            cp.separation = pt.getDistance();
            c.contacts.push_back(cp);
        }
    }
    return c;
}
}  // namespace

// The order of the arguments does not matter: ids 7 and 3 give (3 << 32) | 7 either way. Since ids
// rise as entries are made, sorting keys sorts pairs by their older entry first, then by the
// younger one.
uint64_t WorldImpl::keyOf(const Entry* x, const Entry* y) {
    const uint64_t lo = std::min(x->id, y->id), hi = std::max(x->id, y->id);
    return (lo << 32) | hi;
}

// Finds or creates the pair and queues it for the next dispatchEvents(). Side a is the entry with
// the lower id, whichever argument it came in as. The queued flag keeps a key from being queued
// again for every manifold that starts or ends.
Pair& WorldImpl::pairFor(Entry* x, Entry* y) {
    const uint64_t key = keyOf(x, y);
    auto [it, inserted] = pairs.try_emplace(key);
    Pair& p = it->second;
    if (inserted) {
        p.a = x->id < y->id ? x : y;
        p.b = x->id < y->id ? y : x;
        p.idA = p.a->id;
        p.idB = p.b->id;
        p.trigger = x->kind == EntryKind::Trigger || y->kind == EntryKind::Trigger;
        if (p.trigger) triggerPairs.insert(key);
    }
    if (!p.queued) {
        p.queued = true;
        dirtyPairs.push_back(key);
    }
    return p;
}

void WorldImpl::manifoldStarted(btPersistentManifold* m) {
    Entry* x = Entry::of(m->getBody0());
    Entry* y = Entry::of(m->getBody1());
    if (!x || !y || x == y) return;
    pairFor(x, y).manifolds.push_back(m);
}

void WorldImpl::manifoldEnded(btPersistentManifold* m) {
    Entry* x = Entry::of(m->getBody0());
    Entry* y = Entry::of(m->getBody1());
    if (!x || !y || x == y) return;
    const uint64_t key = keyOf(x, y);
    auto it = pairs.find(key);
    // The pair may be gone already: destroyEntry() takes pairs out before Bullet lets go of the
    // manifolds.
    if (it == pairs.end()) return;
    Pair& p = it->second;
    p.manifolds.erase(std::remove(p.manifolds.begin(), p.manifolds.end(), m), p.manifolds.end());
    // The pair stays in the table even with no manifold left. If another one starts before the
    // dispatch, it still touches and nobody hears an exit followed by an enter.
    if (!p.queued) {
        p.queued = true;
        dirtyPairs.push_back(key);
    }
}

void WorldImpl::forgetPair(uint64_t key) {
    reportedTriggers.erase(key);
    triggerPairs.erase(key);
    pairs.erase(key);
}

void WorldImpl::dropRelaysOf(const RigidBody& b) {
    if (!b.seq_) return;
    std::erase_if(relays, [&b](const auto& r) { return std::get<0>(r.first) == b.seq_; });
}

// Tests by height whether triggers carried by a body reach below a terrain's surface, for a
// trigger deep in the ground may touch no triangle. The answer is stored in the pair, which is
// queued only when it changed, so this has to run before dispatchEvents().
void WorldImpl::findTriggersInGround() {
    std::vector<Entry*> grounds;
    for (Entry* e : stillEntries)
        if (e->inWorld && e->slots.front().collider->kind() == Collider::Kind::Terrain) grounds.push_back(e);
    if (grounds.empty()) return;
    for (Entry* t : triggerEntries) {
        if (!t->body || !t->inWorld) continue;
        btVector3 mn, mx;
        t->object->getCollisionShape()->getAabb(t->object->getWorldTransform(), mn, mx);
        for (Entry* g : grounds) {
            const auto& tc = static_cast<const TerrainCollider&>(*g->slots.front().collider);
            const Heightfield& h = *tc.heightfield();
            const glm::vec3 corner = tc.gameObject().transform().position();
            const int res = h.resolution();
            const float cx = h.size().x / (res - 1), cz = h.size().z / (res - 1);
            bool inGround = false;
            if (mx.x() >= corner.x && mn.x() <= corner.x + h.size().x && mx.z() >= corner.z &&
                mn.z() <= corner.z + h.size().z) {
                // The highest ground under the trigger's bounds (the samples round them).
                const int x0 = std::clamp(static_cast<int>(std::floor((mn.x() - corner.x) / cx)), 0, res - 1);
                // With cells of 1 m and bounds from 3.2 to 4.5, samples 3 to 5 are read; the clamp
                // keeps bounds that hang over the edge on the map.
                const int x1 = std::clamp(static_cast<int>(std::ceil((mx.x() - corner.x) / cx)), 0, res - 1);
                const int z0 = std::clamp(static_cast<int>(std::floor((mn.z() - corner.z) / cz)), 0, res - 1);
                const int z1 = std::clamp(static_cast<int>(std::ceil((mx.z() - corner.z) / cz)), 0, res - 1);
                float top = 0.0f;
                for (int z = z0; z <= z1; ++z)
                    for (int x = x0; x <= x1; ++x) top = std::max(top, h.height(x, z));
                // Compares the bottom of the bounds with the highest sample: with a height range
                // of 100 m and top at 0.25, anything reaching lower than 25 m above the corner
                // counts.
                inGround = mn.y() < corner.y + top * h.size().y;
            }
            const uint64_t key = keyOf(t, g);
            auto it = pairs.find(key);
            if (it == pairs.end() && !inGround) continue;
            Pair& p = it != pairs.end() ? it->second : pairFor(t, g);
            if (p.inGround == inGround) continue;
            p.inGround = inGround;
            if (!p.queued) {
                p.queued = true;
                dirtyPairs.push_back(key);
            }
        }
    }
}

// Empties the manifolds of trigger pairs before the step, so that only points Bullet finds anew
// keep them touching. A pair that is found again ends up touching and already reported, which
// dispatchEvents() treats as no change.
void WorldImpl::refreshTriggerPoints() {
    for (uint64_t key : std::vector<uint64_t>(triggerPairs.begin(), triggerPairs.end())) {
        auto it = pairs.find(key);
        if (it == pairs.end() || it->second.manifolds.empty()) continue;
        Pair& p = it->second;
        // Both asleep or still: Bullet will not look at the pair this step, so its points stand.
        if (!p.a->object->isActive() && !p.b->object->isActive()) continue;
        // clearManifold() calls back into manifoldEnded(), which takes the manifold out of
        // p.manifolds, hence the copy.
        for (btPersistentManifold* m : std::vector<btPersistentManifold*>(p.manifolds)) m->clearManifold();
    }
}

template <class F>
void WorldImpl::deliverSide(int phase, Collider* self, RigidBody* body, unsigned long long relay,
                            unsigned otherId, bool trigger, F&& fn) {
    // Relays count per body, other entry and trigger flag. If two triggers of a body meet the same
    // entry, the count goes 1, 2 on the enters and 1, 0 on the exits, and the body's object hears
    // just the first enter and the last exit. Relay 0 stands for no body.
    GameObject* own = self ? &self->gameObject() : nullptr;
    GameObject* bodyObject = body ? &body->gameObject() : nullptr;
    // When the collider sits on the body's own object, the relay below is what tells it; sending
    // here too would double the event.
    if (own && own != bodyObject) sendToObject(*own, fn);
    if (!relay) return;
    const auto key = std::make_tuple(relay, otherId, trigger);
    if (phase == kEnter) {
        if (relays[key].count++ == 0 && bodyObject) sendToObject(*bodyObject, fn);
    } else if (phase == kStay) {
        auto it = relays.find(key);
        if (it == relays.end() || it->second.lastStay == stepCount || !bodyObject) return;
        it->second.lastStay = stepCount;
        sendToObject(*bodyObject, fn);
    } else {
        auto it = relays.find(key);
        if (it == relays.end() || --it->second.count > 0) return;
        relays.erase(it);
        if (bodyObject) sendToObject(*bodyObject, fn);
    }
}

void WorldImpl::dispatchEvents() {
    ++stepCount;
    std::vector<uint64_t> keys;
    // Takes the queue over before any callback runs: pairs queued from inside callbacks land in
    // the empty dirtyPairs and wait for the next step.
    keys.swap(dirtyPairs);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<uint64_t> entered;
    for (uint64_t key : keys) {
        auto it = pairs.find(key);
        if (it == pairs.end()) continue;
        Pair& p = it->second;
        // Cleared before the callbacks, so that a change they cause can queue the pair again.
        p.queued = false;
        ++callbackDepth;
        if (p.touching() && !p.reported) {
            entered.push_back(key);
            deliverEnter(key);
        } else if (!p.touching()) {
            // forgetPair() destroys what p refers to, so the exit works on a copy. A pair that
            // began and ended before any dispatch was never reported and goes silently.
            Pair copy = p;
            forgetPair(key);
            if (copy.reported) deliverExit(std::move(copy));
        }
        --callbackDepth;
        flushExits();
    }
    if (reportedTriggers.empty()) return;
    const std::vector<uint64_t> stays(reportedTriggers.begin(), reportedTriggers.end());
    for (uint64_t key : stays) {
        // A pair entered in this step gets its first stay in the next one. Keys went into entered
        // in sorted order, as binary_search needs.
        if (std::binary_search(entered.begin(), entered.end(), key)) continue;
        ++callbackDepth;
        deliverStay(key);
        --callbackDepth;
        flushExits();
    }
}

void WorldImpl::deliverEnter(uint64_t key) {
    Pair& p = pairs.at(key);
    Collider* ca = touchingCollider(*p.a, p);
    Collider* cb = touchingCollider(*p.b, p);
    if (!ca || !cb) return;
    // Stored for the stays and the exit, which read colliders, bodies and relays from the pair and
    // not from the entries.
    p.colA = ca;
    p.colB = cb;
    p.reported = true;
    RigidBody* bodyA = bodyOf(*p.a);
    RigidBody* bodyB = bodyOf(*p.b);
    p.bodyA = bodyA;
    p.bodyB = bodyB;
    p.relayA = bodyA ? bodyA->seq_ : 0;
    p.relayB = bodyB ? bodyB->seq_ : 0;
    const bool trigger = p.trigger;
    if (trigger) reportedTriggers.insert(key);
    // From the first callback on p may be gone, so everything the second side needs is copied or
    // held by handle before that.
    const unsigned idA = p.idA, idB = p.idB;
    const unsigned long long relayA = p.relayA, relayB = p.relayB;
    Handle<Collider> ha = ca, hb = cb;
    Handle<RigidBody> hbodyA = bodyA, hbodyB = bodyB;
    // Callbacks may end the pair: each side hears its enter all the same, and the exit after it.
    if (trigger) {
        auto toA = [&](Component& c) {
            if (Collider* o = hb.get()) c.onTriggerEnter(*o);
        };
        auto toB = [&](Component& c) {
            if (Collider* o = ha.get()) c.onTriggerEnter(*o);
        };
        deliverSide(kEnter, ha.get(), hbodyA.get(), relayA, idB, true, toA);
        deliverSide(kEnter, hb.get(), hbodyB.get(), relayB, idA, true, toB);
        return;
    }
    const Collision forA = collisionFor(*p.a, *ca, *p.b, *cb, p);
    const Collision forB = collisionFor(*p.b, *cb, *p.a, *ca, p);
    auto toA = [&](Component& c) {
        if (hb) c.onCollisionEnter(forA);
    };
    auto toB = [&](Component& c) {
        if (ha) c.onCollisionEnter(forB);
    };
    deliverSide(kEnter, ha.get(), hbodyA.get(), relayA, idB, false, toA);
    deliverSide(kEnter, hb.get(), hbodyB.get(), relayB, idA, false, toB);
}

void WorldImpl::deliverStay(uint64_t key) {
    auto it = pairs.find(key);
    if (it == pairs.end() || !it->second.reported) return;
    Pair& p = it->second;
    Handle<Collider> ha = p.colA, hb = p.colB;
    Handle<RigidBody> bodyA = p.bodyA, bodyB = p.bodyB;
    const unsigned idA = p.idA, idB = p.idB;
    const unsigned long long relayA = p.relayA, relayB = p.relayB;
    auto toA = [&](Component& c) {
        if (Collider* o = hb.get()) c.onTriggerStay(*o);
    };
    auto toB = [&](Component& c) {
        if (Collider* o = ha.get()) c.onTriggerStay(*o);
    };
    if (!ha || !hb) return;
    deliverSide(kStay, ha.get(), bodyA.get(), relayA, idB, true, toA);
    // The first side's callbacks may have ended the pair; the second side then gets no stay.
    auto again = pairs.find(key);
    if (again == pairs.end() || !again->second.reported) return;
    deliverSide(kStay, hb.get(), bodyB.get(), relayB, idA, true, toB);
}

void WorldImpl::deliverExit(Pair p) {
    // While a scene unloads the exit is dropped. With callbacks running it waits for the
    // flushExits() that follows them; otherwise it goes out at once.
    if (unloading) return;
    pendingExits.push_back(std::move(p));
    if (callbackDepth == 0) flushExits();
}

void WorldImpl::flushExits() {
    // The raised depth makes exits caused by exit callbacks queue up instead of recursing, and the
    // loop goes round until none is left. Each round has its own batch because the queue may grow
    // meanwhile.
    ++callbackDepth;
    while (!pendingExits.empty()) {
        std::vector<Pair> batch;
        batch.swap(pendingExits);
        for (const Pair& p : batch) deliverExitNow(p);
    }
    --callbackDepth;
}

void WorldImpl::deliverExitNow(const Pair& p) {
    Handle<Collider> ha = p.colA, hb = p.colB;
    auto side = [&](Handle<Collider>& self, Handle<Collider>& other, const Handle<RigidBody>& body,
                    unsigned long long relay, unsigned otherId) {
        if (p.trigger) {
            auto fn = [&](Component& c) {
                if (Collider* o = other.get()) c.onTriggerExit(*o);
            };
            deliverSide(kExit, self.get(), body.get(), relay, otherId, true, fn);
        } else {
            Collision col;
            col.collider = other.get();
            col.thisCollider = self.get();
            col.rigidbody = other ? other->attachedRigidbody() : nullptr;
            auto fn = [&](Component& c) {
                if (other) c.onCollisionExit(col);
            };
            deliverSide(kExit, self.get(), body.get(), relay, otherId, false, fn);
        }
    };
    side(ha, hb, p.bodyA, p.relayA, p.idB);
    side(hb, ha, p.bodyB, p.relayB, p.idA);
}

std::vector<Pair> WorldImpl::takePairsOf(Entry* e, ExitTo exits) {
    std::vector<std::pair<uint64_t, Pair>> taken;
    for (auto& [key, p] : pairs)
        if (p.a == e || p.b == e) taken.emplace_back(key, p);
    // Id order makes the exits independent of the order the table yields. All pairs of the entry
    // leave the table, but only those whose enter was reported are returned.
    std::sort(taken.begin(), taken.end(), [](auto& x, auto& y) { return x.first < y.first; });
    std::vector<Pair> out;
    for (auto& [key, p] : taken) {
        forgetPair(key);
        if (!p.reported || exits == ExitTo::Nobody) continue;
        out.push_back(std::move(p));
    }
    return out;
}

void WorldImpl::exitPairsOf(Entry* e, ExitTo exits) {
    for (Pair& p : takePairsOf(e, exits)) deliverExit(std::move(p));
}

void WorldImpl::objectLeaving(const GameObject& root) {
    if (unloading || pairs.empty()) return;
    auto under = [&root](const GameObject* o) {
        for (; o; o = o->parent())
            if (o == &root) return true;
        return false;
    };
    // An entry goes when its body goes, or when every collider it is made of goes.
    auto leaves = [&under](const Entry* e) {
        if (e->kind == EntryKind::Body && e->body && under(&e->body->gameObject())) return true;
        if (e->slots.empty()) return false;
        for (const Slot& s : e->slots)
            if (!under(&s.collider->gameObject())) return false;
        return true;
    };
    std::vector<uint64_t> ending;
    for (const auto& [key, p] : pairs)
        if (p.reported && (leaves(p.a) || leaves(p.b))) ending.push_back(key);
    if (ending.empty()) return;
    std::sort(ending.begin(), ending.end());
    // The exits go out when the batch ends, after the table is set: callbacks may change it.
    Batch batch(*this);
    for (uint64_t key : ending) {
        Pair& p = pairs.at(key);
        Pair exit = p;
        // Marked as not reported, so that takePairsOf() does not hand out a second exit when the
        // entry is destroyed later.
        p.reported = false;
        reportedTriggers.erase(key);
        // Should the entry stay after all (a callback turned the object on again), the next step enters
        // the pair again if it still touches.
        if (!p.queued) {
            p.queued = true;
            dirtyPairs.push_back(key);
        }
        deliverExit(std::move(exit));
    }
}

// The pair stays reported, so the swap is silent; a later stay or exit names the replacement.
void WorldImpl::repointPairs(Entry* e, Collider* gone, Collider* replacement) {
    for (auto& [key, p] : pairs) {
        if (p.a == e && p.colA.get() == gone) p.colA = replacement;
        if (p.b == e && p.colB.get() == gone) p.colB = replacement;
    }
}

}  // namespace engine::detail
