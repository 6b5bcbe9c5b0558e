#pragma once
#include <glm/glm.hpp>

namespace engine {
class GameObject;
}

/// How far a vehicle's solid parts reach, in its own space (x right, z forward), as a driver knows their
/// vehicle: what meets a stone first, how wide it is.
struct VehicleShape {
    /// metres ahead of the vehicle's origin its front reaches (the drill's bit, the plow's blade)
    float front = 2.0f;
    /// metres behind its origin its back reaches
    float back = 2.0f;
    /// half its width, metres
    float halfWidth = 1.0f;

    static VehicleShape of(const engine::GameObject& vehicle);
};
