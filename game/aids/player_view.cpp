#include "game/aids/player_view.hpp"

#include <cmath>

#include "engine/core/engine.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/render/camera.hpp"
#include "engine/ui/joystick.hpp"
#include "engine/ui/text.hpp"
#include "game/aids/hud_reach.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/ui_manager.hpp"

using engine::GameObject;

namespace {
bool shown(const engine::Handle<GameObject>& h) {
    const GameObject* o = h.get();
    return o && o->activeInHierarchy();
}

float headingOf(const GameObject& o) {
    const glm::vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

PlayerView::Pose poseOf(const GameObject& o) {
    PlayerView::Pose p;
    p.seen = o.activeInHierarchy();
    p.position = o.transform().position();
    p.heading = headingOf(o);
    if (auto* rb = o.getComponent<engine::RigidBody>()) {
        const glm::vec3 v = rb->velocity();
        p.speed = glm::length(v);
        p.forwardSpeed = glm::dot(v, o.transform().forward());
    }
    return p;
}

/// The first object under root tagged as the door zone.
GameObject* doorZoneOf(GameObject* root) {
    if (!root) return nullptr;
    for (GameObject* c : root->children()) {
        if (c->compareTag("HandleTrigger")) return c;
        if (GameObject* f = doorZoneOf(c)) return f;
    }
    return nullptr;
}
}  // namespace

void PlayerView::look() {
    UIManager* ui = UIManager::instance;
    inLevel = ui != nullptr;
    objectiveOpen = howToPlayOpen = helpOpen = pauseOpen = levelComplete = levelFailed = timeUp = loading = false;
    drivingControls = toolControls = onFootControls = false;
    objective.clear();
    miniObjective.clear();
    if (ui) {
        objectiveOpen = shown(ui->ObjectiveDialoge);
        howToPlayOpen = shown(ui->HowToPlayDialoge);
        helpOpen = shown(ui->helpScreen);
        pauseOpen = shown(ui->PauseDialoge);
        levelComplete = shown(ui->GameCompleteDialoge);
        levelFailed = shown(ui->GameFailDialoge);
        timeUp = shown(ui->TimeUpDialoge);
        loading = shown(ui->loading);
        drivingControls = shown(ui->VehicleControls);
        toolControls = shown(ui->VehicleToolControls);
        onFootControls = shown(ui->ThirdPersonControls);
        if (const engine::Text* t = ui->objectiveDialogeText.get()) objective = t->text;
        if (GameObject* m = ui->miniObjective.get(); m && m->childCount() > 0)
            if (auto* t = m->child(0)->getComponent<engine::Text>()) miniObjective = t->text;
        walkStick.reset();
        if (GameObject* tp = ui->ThirdPersonControls.get()) {
            std::vector<engine::Joystick*> sticks;
            tp->getComponentsInChildren(sticks, false);
            if (!sticks.empty()) walkStick = sticks.front();
        }
    }
    // A full-screen ad shows its close button.
    adOnScreen = HudReach::tryReach(HudReach::parseWanted("closeAd"), HudReach::Lists::Any) != nullptr;

    targets.clear();
    for (engine::MapItem* m : engine::MapItem::shown())
        if (m->icon == "target") targets.push_back({m->mapPosition(), m->icon, &m->gameObject()});

    VehicleManager* vm = VehicleManager::instance;
    GameObject* v = vm ? vm->currentVehicle.get() : nullptr;
    vehicle = v;
    vehicleName = v ? v->name : std::string();
    vehiclePose = v ? poseOf(*v) : Pose{};
    doorZone = doorZoneOf(v);
    GameObject* p = vm ? vm->chracterPlayer.get() : nullptr;
    character = p;
    characterPose = p ? poseOf(*p) : Pose{};
    if (const engine::Camera* cam = engine::Camera::main()) cameraHeading = headingOf(cam->gameObject());
}
