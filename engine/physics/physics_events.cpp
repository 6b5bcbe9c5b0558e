// Contact and trigger pairs: Bullet tells when a manifold gets its first point and loses its last one;
// after each step every pair whose state changed gets its enter or exit, once, in creation order, and
// every overlapping trigger pair its stay.
#include <algorithm>

#include "engine/physics/bullet_internal.hpp"

namespace engine::detail {
namespace {

/// The collider of entry e that the pair touches (a body's child, from the first contact point).
Collider* touchingCollider(const Entry& e, const Pair& p) {
    if (e.slots.empty()) return nullptr;
    if (e.kind != EntryKind::Body || !e.rootShape || p.manifolds.empty()) return e.slots.front().collider;
    const btPersistentManifold* m = p.manifolds.front();
    if (m->getNumContacts() == 0) return e.slots.front().collider;
    const btManifoldPoint& pt = m->getContactPoint(0);
    const int child = m->getBody0() == e.object.get() ? pt.m_index0 : pt.m_index1;
    for (const Slot& s : e.slots)
        if (s.childIndex == child) return s.collider;
    return e.slots.front().collider;
}

/// Calls fn on every active component of self's object and of its body's object.
template <class F>
void sendTo(Collider& self, F&& fn) {
    std::vector<Handle<Component>> targets;
    GameObject* own = &self.gameObject();
    RigidBody* rb = self.attachedRigidbody();
    GameObject* bodyObject = rb ? &rb->gameObject() : nullptr;
    for (GameObject* o : {own, bodyObject == own ? nullptr : bodyObject}) {
        if (!o) continue;
        for (auto& c : o->components()) targets.emplace_back(c.get());
    }
    for (auto& h : targets)
        if (Component* c = h.get(); c && c->isActiveAndEnabled()) fn(*c);
}

glm::vec3 velocityOf(const Entry* e) {
    const btRigidBody* rb = e ? e->rigid() : nullptr;
    return rb ? gl(rb->getLinearVelocity()) : glm::vec3(0.0f);
}

Collision collisionFor(const Entry& self, Collider& selfCol, const Entry& other, Collider& otherCol, const Pair& p) {
    Collision c;
    c.collider = &otherCol;
    c.thisCollider = &selfCol;
    c.rigidbody = other.kind == EntryKind::Body ? other.body : nullptr;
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

uint64_t WorldImpl::keyOf(const Entry* x, const Entry* y) {
    const uint64_t lo = std::min(x->id, y->id), hi = std::max(x->id, y->id);
    return (lo << 32) | hi;
}

void WorldImpl::manifoldStarted(btPersistentManifold* m) {
    Entry* x = Entry::of(m->getBody0());
    Entry* y = Entry::of(m->getBody1());
    if (!x || !y || x == y) return;
    const uint64_t key = keyOf(x, y);
    auto [it, inserted] = pairs.try_emplace(key);
    Pair& p = it->second;
    if (inserted) {
        p.a = x->id < y->id ? x : y;
        p.b = x->id < y->id ? y : x;
        p.trigger = x->kind == EntryKind::Trigger || y->kind == EntryKind::Trigger;
    }
    p.manifolds.push_back(m);
    if (!p.queued) {
        p.queued = true;
        dirtyPairs.push_back(key);
    }
}

void WorldImpl::manifoldEnded(btPersistentManifold* m) {
    Entry* x = Entry::of(m->getBody0());
    Entry* y = Entry::of(m->getBody1());
    if (!x || !y || x == y) return;
    const uint64_t key = keyOf(x, y);
    auto it = pairs.find(key);
    if (it == pairs.end()) return;
    auto& ms = it->second.manifolds;
    ms.erase(std::remove(ms.begin(), ms.end(), m), ms.end());
    if (!it->second.queued) {
        it->second.queued = true;
        dirtyPairs.push_back(key);
    }
}

void WorldImpl::forgetPair(uint64_t key) {
    reportedTriggers.erase(key);
    pairs.erase(key);
}

void WorldImpl::dispatchEvents() {
    std::vector<uint64_t> keys;
    keys.swap(dirtyPairs);
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<uint64_t> entered;
    for (uint64_t key : keys) {
        auto it = pairs.find(key);
        if (it == pairs.end()) continue;
        Pair& p = it->second;
        p.queued = false;
        const bool touching = !p.manifolds.empty();
        ++callbackDepth;
        if (touching && !p.reported) {
            entered.push_back(key);
            deliverEnter(key);
        } else if (!touching) {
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
    p.colA = ca;
    p.colB = cb;
    p.reported = true;
    const bool trigger = p.trigger;
    if (trigger) reportedTriggers.insert(key);
    // Callbacks may end this pair (deactivating either side): look it up again before each side.
    auto live = [this, key]() -> Pair* {
        auto it = pairs.find(key);
        return it != pairs.end() && it->second.colA && it->second.colB ? &it->second : nullptr;
    };
    Handle<Collider> ha = ca, hb = cb;
    if (trigger) {
        sendTo(*ca, [&](Component& c) {
            if (Collider* other = hb.get()) c.onTriggerEnter(*other);
        });
        if (!live() || !ha) return;
        sendTo(*cb, [&](Component& c) {
            if (Collider* other = ha.get()) c.onTriggerEnter(*other);
        });
        return;
    }
    const Collision forA = collisionFor(*p.a, *ca, *p.b, *cb, p);
    const Collision forB = collisionFor(*p.b, *cb, *p.a, *ca, p);
    sendTo(*ca, [&](Component& c) {
        if (hb) c.onCollisionEnter(forA);
    });
    if (!live() || !hb) return;
    sendTo(*cb, [&](Component& c) {
        if (ha) c.onCollisionEnter(forB);
    });
}

void WorldImpl::deliverStay(uint64_t key) {
    auto alive = [this, key]() -> Pair* {
        auto it = pairs.find(key);
        return it != pairs.end() && it->second.reported && it->second.colA && it->second.colB ? &it->second
                                                                                             : nullptr;
    };
    Pair* p = alive();
    if (!p) return;
    Handle<Collider> ha = p->colA, hb = p->colB;
    sendTo(*ha, [&](Component& c) {
        if (hb) c.onTriggerStay(*hb);
    });
    if (!alive() || !ha) return;
    sendTo(*hb, [&](Component& c) {
        if (ha) c.onTriggerStay(*ha);
    });
}

void WorldImpl::deliverExit(Pair p) {
    if (unloading) return;
    pendingExits.push_back(std::move(p));
    if (callbackDepth == 0) flushExits();
}

void WorldImpl::flushExits() {
    ++callbackDepth;
    while (!pendingExits.empty()) {
        std::vector<Pair> batch;
        batch.swap(pendingExits);
        for (const Pair& p : batch) deliverExitNow(p);
    }
    --callbackDepth;
}

void WorldImpl::deliverExitNow(const Pair& p) {
    // A side that was deactivated or destroyed hears nothing; the other side does.
    Handle<Collider> ha = p.colA, hb = p.colB;
    auto side = [&](Handle<Collider>& self, Handle<Collider>& other) {
        if (!self || !other) return;
        if (p.trigger) {
            sendTo(*self, [&](Component& c) {
                if (Collider* o = other.get()) c.onTriggerExit(*o);
            });
        } else {
            Collision col;
            col.collider = other.get();
            col.thisCollider = self.get();
            col.rigidbody = other->attachedRigidbody();
            sendTo(*self, [&](Component& c) {
                if (other) c.onCollisionExit(col);
            });
        }
    };
    if (!p.silentA) side(ha, hb);
    if (!p.silentB) side(hb, ha);
}

std::vector<Pair> WorldImpl::takePairsOf(Entry* e, ExitTo exits) {
    std::vector<std::pair<uint64_t, Pair>> taken;
    for (auto& [key, p] : pairs)
        if (p.a == e || p.b == e) taken.emplace_back(key, p);
    std::sort(taken.begin(), taken.end(), [](auto& x, auto& y) { return x.first < y.first; });
    std::vector<Pair> out;
    for (auto& [key, p] : taken) {
        forgetPair(key);
        if (!p.reported || exits == ExitTo::Nobody) continue;
        if (exits == ExitTo::OtherSide) (p.a == e ? p.silentA : p.silentB) = true;
        out.push_back(std::move(p));
    }
    return out;
}

void WorldImpl::exitPairsOf(Entry* e, ExitTo exits) {
    for (Pair& p : takePairsOf(e, exits)) deliverExit(std::move(p));
}

void WorldImpl::repointPairs(Entry* e, Collider* gone, Collider* replacement) {
    for (auto& [key, p] : pairs) {
        if (p.a == e && p.colA.get() == gone) p.colA = replacement;
        if (p.b == e && p.colB.get() == gone) p.colB = replacement;
    }
}

}  // namespace engine::detail
