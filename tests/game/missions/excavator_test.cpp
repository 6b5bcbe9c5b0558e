// The excavator's missions: the arm from the sticks (dead zone, limits, the phone without a finger, the
// excavator nobody drives), the bucket's dig point, sand and pours, the body's mission triggers in the
// real level scene, and the tracks.
#include <gtest/gtest.h>

#include "engine/core/application.hpp"
#include "engine/input/input.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/physics/collider.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "engine/render/follow_camera.hpp"
#include "engine/render/orbit_camera.hpp"
#include "engine/render/material.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/ingame/camera_controler.hpp"
#include "game/ingame/inputs.hpp"
#include "game/missions/excavator_diging.hpp"
#include "game/missions/excavator_tools_working.hpp"
#include "tests/game/missions/work_fixture.hpp"

using engine::GameObject;
using engine::Input;
using testing_support::Raises;
using testing_support::TestEnv;
using testing_support::WorkLevel;

namespace {
// ------------------------------------------------------------------------------------------------ the arm

/// An excavator reduced to its arm: a turntable carrying the three tilting joints.
struct Arm {
    TestEnv env;
    GameObject *base, *big, *small, *scoop;
    explicit Arm(const char* tag = "Vehicle") {
        env.loadSceneJson(std::string(R"({"name": "arm", "objects": [{"name": "Excavator", "tag": ")") + tag +
                          R"(", "components": [{"type": "ExcavatorToolsWorking", "baseRotate": "Excavator/Base",
              "bigArm": "Excavator/Base/Big", "smallArm": "Excavator/Base/Small", "scoopTool": "Excavator/Base/Scoop"}],
            "children": [{"name": "Base", "children": [{"name": "Big"}, {"name": "Small"}, {"name": "Scoop"}]}]}]})");
        base = env.find("Excavator/Base");
        big = env.find("Excavator/Base/Big");
        small = env.find("Excavator/Base/Small");
        scoop = env.find("Excavator/Base/Scoop");
        env.frames(1);
    }
    static float z(GameObject* j) { return j->transform().localEulerAngles().z; }
    static void set(GameObject* j, float degrees) { j->transform().setLocalEulerAngles({0.0f, 0.0f, degrees}); }
    /// One frame of `dt` seconds with an axis held.
    void step(const char* axis, float value, double dt) {
        Input::setAxis(axis, value);
        env.engine().runFrames(1, dt);
        Input::setAxis(axis, 0.0f);
    }
};

struct AxisCase {
    const char* axis;
    float value;
    /// degrees the joint moves in 0.1 s at the default 25 degrees a second
    float moved;
};
class ArmAxes : public ::testing::TestWithParam<AxisCase> {};

// Below half deflection nothing moves; from there on the value itself scales the speed. The turntable
// ("Horizontal1") as much as the tilting joints.
TEST_P(ArmAxes, MoveTheirJointFromHalfDeflection) {
    const AxisCase& c = GetParam();
    Arm a;
    const std::string axis = c.axis;
    GameObject* joint = axis == "Vertical1"     ? a.big
                        : axis == "Vertical"    ? a.small
                        : axis == "Horizontal1" ? a.base
                                                : a.scoop;
    Arm::set(joint, 20.0f);
    a.step(c.axis, c.value, 0.1);
    EXPECT_NEAR(Arm::z(joint), 20.0f + c.moved, 1e-3f);
}
INSTANTIATE_TEST_SUITE_P(Arm, ArmAxes,
                         ::testing::Values(AxisCase{"Vertical1", 0.4f, 0.0f}, AxisCase{"Vertical1", -0.4f, 0.0f},
                                           AxisCase{"Vertical1", 0.5f, 1.25f}, AxisCase{"Vertical1", 1.0f, 2.5f},
                                           AxisCase{"Vertical1", -0.5f, -1.25f}, AxisCase{"Vertical", 0.49f, 0.0f},
                                           AxisCase{"Vertical", -1.0f, -2.5f}, AxisCase{"Horizontal", 0.75f, 1.875f},
                                           AxisCase{"Horizontal", -0.45f, 0.0f}, AxisCase{"Horizontal1", 0.4f, 0.0f},
                                           AxisCase{"Horizontal1", -0.49f, 0.0f}, AxisCase{"Horizontal1", 0.5f, 1.25f},
                                           AxisCase{"Horizontal1", -1.0f, -2.5f}));

