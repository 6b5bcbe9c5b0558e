/*
 * Turns what the car drives into, told apart by tag, and the detonation event into mission
 * progress. Parking at the rocks only prepares the bomb. Inspection points count through
 * inspected(), and the end point, opened by the last of them, raises GameCompleteEvent at once.
 * The blast takes the other route: BlastBomb() counts its task and queues LevelCompleteDelay(),
 * which picks the ending. Both routes add to the shared LevelManager::EngineerTasks.
 */
#include "game/missions/engr_car_working.hpp"

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/game_end_status_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/sound_manager.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/missions/mission_places.hpp"

using engine::GameObject;

// The handler is tied to this object, so each add needs its matching remove: a disabled car no
// longer answers the detonation.
void EngrCarWorking::onEnable() { EventManager::DetonateBombEvent.add<&EngrCarWorking::BlastBomb>(this); }
void EngrCarWorking::onDisable() { EventManager::DetonateBombEvent.remove<&EngrCarWorking::BlastBomb>(this); }

void EngrCarWorking::onTriggerEnter(engine::Collider& other) {
    GameObject& o = other.gameObject();
    if (o.compareTag("parking")) {
        if (auto* rb = gameObject().getComponent<engine::RigidBody>()) rb->setConstraints(engine::RigidbodyConstraints::FreezeAll);
        if (UIManager* ui = UIManager::instance) ui->MiniObjective(true, "Follow the map to the rocks and plant the time bomb.");
        if (GameController* gc = GameController::gameControllers) gc->GetOutVehicle();
        // Parked: now the spot on the rocks shows on the map and takes the bomb.
        if (GameObject* spot = timeBombPlace.get()) spot->setActive(true);
        removeMapMarker(o);
        destroy(&o);
    }
    if (o.compareTag("inspectarea")) {
        o.tag = "Untagged";  // passed: it counts once, and no longer among the points left
        inspected();
        removeMapMarker(o);
        destroy(&o);
        // The last point passed opens the end point.
        if (GameObject* level = o.parent()) {
            // The point just passed may still be a child here, as destruction waits for the end of
            // the frame, so its changed tag is what keeps it out of the search. With three points
            // and two passed, the third sets left and the end point stays off; passing the third
            // finds none. Only direct children of the level are searched.
            bool left = false;
            for (GameObject* c : level->children()) left = left || c->compareTag("inspectarea");
            if (!left)
                for (GameObject* c : level->children())
                    if (c->compareTag("inspectend")) c->setActive(true);
        }
    }
    if (o.compareTag("inspectend")) {
        o.tag = "Untagged";
        // Counted before the event is raised, so whoever handles completion already sees this last
        // task in the total.
        inspected();
        EventManager::GameCompleteEvent.raise();
        removeMapMarker(o);
        destroy(&o);
    }
    if (o.compareTag("water")) Game_EndStatus_Manager::failLevel("The engineer's car went into the water.");
}

void EngrCarWorking::inspected() {
    LevelManager::EngineerTasks += 1;
    if (UIManager* ui = UIManager::instance) ui->AddTask();
    SoundManager* sm = SoundManager::instance;
    engine::AudioSource* out = sm ? sm->generalMusicSource.get() : nullptr;
    if (out && pointPassedSound && SoundManager::soundEffectsOn()) out->playOneShot(pointPassedSound);
}

// The HUD task is not added here: EngrWorking answers the same event and adds it 0.3 s later, so
// an AddTask() call here would count it twice.
void EngrCarWorking::BlastBomb() {
    if (GameObject* b = blast.get()) b->setActive(true);
    if (GameObject* rocks = stoneDestroyer.get()) rocks->setActive(false);
    LevelManager::EngineerTasks += 1;
    invoke(&EngrCarWorking::LevelCompleteDelay, 3.0f);
    engine::Log::write("level complete");
}

void EngrCarWorking::LevelCompleteDelay() {
    // The combined level goes to its next stage without raising GameCompleteEvent, which would end
    // it early.
    if (LevelManager::ActuallLevel == 9) {
        if (LevelManager* lm = LevelManager::instance) lm->ResetValues(2);
    } else {
        EventManager::GameCompleteEvent.raise();
    }
}

void EngrCarWorking::reflect(engine::Reflector<EngrCarWorking>& r) {
    r.field("blast", &EngrCarWorking::blast)
        .field("stoneDestroyer", &EngrCarWorking::stoneDestroyer)
        .field("timeBombPlace", &EngrCarWorking::timeBombPlace)
        .field("pointPassedSound", &EngrCarWorking::pointPassedSound);
    r.op("BlastBomb", &EngrCarWorking::BlastBomb).op("LevelCompleteDelay", &EngrCarWorking::LevelCompleteDelay);
}
