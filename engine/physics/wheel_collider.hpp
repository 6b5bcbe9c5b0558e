#pragma once
#include <glm/glm.hpp>

#include "engine/core/component.hpp"
#include "engine/data/reflect.hpp"

namespace engine {

/// One wheel of a vehicle: where it hangs (its object's position under the vehicle), its size and its
/// suspension. It is not a collider of its own: the vehicle controller casts a ray down from it to find
/// the ground, and writes back what the wheel is doing.
class WheelCollider : public Component {
    DELVECRAFT_COMPONENT(WheelCollider)
public:
    /// metres
    float radius = 0.4f;
    /// Suspension travel at rest, metres from the wheel's object down to the wheel's centre.
    float suspensionDistance = 0.3f;
    /// Spring stiffness per kilogram of vehicle (the same value suits a car and a truck); newtons per
    /// metre per kilogram.
    float suspensionSpring = 30.0f;
    /// Share of critical damping (0 none, 1 no bounce).
    float suspensionDamper = 0.4f;
    /// Grip: the largest friction force as a share of the load on the wheel.
    float friction = 1.2f;

    // Written by the vehicle controller every physics step.
    bool isGrounded = false;
    /// revolutions per minute, positive rolling forward
    float rpm = 0.0f;
    /// degrees, positive to the right
    float steerAngle = 0.0f;
    /// newton metres, as applied in the last step
    float motorTorque = 0.0f;
    float brakeTorque = 0.0f;
    /// The wheel slides (its grip is used up).
    bool slipping = false;

    static void reflect(Reflector<WheelCollider>& r) {
        r.field("radius", &WheelCollider::radius)
            .field("suspensionDistance", &WheelCollider::suspensionDistance)
            .field("suspensionSpring", &WheelCollider::suspensionSpring)
            .field("suspensionDamper", &WheelCollider::suspensionDamper)
            .field("friction", &WheelCollider::friction);
    }
};

}  // namespace engine
