/*
 * Puts a stored level number into play by raising events for the objective and the vehicle,
 * placing vehicles on markers in the level object, and totalling the tasks for the task bar. The
 * number travels through the save store: awake settles it, start and GetVehiclePos read it back,
 * and ResetValues overwrites it at a stage change. Both start and ResetValues run the same chain:
 * clear the counters, pick the level object, note the stage, set the totals, sum them and size the
 * bar. GetVehiclePos answers the vehicle event and also records the vehicles' container, which the
 * dumper helpers depend on.
 */
#include "game/core/level_manager.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "engine/data/key_value_store.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/saved_keys.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/ui_manager.hpp"

using engine::GameObject;
using engine::Log;
using engine::Prefs;

// Resets class-wide state only; a live object keeps its own stage_ and handles.
void LevelManager::resetClassState() {
    clearCounters();
    instance = nullptr;
    isChangePos = true;
    ActuallLevel = 0;
}

// Must run before a level's totals are set: each case assigns just the totals it uses and counts
// on the others being zero when sumTotals adds them up.
void LevelManager::clearCounters() {
    EngineerTasks = dumperStonesTasks = dumperTasks = excavatorTasks = plowedStoneCount = 0;
    dumperTotalTasks = dumperStonesTotalTasks = excavatorTotalTasks = drillerTotalTasks = plowTotalTasks = 0;
    EngineerTotalTasks = totalTasks = 0;
}

void LevelManager::awake() {
    // Read before the store is rewritten below. From then on ActuallLevel is the only record that
    // level 9 was chosen, and noteStage and the restart buttons depend on it.
    ActuallLevel = Prefs::GetInt(SavedKeys::levelno);
    // The combined level starts with the stage of level 1 and remembers that it is level 9.
    if (Prefs::GetInt(SavedKeys::levelno) == LevelNumbers::combined) Prefs::SetInt(SavedKeys::levelno, 1);
}

void LevelManager::onEnable() { EventManager::SwitchVehicleControlsEvent.add<&LevelManager::GetVehiclePos>(this); }
void LevelManager::onDisable() {
    EventManager::SwitchVehicleControlsEvent.remove<&LevelManager::GetVehiclePos>(this);
}
void LevelManager::onDestroy() {
    // Clears the pointer only if it is still this object's, so that another LevelManager whose
    // start has already run keeps its place.
    if (instance == this) instance = nullptr;
}

// Level numbers count from 1 and children from 0, so level 3 is child 2. The range check comes
// before the cast, which would turn a zero or negative number into a huge index.
GameObject* LevelManager::levelObject(int n) const {
    if (n < 1 || n > levelCount()) return nullptr;
    return gameObject().child(static_cast<size_t>(n - 1));
}

void LevelManager::activate(engine::Handle<GameObject>& h, bool on) {
    if (GameObject* o = h.get()) o->setActive(on);
}

void LevelManager::objective(const std::string& text) { EventManager::ObjectiveDialogeEvent.raise(true, text); }
void LevelManager::vehicle(int index) { EventManager::VehicleChangeEvent.raise(index); }

// Counts the direct children of one group in the active level, so currentActiveLevel has to be set
// first. A missing level or group is logged and counts as 0.
int LevelManager::childCountOf(int childIndex) const {
    GameObject* level = currentActiveLevel.get();
    GameObject* group = level ? level->child(static_cast<size_t>(childIndex)) : nullptr;
    if (!group) {
        Log::write("level object has no child " + std::to_string(childIndex));
        return 0;
    }
    return static_cast<int>(group->childCount());
}

void LevelManager::sumTotals() {
    totalTasks = dumperTotalTasks + EngineerTotalTasks + dumperStonesTotalTasks + excavatorTotalTasks +
                 drillerTotalTasks + plowTotalTasks;
}

void LevelManager::start() {
    instance = this;
    // Play stands still while the objective is up; the steering choice, SwitchSteer, sets the
    // scale back to 1.
    engine::Time::setTimeScale(0.0f);
    isChangePos = true;
    clearCounters();
    UIManager* ui = UIManager::instance;

    // Read from the store again instead of from ActuallLevel, since awake may have replaced 9 with
    // 1, the first stage to set up.
    const int n = Prefs::GetInt(SavedKeys::levelno);
    // A number outside the level objects, such as free mode's 31 with ten levels, leaves
    // currentActiveLevel as it is and still goes on to setUpLevel, whose default case handles it.
    if (n >= 1 && n <= levelCount() && n != LevelNumbers::combined) {
        currentActiveLevel = levelObject(n);
        currentActiveLevel->setActive(true);
    }
    noteStage(n);
    // Comes after currentActiveLevel is set, because several cases count that object's children,
    // and before sumTotals, which needs the totals they produce.
    setUpLevel(n);
    sumTotals();
    // The combined level's bar, like any other's, counts the tasks of what is being played: its stage.
    if (ui && ui->taskBar) ui->taskBar->setMaxValue(static_cast<float>(totalTasks));
}

