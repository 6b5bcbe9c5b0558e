#include "game/ingame/camera_controler.hpp"

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/ui_manager.hpp"

using engine::GameObject;
using engine::Log;

namespace {
// Views and set-ups, in metres.
constexpr float kCloseDistance = 1.0f, kCloseHeight = 0.1f;
constexpr float kCarDistance = 6.0f, kCarHeight = 2.5f;
constexpr float kWorkDistance = 10.0f, kWorkHeight = 5.0f, kWorkTunnelHeight = 1.5f;
constexpr float kTunnelEntryHeight = 1.0f;
constexpr float kFootDistance = 4.0f, kFootHeight = 1.5f;
constexpr int kEngineerCar = 0;

/// The first object named `name` under `root`, depth first.
GameObject* findUnder(GameObject* root, std::string_view name) {
    if (!root) return nullptr;
    for (GameObject* c : root->children()) {
        if (c->name == name) return c;
        if (GameObject* f = findUnder(c, name)) return f;
    }
    return nullptr;
}
}  // namespace

void CameraControler::awake() { instance = this; }

void CameraControler::onDestroy() {
    if (instance == this) instance = nullptr;
}

void CameraControler::onEnable() {
    EventManager::SwitchVehicleControlsEvent.add<&CameraControler::DefaultCameraPos>(this);
    EventManager::CameraSettingEvent.add<&CameraControler::CameraPos>(this);
    EventManager::SwitchTpsAndVehicleControlsEvent.add<&CameraControler::SetPlayerCam>(this);
    EventManager::SwitchToolControlsEvent.add<&CameraControler::ToolCamera>(this);
}

void CameraControler::onDisable() {
    EventManager::SwitchVehicleControlsEvent.remove<&CameraControler::DefaultCameraPos>(this);
    EventManager::CameraSettingEvent.remove<&CameraControler::CameraPos>(this);
    EventManager::SwitchTpsAndVehicleControlsEvent.remove<&CameraControler::SetPlayerCam>(this);
    EventManager::SwitchToolControlsEvent.remove<&CameraControler::ToolCamera>(this);
}

void CameraControler::setFollowEnabled(bool on) {
    if (auto* c = cam.get()) c->setEnabled(on);
}
void CameraControler::setOrbitEnabled(bool on) {
    if (auto* o = orbitCam.get()) o->setEnabled(on);
}

void CameraControler::distanceAndHeightByVehicle() {
    engine::FollowCamera* c = cam.get();
    if (!c) return;
    const VehicleManager* vm = VehicleManager::instance;
    if (vm && vm->activeVehicleNo == kEngineerCar) {
        c->distance = kCarDistance;
        c->height = kCarHeight;
        return;
    }
    c->distance = kWorkDistance;
    c->height = inTunnel ? kWorkTunnelHeight : kWorkHeight;
    Log::write("cam " + c->gameObject().name);
}

GameObject* CameraControler::toolView() const { return toolsUp_ ? toolPoint_.get() : nullptr; }

void CameraControler::CameraPos(int index) {
    engine::FollowCamera* c = cam.get();
    if (!c) return;
    onFoot_ = false;
    GameObject* tool = toolView();
    GameObject* holder = playerCamPos.get();
    if (auto* o = orbitCam.get(); o && holder) o->TargetLookAt = tool ? tool : holder->child(0);
    if (index == 1) {
        c->distance = kCloseDistance;
        c->height = kCloseHeight;
    } else if (tool) {
        // The tool at work, from behind and above its point, clear of the cab.
        c->distance = toolDistance;
        c->height = toolHeight;
        if (index > 1) {
            // The free view starts where the tool view looks from, and circles the tool's point.
            const glm::vec3 at = tool->transform().position();
            glm::vec3 back = tool->transform().forward();
            back.y = 0.0f;
            back = glm::length(back) > 1e-4f ? glm::normalize(back) : glm::vec3(0.0f, 0.0f, 1.0f);
            engine::Transform& t = c->transform();
            t.setPosition(at - back * toolDistance + glm::vec3(0.0f, toolHeight, 0.0f));
            engine::lookAt(t, at);
            setFollowEnabled(false);
            setOrbitEnabled(true);
            view_ = 2;
            return;
        }
        c->target = tool;
        setFollowEnabled(true);
        setOrbitEnabled(false);
        view_ = 3;
        return;
    } else {
        distanceAndHeightByVehicle();
        if (index > 1) {
            // The free view: the follow target is left as it was.
            setFollowEnabled(false);
            setOrbitEnabled(true);
            view_ = 2;
            return;
        }
    }
    GameObject* anchor = holder && index >= 0 ? holder->child(static_cast<size_t>(index)) : nullptr;
    if (anchor) {
        c->target = anchor;
    } else {
        Log::write("no camera anchor " + std::to_string(index) + " on the active vehicle");
    }
    setFollowEnabled(true);
    setOrbitEnabled(false);
    view_ = index;
}

