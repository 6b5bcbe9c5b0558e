#pragma once
// A fixture scene with one of the level's real vehicles (as the level scene file configures it) on a
// terrain of its own, flat or with a ramp, and the driving controls.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/engine.hpp"

namespace testing_support {

struct VehicleFixture {
    /// metres: the ground's height, and where a ramp starts (along +z) and how steep it is (rise per metre)
    float ground = 10.0f;
    float rampStartZ = -1.0f;
    float rampSlope = 0.0f;
};

/// The scene document: "Terrain" (400 m square, 1 m cells, corner at the origin), "Vehicles/<name>"
/// active, tagged "Vehicle", at (100, 10, 40) facing +z, and "GameManager" with the Constants and
/// GameController components.
nlohmann::json vehicleSceneJson(const std::string& vehicleName);
/// Shapes the terrain of a loaded fixture scene and stands its vehicles on it.
void shapeFixtureTerrain(const VehicleFixture& f);

}  // namespace testing_support
