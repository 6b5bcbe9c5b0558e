#pragma once
#include "engine/core/game_object.hpp"
#include "engine/core/handle.hpp"
#include "engine/data/reflect.hpp"
#include "engine/physics/wheel_collider.hpp"

namespace engine {

// The vehicle designer's description of a vehicle's wheels, read by its VehicleController. The fields
// after the designer settings are what the controller did in the last physics step.

/// One wheel of a driven axle.
struct WheelInfo {
    Handle<WheelCollider> collider;
    /// The wheel's model, turned and spun to match the wheel.
    Handle<GameObject> visual;
    /// newton metres
    float torque = 0.0f;
    float brakeTorque = 0.0f;
    bool slip = false;

    static void reflect(Reflector<WheelInfo>& r) {
        r.field("collider", &WheelInfo::collider).field("visual", &WheelInfo::visual);
    }
};

/// A pair of wheels that the engine may drive and the steering may turn.
struct AxleInfo {
    WheelInfo leftWheel;
    WheelInfo rightWheel;
    /// The engine drives this axle (all axles are driven while the vehicle's awd flag is set).
    bool motor = true;
    bool steering = false;
    /// Share of the steering angle this axle takes; negative turns it the other way (rear steering).
    float steerCoeff = 1.0f;
    /// newton metres to the axle, revolutions per minute, and whether a wheel slid, in the last step
    float torque = 0.0f;
    float axleRpm = 0.0f;
    bool axleSlip = false;

    static void reflect(Reflector<AxleInfo>& r) {
        r.field("leftWheel", &AxleInfo::leftWheel)
            .field("rightWheel", &AxleInfo::rightWheel)
            .field("motor", &AxleInfo::motor)
            .field("steering", &AxleInfo::steering)
            .field("steerCoeff", &AxleInfo::steerCoeff);
    }
};

/// A wheel that only rolls and brakes (a trailer's, or a truck's dead axle).
struct TrailerWheelInfo {
    Handle<WheelCollider> collider;
    Handle<GameObject> visual;
    /// newton metres in the last step
    float brakeTorque = 0.0f;

    static void reflect(Reflector<TrailerWheelInfo>& r) {
        r.field("collider", &TrailerWheelInfo::collider).field("visual", &TrailerWheelInfo::visual);
    }
};

struct TrailerAxleInfo {
    TrailerWheelInfo leftWheel;
    TrailerWheelInfo rightWheel;

    static void reflect(Reflector<TrailerAxleInfo>& r) {
        r.field("leftWheel", &TrailerAxleInfo::leftWheel).field("rightWheel", &TrailerAxleInfo::rightWheel);
    }
};

}  // namespace engine
