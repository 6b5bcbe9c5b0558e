/*
 * Leads the excavator through its part of the level by the tags of the volumes it enters. The
 * operations area hands the sticks to the arm, and the parking place ends the excavator's work and
 * passes the level on to the next vehicle. Places used once are destroyed, while the tunnel volume
 * stays, because leaving it must still be recognised by its tag.
 */
#include "game/missions/excavator_tasks.hpp"

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/game_end_status_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/ingame/camera_controler.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/missions/mission_places.hpp"

using engine::GameObject;

void ExcavatorTasks::onTriggerEnter(engine::Collider& other) {
    GameObject& o = other.gameObject();
    if (o.compareTag("parking")) {
        o.setActive(false);
        LevelManager::excavatorTasks += 1;
        if (UIManager* ui = UIManager::instance) {
            ui->AddTask();
            ui->MiniObjective(true, "Now take the stones to the dump site with the dumper truck.");
        }
        EventManager::DumperUpperColliderEvent.raise(false);
        EventManager::VehicleChangeEvent.raise(3);
        removeMapMarker(o);
        destroy(&o);
        // Kinematic, the body no longer yields to forces or collisions.
        if (auto* rb = gameObject().getComponent<engine::RigidBody>()) rb->setKinematic(true);
        // ExcavatorToolsWorking moves the arm only while this object is tagged "Vehicle", so
        // losing the tag also stops the arm.
        gameObject().tag = "Untagged";
        engine::Log::write("activate next parking");
        // The wait lets the destroyed place leave the level's children, since
        // ActivateNextParking() takes whatever is child 0 by then.
        invoke(&ExcavatorTasks::ActivateNextParking, 2.0f);
    }
    if (o.compareTag("water")) {
        // With the tag gone, another contact with this same volume does not fail the level again.
        o.tag = "Untagged";
        Game_EndStatus_Manager::failLevel("The excavator went into the water.");
    }
    if (o.compareTag("stonepickpoint")) {
        EventManager::ObjectiveDialogeEvent.raise(true, "Pick up these stones and load them into the dumper truck.");
        destroy(&o);
    }
    if (o.compareTag("tunnelenter"))
        if (CameraControler* cam = CameraControler::instance) cam->SetTunnelCamera(true);
    if (o.compareTag("excavatoroperations")) {
        o.setActive(false);
        if (UIManager* ui = UIManager::instance) ui->MiniObjective(true, "Pick up the stones with the bucket and drop them into the dumper truck.");
        EventManager::SwitchToolControlsEvent.raise(true);
        if (CameraControler* cam = CameraControler::instance) cam->FreeCam();
        removeMapMarker(o);
        destroy(&o);
    }
}

void ExcavatorTasks::onTriggerExit(engine::Collider& other) {
    if (other.gameObject().compareTag("tunnelenter"))
        if (CameraControler* cam = CameraControler::instance) cam->SetTunnelCamera(false);
}

// Relies on the order of the level's children: with the reached place first and the next one
// second, the second moves up to index 0 once the first is gone. Without a manager, level or
// child, nothing happens.
void ExcavatorTasks::ActivateNextParking() {
    LevelManager* lm = LevelManager::instance;
    GameObject* level = lm ? lm->currentActiveLevel.get() : nullptr;
    if (GameObject* next = level ? level->child(0) : nullptr) next->setActive(true);
}

void ExcavatorTasks::reflect(engine::Reflector<ExcavatorTasks>& r) {
    r.op("ActivateNextParking", &ExcavatorTasks::ActivateNextParking);
}
