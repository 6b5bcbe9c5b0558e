/*
 * Keeps track of the driven vehicle and passes a change on to the rest of the level. A
 * VehicleChangeEvent arrives in ChangeVehicle(), which updates currentVehicle and activeVehicleNo
 * and then raises the events that LevelManager and CameraControler answer. The handlers for
 * walking and for tool work act on currentVehicle, so they affect a vehicle only once one has been
 * chosen.
 */
#include "game/core/vehicle_manager.hpp"

#include "engine/core/log.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/event_manager.hpp"
#include "game/ingame/inputs.hpp"

using engine::GameObject;
using engine::Log;

namespace {
// Undoes the FreezeAll from LevelManager::FreezeDumper(); without this a truck chosen after
// loading could not move. The vehicle must not be null.
void clearConstraints(GameObject* vehicle) {
    if (auto* rb = vehicle->getComponent<engine::RigidBody>()) rb->setConstraints(engine::RigidbodyConstraints::None);
}
}  // namespace

void VehicleManager::awake() { instance = this; }

void VehicleManager::onDestroy() {
    if (instance == this) instance = nullptr;
}

void VehicleManager::onEnable() {
    EventManager::VehicleChangeEvent.add<&VehicleManager::ChangeVehicle>(this);
    EventManager::SwitchToolControlsEvent.add<&VehicleManager::FreezeVehicle>(this);
    EventManager::SwitchTpsAndVehicleControlsEvent.add<&VehicleManager::ChangeVehicleAndTps>(this);
}

void VehicleManager::onDisable() {
    EventManager::VehicleChangeEvent.remove<&VehicleManager::ChangeVehicle>(this);
    EventManager::SwitchToolControlsEvent.remove<&VehicleManager::FreezeVehicle>(this);
    EventManager::SwitchTpsAndVehicleControlsEvent.remove<&VehicleManager::ChangeVehicleAndTps>(this);
}

Inputs* VehicleManager::inputsOf(GameObject* vehicle) {
    if (!vehicle) return nullptr;
    auto* controller = vehicle->getComponent<engine::VehicleController>();
    return controller ? controller->inputs<Inputs>() : nullptr;
}

// A negative index is caught before the cast, which would turn it into a huge unsigned number. An
// index without a vehicle is logged, and the current vehicle stays with no event raised.
void VehicleManager::ChangeVehicle(int index) {
    GameObject* vehicle = index >= 0 ? gameObject().child(static_cast<size_t>(index)) : nullptr;
    if (!vehicle) {
        Log::write("no vehicle with index " + std::to_string(index));
        return;
    }
    // The vehicle left behind keeps its tag and runs on, so its pedals are let go and its brake put on:
    // nobody is at its pedals any more (the pedal buttons now work the new one).
    if (GameObject* before = currentVehicle.get(); before && before != vehicle)
        if (Inputs* in = inputsOf(before)) {
            in->yAxis = 0.0f;
            in->BreakPress = true;
        }
    // Both are set before the events go out, since the camera reads activeVehicleNo while handling
    // the first one.
    currentVehicle = vehicle;
    activeVehicleNo = index;
    vehicle->setActive(true);
    vehicle->tag = "Vehicle";
    clearConstraints(vehicle);
    EventManager::SwitchVehicleControlsEvent.raise(vehicle);
    EventManager::ToolSelectEvent.raise(index);
    EventManager::MiniMapTargetEvent.raise(vehicle);
}

// true means driving, false walking. Driving only takes the tag off the character and leaves it
// active; walking brings it back and brakes the vehicle.
void VehicleManager::ChangeVehicleAndTps(bool temp) {
    GameObject* player = chracterPlayer.get();
    GameObject* vehicle = currentVehicle.get();
    if (temp) {
        if (player) player->tag = "Untagged";
        if (vehicle) clearConstraints(vehicle);
        return;
    }
    if (player) {
        player->setActive(true);
        player->tag = "Player";
        EventManager::MiniMapTargetEvent.raise(player);
    }
    if (vehicle) {
        Log::write("apply brake");
        if (Inputs* in = inputsOf(vehicle)) in->BreakPress = true;
    }
}

// Holds by the brake input alone, not by body constraints. inputsOf() accepts null, so no vehicle
// means no effect.
void VehicleManager::FreezeVehicle(bool temp) {
    if (Inputs* in = inputsOf(currentVehicle.get())) in->BreakPress = temp;
}

void VehicleManager::reflect(engine::Reflector<VehicleManager>& r) {
    r.field("chracterPlayer", &VehicleManager::chracterPlayer);
    r.op("ChangeVehicle", &VehicleManager::ChangeVehicle);
    r.op("ChangeVehicleAndTps", &VehicleManager::ChangeVehicleAndTps);
    r.op("FreezeVehicle", &VehicleManager::FreezeVehicle);
}
