/*
 * Offers the get-out button for the car the player sits in by raising its event every frame with
 * the current answer, and takes it back once when the seat is left or the component is disabled;
 * DriveVehicle sets the seated flag through setSeated.
 */
#include "game/ingame/car_components.hpp"

#include "engine/physics/rigid_body.hpp"
#include "game/core/event_manager.hpp"
#include "game/ingame/game_controller.hpp"

void CarComponents::update() {
    if (!seated_) {
        hideGetOut();
        return;
    }
    auto* rb = gameObject().getComponentInParent<engine::RigidBody>();
    // A car without a body above it counts as standing still, so only takesRequests decides.
    const float speed = rb ? rb->speed() : 0.0f;
    showsGetOut_ = speed <= kGetOutSpeed && GameController::takesRequests();
    EventManager::GetOutTheCarBtnEvent.raise(showsGetOut_);
}

void CarComponents::onDisable() { hideGetOut(); }

void CarComponents::hideGetOut() {
    if (!showsGetOut_) return;
    showsGetOut_ = false;
    EventManager::GetOutTheCarBtnEvent.raise(false);
}

void CarComponents::reflect(engine::Reflector<CarComponents>& r) {
    r.field("handleTrigger", &CarComponents::handleTrigger).required();
    r.field("door", &CarComponents::door).required();
    r.field("sitPoint", &CarComponents::sitPoint).required();
    r.field("DoorTrigger", &CarComponents::DoorTrigger);
    r.field("driving", &CarComponents::driving);
}
