/*
 * Turns pedal, steering and get-in or get-out requests into values on the current vehicle's input
 * block and a shared driving flag. The vehicle arrives through SwitchVehicleControlsEvent; until
 * then the pedal and steering handlers do nothing. Each frame the keys and pad call the same
 * handlers first, then the lock-out runs down. Input values stay as written until another call or
 * the input block's own sampling changes them.
 */
#include "game/ingame/game_controller.hpp"

#include "engine/core/engine.hpp"
#include "engine/core/log.hpp"
#include "game/core/event_manager.hpp"
#include "game/ingame/inputs.hpp"
#include "game/ingame/ui_manager.hpp"

namespace {
constexpr float kDrivingLockout = 3.0f;  // seconds
}

void GameController::onEnable() { EventManager::SwitchVehicleControlsEvent.add<&GameController::SetVehicleControls>(this); }
void GameController::onDisable() {
    EventManager::SwitchVehicleControlsEvent.remove<&GameController::SetVehicleControls>(this);
}

void GameController::start() {
    // The flag is static and outlasts any one controller, so each start puts it back to walking.
    driving = false;
    gameControllers = this;
}

void GameController::onDestroy() {
    // If another controller has started meanwhile, the pointer names that one and must survive.
    if (gameControllers == this) gameControllers = nullptr;
}

void GameController::update() {
    const UIManager* ui = UIManager::instance;
    // With no UI the pedals get nullptr and count as hidden, so a held accelerator key is let go.
    pedalKeys_.update(*this, ui ? ui->VehicleControls.get() : nullptr);
    // Towards 0 by the frame's game time, stopping at exactly 0.
    if (drivingTimer > 0.0f) drivingTimer = std::max(0.0f, drivingTimer - engine::Time::deltaTime());
    else if (drivingTimer < 0.0f) drivingTimer = std::min(0.0f, drivingTimer + engine::Time::deltaTime());
}

Inputs* GameController::inputs() const {
    engine::VehicleController* c = carControls.get();
    return c ? c->inputs<Inputs>() : nullptr;
}

void GameController::RacePressed() {
    if (Inputs* in = inputs()) {
        in->yAxis = 1.0f;
        // Inputs::Main applies full brake torque while this flag is set, so pressing the throttle
        // clears it.
        in->BreakPress = false;
    }
}
void GameController::RaceRelease() {
    if (Inputs* in = inputs()) in->yAxis = 0.0f;
}
void GameController::ReversePressed() {
    if (Inputs* in = inputs()) {
        in->yAxis = -1.0f;
        in->BreakPress = false;
    }
}
void GameController::ReverseRelease() {
    if (Inputs* in = inputs()) in->yAxis = 0.0f;
}
void GameController::BreakPressed() {
    if (Inputs* in = inputs()) in->BreakPress = true;
}
void GameController::BreakReleased() {
    if (Inputs* in = inputs()) in->BreakPress = false;
}
void GameController::LeftTurn() {
    if (Inputs* in = inputs()) in->xAxis = -1.0f;
}
void GameController::RightTurn() {
    if (Inputs* in = inputs()) in->xAxis = 1.0f;
}
void GameController::Turnreleased() {
    if (Inputs* in = inputs()) in->xAxis = 0.0f;
}
void GameController::resetInputs() {
    if (Inputs* in = inputs()) in->yAxis = 0.0f;
}

void GameController::GetInVehicle() {
    // Both requests share one timer, and update() stops it at exactly 0, so the exact comparison
    // holds. A request during the lock-out is dropped, not queued: get in, and a get-out 2 seconds
    // later is ignored with about 1 second left.
    if (drivingTimer != 0.0f) return;
    driving = true;
    drivingTimer = kDrivingLockout;
}

void GameController::GetOutVehicle() {
    if (drivingTimer != 0.0f) return;
    driving = false;
    drivingTimer = kDrivingLockout;
}

void GameController::Restart() { engine::SceneManager::loadScene(engine::SceneManager::activeScene().buildIndex()); }

void GameController::SetVehicleControls(engine::GameObject* vehicle) {
    engine::VehicleController* c = vehicle ? vehicle->getComponent<engine::VehicleController>() : nullptr;
    if (!c) engine::Log::write("vehicle '" + (vehicle ? vehicle->name : std::string("(none)")) +
                               "' has no vehicle controller");
    // Assigned even when null, so the handlers stop writing to the previous vehicle.
    carControls = c;
}

void GameController::reflect(engine::Reflector<GameController>& r) {
    // PedalKeys finds the on-screen buttons by comparing five of these names, so a rename must be
    // made there too.
    r.op("RacePressed", &GameController::RacePressed)
        .op("RaceRelease", &GameController::RaceRelease)
        .op("ReversePressed", &GameController::ReversePressed)
        .op("ReverseRelease", &GameController::ReverseRelease)
        .op("BreakPressed", &GameController::BreakPressed)
        .op("BreakReleased", &GameController::BreakReleased)
        .op("LeftTurn", &GameController::LeftTurn)
        .op("RightTurn", &GameController::RightTurn)
        .op("Turnreleased", &GameController::Turnreleased)
        .op("resetInputs", &GameController::resetInputs)
        .op("GetInVehicle", &GameController::GetInVehicle)
        .op("GetOutVehicle", &GameController::GetOutVehicle)
        .op("Restart", &GameController::Restart)
        .op("SetVehicleControls", &GameController::SetVehicleControls);
}
