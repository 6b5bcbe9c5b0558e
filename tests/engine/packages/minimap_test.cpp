#include <gtest/gtest.h>

#include "engine/data/key_value_store.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/ui_view.hpp"
#include "engine/terrain/terrain.hpp"

#include <map>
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

// On screen the minimap's element shows a top-down view of the scene (drawn into a picture of its own)
// inside a frame of its image, turned so that the target's heading is up, with the markers of the items
// around where they lie on it.
TEST(MiniMap, ShowsATopDownViewWithTheMarkersWhereTheItemsLie) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Map", "components": [
          {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
           "anchoredPosition": [20, -20], "sizeDelta": [300, 300]},
          {"type": "Image", "color": "#203040"}, {"type": "MiniMapController", "cameraHeight": 50}]}]},
      {"name": "Car", "position": [100, 10, 100], "rotation": [0, 90, 0], "children": [
        {"name": "Marker", "components": [{"type": "MapItem", "icon": "vehicle", "color": "#00ff00"}]}]},
      {"name": "Ahead", "position": [125, 0, 100], "components": [{"type": "MapItem", "icon": "target"}]},
      {"name": "Left", "position": [100, 0, 120], "components": [{"type": "MapItem", "icon": "flag"}]},
      {"name": "Away", "position": [400, 0, 400], "components": [{"type": "MapItem"}]}]})");
    auto* map = env.find("Canvas/Map")->getComponent<engine::MiniMapController>();
    map->setTarget(env.find("Car"));
    env.frames(1);

    const engine::FrameDraw f = engine::RenderSystem::gather({1920, 1080}, {});
    ASSERT_EQ(f.targets.size(), 1u) << "the map's view is drawn into a picture of its own";
    const engine::CameraView& cam = f.targets[0].pass.camera;
    // Straight down from above the car.
    EXPECT_NEAR(cam.position.x, 100.0f, 1e-3f);
    EXPECT_NEAR(cam.position.z, 100.0f, 1e-3f);
    EXPECT_GT(cam.position.y, 100.0f);

    // The image (the frame), the picture inside it, then the markers over it.
    const engine::Rect element{20, 1080 - 320, 300, 300};
    const engine::Rect pic = engine::UIView::pictureRect(element);
    std::vector<const engine::UIQuad*> after;
    for (size_t i = 0; i < f.ui.size(); ++i)
        if (f.ui[i].texture == engine::UITextureKind::Target) {
            const engine::UIQuad& q = f.ui[i];
            EXPECT_EQ(q.target, 0);
            EXPECT_EQ(q.corners[0], pic.min());
            EXPECT_EQ(q.corners[2], pic.max());
            EXPECT_GT(pic.x, element.x);
            // The car's heading (+x) at the top of what the element shows: 25 m ahead lies half way from
            // the middle to the top edge of a view 50 m each way.
            ASSERT_TRUE(q.cornerUVs);
            const glm::vec2 middle = (q.uvs[0] + q.uvs[1] + q.uvs[2] + q.uvs[3]) * 0.25f;
            const glm::vec2 top = (q.uvs[1] + q.uvs[2]) * 0.5f;
            const glm::vec4 ahead = cam.proj * cam.view * glm::vec4(125, 0, 100, 1);
            const glm::vec2 onPicture = glm::vec2(ahead) / ahead.w * 0.5f + 0.5f;
            EXPECT_NEAR(glm::distance(onPicture, (middle + top) * 0.5f), 0.0f, 1e-4f);
            const glm::vec4 car = cam.proj * cam.view * glm::vec4(100, 10, 100, 1);
            EXPECT_NEAR(glm::distance(glm::vec2(car) / car.w * 0.5f + 0.5f, middle), 0.0f, 1e-4f);
            for (size_t j = i + 1; j < f.ui.size(); ++j)
                after.push_back(&f.ui[j]);
        }
    ASSERT_EQ(after.size(), 3u) << "the car's arrow, the place ahead and the one to its left; not the far one";
    auto centre = [](const engine::UIQuad& q) { return (q.corners[0] + q.corners[2]) * 0.5f; };
    const float perMetre = pic.height * 0.5f / 50.0f;
    std::map<std::string, glm::vec2> at;
    for (const engine::UIQuad* q : after)
        at[q->sprite] = centre(*q) - pic.center();
    EXPECT_NEAR(glm::distance(at["vehicle"], {0, 0}), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(at["target"], {0, 25 * perMetre}), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(at["circle"], {-20 * perMetre, 0}), 0.0f, 1e-3f) << "an unknown icon is a dot";
    // The car's arrow points up the map, since the map turns with it.
    const engine::UIQuad& arrow = *after[0];
    EXPECT_EQ(arrow.sprite, "vehicle");
    EXPECT_NEAR(arrow.corners[1].x, arrow.corners[0].x, 1e-3f);
    EXPECT_GT(arrow.corners[1].y, arrow.corners[0].y);
}

namespace {
/// A renderer that still holds every picture it is asked about.
struct HoldingRenderer : engine::NullRenderer {
    bool holdsPicture(std::uint64_t, std::uint64_t, glm::ivec2) const override { return true; }
};
}  // namespace

