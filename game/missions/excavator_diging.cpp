#include "game/missions/excavator_diging.hpp"

#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/missions/excavator_tools_working.hpp"

using engine::GameObject;

namespace {
void setActive(engine::Handle<GameObject>& h, bool on) {
    if (GameObject* o = h.get()) o->setActive(on);
}
bool active(const engine::Handle<GameObject>& h) {
    const GameObject* o = h.get();
    return o && o->activeSelf();
}
}  // namespace

void ExcavatorDiging::start() {
    GameObject& bucket = gameObject();
    particles = bucket.child(0);
    toolColliders = bucket.child(1);
    sand = bucket.child(2);
}

void ExcavatorDiging::update() {
    // Straight up from the bucket, as far as the world goes: the terrain above means the bucket is in it.
    // Trigger volumes are not surfaces and do not stop the ray.
    const glm::vec3 from = transform().position();
    GameObject* met = nullptr;
    if (engine::Physics::raycast(from, {0.0f, 1.0f, 0.0f}, hit)) met = hit.gameObject();
    if (met && met->compareTag("terrain")) {
        hitPoint = hit.point;
        isdigg = true;
        if (ExcavatorToolsWorking::isShovelUp) setActive(sand, true);
    } else {
        isdigg = false;
    }
    if (!ExcavatorToolsWorking::isShovelUp && active(sand)) {
        // Tipped open with a load: it pours, and is empty 2 s later (one call queued every such frame).
        setActive(particles, true);
        invoke(&ExcavatorDiging::StopParticles, 2.0f);
    }
}

void ExcavatorDiging::StopParticles() {
    setActive(sand, false);
    setActive(particles, false);
    fillingSand = false;
}

void ExcavatorDiging::setToolCollidersTrigger(bool trigger) {
    GameObject* group = toolColliders.get();
    if (!group) return;
    for (GameObject* c : group->children())
        if (auto* box = c->getComponent<engine::BoxCollider>()) box->setTrigger(trigger);
}

void ExcavatorDiging::onTriggerEnter(engine::Collider& other) {
    GameObject& o = other.gameObject();
    engine::Log::write("Excavator trigger with : " + o.tag);
    if (o.compareTag("terrain")) setToolCollidersTrigger(true);
}

void ExcavatorDiging::onTriggerExit(engine::Collider& other) {
    if (other.gameObject().compareTag("terrain")) setToolCollidersTrigger(false);
}

void ExcavatorDiging::onTriggerStay(engine::Collider& other) {
    if (!other.gameObject().compareTag("dumpertrigger")) return;
    if (!active(sand) || ExcavatorToolsWorking::isShovelUp || fillingSand) return;
    // One pour counts once, however long the bucket stays open over the truck.
    fillingSand = true;
    LevelManager::excavatorTasks += 1;
    EventManager::fillUpDumperSandEvent.raise();
    engine::Log::write("LevelManager.excavatorTasks : " + std::to_string(LevelManager::excavatorTasks));
    if (LevelManager::dumperTasks + LevelManager::excavatorTasks >= LevelManager::totalTasks)
        invoke(&ExcavatorDiging::LevelComplete, 3.0f);
}

void ExcavatorDiging::LevelComplete() { EventManager::GameCompleteEvent.raise(); }

void ExcavatorDiging::reflect(engine::Reflector<ExcavatorDiging>& r) {
    r.op("StopParticles", &ExcavatorDiging::StopParticles).op("LevelComplete", &ExcavatorDiging::LevelComplete);
}
