#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/follow_camera.hpp"
#include "engine/render/orbit_camera.hpp"
#include "engine/ui/event_system.hpp"
#include "tests/support/physics_fixture.hpp"
#include "tests/support/test_env.hpp"

using engine::GameObject;
using testing_support::makeBox;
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

// ------------------------------------------------------------------------------------------- walls

namespace {
/// Flat ground at y = 10 (64 m square), a walker standing at (30, 10, 30) facing +z with his camera target
/// 1.6 m up, and a camera trailing it 4 m back and 1.5 m up, clear of walls. Whatever a case adds stands
/// still.
struct Yard {
    TestEnv env;
    GameObject *walker, *head, *cam;
    engine::FollowCamera* follow;
    Yard() {
        auto& s = env.engine().activeScene();
        testing_support::makeTerrain(s);
        walker = s.createObject("Walker");
        walker->transform().setPosition({30, 10, 30});
        walker->addComponent<engine::RigidBody>()->isKinematic = true;
        auto* capsule = walker->addComponent<engine::CapsuleCollider>();
        capsule->setRadius(0.35f);
        capsule->setHeight(1.8f);
        capsule->setCenter({0.0f, 0.9f, 0.0f});
        head = walker->createChild("Head");
        head->transform().setLocalPosition({0, 1.6f, 0});
        cam = s.createObject("Cam");
        cam->addComponent<engine::Camera>();
        follow = cam->addComponent<engine::FollowCamera>();
        follow->target = head;
        follow->distance = 4.0f;
        follow->height = 1.5f;
        follow->avoidWalls = true;
    }
    glm::vec3 eye() const { return cam->transform().position(); }
    /// Nothing solid within the camera's radius (the near plane does not cut into a wall).
    bool clear() const {
        engine::RaycastHit hit;
        return !engine::Physics::sphereCast(eye(), follow->wallRadius * 0.95f, {0, 1, 0}, hit, 1e-3f);
    }
    /// Nothing solid between the camera and the walker's head.
    bool seesHead() const {
        engine::RaycastHit hit;
        const glm::vec3 d = head->transform().position() - eye();
        return !engine::Physics::raycast(eye(), d, hit, glm::length(d)) || hit.gameObject() == walker;
    }
};
}  // namespace

// In the open the camera sits where it is asked to; a wall behind the walker brings it in front of the wall,
// clear of it, still looking at his head from behind.
TEST(FollowCamera, AWallBehindBringsItIn) {
    Yard y;
    y.env.frames(1);
    EXPECT_NEAR(glm::distance(y.eye(), glm::vec3(30, 13.1f, 26)), 0.0f, 1e-3f) << "in the open";
    makeBox(y.env.engine().activeScene(), "Wall", {30, 15, 27.5f}, {10, 10, 1}, 0);  // its face at z = 28
    y.env.frames(1);
    EXPECT_TRUE(y.clear());
    EXPECT_TRUE(y.seesHead());
    EXPECT_GT(y.eye().z, 28.0f + y.follow->wallRadius - 0.01f) << "in front of the wall";
    EXPECT_LT(y.eye().z, 30.0f) << "still behind him";
    EXPECT_FLOAT_EQ(y.follow->lift(), 0.0f) << "two metres are room enough";
}

// A rock at his back, taller than he is, leaves no room behind him: the view rises over the rock and looks
// down at him, clear of it, rather than ending inside it. Stepping away, it settles back down behind him.
TEST(FollowCamera, ARockAtHisBackRaisesTheView) {
    Yard y;
    makeBox(y.env.engine().activeScene(), "Rock", {30, 11.6f, 29.1f}, {3, 3.2f, 1}, 0);  // face 0.4 m behind him
    y.env.frames(1);
    EXPECT_TRUE(y.clear()) << "the camera at " << y.eye().x << ", " << y.eye().y << ", " << y.eye().z;
    EXPECT_TRUE(y.seesHead());
    EXPECT_GT(y.follow->lift(), 0.0f);
    EXPECT_GT(y.eye().y, 13.2f) << "over the rock";
    EXPECT_GT(glm::distance(y.eye(), y.head->transform().position()), y.follow->nearest - 0.01f);
    EXPECT_GT(y.cam->transform().forward().z, 0.0f) << "still looking the way he faces, so up on the stick walks on";

    y.walker->transform().setPosition({30, 10, 36});
    y.env.seconds(3);
    EXPECT_FLOAT_EQ(y.follow->lift(), 0.0f);
    EXPECT_NEAR(glm::distance(y.eye(), glm::vec3(30, 13.1f, 32)), 0.0f, 1e-2f) << "back at its place";
}

