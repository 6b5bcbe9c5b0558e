#include "game/ingame/inputs.hpp"

#include <algorithm>

#include "engine/core/application.hpp"
#include "engine/input/input.hpp"
#include "game/core/constants.hpp"
#include "game/ingame/steering_wheel_script.hpp"

using engine::Input;
using engine::KeyCode;

void Inputs::Main(engine::VehicleController& controller) {
    // Off Android the keyboard's (or a pad's) horizontal axis comes first; on Android the steering
    // buttons' last value stays.
    if (engine::Application::platform() != engine::Platform::Android) xAxis = Input::getAxis("Horizontal");
    if (Constants::isSteeringWheel) xAxis = SteeringWheelScript::GetClampedValue();
    else if (Constants::isSteertilt) xAxis = Input::acceleration().x;  // in g: on its side is about full lock

    xAxis = std::clamp(xAxis, -1.0f, 1.0f);
    yAxis = std::clamp(yAxis, -1.0f, 1.0f);
    direction = yAxis > 0 ? 1.0f : (yAxis < 0 ? -1.0f : 0.0f);

    // Held keys flip the flags once per physics step.
    if (Input::getKey(KeyCode::Q)) controller.awd = !controller.awd;
    if (Input::getKey(KeyCode::E)) controller.abs = !controller.abs;

    if (BreakPress) {
        controller.brake = true;
        controller.brakeTorque = controller.maxBrakeTorque;
    } else {
        controller.brake = false;
        controller.brakeTorque = 0.0f;
    }
}
