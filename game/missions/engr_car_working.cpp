#include "game/missions/engr_car_working.hpp"

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/missions/mission_places.hpp"

using engine::GameObject;

void EngrCarWorking::onEnable() { EventManager::DetonateBombEvent.add<&EngrCarWorking::BlastBomb>(this); }
void EngrCarWorking::onDisable() { EventManager::DetonateBombEvent.remove<&EngrCarWorking::BlastBomb>(this); }

void EngrCarWorking::onTriggerEnter(engine::Collider& other) {
    GameObject& o = other.gameObject();
    if (o.compareTag("parking")) {
        if (auto* rb = gameObject().getComponent<engine::RigidBody>()) rb->setConstraints(engine::RigidbodyConstraints::FreezeAll);
        if (UIManager* ui = UIManager::instance) ui->MiniObjective(true, "Follow the map to the rocks and plant the time bomb.");
        if (GameController* gc = GameController::gameControllers) gc->GetOutVehicle();
        removeMapMarker(o);
        destroy(&o);
    }
    if (o.compareTag("inspectarea")) {
        removeMapMarker(o);
        destroy(&o);
    }
    if (o.compareTag("inspectend")) {
        EventManager::GameCompleteEvent.raise();
        removeMapMarker(o);
        destroy(&o);
    }
    if (o.compareTag("water")) EventManager::GameFailEvent.raise();
}

void EngrCarWorking::BlastBomb() {
    if (GameObject* b = blast.get()) b->setActive(true);
    if (GameObject* rocks = stoneDestroyer.get()) rocks->setActive(false);
    LevelManager::EngineerTasks += 1;
    invoke(&EngrCarWorking::LevelCompleteDelay, 3.0f);
    engine::Log::write("level complete");
}

void EngrCarWorking::LevelCompleteDelay() {
    if (LevelManager::ActuallLevel == 9) {
        if (LevelManager* lm = LevelManager::instance) lm->ResetValues(2);
    } else {
        EventManager::GameCompleteEvent.raise();
    }
}

void EngrCarWorking::reflect(engine::Reflector<EngrCarWorking>& r) {
    r.field("blast", &EngrCarWorking::blast).field("stoneDestroyer", &EngrCarWorking::stoneDestroyer);
    r.op("BlastBomb", &EngrCarWorking::BlastBomb).op("LevelCompleteDelay", &EngrCarWorking::LevelCompleteDelay);
}