// Looks the level number up in the chain 1, 2, 3, 5, 6: level 5 is its fourth entry, so stage_
// becomes 4, while level 4 is not in it and gives 0.
void LevelManager::noteStage(int levelnum) {
    stage_ = 0;
    if (ActuallLevel != LevelNumbers::combined) return;
    for (int i = 0; i < kCombinedStageCount; ++i)
        if (kCombinedStages[i] == levelnum) stage_ = i + 1;
}

// Looks at direct children only; a tagged object nested deeper is not counted.
int LevelManager::taggedChildren(const char* tag) const {
    const GameObject* level = currentActiveLevel.get();
    int n = 0;
    if (level)
        for (const GameObject* c : level->children()) n += c->compareTag(tag);
    return n;
}

void LevelManager::setUpLevel(int n) {
    UIManager* ui = UIManager::instance;
    auto showSwitch = [ui] {
        if (ui && ui->switchControlsBtn) ui->switchControlsBtn->setActive(true);
    };
    switch (n) {
        case 1:
        case 9:
            objective("Get in the car and follow the map to the construction site.");
            vehicle(0);
            invoke(&LevelManager::DelaySwitchControls, 0.3f);
            EngineerTotalTasks = 1;
            break;
        case 2:
            objective("Drive the tunnel driller to the construction site.");
            activate(DrillerBtn, true);
            vehicle(1);
            // One task for each child of the level's first group, plus one more: 5 children make 6
            // tasks.
            drillerTotalTasks = childCountOf(0) + 1;
            break;
        case 3:
            objective("Clear the tunnel: push its stones into the marked area.");
            vehicle(2);
            // Four of the group's children are left out of the total: 24 children make 20 tasks.
            plowTotalTasks = childCountOf(1) - 4;
            Log::write("plow total tasks : " + std::to_string(plowTotalTasks));
            break;
        case 4:
            objective("Drive the dumper truck to the tunnel site.");
            vehicle(3);
            dumperTotalTasks = 1;
            showSwitch();
            break;
        case 5:
            objective("Load the stones into the dumper truck with the excavator.");
            vehicle(4);
            dumperStonesTotalTasks = 10;
            dumperSetUp();
            showSwitch();
            break;
        case 6:
            objective("Take the stones to the dump site and tip them out there.");
            vehicle(3);
            dumperTotalTasks = 2;
            EventManager::DumperStonesEvent.raise(true);
            showSwitch();
            break;
        case 7: {
            const float spilled = static_cast<float>(childCountOf(2));
            // About two thirds of the spilled stones are enough, rounded down, plus one: 20 stones
            // give 13.33, so 13 + 1 = 14. The one added keeps the target above zero even for an
            // empty group.
            const int toPush = static_cast<int>(spilled / 1.5f) + 1;
            objective("Push " + std::to_string(toPush) +
                      " stones into the marked area, then bring the new dump truck to the accident site.");
            vehicle(2);
            dumperTotalTasks = 1;
            plowTotalTasks = toPush;
            Log::write("plow total tasks : " + std::to_string(plowTotalTasks));
            // Only moves the truck, without dumperSetUp's delayed freeze, because in this level
            // the player has to drive it away afterwards.
            moveDumperToMarker();
            break;
        }
        case 8:
            objective("Load the stones into the dumper truck with the excavator, then dump them at the dump site.");
            vehicle(4);
            dumperTotalTasks = 2;
            dumperStonesTotalTasks = 10;
            // The bar runs to 2 + 10 + 1 = 13 tasks here.
            excavatorTotalTasks = 1;
            dumperSetUp();
            showSwitch();
            break;
        case 10:
            objective("Inspect the tunnel area: pass every point on the map.");
            vehicle(0);
            invoke(&LevelManager::DelaySwitchControls, 0.3f);
            // Every inspection point is a task, and the end point, which opens once they are all passed.
            EngineerTotalTasks = taggedChildren("inspectarea") + 1;
            break;
        default: {  // free mode (31, 32, ...) and anything else
            objective("Drive carefully and explore the dangerous track!");
            const int chosen = chosenVehicle();
            vehicle(chosen);
            // Free mode has no tasks to finish, so these large totals give the bar a maximum of
            // 2000.
            excavatorTotalTasks = 1000;
            dumperTotalTasks = 1000;
            // Whatever the chosen vehicle can work is on screen: the tools' panel, the driller's drill.
            if (hasToolSticks(chosen)) showSwitch();
            if (chosen == kDriller) activate(DrillerBtn, true);
            break;
        }
    }
}

