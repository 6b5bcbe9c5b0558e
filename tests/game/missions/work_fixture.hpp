#pragma once
// What the excavator's and the dumper truck's mission tests share: a counter of hub raises, and the real
// level scene with its work vehicles at hand.
#include <string>

#include "engine/core/engine.hpp"
#include "engine/core/event.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/core/vehicle_manager.hpp"
#include "tests/game/ingame/level_fixture.hpp"

namespace testing_support {

/// Counts the raises of a hub event and the game time of the last one.
template <class... A>
struct Raises {
    engine::Event<A...>& event;
    int count = 0;
    double lastTime = -1;
    explicit Raises(engine::Event<A...>& e) : event(e) { event.addRaw(this, &Raises::hit); }
    ~Raises() { event.removeRaw(this, &Raises::hit); }
    Raises(const Raises&) = delete;
    Raises& operator=(const Raises&) = delete;
    static void hit(void* self, A...) {
        auto* c = static_cast<Raises*>(self);
        ++c->count;
        c->lastTime = engine::Engine::get().gameTime();
    }
};

/// The level scene of a loading level, past its objective dialog.
struct WorkLevel : LevelScene {
    static constexpr const char* kTruck = "Vehicles/DumperTruck";
    static constexpr const char* kExcavator = "Vehicles/Excavator";
    static constexpr const char* kBody = "Vehicles/DumperTruck/Model/Tipper/DumperBack";

    explicit WorkLevel(int level) : LevelScene(level, 10), level_(level) { play(); }
    std::string level() const { return "LevelManager/Level" + std::to_string(level_) + "/"; }
    engine::GameObject* truck() { return find(kTruck); }
    engine::GameObject* excavator() { return find(kExcavator); }
    bool active(const std::string& path) {
        engine::GameObject* o = find(path);
        return o && o->activeInHierarchy();
    }
    /// Puts a vehicle (or anything) on the ground at a place's position, still.
    void moveTo(engine::GameObject* who, const glm::vec3& at) {
        glm::vec3 p = at;
        p.y = engine::Terrain::activeTerrain()->sampleHeight(at) + 0.1f;
        who->transform().setPosition(p);
        if (auto* rb = who->getComponent<engine::RigidBody>()) rb->setVelocity(glm::vec3(0.0f));
    }
    void moveTo(engine::GameObject* who, const std::string& place) { moveTo(who, find(place)->transform().position()); }
    /// Runs frames until the condition holds or `limit` seconds of game time have passed; the seconds.
    template <class F>
    double until(F done, double limit) {
        double t = 0.0;
        while (!done() && t < limit) {
            env.frames(1);
            t += 1.0 / 60.0;
        }
        return t;
    }

  private:
    int level_;
};

}  // namespace testing_support
