/*
 * Measures a vehicle by carrying the corners of its solid box colliders into the vehicle's own
 * space and keeping the farthest reach ahead, behind and sideways.
 */
#include "game/aids/vehicle_shape.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/game_object.hpp"
#include "engine/physics/collider.hpp"

VehicleShape VehicleShape::of(const engine::GameObject& vehicle) {
    std::vector<engine::BoxCollider*> boxes;
    vehicle.getComponentsInChildren(boxes, false);
    const glm::mat4 toVehicle = glm::inverse(vehicle.transform().localToWorld());
    // Starting at zero keeps each reach from going negative, even when all the boxes lie ahead of
    // the origin.
    VehicleShape s{0.0f, 0.0f, 0.0f};
    bool any = false;
    for (const engine::BoxCollider* b : boxes) {
        if (b->isTrigger()) continue;
        const glm::mat4 m = toVehicle * b->transform().localToWorld();
        const glm::vec3 half = b->size() * 0.5f;
        // The bits of i choose the corner's signs: i = 5 gives +x, -y, +z.
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner = b->center() + glm::vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                            i & 4 ? half.z : -half.z);
            const glm::vec3 p(m * glm::vec4(corner, 1.0f));
            s.front = std::max(s.front, p.z);
            s.back = std::max(s.back, -p.z);
            s.halfWidth = std::max(s.halfWidth, std::abs(p.x));
            any = true;
        }
    }
    // Without a solid box the header's defaults stand in for zeros.
    return any ? s : VehicleShape{};
}
