#include "game/missions/dumper_tool_working.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/ingame/ui_manager.hpp"

using engine::GameObject;
using LM = LevelManager;

namespace {
/// A part turned about its local x within 0..max; its y angle stays, its z goes to 0. The new x angle.
float raise(engine::Handle<GameObject>& part, float degrees, float max) {
    GameObject* p = part.get();
    if (!p) return 0.0f;
    const glm::vec3 e = p->transform().localEulerAngles();
    const float x = std::clamp(e.x + degrees, 0.0f, max);
    p->transform().setLocalEulerAngles({x, e.y, 0.0f});
    return x;
}
bool active(const engine::Handle<GameObject>& h) {
    const GameObject* o = h.get();
    return o && o->activeSelf();
}
void setActive(engine::Handle<GameObject>& h, bool on) {
    if (GameObject* o = h.get()) o->setActive(on);
}
}  // namespace

void DumperToolWorking::update() {
    if (!gameObject().compareTag("Vehicle")) return;
    // No dead zone: the stick's value is used as it is.
    // Only while the HUD shows the tool controls (a rig without a HUD always answers).
    const UIManager* ui = UIManager::instance;
    const GameObject* panel = ui ? ui->VehicleToolControls.get() : nullptr;
    const float v = !panel || panel->activeInHierarchy() ? engine::Input::getAxis("Vertical1") : 0.0f;
    const float dt = engine::Time::deltaTime();
    const float a = raise(dumperBack, dumperBackSpeed * dt * v, kBodyMax);
    raise(dumperBackBar, dumperBackBarSpeed * dt * v, kBarMax);
    if (a >= kDumpAngle && !ActivateParticles && (active(dumperSand) || active(DumperStones))) {
        ActivateParticles = true;
        setActive(dumperParticles, true);
        if (active(dumperSand)) {
            startRoutine(empty(0.0f));
            return;
        }
        LM::dumperTasks += 1;
        if (UIManager* ui = UIManager::instance) ui->AddTask();
        if (LM::dumperStonesTasks + LM::dumperTasks + LM::excavatorTasks >= LM::totalTasks)
            invoke(&DumperToolWorking::LevelComplete, 4.0f);
        else if (a >= kSpillAngle)
            EventManager::GameFailEvent.raise();
    }
    if (a < kDumpAngle && ActivateParticles) {
        ActivateParticles = false;
        setActive(dumperParticles, false);
    }
}

engine::Routine DumperToolWorking::empty(float target) {
    co_await engine::waitSeconds(0.01);
    fillingSpeedCounter = -0.01f;
    counter += fillingSpeedCounter;
    if (GameObject* heap = dumperSand.get()) {
        const glm::vec3 s = heap->transform().localScale();
        heap->transform().setLocalScale({s.x, s.y + fillingSpeedCounter, s.z});
    }
    if (counter <= target) {
        counter = 1.0f;
        stopAllRoutines();
        LM::dumperTasks += 1;
        if (LM::dumperTasks + LM::excavatorTasks >= LM::totalTasks)
            invoke(&DumperToolWorking::LevelComplete, 4.0f);
        else
            EventManager::GameFailEvent.raise();
    } else {
        startRoutine(empty(kEmptyTarget));
    }
}

void DumperToolWorking::LevelComplete() { EventManager::GameCompleteEvent.raise(); }

void DumperToolWorking::reflect(engine::Reflector<DumperToolWorking>& r) {
    using D = DumperToolWorking;
    r.field("dumperBack", &D::dumperBack)
        .field("dumperBackBar", &D::dumperBackBar)
        .field("dumperBackSpeed", &D::dumperBackSpeed)
        .field("dumperBackBarSpeed", &D::dumperBackBarSpeed)
        .field("ActivateParticles", &D::ActivateParticles)
        .field("fillingSpeedCounter", &D::fillingSpeedCounter)
        .field("counter", &D::counter)
        .field("dumperSand", &D::dumperSand)
        .field("dumperParticles", &D::dumperParticles)
        .field("DumperStones", &D::DumperStones);
    r.op("LevelComplete", &D::LevelComplete);
}