// The map's picture is kept while the car moves a little and turns (what the element shows slides and turns
// over it), and drawn again when the car has gone far enough, the zoom changed, the ground was dug, or half
// a second went by.
TEST(MiniMap, KeepsItsPictureUntilTheViewMovesFarOrTheGroundChanges) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "Map", "components": [
          {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
           "anchoredPosition": [20, -20], "sizeDelta": [200, 200]},
          {"type": "Image"}, {"type": "MiniMapController", "cameraHeight": 50}]}]},
      {"name": "Ground", "components": [{"type": "Terrain", "size": [40, 10, 40], "heightmapResolution": 33}]},
      {"name": "Car", "position": [10, 0, 10]}]})");
    auto* map = env.find("Canvas/Map")->getComponent<engine::MiniMapController>();
    map->setTarget(env.find("Car"));
    env.frames(1);
    HoldingRenderer holds;
    auto picture = [&] {
        const engine::FrameDraw f = engine::RenderSystem::gather({1280, 720}, {}, nullptr, &holds);
        EXPECT_EQ(f.targets.size(), 1u);
        return f.targets.empty() ? engine::TargetPass{} : f.targets[0];
    };
    const engine::TargetPass first = picture();
    EXPECT_NE(first.key, 0u);
    EXPECT_TRUE(first.kept) << "a renderer that holds the picture is not sent it again";
    EXPECT_TRUE(first.pass.opaque.empty() && !first.pass.terrain);
    // The picture inside the element's frame is 188 px high for 100 m: 24 px is about 13 m.
    env.find("Car")->transform().setPosition({18, 0, 10});
    env.find("Car")->transform().setRotation(engine::Transform::fromEuler({0, 40, 0}));
    env.frames(1);
    EXPECT_EQ(picture().version, first.version) << "8 m and a turn: the same picture";
    env.find("Car")->transform().setPosition({24, 0, 10});
    env.frames(1);
    const engine::TargetPass moved = picture();
    EXPECT_GT(moved.version, first.version) << "14 m away: drawn again";

    map->zoomOut();
    EXPECT_GT(picture().version, moved.version) << "zoomed out";
    const std::uint64_t zoomed = picture().version;

    env.frames(engine::MiniMapController::kGroundFrames);
    EXPECT_EQ(picture().version, zoomed);
    auto terrain = env.find("Ground")->getComponent<engine::Terrain>()->terrainData();
    terrain->setHeights(4, 4, 1, 1, std::vector<float>{0.5f});
    EXPECT_GT(picture().version, zoomed) << "dug";
    const std::uint64_t dug = picture().version;

    env.frames(engine::MiniMapController::kRefreshFrames - 1);
    EXPECT_EQ(picture().version, dug);
    env.frames(1);
    EXPECT_GT(picture().version, dug) << "what moves on the ground shows within half a second";
}

// The full-screen map's camera draws the items meant for it over its picture, where it sees them, while
// it is the camera on screen.
TEST(MapMarkers, MarkTheFullMapWhileItsCameraIsOnScreen) {
    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]},
      {"name": "MapCam", "active": false, "position": [0, 100, 0], "rotation": [90, 0, 0], "components": [
        {"type": "Camera", "orthographic": true, "orthographicSize": 50, "depth": 1}, {"type": "MapMarkers"}]},
      {"name": "North", "position": [0, 0, 25], "components": [{"type": "MapItem", "icon": "target", "size": 30}]},
      {"name": "East", "position": [25, 0, 0], "rotation": [0, 90, 0],
       "components": [{"type": "MapItem", "icon": "vehicle"}]},
      {"name": "MiniOnly", "position": [0, 0, -25], "components": [{"type": "MapItem", "showOnFullMap": false}]},
      {"name": "Outside", "position": [500, 0, 0], "components": [{"type": "MapItem"}]}]})");
    const engine::CameraSource cams = engine::activeCameraViews;
    auto markers = [&] {
        std::vector<engine::UIQuad> out;
        for (const auto& q : engine::RenderSystem::gather({1000, 1000}, cams).ui)
            if (q.texture == engine::UITextureKind::Sprite) out.push_back(q);
        return out;
    };
    EXPECT_TRUE(markers().empty()) << "the map is closed";
    env.find("MapCam")->setActive(true);
    const auto m = markers();
    ASSERT_EQ(m.size(), 2u);
    auto centre = [](const engine::UIQuad& q) { return (q.corners[0] + q.corners[2]) * 0.5f; };
    // 50 m each way on a 1000-pixel square: 10 pixels a metre, north up.
    EXPECT_NEAR(glm::distance(centre(m[0]), {500, 750}), 0.0f, 0.01f);
    EXPECT_NEAR(m[0].corners[2].x - m[0].corners[0].x, 30.0f * 1000.0f / 1080.0f, 0.01f);
    EXPECT_NEAR(glm::distance(centre(m[1]), {750, 500}), 0.0f, 0.01f);
    // The vehicle faces east: its arrow (up the picture unturned) points right.
    const glm::vec2 up = m[1].corners[1] - m[1].corners[0];
    EXPECT_GT(up.x, 0.0f);
    EXPECT_NEAR(up.y, 0.0f, 1e-3f);
}
