/*
 * Tracks the dumper truck's share of a level: stones landing on it, its arrival at the parking
 * place, its load of sand and a drive into water. Physics callbacks advance the task counters,
 * which are static in LevelManager and shared with DumperToolWorking, while events subscribed in
 * onEnable() change the visible load. Once all stones are aboard the level's child 0 is activated;
 * reaching a parking trigger then either completes the level or hands over to DumperToolWorking
 * for the tipping.
 */
#include "game/missions/dumper_truck_tasks.hpp"

#include "engine/core/log.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/game_end_status_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/missions/dumper_tool_working.hpp"
#include "game/missions/mission_places.hpp"

using engine::GameObject;
using LM = LevelManager;

namespace {
void setActive(engine::Handle<GameObject>& h, bool on) {
    if (GameObject* o = h.get()) o->setActive(on);
}
// Gives nullptr when there is no level manager or no active level, so callers test the result.
GameObject* activeLevelChild0() {
    LevelManager* lm = LevelManager::instance;
    GameObject* level = lm ? lm->currentActiveLevel.get() : nullptr;
    return level ? level->child(0) : nullptr;
}
}  // namespace

void DumperTruckTasks::onEnable() {
    EventManager::fillUpDumperSandEvent.add<&DumperTruckTasks::DumperSandFilling>(this);
    EventManager::DumperUpperColliderEvent.add<&DumperTruckTasks::DumperUpperCollider>(this);
    EventManager::DumperSandScaleEvent.add<&DumperTruckTasks::DumperSandScale>(this);
    EventManager::DumperStonesEvent.add<&DumperTruckTasks::DumperStones>(this);
}

// Mirrors onEnable() entry for entry; a handler left subscribed would still be called on a
// disabled component.
void DumperTruckTasks::onDisable() {
    EventManager::fillUpDumperSandEvent.remove<&DumperTruckTasks::DumperSandFilling>(this);
    EventManager::DumperUpperColliderEvent.remove<&DumperTruckTasks::DumperUpperCollider>(this);
    EventManager::DumperSandScaleEvent.remove<&DumperTruckTasks::DumperSandScale>(this);
    EventManager::DumperStonesEvent.remove<&DumperTruckTasks::DumperStones>(this);
}

void DumperTruckTasks::onCollisionEnter(const engine::Collision& collision) {
    GameObject* other = collision.gameObject();
    if (!other) return;
    engine::Log::write("collide with : " + other->tag);
    if (!other->compareTag("stone") || isDonewithStones) return;
    other->tag = "Untagged";  // each stone counts once
    UIManager* ui = UIManager::instance;
    if (LM::dumperStonesTasks <= LM::dumperStonesTotalTasks) {
        LM::dumperStonesTasks += 1;
        if (ui) ui->AddTask();
    }
    // All kinds of task count towards one total. With totalTasks 5, four stones and one excavator
    // task end the level here; with 6, play goes on to the parking step.
    if (LM::dumperStonesTasks + LM::dumperTasks + LM::excavatorTasks >= LM::totalTasks) {
        // Level 9 does not complete at this point: its values are reset through ResetValues(6) and
        // no completion event is raised.
        if (LM::ActuallLevel == 9) {
            if (LevelManager* lm = LevelManager::instance) lm->ResetValues(6);
        } else {
            if (ui) ui->AddTask();
            EventManager::GameCompleteEvent.raise();
        }
        return;
    }
    if (LM::dumperStonesTasks == LM::dumperStonesTotalTasks) {
        // All stones aboard and more to do: the excavator parks, and the truck is driven from where it stands.
        LM::isChangePos = false;
        if (ui) ui->MiniObjective(true, "All the stones are loaded: now park the excavator.");
        EventManager::SwitchToolControlsEvent.raise(false);
        if (GameObject* parking = activeLevelChild0()) parking->setActive(true);
        // Hides the single models but not their parent, which ActiveStones() switches on 3 s
        // later. DumperToolWorking skips hidden models when it tips, so where its DumperStones
        // handle names this same object, the parent only marks the truck as loaded.
        if (GameObject* load = stones.get())
            for (GameObject* model : load->children()) model->setActive(false);
        invoke(&DumperTruckTasks::ActiveStones, 3.0f);
        isDonewithStones = true;
    }
}

