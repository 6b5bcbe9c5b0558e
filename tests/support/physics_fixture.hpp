#pragma once
// Small physics scenes built in code: a terrain, boxes, and a component that records what it hears.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/engine.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"

namespace testing_support {

/// Records every trigger and contact callback as "enter Other", "stay Other", "exit Other",
/// "hit Other", "unhit Other".
class Recorder : public engine::Component {
public:
    std::vector<std::string> events;
    std::vector<engine::Collision> hits;
    void onTriggerEnter(engine::Collider& c) override { events.push_back("enter " + c.gameObject().name); }
    void onTriggerStay(engine::Collider& c) override { events.push_back("stay " + c.gameObject().name); }
    void onTriggerExit(engine::Collider& c) override { events.push_back("exit " + c.gameObject().name); }
    void onCollisionEnter(const engine::Collision& c) override {
        events.push_back("hit " + c.gameObject()->name);
        hits.push_back(c);
    }
    void onCollisionExit(const engine::Collision& c) override { events.push_back("unhit " + c.gameObject()->name); }
    int count(const std::string& e) const {
        int n = 0;
        for (auto& x : events) n += x == e;
        return n;
    }
    void clear() {
        events.clear();
        hits.clear();
    }
};

/// A terrain object at the world origin with a collider: size metres, res samples per side, flat at
/// `flat` (0..1 of size.y).
inline engine::GameObject* makeTerrain(engine::Scene& s, const glm::vec3& size = {64, 20, 64}, int res = 65,
                                       float flat = 0.5f) {
    engine::GameObject* o = s.createObject("Terrain");
    o->tag = "terrain";
    // Both components before it wakes, as in a scene file: the terrain hands its data to the collider.
    o->setActive(false);
    auto* t = o->addComponent<engine::Terrain>();
    t->size = size;
    t->heightmapResolution = res;
    t->alphamapResolution = res - 1;
    t->flatHeight = flat;
    o->addComponent<engine::TerrainCollider>();
    o->setActive(true);
    return o;
}

/// A box; with mass > 0 it gets a rigid body.
inline engine::GameObject* makeBox(engine::Scene& s, const std::string& name, const glm::vec3& pos,
                                   const glm::vec3& size = glm::vec3(1.0f), float mass = 1.0f, bool trigger = false) {
    engine::GameObject* o = s.createObject(name);
    o->transform().setPosition(pos);
    if (mass > 0) o->addComponent<engine::RigidBody>()->mass = mass;
    auto* c = o->addComponent<engine::BoxCollider>();
    c->setSize(size);
    c->setTrigger(trigger);
    return o;
}

}  // namespace testing_support