// Tool panels are children in vehicle order, so the vehicle's index picks its panel. A negative
// index is turned away before the cast, and no UI or no panel means no sticks.
bool LevelManager::hasToolSticks(int vehicleIndex) const {
    const UIManager* ui = UIManager::instance;
    GameObject* panels = ui ? ui->VehicleToolControls.get() : nullptr;
    GameObject* panel = panels && vehicleIndex >= 0 ? panels->child(static_cast<size_t>(vehicleIndex)) : nullptr;
    if (!panel) return false;
    std::vector<engine::Joystick*> sticks;
    panel->getComponentsInChildren(sticks, true);
    return !sticks.empty();
}

int LevelManager::chosenVehicle() const {
    const int chosen = Prefs::GetInt(SavedKeys::vehicle);
    const VehicleManager* vm = VehicleManager::instance;
    // The valid range is the number of vehicles in VehicleManager's container. Without a
    // VehicleManager there is nothing to check against, and the saved index is returned unchanged.
    if (!vm || (chosen >= 0 && chosen < static_cast<int>(vm->gameObject().childCount()))) return chosen;
    // A saved choice from a store that was edited, or from a build with more vehicles: drive the first.
    Log::write("saved vehicle " + std::to_string(chosen) + " does not exist; driving vehicle 0 instead");
    return 0;
}

// Works from the container that GetVehiclePos records, so a vehicle must have been through there
// first; otherwise the truck isn't found and nothing moves. Child 3 is the dumper truck, the same
// index that vehicle(3) uses.
void LevelManager::moveDumperToMarker() {
    GameObject* container = vehicles.get();
    GameObject* dumper = container ? container->child(3) : nullptr;
    GameObject* level = currentActiveLevel.get();
    GameObject* marker = level ? level->findChild("dumperpos") : nullptr;
    if (!dumper || !marker) {
        Log::write("dumper or its marker is missing");
        return;
    }
    dumper->transform().setPosition(marker->transform().position());
    dumper->transform().setRotation(marker->transform().rotation());
}

void LevelManager::dumperSetUp() {
    // The freeze is only scheduled here and comes a second later, after the move on the next line
    // has put the truck on its marker.
    invoke(&LevelManager::FreezeDumper, 1.0f);
    moveDumperToMarker();
    EventManager::DumperUpperColliderEvent.raise(true);
}

void LevelManager::GetVehiclePos(GameObject* vehicle) {
    if (!isChangePos) {
        Log::write("change pos is false");
        return;
    }
    if (!vehicle) return;
    // Recorded before the level number is checked, so the container is known in free mode too,
    // where the vehicle itself is not moved.
    vehicles = vehicle->parent();
    // In the combined level the store holds the running stage, so the marker comes from that
    // stage's level object and not from level 9's.
    const int n = Prefs::GetInt(SavedKeys::levelno);
    if (n > levelCount() || n < 1) return;  // free mode: the vehicle keeps its place
    GameObject* marker = levelObject(n)->findChild("vehiclepos");
    if (!marker) {
        Log::write("level " + std::to_string(n) + " has no vehiclepos");
        return;
    }
    vehicle->transform().setPosition(marker->transform().position());
    vehicle->transform().setRotation(marker->transform().rotation());
}

void LevelManager::DelaySwitchControls() { EventManager::SwitchTpsAndVehicleControlsEvent.raise(false); }

void LevelManager::FreezeDumper() {
    // The dumper truck has just been put on its loading marker; hold it there while it is loaded.
    GameObject* container = vehicles.get();
    GameObject* dumper = container ? container->child(3) : nullptr;
    if (auto* rb = dumper ? dumper->getComponent<engine::RigidBody>() : nullptr)
        rb->setConstraints(engine::RigidbodyConstraints::FreezeAll);
}

void LevelManager::DelayInSwitching() { EventManager::SwitchToolControlsEvent.raise(true); }