// Each tilting joint stops at its limit: the big arm at 55 (54 + 2.5 ends at 55, not 56.5), the small arm
// at 118, the bucket at 125, and all of them at 0.
TEST(Arm, JointsStopAtTheirLimits) {
    struct Limit {
        const char* axis;
        float from, value, to;
    };
    for (const Limit& l : {Limit{"Vertical1", 54.0f, 1.0f, 55.0f}, Limit{"Vertical", 117.0f, 1.0f, 118.0f},
                           Limit{"Horizontal", 124.0f, 1.0f, 125.0f}, Limit{"Vertical1", 1.0f, -1.0f, 0.0f},
                           Limit{"Horizontal", 0.5f, -0.6f, 0.0f}}) {
        Arm a;
        GameObject* joint = std::string(l.axis) == "Vertical1" ? a.big : std::string(l.axis) == "Vertical" ? a.small : a.scoop;
        Arm::set(joint, l.from);
        a.step(l.axis, l.value, 0.1);
        EXPECT_NEAR(Arm::z(joint), l.to, 1e-3f) << l.axis << " from " << l.from;
        const glm::vec3 e = joint->transform().localEulerAngles();
        EXPECT_NEAR(e.x, 0.0f, 1e-3f);
        EXPECT_NEAR(e.y, 0.0f, 1e-3f);
    }
}

// The turntable turns about its own z without a limit: round past a full turn and on.
TEST(Arm, TheTurntableTurnsWithoutALimit) {
    Arm a;
    for (int i = 0; i < 150; ++i) a.step("Horizontal1", 1.0f, 0.1);  // 375 degrees
    const glm::quat expected = engine::Transform::fromEuler({0.0f, 0.0f, 15.0f});
    EXPECT_NEAR(std::abs(glm::dot(a.base->transform().localRotation(), expected)), 1.0f, 1e-4f);
}

// The scoop is up from 0 to 80 degrees inclusive.
TEST(Arm, TheScoopIsUpToEightyDegrees) {
    for (auto [angle, up] : {std::pair{0.0f, true}, std::pair{80.0f, true}, std::pair{80.5f, false}, std::pair{125.0f, false}}) {
        Arm a;
        ExcavatorToolsWorking::isShovelUp = !up;
        Arm::set(a.scoop, angle);
        a.env.frames(1);
        EXPECT_EQ(ExcavatorToolsWorking::isShovelUp, up) << angle;
    }
}

// On a phone with no finger on the screen the sticks move nothing, but the scoop's state still follows it;
// a finger on the screen brings the sticks back.
TEST(Arm, OnAPhoneWithoutAFingerNothingMovesButTheScoopIsWatched) {
    Arm a;
    engine::Application::setPlatform(engine::Platform::Android);
    Input::setTouchCount(0);
    Arm::set(a.big, 20.0f);
    Arm::set(a.scoop, 90.0f);
    ExcavatorToolsWorking::isShovelUp = true;
    a.step("Vertical1", 1.0f, 0.1);
    EXPECT_NEAR(Arm::z(a.big), 20.0f, 1e-4f);
    EXPECT_FALSE(ExcavatorToolsWorking::isShovelUp);
    Input::setTouchCount(1);
    a.step("Vertical1", 1.0f, 0.1);
    EXPECT_NEAR(Arm::z(a.big), 22.5f, 1e-3f);
    Input::setTouchCount(0);
    engine::Application::setPlatform(engine::Platform::Desktop);
}

// An excavator nobody drives ignores its sticks and leaves the scoop's state as it was.
TEST(Arm, NotTheDrivenVehicleItDoesNothing) {
    Arm a("Untagged");
    Arm::set(a.big, 20.0f);
    Arm::set(a.scoop, 100.0f);
    ExcavatorToolsWorking::isShovelUp = true;
    a.step("Vertical1", 1.0f, 0.1);
    EXPECT_NEAR(Arm::z(a.big), 20.0f, 1e-4f);
    EXPECT_TRUE(ExcavatorToolsWorking::isShovelUp);
}

// ------------------------------------------------------------------------------------------------ the bucket