void DumperTruckTasks::onTriggerEnter(engine::Collider& other) {
    GameObject& o = other.gameObject();
    if (o.compareTag("parking")) {
        // Untagged and switched off at once, so one parking place counts a single time.
        o.tag = "Untagged";
        o.setActive(false);
        LM::dumperTasks += 1;
        // With totalTasks 6 and four stones aboard, parking makes 5, so the tipping is still to
        // do; the dump then adds the sixth task in DumperToolWorking.
        if (LM::dumperStonesTasks + LM::dumperTasks + LM::excavatorTasks + LM::plowedStoneCount < LM::totalTasks) {
            // The place where the load goes: the truck stands still here and its body is tipped.
            if (auto* rb = gameObject().getComponent<engine::RigidBody>()) rb->setKinematic(true);
            // Has to happen before the body is raised: until then DumperToolWorking treats a
            // tipped load as lost and fails the level.
            if (auto* tipper = gameObject().getComponent<DumperToolWorking>()) tipper->DumpSiteReached();
            EventManager::SwitchToolControlsEvent.raise(true);
            EventManager::ObjectiveDialogeEvent.raise(true, "Now tip all the stones out here.");
            if (GameObject* next = activeLevelChild0()) next->setActive(true);
        } else {
            EventManager::GameCompleteEvent.raise();
        }
        if (UIManager* ui = UIManager::instance) ui->AddTask();
        // The marker is removed while the object still exists, as the call takes it by reference.
        removeMapMarker(o);
        destroy(&o);
        return;
    }
    if (o.compareTag("water")) {
        // Clearing the tag keeps a second contact with the same water from failing the level
        // again.
        o.tag = "Untagged";
        Game_EndStatus_Manager::failLevel("The dumper truck went into the water.");
    }
}

void DumperTruckTasks::DumperSandFilling() { startRoutine(fill(kFillTarget)); }

// One step of the filling, which starts the next until counter reaches the target. From a counter
// of 0, a target of 0.3 takes about 30 steps and adds about 0.3 to each axis of the heap's scale.
// The growth starts from the heap's current scale, and the counter advances even with no heap set.
engine::Routine DumperTruckTasks::fill(float target) {
    co_await engine::waitSeconds(0.01);
    GameObject* heap = DumperSand.get();
    if (heap) heap->setActive(true);
    fillingSpeedCounter = 0.01f;
    counter += fillingSpeedCounter;
    if (heap) heap->transform().setLocalScale(heap->transform().localScale() + glm::vec3(fillingSpeedCounter));
    if (counter >= target) {
        // Back to 0 so that the next filling runs its full length.
        counter = 0.0f;
        // A second fill event during a filling starts another chain on the same counter; this ends
        // both.
        stopAllRoutines();
    } else {
        startRoutine(fill(target));
    }
}

void DumperTruckTasks::DumperUpperCollider(bool isActive) { setActive(UperCollider, isActive); }

// Shows the full heap at once, without the steps of fill() and without touching its counter.
void DumperTruckTasks::DumperSandScale() {
    if (GameObject* heap = DumperSand.get()) {
        heap->setActive(true);
        heap->transform().setLocalScale(glm::vec3(1.0f));
    }
}

void DumperTruckTasks::DumperStones(bool isActive) { setActive(stones, isActive); }

// The form without an argument that invoke() runs after the last stone is aboard.
void DumperTruckTasks::ActiveStones() { setActive(stones, true); }

void DumperTruckTasks::reflect(engine::Reflector<DumperTruckTasks>& r) {
    using D = DumperTruckTasks;
    r.field("DumperSand", &D::DumperSand)
        .field("fillingSpeedCounter", &D::fillingSpeedCounter)
        .field("counter", &D::counter)
        .field("UperCollider", &D::UperCollider)
        .field("stones", &D::stones)
        .field("isDonewithStones", &D::isDonewithStones);
    r.op("DumperSandFilling", &D::DumperSandFilling)
        .op("DumperUpperCollider", &D::DumperUpperCollider)
        .op("DumperSandScale", &D::DumperSandScale)
        .op("DumperStones", &D::DumperStones)
        .op("ActiveStones", &D::ActiveStones);
}
