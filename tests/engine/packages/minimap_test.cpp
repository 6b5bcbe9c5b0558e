#include <gtest/gtest.h>

#include "engine/data/key_value_store.hpp"
#include "engine/packages/minimap.hpp"
#include "tests/support/test_env.hpp"

using engine::MapItem;
using testing_support::TestEnv;

namespace {
const char* kScene = R"({"name": "t", "objects": [
  {"name": "Map", "components": [{"type": "MiniMapController", "cameraHeight": 50}]},
  {"name": "Car", "position": [0, 0, 0]},
  {"name": "Near", "position": [10, 0, 0], "components": [{"type": "MapItem"}]},
  {"name": "Far", "position": [300, 0, 0], "components": [{"type": "MapItem"}]},
  {"name": "Hidden", "active": false, "position": [5, 0, 0], "components": [{"type": "MapItem"}]}]})";

std::vector<std::string> names(const std::vector<MapItem*>& items) {
    std::vector<std::string> out;
    for (auto* m : items) out.push_back(m->gameObject().name);
    return out;
}
}  // namespace

TEST(MiniMap, FollowsItsTargetFromTheNextFrameAndShowsTheItemsAround) {
    TestEnv env;
    env.loadSceneJson(kScene);
    auto* map = env.find("Map")->getComponent<engine::MiniMapController>();
    env.frames(1);
    map->setTarget(env.find("Car"));
    EXPECT_EQ(map->centre(), glm::vec2(0, 0));
    env.find("Car")->transform().setPosition({280, 0, 0});
    env.frames(1);
    EXPECT_EQ(map->centre(), glm::vec2(280, 0));
    EXPECT_EQ(names(map->itemsInView()), std::vector<std::string>{"Far"});
    env.find("Car")->transform().setPosition({0, 0, 0});
    env.frames(1);
    EXPECT_EQ(names(map->itemsInView()), std::vector<std::string>{"Near"});
    // Activating an object puts its marker on the map.
    env.find("Hidden")->setActive(true);
    EXPECT_EQ(names(map->itemsInView()), (std::vector<std::string>{"Hidden", "Near"}));
}

TEST(MiniMap, RemovingAnItemTakesItOffAtOnce) {
    TestEnv env;
    env.loadSceneJson(kScene);
    env.frames(1);
    auto* near = env.find("Near")->getComponent<MapItem>();
    near->removeItem();
    EXPECT_EQ(names(MapItem::shown()), std::vector<std::string>{"Far"}) << "gone before the frame ends";
    env.find("Near")->setActive(false);
    env.find("Near")->setActive(true);
    env.frames(1);
    EXPECT_EQ(names(MapItem::shown()), std::vector<std::string>{"Far"});
    EXPECT_FALSE(env.find("Near")->getComponent<MapItem>()) << "the component is destroyed at the frame's end";
}

TEST(MiniMap, ZoomIsKeptInTheSaveStoreWithinItsLimits) {
    TestEnv env;
    env.loadSceneJson(kScene);
    auto* map = env.find("Map")->getComponent<engine::MiniMapController>();
    EXPECT_FALSE(env.store().hasKey(engine::MiniMapController::kHeightKey)) << "nothing stored until a zoom";
    map->zoomIn();
    EXPECT_FLOAT_EQ(map->cameraHeight, 40.0f);
    for (int i = 0; i < 5; ++i) map->zoomIn();
    EXPECT_FLOAT_EQ(map->cameraHeight, 30.0f);
    EXPECT_FLOAT_EQ(env.store().getFloat(engine::MiniMapController::kHeightKey), 30.0f);
    env.loadSceneJson(kScene);
    EXPECT_FLOAT_EQ(env.find("Map")->getComponent<engine::MiniMapController>()->cameraHeight, 30.0f);
}