/// A bucket over a flat terrain (10 m up) beside the dumper's loading trigger, its children in the order
/// the bucket needs: the pouring effect, the collider group, the sand.
struct Bucket {
    TestEnv env;
    GameObject *bucket, *particles, *sand, *wall;
    ExcavatorDiging* diging;
    Bucket() {
        env.loadSceneJson(R"({"name": "bucket", "objects": [
            {"name": "Terrain", "tag": "terrain", "components": [
              {"type": "Terrain", "size": [64, 20, 64], "heightmapResolution": 65, "alphamapResolution": 64,
               "flatHeight": 0.5}, {"type": "TerrainCollider"}]},
            {"name": "Truck", "tag": "dumpertrigger", "position": [10, 12, 10], "components": [
              {"type": "BoxCollider", "isTrigger": true, "size": [4, 4, 4]}]},
            {"name": "Bucket", "position": [40, 13, 40], "components": [
              {"type": "RigidBody", "isKinematic": true},
              {"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]},
              {"type": "ExcavatorDiging"}],
             "children": [{"name": "Particles", "active": false},
                          {"name": "Colliders", "children": [
                            {"name": "Floor", "position": [0, -0.6, 0], "components": [{"type": "BoxCollider", "size": [1, 0.1, 1]}]},
                            {"name": "Wall", "position": [0.5, 0, 0], "components": [{"type": "BoxCollider", "size": [0.1, 1, 1]}]}]},
                          {"name": "Sand", "active": false}]}]})");
        bucket = env.find("Bucket");
        particles = env.find("Bucket/Particles");
        sand = env.find("Bucket/Sand");
        wall = env.find("Bucket/Colliders/Wall");
        diging = bucket->getComponent<ExcavatorDiging>();
        env.frames(1);
    }
    void at(const glm::vec3& p) { bucket->transform().setPosition(p); }
    bool wallIsTrigger() const { return wall->getComponent<engine::BoxCollider>()->isTrigger(); }
};

// Under the ground the upward ray meets the terrain: the dig point, the digging flag, a scoop of sand when
// the scoop is up, and the walls turned to triggers so that the bucket sinks in; out of the ground again,
// solid walls and no digging.
TEST(Bucket, InTheGroundItDigsAndTakesSand) {
    Bucket b;
    EXPECT_EQ(b.diging->particles.get(), b.particles) << "children by index";
    EXPECT_FALSE(ExcavatorDiging::isdigg);
    ExcavatorToolsWorking::isShovelUp = false;
    b.at({30.0f, 9.0f, 20.0f});
    b.env.frames(2);
    EXPECT_TRUE(ExcavatorDiging::isdigg);
    EXPECT_NEAR(ExcavatorDiging::hitPoint.x, 30.0f, 1e-3f);
    EXPECT_NEAR(ExcavatorDiging::hitPoint.y, 10.0f, 1e-2f);
    EXPECT_NEAR(ExcavatorDiging::hitPoint.z, 20.0f, 1e-3f);
    EXPECT_FALSE(b.sand->activeSelf()) << "the scoop is down: nothing taken";
    EXPECT_TRUE(b.wallIsTrigger());
    ExcavatorToolsWorking::isShovelUp = true;
    b.env.frames(1);
    EXPECT_TRUE(b.sand->activeSelf());
    b.at({30.0f, 12.0f, 20.0f});
    b.env.frames(2);
    EXPECT_FALSE(ExcavatorDiging::isdigg);
    EXPECT_FALSE(b.wallIsTrigger());
    EXPECT_TRUE(b.sand->activeSelf()) << "a load stays while the scoop is up";
}

// Held open over the truck for seconds, a load pours once; the next pour counts only after the bucket
// has been emptied (2 s after it tipped, and by every call queued meanwhile) and filled again.
TEST(Bucket, OnePourPerLoadOverTheTruck) {
    Bucket b;
    LevelManager::totalTasks = 100;
    Raises<> fills(EventManager::fillUpDumperSandEvent);
    b.at({10.0f, 12.0f, 10.0f});
    b.sand->setActive(true);
    ExcavatorToolsWorking::isShovelUp = false;
    b.env.seconds(1.0);
    EXPECT_EQ(LevelManager::excavatorTasks, 1);
    EXPECT_EQ(fills.count, 1);
    EXPECT_TRUE(b.particles->activeSelf());
    b.env.seconds(4.0);
    EXPECT_EQ(LevelManager::excavatorTasks, 1) << "one pour, however long it is held open";
    EXPECT_FALSE(b.sand->activeSelf());
    EXPECT_FALSE(b.diging->fillingSand);
    // Filled again (up, a load), then tipped over the truck: a second pour.
    ExcavatorToolsWorking::isShovelUp = true;
    b.sand->setActive(true);
    b.env.frames(2);
    ExcavatorToolsWorking::isShovelUp = false;
    b.env.seconds(0.5);
    EXPECT_EQ(LevelManager::excavatorTasks, 2);
    EXPECT_EQ(fills.count, 2);
}

