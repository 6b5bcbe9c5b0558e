#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/follow_camera.hpp"
#include "engine/render/orbit_camera.hpp"
#include "engine/ui/event_system.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TestEnv;

namespace {
const char* kScene = R"({"name": "t", "objects": [
  {"name": "Truck", "position": [10, 0, 20], "rotation": [0, 90, 0]},
  {"name": "Cam", "tag": "MainCamera", "components": [
    {"type": "Camera"},
    {"type": "FollowCamera", "target": "Truck", "distance": 8, "height": 3},
    {"type": "OrbitCamera", "enabled": false, "TargetLookAt": "Truck", "distance": 5, "yMaxLimit": 60}]}]})";

glm::vec3 posOf(TestEnv& env, const char* path) { return env.find(path)->transform().position(); }
}  // namespace

TEST(FollowCamera, SitsBehindAndAboveItsTargetAndEasesAfterItTurns) {
    TestEnv env;
    env.loadSceneJson(kScene);
    env.frames(1);
    // The truck faces +x: the camera is 8 m back along -x and 3 m up, looking at the truck.
    EXPECT_NEAR(glm::distance(posOf(env, "Cam"), glm::vec3(2, 3, 20)), 0.0f, 1e-3f);
    const glm::vec3 f = env.find("Cam")->transform().forward();
    EXPECT_NEAR(glm::dot(f, glm::normalize(glm::vec3(8, -3, 0))), 1.0f, 1e-4f);
    EXPECT_EQ(engine::Camera::main(), env.find("Cam")->getComponent<engine::Camera>());

    // The truck turns to face +z: the camera swings round over a few seconds, not at once.
    env.find("Truck")->transform().setEulerAngles({0, 0, 0});
    env.frames(1);
    EXPECT_GT(posOf(env, "Cam").x, 2.0f);
    EXPECT_LT(posOf(env, "Cam").x, 3.0f);
    env.seconds(4);
    EXPECT_NEAR(glm::distance(posOf(env, "Cam"), glm::vec3(10, 3, 12)), 0.0f, 0.05f);

    // A new target is cut to at once.
    auto* follow = env.find("Cam")->getComponent<engine::FollowCamera>();
    env.find("Truck")->transform().setPosition({100, 0, 100});
    follow->target = env.find("Truck");
    follow->snap();
    env.frames(1);
    EXPECT_NEAR(glm::distance(posOf(env, "Cam"), glm::vec3(100, 3, 92)), 0.0f, 1e-3f);
}

TEST(OrbitCamera, TurnsByDragsOnTheWorldWithinItsPitchLimits) {
    TestEnv env;
    env.loadSceneJson(kScene);
    env.frames(1);
    auto* cam = env.find("Cam");
    cam->getComponent<engine::FollowCamera>()->setEnabled(false);
    auto* orbit = cam->getComponent<engine::OrbitCamera>();
    orbit->setEnabled(true);
    const float yaw0 = orbit->yaw();
    env.frames(1);
    EXPECT_NEAR(glm::distance(posOf(env, "Cam"), posOf(env, "Truck")), 5.0f, 1e-3f);

    engine::UIEventSystem::reset();
    engine::UIEventSystem::pointerDown(0, {900, 500});
    engine::UIEventSystem::pointerDrag(0, {1100, 500});  // 200 px right at 0.25 deg/px
    EXPECT_NEAR(orbit->yaw(), yaw0 + 50.0f, 1e-3f);
    engine::UIEventSystem::pointerDrag(0, {1100, -5000});  // far down: the pitch stops at its limit
    EXPECT_FLOAT_EQ(orbit->pitch(), 60.0f);
    engine::UIEventSystem::pointerUp(0, {1100, -5000});
    env.frames(1);
    EXPECT_NEAR(glm::distance(posOf(env, "Cam"), posOf(env, "Truck")), 5.0f, 1e-3f);
    EXPECT_NEAR(posOf(env, "Cam").y, 5.0f * std::sin(glm::radians(60.0f)), 1e-3f);

    // Disabled, it no longer listens.
    orbit->setEnabled(false);
    engine::UIEventSystem::pointerDown(0, {900, 500});
    engine::UIEventSystem::pointerDrag(0, {1100, 500});
    engine::UIEventSystem::pointerUp(0, {1100, 500});
    EXPECT_NEAR(orbit->yaw(), yaw0 + 50.0f, 1e-3f);
}
