/*
 * Turns four input axes into joint angles each frame, then derives isShovelUp from the scoop's
 * resulting angle. ExcavatorDiging reads that flag to decide whether the bucket fills or pours, so
 * the limits and the scoop threshold here also steer the digging.
 */
#include "game/missions/excavator_tools_working.hpp"

#include <algorithm>

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "game/ingame/ui_manager.hpp"

using engine::GameObject;
using engine::Input;

namespace {
/// The HUD shows the tool controls (a rig without a HUD always answers its sticks).
bool toolPanelShown() {
    const UIManager* ui = UIManager::instance;
    const GameObject* panel = ui ? ui->VehicleToolControls.get() : nullptr;
    // activeInHierarchy() also counts the panel as hidden when one of its parents is off.
    return !panel || panel->activeInHierarchy();
}

/// A joint tilted about its local z within 0..max, its other angles 0.
void tilt(engine::Handle<GameObject>& joint, float degrees, float max) {
    GameObject* j = joint.get();
    if (!j) return;
    const float z = j->transform().localEulerAngles().z;
    // The sum is clamped, not the step: at 54.8 degrees, a step of 0.5 towards a limit of 55 lands
    // exactly on 55.
    j->transform().setLocalEulerAngles({0.0f, 0.0f, std::clamp(z + degrees, 0.0f, max)});
}
}  // namespace

void ExcavatorToolsWorking::update() {
    // Returning here also leaves isShovelUp at its last value.
    if (!gameObject().compareTag("Vehicle")) return;
    // On a phone the sticks count only while a finger is on the screen.
    if (toolPanelShown() && (!engine::Application::isMobilePlatform() || Input::touchCount() > 0)) {
        const float dt = engine::Time::deltaTime();
        float v = Input::getAxis("Vertical1");
        // The axis value scales the speed without being stretched past the dead zone: at 25
        // degrees per second, 0.5 moves the arm 12.5 degrees per second, and 0.4 not at all.
        if (beyondDeadZone(v)) tilt(bigArm, bigArmSpeed * dt * v, kBigArmMax);
        v = Input::getAxis("Horizontal1");
        if (beyondDeadZone(v))
            if (GameObject* base = baseRotate.get()) base->transform().rotateLocal({0.0f, 0.0f, baseArmSpeed * dt * v});
        v = Input::getAxis("Vertical");
        if (beyondDeadZone(v)) tilt(smallArm, smallArmSpeed * dt * v, kSmallArmMax);
        v = Input::getAxis("Horizontal");
        if (beyondDeadZone(v)) tilt(scoopTool, scoopToolSpeed * dt * v, kScoopMax);
    }
    // Outside the input check, so the flag follows the scoop even with the panel hidden. From 79.8
    // degrees, a step of 0.5 gives 80.3: the flag drops and a loaded bucket starts to pour.
    if (GameObject* scoop = scoopTool.get()) {
        const float z = scoop->transform().localEulerAngles().z;
        isShovelUp = z >= 0.0f && z <= kScoopUpMax;
    }
}

void ExcavatorToolsWorking::reflect(engine::Reflector<ExcavatorToolsWorking>& r) {
    using E = ExcavatorToolsWorking;
    r.field("bigArm", &E::bigArm)
        .field("smallArm", &E::smallArm)
        .field("scoopTool", &E::scoopTool)
        .field("baseRotate", &E::baseRotate)
        .field("bigArmSpeed", &E::bigArmSpeed)
        .field("smallArmSpeed", &E::smallArmSpeed)
        .field("baseArmSpeed", &E::baseArmSpeed)
        .field("scoopToolSpeed", &E::scoopToolSpeed);
}