// Tipped open away from the truck, the load pours out (the effect shows) and is gone 2 s later; nothing
// counts.
TEST(Bucket, APourOutsideTheTruckEmptiesTheBucketAndCountsNothing) {
    Bucket b;
    Raises<> fills(EventManager::fillUpDumperSandEvent);
    b.sand->setActive(true);
    ExcavatorToolsWorking::isShovelUp = false;
    b.env.seconds(1.0);
    EXPECT_TRUE(b.particles->activeSelf());
    EXPECT_TRUE(b.sand->activeSelf());
    b.env.seconds(1.1);
    EXPECT_FALSE(b.sand->activeSelf());
    EXPECT_FALSE(b.particles->activeSelf());
    EXPECT_EQ(LevelManager::excavatorTasks, 0);
    EXPECT_EQ(fills.count, 0);
}

// The pour that brings the excavator's and the dumper's tasks to the level's total completes it 3 s later.
TEST(Bucket, TheLastPourCompletesTheLevelThreeSecondsLater) {
    Bucket b;
    LevelManager::totalTasks = 3;
    LevelManager::dumperTasks = 2;
    Raises<> complete(EventManager::GameCompleteEvent);
    b.at({10.0f, 12.0f, 10.0f});
    b.sand->setActive(true);
    ExcavatorToolsWorking::isShovelUp = false;
    const double t0 = b.env.engine().gameTime();
    b.env.seconds(2.9);
    EXPECT_EQ(complete.count, 0);
    b.env.seconds(0.3);
    ASSERT_EQ(complete.count, 1);
    EXPECT_NEAR(complete.lastTime - t0, 3.0, 0.05);
}

// ---------------------------------------------------------------------------- the body's mission triggers

// Level 8's parking chain: the excavator's parking place (child 0) hands over to the dumper truck, the
// excavator stands still and untagged for good, and the next parking place (then child 0) comes up 2 s later.
TEST(ExcavatorMissions, ParkingHandsOverToTheTruckAndBringsUpTheNextPlace) {
    WorkLevel l(8);
    const std::string park = l.level() + "ExcavatorParking", next = l.level() + "DumperParking";
    l.find(park)->setActive(true);
    l.find(std::string(WorkLevel::kBody) + "/UpperCollider")->setActive(true);
    LevelManager::isChangePos = false;  // as after the last stone: the truck is driven from where it stands
    Raises<int> change(EventManager::VehicleChangeEvent);
    const float bar = l.ui().taskBar->value();
    l.moveTo(l.excavator(), park);
    l.env.frames(2);
    EXPECT_EQ(LevelManager::excavatorTasks, 1);
    EXPECT_EQ(l.ui().taskBar->value(), bar + 1.0f);
    EXPECT_EQ(l.ui().miniObjectiveText(), "Now take the stones to the dump site with the dumper truck.");
    EXPECT_EQ(change.count, 1);
    EXPECT_EQ(VehicleManager::instance->currentVehicle.get(), l.truck());
    EXPECT_EQ(l.truck()->tag, "Vehicle");
    EXPECT_EQ(l.excavator()->tag, "Untagged");
    EXPECT_TRUE(l.excavator()->getComponent<engine::RigidBody>()->isKinematic);
    EXPECT_FALSE(l.active(std::string(WorkLevel::kBody) + "/UpperCollider")) << "the truck's boards come down";
    EXPECT_FALSE(l.find(park)) << "the place is gone";
    EXPECT_FALSE(l.active(next));
    const double t = l.until([&] { return l.active(next); }, 3.0);
    EXPECT_NEAR(t, 2.0, 0.05);
}

