#pragma once
#include "engine/packages/vehicle_controller.hpp"

/// The input block of one vehicle: what the pedals, the steering and the brake ask for. Its vehicle's
/// controller samples it every physics step through Main().
class Inputs : public engine::VehicleInputBlock {
public:
    /// steering, -1 full left .. 1 full right
    float xAxis = 0.0f;
    /// throttle, -1 full reverse .. 1 full forward
    float yAxis = 0.0f;
    /// 1 forward, -1 reverse, 0 none
    float direction = 0.0f;
    bool BreakPress = false;

    void Main(engine::VehicleController& controller);

    void sample(engine::VehicleController& c) override { Main(c); }
    float steerInput() const override { return xAxis; }
    float throttleInput() const override { return yAxis; }
    float directionInput() const override { return direction; }
};