void CameraControler::ChangeCamera() {
    // Runs 0, 1, 2, 0. In a tunnel a press at 1 makes count 2 but leaves the view as it is.
    count = count + 1 > 2 ? 0 : count + 1;
    // In a tunnel there is no room to orbit: the free view is skipped, the next press goes on to view 0.
    if (!inTunnel || count != 2) CameraPos(count);
}

// The missions ask for it where the tool starts its work: with the tool's panel up, the tool view shows that
// work best (it turns with the tool; the free view stays where it was put).
void CameraControler::FreeCam() { CameraPos(toolView() ? 0 : 2); }

// Entering saves the height and leaving puts it back: 5 m, 1 m, 5 m for a working vehicle. The
// calls must come in pairs, as each entry overwrites lastheight.
void CameraControler::SetTunnelCamera(bool isenter) {
    inTunnel = isenter;
    engine::FollowCamera* c = cam.get();
    if (!c) return;
    if (isenter) {
        lastheight = c->height;
        c->height = kTunnelEntryHeight;
    } else {
        c->height = lastheight;
    }
}

void CameraControler::DefaultCameraPos(GameObject* vehicle) {
    GameObject* holder = vehicle ? vehicle->child(0) : nullptr;
    if (!holder || holder->childCount() < 2) {
        Log::write("vehicle '" + (vehicle ? vehicle->name : std::string("?")) +
                   "' has no camera-anchor holder with two anchors");
        return;
    }
    playerCamPos = holder;
    toolPoint_ = findUnder(vehicle, kToolView);
    if (auto* o = orbitCam.get()) o->TargetLookAt = holder->child(0);
    CameraPos(0);
}

void CameraControler::update() {
    // The HUD is what the player sees: a stage change that swaps the panels without the hub's switch (the
    // combined level's dumping stage) takes the tool view with it.
    const UIManager* ui = UIManager::instance;
    const GameObject* tools = ui ? ui->VehicleToolControls.get() : nullptr;
    if (tools && tools->activeInHierarchy() != toolsUp_) ToolCamera(!toolsUp_);
}

void CameraControler::ToolCamera(bool temp) {
    toolsUp_ = temp;
    // The panel's own view first; the camera button goes on from there.
    count = 0;
    if (!onFoot_) CameraPos(0);
}

// true returns to the vehicle's chase view, where CameraPos() clears onFoot_. false follows child
// 2 of the player character from 4 m away at 1.5 m height, and view_ keeps the last vehicle view.
void CameraControler::SetPlayerCam(bool temp) {
    setFollowEnabled(true);
    if (temp) {
        CameraPos(0);
        return;
    }
    engine::FollowCamera* c = cam.get();
    const VehicleManager* vm = VehicleManager::instance;
    GameObject* player = vm ? vm->chracterPlayer.get() : nullptr;
    GameObject* anchor = player ? player->child(2) : nullptr;
    if (c && anchor) c->target = anchor;
    else Log::write("the player character has no camera target (child 2)");
    setOrbitEnabled(false);
    if (c) {
        c->distance = kFootDistance;
        c->height = kFootHeight;
    }
    onFoot_ = true;
}

void CameraControler::reflect(engine::Reflector<CameraControler>& r) {
    r.field("cam", &CameraControler::cam).required();
    r.field("orbitCam", &CameraControler::orbitCam).required();
    r.field("toolDistance", &CameraControler::toolDistance).field("toolHeight", &CameraControler::toolHeight);
    r.op("CameraPos", &CameraControler::CameraPos)
        .op("ChangeCamera", &CameraControler::ChangeCamera)
        .op("FreeCam", &CameraControler::FreeCam)
        .op("SetTunnelCamera", &CameraControler::SetTunnelCamera)
        .op("DefaultCameraPos", &CameraControler::DefaultCameraPos)
        .op("SetPlayerCam", &CameraControler::SetPlayerCam)
        .op("ToolCamera", &CameraControler::ToolCamera);
}
