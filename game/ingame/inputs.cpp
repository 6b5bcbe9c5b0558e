#include "game/ingame/inputs.hpp"

#include <algorithm>

void Inputs::Main(engine::VehicleController& controller) {
    xAxis = std::clamp(xAxis, -1.0f, 1.0f);
    yAxis = std::clamp(yAxis, -1.0f, 1.0f);
    direction = yAxis > 0 ? 1.0f : (yAxis < 0 ? -1.0f : 0.0f);
    if (BreakPress) {
        controller.brake = true;
        controller.brakeTorque = controller.maxBrakeTorque;
    } else {
        controller.brake = false;
        controller.brakeTorque = 0.0f;
    }
}
