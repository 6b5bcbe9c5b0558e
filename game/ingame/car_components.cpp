/*
 * Each frame this looks up the rigid body on the car's object or its parents and raises the
 * get-out button event with whether its speed is at most kGetOutSpeed.
 */
#include "game/ingame/car_components.hpp"

#include "engine/physics/rigid_body.hpp"
#include "game/core/event_manager.hpp"

void CarComponents::update() {
    auto* rb = gameObject().getComponentInParent<engine::RigidBody>();
    // Without a body the speed counts as 0, so the event is raised with true.
    const float speed = rb ? rb->speed() : 0.0f;
    EventManager::GetOutTheCarBtnEvent.raise(speed <= kGetOutSpeed);
}

void CarComponents::reflect(engine::Reflector<CarComponents>& r) {
    r.field("handleTrigger", &CarComponents::handleTrigger).required();
    r.field("door", &CarComponents::door).required();
    r.field("sitPoint", &CarComponents::sitPoint).required();
    r.field("DoorTrigger", &CarComponents::DoorTrigger);
    r.field("driving", &CarComponents::driving);
}
