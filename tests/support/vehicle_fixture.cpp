/*
 * Builds a small scene around one vehicle taken from the level file, then reshapes its ground.
 * vehicleSceneJson only produces the document; it has to be loaded before shapeFixtureTerrain,
 * which works on the active terrain and the live "Vehicles" object.
 */
#include "tests/support/vehicle_fixture.hpp"

#include <stdexcept>
#include <vector>

#include "engine/data/scene_files.hpp"
#include "engine/terrain/terrain.hpp"

namespace testing_support {

nlohmann::json vehicleSceneJson(const std::string& vehicleName) {
    const nlohmann::json level =
        engine::SceneFiles::readJson(std::string(DELVECRAFT_TEST_ASSETS) + "/scenes/level.json", "level scene");
    // Stays null until a direct child of "Vehicles" matches; with duplicate names the last one
    // wins.
    nlohmann::json vehicle;
    for (const auto& root : level["objects"])
        if (root["name"] == "Vehicles")
            for (const auto& v : root["children"])
                if (v["name"] == vehicleName) vehicle = v;
    if (vehicle.is_null()) throw std::runtime_error("no vehicle " + vehicleName + " in the level scene");
    // The fixture drives the vehicle alone: its missions' components, which name places of the level, stay
    // behind.
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& c : vehicle["components"])
        if (c["type"] != "EngrCarWorking") kept.push_back(c);
    vehicle["components"] = kept;
    // These fields override the level's values; the vehicle's other fields stay as the level has
    // them.
    vehicle["active"] = true;
    vehicle["tag"] = "Vehicle";
    vehicle["position"] = {100.0, 10.0, 40.0};
    // 401 samples span 400 units, so cells are 400 / 400 = 1 wide. A flatHeight of 0.25 times the
    // height of 40 is 10, the vehicle's y above.
    nlohmann::json terrain = {
        {"name", "Terrain"},
        {"tag", "terrain"},
        {"components",
         {{{"type", "Terrain"},
           {"size", {400.0, 40.0, 400.0}},
           {"heightmapResolution", 401},
           {"alphamapResolution", 64},
           {"flatHeight", 0.25}},
          {{"type", "TerrainCollider"}}}}};
    nlohmann::json controls = {{"name", "GameManager"},
                               {"components", {{{"type", "Constants"}}, {{"type", "GameController"}}}}};
    nlohmann::json vehicles = {{"name", "Vehicles"}, {"children", {vehicle}}};
    return {{"name", "vehicle fixture"}, {"objects", {terrain, vehicles, controls}}};
}

void shapeFixtureTerrain(const VehicleFixture& f) {
    engine::Terrain* t = engine::Terrain::activeTerrain();
    if (!t) throw std::runtime_error("the fixture has no terrain");
    auto& d = *t->terrainData();
    const int res = d.resolution();
    const float cell = d.size().z / static_cast<float>(res - 1);
    std::vector<float> h(static_cast<size_t>(res) * res);
    for (int z = 0; z < res; ++z) {
        const float wz = z * cell;
        float y = f.ground;
        // A negative rampStartZ means no ramp. With ground 10, start 60 and slope 0.1, the row at
        // z = 80 gets 10 + 20 * 0.1 = 12, stored as 12 / 40 = 0.3 of the terrain's height.
        if (f.rampStartZ >= 0 && wz > f.rampStartZ) y += (wz - f.rampStartZ) * f.rampSlope;
        for (int x = 0; x < res; ++x) h[static_cast<size_t>(z) * res + x] = y / d.size().y;
    }
    d.setHeights(0, 0, res, res, h);
    // Vehicles stand on the ground wherever it now is.
    if (engine::GameObject* vehicles = engine::Engine::get().find("Vehicles"))
        for (engine::GameObject* v : vehicles->children()) {
            // Must follow setHeights, so that the sample sees the new ground. Only y changes, to
            // slightly above the surface: ground at 10 gives 10.05.
            glm::vec3 p = v->transform().position();
            p.y = t->sampleHeight(p) + 0.05f;
            v->transform().setPosition(p);
        }
}

}  // namespace testing_support
