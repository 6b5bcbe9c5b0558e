/*
 * Runs the drill and clears the tunnel's stones. DrillerStatusEvent reaches DrillSound, which sets
 * isDrillStart; the collision handlers read that flag to decide whether a touched stone is
 * crushed. Crushing changes the stone's tag and starts the disappear routine, which later swaps
 * the stone for its rubble and reports the task. The trigger handlers deal with the tunnel,
 * parking and water volumes by tag.
 */
#include "game/missions/tunnel_driller_working.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/physics/collider.hpp"
#include "engine/ui/animator.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/game_end_status_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/saved_keys.hpp"
#include "game/ingame/camera_controler.hpp"
#include "game/ingame/ui_manager.hpp"
#include "game/missions/mission_places.hpp"

using engine::GameObject;

namespace {
/// seconds a crushed stone stands before it is gone
constexpr float kCrushSeconds = 5.0f;
constexpr float kIdle = 0.5f, kBiting = 1.0f;

void setChildActive(GameObject* o, size_t i, bool on) {
    if (GameObject* c = o ? o->child(i) : nullptr) c->setActive(on);
}
}  // namespace

// The hub calls back through this pointer, so onDisable must remove exactly what is added here. A
// raise while the component is disabled passes by and leaves isDrillStart as it was.
void TunnelDrillerWorking::onEnable() {
    EventManager::DrillerStatusEvent.add<&TunnelDrillerWorking::DrillSound>(this);
}
void TunnelDrillerWorking::onDisable() {
    EventManager::DrillerStatusEvent.remove<&TunnelDrillerWorking::DrillSound>(this);
}

engine::AudioSource* TunnelDrillerWorking::drillAudio() const {
    GameObject* tool = drillerTool.get();
    return tool ? tool->getComponent<engine::AudioSource>() : nullptr;
}

// Gives null when the tool, its child 0 or the player on it is absent; callers check before use.
engine::AnimationPlayer* TunnelDrillerWorking::drillClip() const {
    GameObject* tool = drillerTool.get();
    GameObject* head = tool ? tool->child(0) : nullptr;
    return head ? head->getComponent<engine::AnimationPlayer>() : nullptr;
}

void TunnelDrillerWorking::drillLoudness(float level) {
    if (engine::AudioSource* a = drillAudio()) {
        a->volume = level;
        a->pitch = level;
    }
}

// Sound and clip are each optional, and isDrillStart is set regardless, so stones can be crushed
// without either. Starting also puts the loudness back to 0.5, which matters when the drill was
// last stopped while biting at 1.
void TunnelDrillerWorking::DrillSound(bool isActive) {
    engine::AnimationPlayer* clip = drillClip();
    engine::AudioSource* audio = drillAudio();
    if (isActive) {
        if (clip) clip->play();
        if (audio) audio->play();
        drillLoudness(kIdle);
        isDrillStart = true;
    } else {
        if (clip) clip->stop();
        if (audio) audio->stop();
        isDrillStart = false;
    }
}

void TunnelDrillerWorking::onCollisionEnter(const engine::Collision& collision) {
    GameObject* stone = collision.gameObject();
    if (!stone) return;
    if (stone->compareTag("stone")) {
        if (isDrillStart) {
            setChildActive(stone, 0, true);
            // The new tag makes crushing a one-time step: a second contact no longer matches
            // "stone", so each stone gets one disappear routine and adds one to drillerTotalTasks.
            stone->tag = "crushedstone";
            startRoutine(disappear(stone));
            drillLoudness(kBiting);
            LevelManager::drillerTotalTasks += 1;
        } else if (UIManager* ui = UIManager::instance) {
            ui->MiniObjective(true, "Switch the drill on to start drilling.");
        }
    }
    // Not an else: the stone retagged just above passes here too, with the same level. The check
    // is for later contacts, which bring the loudness back to 1 after onCollisionExit dropped it
    // to 0.5.
    if (stone->compareTag("crushedstone")) drillLoudness(kBiting);
}

void TunnelDrillerWorking::onCollisionExit(const engine::Collision& collision) {
    GameObject* stone = collision.gameObject();
    if (!stone || !stone->compareTag("crushedstone") || !isDrillStart) return;
    setChildActive(stone, 0, false);
    drillLoudness(kIdle);
}

// Takes a handle because the stone may be destroyed during the wait; the handle is resolved only
// afterwards, and a null result ends the routine with no rubble and no task.
engine::Routine TunnelDrillerWorking::disappear(engine::Handle<GameObject> stone) {
    co_await engine::waitSeconds(kCrushSeconds);
    GameObject* s = stone.get();
    if (!s) co_return;
    if (GameObject* rubble = s->child(1)) {
        rubble->setActive(true);
        // The rubble belongs to the tunnel from now on, not to the stage: the combined level's next stage
        // puts this level object away, and the rubble stays on the floor where the stone stood.
        rubble->setParent(nullptr, true);
    }
    // Comes after the rubble is detached, since a rubble still parented to the stone would vanish
    // with it.
    s->setActive(false);
    // The task is reported now, 5 s after the contact that raised drillerTotalTasks, and only if
    // the stone still carries the crushed tag.
    if (s->compareTag("crushedstone"))
        if (UIManager* ui = UIManager::instance) ui->AddTask();
}

void TunnelDrillerWorking::onTriggerEnter(engine::Collider& other) {
    GameObject& o = other.gameObject();
    if (o.compareTag("parking")) {
        // Switched off before the level moves on, so the parking place cannot be entered a second
        // time.
        o.setActive(false);
        if (LevelManager::ActuallLevel == LevelNumbers::combined) {
            if (LevelManager* lm = LevelManager::instance) lm->ResetValues(3);
        } else {
            EventManager::GameCompleteEvent.raise();
        }
        removeMapMarker(o);
        if (UIManager* ui = UIManager::instance) ui->AddTask();
    }
    if (o.compareTag("water")) {
        // Dropping the tag first means another entry into this volume no longer matches "water"
        // and does not fail the level again.
        o.tag = "Untagged";
        Game_EndStatus_Manager::failLevel("The tunnel driller went into the water.");
    }
    if (o.compareTag("tunnelobj")) {
        EventManager::ObjectiveDialogeEvent.raise(true, "Drill through the stones and clear the tunnel.");
        destroy(&o);
        removeMapMarker(o);
    }
    if (o.compareTag("tunnelenter")) {
        setChildActive(DrillerPlower.get(), 0, true);
        if (CameraControler* cam = CameraControler::instance) cam->SetTunnelCamera(true);
    }
}

void TunnelDrillerWorking::onTriggerExit(engine::Collider& other) {
    if (!other.gameObject().compareTag("tunnelenter")) return;
    setChildActive(DrillerPlower.get(), 0, false);
    if (CameraControler* cam = CameraControler::instance) cam->SetTunnelCamera(false);
}

void TunnelDrillerWorking::reflect(engine::Reflector<TunnelDrillerWorking>& r) {
    r.field("drillerTool", &TunnelDrillerWorking::drillerTool)
        .field("isDrillStart", &TunnelDrillerWorking::isDrillStart)
        .field("DrillerPlower", &TunnelDrillerWorking::DrillerPlower);
    r.op("DrillSound", &TunnelDrillerWorking::DrillSound);
}
