/*
 * Turns the trigger volumes the tractor drives into, told apart by tag, into plow, dust, camera
 * and level changes. Entering the parking place picks one of three outcomes from LevelManager's
 * static counters and level number, then reports a task and takes the marker off the map. Managers
 * reached through an instance pointer are null-checked, so a scene without one skips that effect.
 */
#include "game/missions/tractor_working.hpp"

#include "engine/physics/collider.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/game_end_status_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/saved_keys.hpp"
#include "game/ingame/camera_controler.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/missions/mission_places.hpp"

using engine::GameObject;

namespace {
/// the vehicle the accident level hands over to
constexpr int kDumperTruck = 3;

void activateChild(GameObject* o, size_t i) {
    if (GameObject* c = o ? o->child(i) : nullptr) c->setActive(true);
}
}  // namespace

void TractorWorking::workingPart(bool shown) {
    GameObject* plow = plowTool.get();
    if (GameObject* part = plow ? plow->child(0) : nullptr) part->setActive(shown);
}

void TractorWorking::onTriggerEnter(engine::Collider& other) {
    GameObject& o = other.gameObject();
    if (o.compareTag("parking")) {
        LevelManager* lm = LevelManager::instance;
        // With totalTasks at 4, a plowedStoneCount of 3 hands over to the dumper truck, while 4
        // goes on to the finishing branches below.
        if (LevelManager::plowedStoneCount < LevelManager::totalTasks) {
            // Other tasks remain (the accident level): the dumper truck takes over.
            if (UIManager* ui = UIManager::instance) ui->MiniObjective(true, "Now bring the dumper truck to the accident site.");
            EventManager::VehicleChangeEvent.raise(kDumperTruck);
            activateChild(lm ? lm->currentActiveLevel.get() : nullptr, 1);
        } else if (LevelManager::ActuallLevel == LevelNumbers::combined) {
            // The combined level moves on through ResetValues and raises no GameCompleteEvent
            // here.
            if (lm) lm->ResetValues(5);
        } else {
            EventManager::GameCompleteEvent.raise();
        }
        // Runs after all three outcomes, so nothing it changes can affect the choice above.
        if (UIManager* ui = UIManager::instance) ui->AddTask();
        removeMapMarker(o);
    }
    if (o.compareTag("tunnelenter")) {
        workingPart(true);
        if (CameraControler* cam = CameraControler::instance) cam->SetTunnelCamera(true);
    }
    if (o.compareTag("ploweractivate")) workingPart(true);
    if (o.compareTag("stone"))
        if (GameObject* dust = dustparticles.get()) dust->setActive(true);
    if (o.compareTag("water")) Game_EndStatus_Manager::failLevel("The tractor went into the water.");
}

// Leaving the tunnel hides the working part even if a "ploweractivate" volume had shown it.
void TractorWorking::onTriggerExit(engine::Collider& other) {
    if (!other.gameObject().compareTag("tunnelenter")) return;
    workingPart(false);
    if (CameraControler* cam = CameraControler::instance) cam->SetTunnelCamera(false);
}

void TractorWorking::reflect(engine::Reflector<TractorWorking>& r) {
    r.field("plowTool", &TractorWorking::plowTool).field("dustparticles", &TractorWorking::dustparticles);
}