// Boxed in (a wall at his back and a roof over him), no view has room: the camera still ends clear of both.
TEST(FollowCamera, BoxedInItStaysClearOfEverything) {
    Yard y;
    auto& s = y.env.engine().activeScene();
    makeBox(s, "Wall", {30, 15, 28.9f}, {10, 10, 1}, 0);
    makeBox(s, "Roof", {30, 12.9f, 30}, {10, 0.2f, 10}, 0);
    y.env.frames(1);
    EXPECT_TRUE(y.clear()) << "the camera at " << y.eye().x << ", " << y.eye().y << ", " << y.eye().z;
    EXPECT_TRUE(y.seesHead());
}

// Following a vehicle from the middle of its body, the camera looks past the vehicle's own shape but never
// stops inside it: backed against a wall, the low view goes up over its roof.
TEST(FollowCamera, BackedAgainstAWallTheViewGoesOverTheRoof) {
    Yard y;
    auto& s = y.env.engine().activeScene();
    GameObject* truck = makeBox(s, "Truck", {30, 11.5f, 40}, {2.5f, 3, 8}, 0);
    truck->addComponent<engine::RigidBody>()->isKinematic = true;
    GameObject* anchor = truck->createChild("Anchor");
    anchor->transform().setLocalPosition({0, 1.0f, -3.0f});
    y.follow->target = anchor;
    y.follow->distance = 10.0f;
    y.follow->height = 0.5f;
    makeBox(s, "Wall", {30, 15, 35.4f}, {10, 10, 0.6f}, 0);  // 0.3 m behind the truck's tail at z = 36
    y.env.frames(1);
    EXPECT_TRUE(y.clear()) << "the camera at " << y.eye().x << ", " << y.eye().y << ", " << y.eye().z;
    EXPECT_GT(y.eye().y, 13.0f + y.follow->wallRadius - 0.01f) << "above the truck's roof";
    EXPECT_GT(y.follow->lift(), 0.0f);
}

// The orbit camera comes in front of the ground it would look up from, and of a wall it would end behind.
TEST(OrbitCamera, ComesInFrontOfTheGroundAndWalls) {
    TestEnv env;
    auto& s = env.engine().activeScene();
    testing_support::makeTerrain(s);  // flat at y = 10
    GameObject* point = s.createObject("Point");
    point->transform().setPosition({30, 11, 30});
    GameObject* cam = s.createObject("Cam");
    cam->addComponent<engine::Camera>();
    auto* orbit = cam->addComponent<engine::OrbitCamera>();
    orbit->TargetLookAt = point;
    orbit->distance = 8.0f;
    orbit->yMinLimit = -30.0f;
    orbit->avoidWalls = true;
    env.frames(1);
    orbit->orbit({0.0f, 10000.0f});  // as low as it goes: 30 degrees under the point, into the ground
    env.frames(1);
    engine::RaycastHit hit;
    EXPECT_FALSE(engine::Physics::sphereCast(cam->transform().position(), 0.28f, {0, 1, 0}, hit, 1e-3f));
    EXPECT_GT(cam->transform().position().y, 10.29f);
    EXPECT_LT(glm::distance(cam->transform().position(), glm::vec3(30, 11, 30)), 8.0f);
    // Level again (looking along +z from 8 m short of the point), then a wall across the way, its near face
    // 3.5 m from the point: the camera stops in front of it, and goes back out once it is gone.
    orbit->orbit({0.0f, -120.0f});
    env.seconds(2);
    EXPECT_NEAR(glm::distance(cam->transform().position(), glm::vec3(30, 11, 22)), 0.0f, 1e-2f);
    GameObject* wall = makeBox(s, "Wall", {30, 11, 26}, {20, 20, 1}, 0);
    env.frames(1);
    EXPECT_NEAR(cam->transform().position().z, 26.5f + orbit->wallRadius, 1e-2f);
    wall->setActive(false);
    env.seconds(2);
    EXPECT_NEAR(glm::distance(cam->transform().position(), glm::vec3(30, 11, 22)), 0.0f, 1e-2f);
}