// Water fails the level once, whichever work vehicle drives in: its tag is cleared, so driving in again
// does nothing more.
TEST(WorkVehicles, WaterFailsTheLevelOnce) {
    for (const char* vehicle : {WorkLevel::kExcavator, WorkLevel::kTruck}) {
        WorkLevel l(5);
        GameObject* who = l.find(vehicle);
        GameObject* pond = l.find("World/Ponds/DumpPond/WaterTrigger");
        ASSERT_TRUE(pond && who);
        Raises<> fail(EventManager::GameFailEvent);
        l.moveTo(who, pond->transform().position() + glm::vec3(0.0f, -0.3f, 0.0f));
        l.env.frames(2);
        EXPECT_EQ(fail.count, 1) << vehicle;
        EXPECT_EQ(pond->tag, "Untagged") << vehicle;
        l.moveTo(who, glm::vec3(350.0f, 0.0f, 190.0f));
        l.env.frames(2);
        l.moveTo(who, pond->transform().position());
        l.env.frames(2);
        EXPECT_EQ(fail.count, 1) << vehicle;
    }
}

// On the way: the pick-up point brings up its objective and goes; the operations area brings up the arm's
// panel (with its help the first time), holds the excavator by its brake, frees the camera, and goes with
// its marker.
TEST(ExcavatorMissions, ThePickUpPointAndTheOperationsArea) {
    WorkLevel l(5);
    l.moveTo(l.excavator(), l.level() + "StonePickPoint");
    l.env.frames(2);
    EXPECT_TRUE(l.shown("HUD/Canvas/ObjectiveDialoge"));
    EXPECT_EQ(l.ui().objectiveDialogeText->text, "Pick up these stones and load them into the dumper truck.");
    EXPECT_FALSE(l.find(l.level() + "StonePickPoint"));
    l.play();
    Raises<bool> tools(EventManager::SwitchToolControlsEvent);
    l.moveTo(l.excavator(), l.level() + "Operations");
    l.env.frames(2);
    EXPECT_EQ(tools.count, 1);
    EXPECT_TRUE(l.shown("HUD/Canvas/VehicleToolControls/ExcavatorTools"));
    EXPECT_FALSE(l.shown("HUD/Canvas/VehicleControls"));
    EXPECT_TRUE(l.shown("HUD/Canvas/HelpScreen"));
    EXPECT_EQ(l.ui().miniObjectiveText(), "Pick up the stones with the bucket and drop them into the dumper truck.");
    auto* in = l.excavator()->getComponent<engine::VehicleController>()->inputs<Inputs>();
    EXPECT_TRUE(in->BreakPress);
    EXPECT_EQ(CameraControler::instance->view(), 3) << "the tool view, which shows the arm at work";
    EXPECT_FALSE(l.find(l.level() + "Operations"));
    for (engine::MapItem* m : engine::MapItem::shown()) EXPECT_NE(m->gameObject().name, "Operations");
}

// A tunnel's entrance lowers the camera while the excavator is inside, and lets it up again on leaving.
TEST(ExcavatorMissions, TheTunnelLowersTheCamera) {
    WorkLevel l(5);
    GameObject* mouth = l.env.engine().activeScene().createObject("TunnelMouth");
    mouth->tag = "tunnelenter";
    mouth->transform().setPosition(l.excavator()->transform().position() + glm::vec3(0.0f, 0.0f, 40.0f));
    auto* box = mouth->addComponent<engine::BoxCollider>();
    box->setTrigger(true);
    box->setSize({10.0f, 10.0f, 10.0f});
    engine::FollowCamera* cam = CameraControler::instance->cam.get();
    const float height = cam->height;
    l.env.frames(1);
    l.moveTo(l.excavator(), mouth->transform().position());
    l.env.frames(2);
    EXPECT_TRUE(CameraControler::instance->inTunnel);
    EXPECT_EQ(cam->height, 1.0f);
    l.moveTo(l.excavator(), mouth->transform().position() + glm::vec3(0.0f, 0.0f, -30.0f));
    l.env.frames(2);
    EXPECT_FALSE(CameraControler::instance->inTunnel);
    EXPECT_EQ(cam->height, height);
}

// The tracks' texture offset is the excavator's speed, set each frame, not added up.
TEST(ExcavatorMissions, TheTracksRunWithTheSpeed) {
    WorkLevel l(5);
    auto tracks = engine::Materials::get("tracks");
    auto* rb = l.excavator()->getComponent<engine::RigidBody>();
    for (int i = 0; i < 2; ++i) {
        rb->setVelocity({1.5f, 0.0f, 2.0f});
        l.env.frames(1);
        EXPECT_NEAR(tracks->mainTextureOffset.x, 0.0f, 1e-6f);
        EXPECT_NEAR(tracks->mainTextureOffset.y, rb->speed(), 1e-4f);
    }
}
}  // namespace
