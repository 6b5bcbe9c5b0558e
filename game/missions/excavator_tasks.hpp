#pragma once
#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

/// The excavator's body in its missions: the stone pick-up point (the objective), the operations area (the
/// tool panel comes up, the vehicle is held by its brake, the camera goes free), the tunnel (the camera
/// comes down), water (the level fails), and its parking place: it hands over to the dumper truck, stands
/// still for the rest of the level, and the next parking place comes up 2 s later.
class ExcavatorTasks : public engine::Component {
    DELVECRAFT_COMPONENT(ExcavatorTasks)
public:
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;

    /// Child 0 of the active level object: the next parking place once the reached one is gone.
    void ActivateNextParking();

    static void reflect(engine::Reflector<ExcavatorTasks>& r);
};