// The next stage reuses the running scene, so what the last one left behind is undone here or in
// setUpStage. For levelnum 5 the level 5 object comes on, stage_ becomes 4 and the bar restarts at
// 0 out of 10.
void LevelManager::ResetValues(int levelnum) {
    clearCounters();
    // Has to precede setUpStage: its vehicle change can lead to GetVehiclePos, which reads this
    // number to find the start marker.
    Prefs::SetInt(SavedKeys::levelno, levelnum);
    if (levelnum <= levelCount() && levelnum >= 1) {
        // The old level object is switched off while the handle still points to it; the next line
        // replaces the handle.
        activate(currentActiveLevel, false);
        currentActiveLevel = levelObject(levelnum);
        currentActiveLevel->setActive(true);
    }
    noteStage(levelnum);
    setUpStage(levelnum);
    sumTotals();
    // The bar starts again for the new stage, out of that stage's tasks.
    if (UIManager* ui = UIManager::instance; ui && ui->taskBar) {
        ui->taskBar->setValue(0.0f);
        ui->taskBar->setMaxValue(static_cast<float>(totalTasks));
    }
}

// Sets the same totals as setUpLevel for these levels, so a change to one belongs in the other as
// well. It also hides the vehicles and buttons of the stage before, which a fresh scene doesn't
// need. Other numbers set nothing, and the total stays 0.
void LevelManager::setUpStage(int levelnum) {
    UIManager* ui = UIManager::instance;
    VehicleManager* vm = VehicleManager::instance;
    auto containerChild = [vm](size_t i) -> GameObject* { return vm ? vm->gameObject().child(i) : nullptr; };
    auto setActive = [](GameObject* o, bool on) {
        if (o) o->setActive(on);
    };
    // Takes a pointer to a UIManager member, so one helper reads whichever HUD handle is named;
    // without a UIManager it gives null, which setActive passes over.
    auto hud = [ui](engine::Handle<GameObject> UIManager::*field) -> GameObject* {
        return ui ? (ui->*field).get() : nullptr;
    };
    switch (levelnum) {
        case 1:
            objective("Get in the car and follow the map to the construction site.");
            vehicle(0);
            invoke(&LevelManager::DelaySwitchControls, 0.3f);
            EngineerTotalTasks = 1;
            break;
        case 2:
            objective("Drive the tunnel driller to the construction site.");
            activate(DrillerBtn, true);
            vehicle(1);
            // Reverses the false that stage 1 raised through DelaySwitchControls; the character,
            // the car (vehicle 0) and its get-out button are then hidden.
            EventManager::SwitchTpsAndVehicleControlsEvent.raise(true);
            drillerTotalTasks = childCountOf(0) + 1;
            setActive(vm ? vm->chracterPlayer.get() : nullptr, false);
            setActive(containerChild(0), false);
            setActive(hud(&UIManager::GetOutTheCarBtn), false);
            break;
        case 3:
            objective("Clear the tunnel: push its stones into the marked area.");
            vehicle(2);
            plowTotalTasks = childCountOf(1) - 4;
            Log::write("plow total tasks : " + std::to_string(plowTotalTasks));
            setActive(containerChild(1), false);
            setActive(hud(&UIManager::drillerOnBtn), false);
            setActive(hud(&UIManager::drillerOffBtn), false);
            break;
        case 4:
            objective("Drive the dumper truck to the tunnel site.");
            vehicle(3);
            dumperTotalTasks = 1;
            setActive(hud(&UIManager::switchControlsBtn), true);
            break;
        case 5:
            objective("Load the stones into the dumper truck with the excavator.");
            vehicle(4);
            dumperStonesTotalTasks = 10;
            dumperSetUp();
            setActive(hud(&UIManager::switchControlsBtn), true);
            // Hides the plow vehicle of stage 3; the dumper truck, child 3, stays because this
            // stage loads it.
            setActive(containerChild(2), false);
            break;
        case 6:
            objective("Take the stones to the dump site and tip them out there.");
            vehicle(3);
            dumperTotalTasks = 2;
            EventManager::DumperStonesEvent.raise(true);
            setActive(hud(&UIManager::switchControlsBtn), true);
            setActive(hud(&UIManager::VehicleControls), true);
            setActive(hud(&UIManager::VehicleToolControls), false);
            setActive(containerChild(4), false);
            // Takes back the true that dumperSetUp raised for loading in level 5's stage.
            EventManager::DumperUpperColliderEvent.raise(false);
            break;
        default: break;
    }
}

void LevelManager::reflect(engine::Reflector<LevelManager>& r) {
    // The other two handles are not bound here because they are filled while the level runs, by
    // start, ResetValues and GetVehiclePos.
    r.field("DrillerBtn", &LevelManager::DrillerBtn).required();
    r.op("ResetValues", &LevelManager::ResetValues);
    r.op("DelayInSwitching", &LevelManager::DelayInSwitching);
}
