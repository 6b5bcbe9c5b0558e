/*
 * Drives the vehicle manager through hub events in the real level scene and checks vehicle tags,
 * brakes, body constraints and the events raised in turn. The fixture loads a level and reaches
 * vehicles by their child index, which is also the number that VehicleChangeEvent takes. Several
 * tests first put a vehicle into a state the manager must undo, such as a held accelerator or a
 * frozen body. The last test runs a manager on a bare object, with no scene around it.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/event_catalog.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/inputs.hpp"
#include "tests/support/test_env.hpp"

using engine::RigidbodyConstraints;
using testing_support::TestEnv;

namespace {
constexpr int kLevelScene = 5;

class VehicleManagerTest : public ::testing::Test {
protected:
    // Must run before the accessors below, which go through vm. It returns void because
    // ASSERT_TRUE can only be used in a void function.
    void start(int level) {
        env.store().setInt("levelno", level);
        env.loadScene(kLevelScene);
        env.frames(1);
        vm = VehicleManager::instance;
        ASSERT_TRUE(vm);
    }
    engine::GameObject* vehicle(int i) { return vm->gameObject().child(i); }
    Inputs* inputs(int i) { return VehicleManager::inputsOf(vehicle(i)); }
    engine::RigidBody* body(int i) { return vehicle(i)->getComponent<engine::RigidBody>(); }

    TestEnv env;
    // Points into the scene owned by env, so it is good only until another scene is loaded.
    VehicleManager* vm = nullptr;
};
}  // namespace

TEST_F(VehicleManagerTest, ChangingVehicleLeavesThePreviousOneAsItWas) {
    start(8);  // the excavator is out
    inputs(4)->yAxis = 1.0f;  // on the accelerator when the change comes
    // Freezes the dumper beforehand, so that finding it without constraints shows that the change
    // itself freed it.
    body(3)->setConstraints(RigidbodyConstraints::FreezeAll);
    traceAllEvents(true);
    takeEventTrace();
    EventManager::VehicleChangeEvent.raise(3);
    auto trace = takeEventTrace();
    traceAllEvents(false);

    EXPECT_TRUE(vehicle(4)->activeSelf());
    EXPECT_EQ(vehicle(4)->tag, "Vehicle");
    // Nobody is at its pedals any more: let go of, and on its brake, it does not run off on its own.
    EXPECT_EQ(inputs(4)->yAxis, 0.0f);
    EXPECT_TRUE(inputs(4)->BreakPress);
    EXPECT_EQ(vm->currentVehicle.get(), vehicle(3));
    EXPECT_EQ(vm->activeVehicleNo, 3);
    EXPECT_EQ(vehicle(3)->tag, "Vehicle");
    EXPECT_EQ(body(3)->constraints(), RigidbodyConstraints::None);
    // Inside the same raise, in this order: the announcement, the tool panel, the map target.
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[1]["event"], "SwitchVehicleControlsEvent");
    EXPECT_EQ(trace[1]["args"][0], "Vehicles/DumperTruck");
    EXPECT_EQ(trace[2]["event"], "ToolSelectEvent");
    EXPECT_EQ(trace[2]["args"][0], 3);
    EXPECT_EQ(trace[3]["event"], "MiniMapTargetEvent");
}

TEST_F(VehicleManagerTest, GettingOutBrakesTheCarAndGettingInFreesItWithoutTouchingTheBrake) {
    start(1);
    engine::GameObject* player = vm->chracterPlayer.get();
    ASSERT_TRUE(player);
    EXPECT_FALSE(player->activeSelf());
    engine::Time::setTimeScale(1.0f);
    env.seconds(0.4);  // the level's delayed switch to walking
    EXPECT_TRUE(player->activeSelf());
    EXPECT_EQ(player->tag, "Player");
    EXPECT_TRUE(inputs(0)->BreakPress);

    // Freezes the parked car by hand, so that getting in has something to release. The brake set
    // on getting out is expected to stay on.
    body(0)->setConstraints(RigidbodyConstraints::FreezeAll);
    EventManager::SwitchTpsAndVehicleControlsEvent.raise(true);
    EXPECT_EQ(player->tag, "Untagged");
    EXPECT_EQ(body(0)->constraints(), RigidbodyConstraints::None);
    EXPECT_TRUE(inputs(0)->BreakPress);
}

TEST_F(VehicleManagerTest, ToolControlsHoldTheVehicleByItsBrake) {
    start(4);
    EventManager::SwitchToolControlsEvent.raise(true);
    // Level 4 puts vehicle 3 out, so that is the one held while its tools are worked and let go
    // when driving resumes.
    EXPECT_TRUE(inputs(3)->BreakPress);
    EventManager::SwitchToolControlsEvent.raise(false);
    EXPECT_FALSE(inputs(3)->BreakPress);
}

TEST_F(VehicleManagerTest, UnknownIndexChangesNothing) {
    start(4);
    // There are five vehicles, so 7 lies past the last and -1 before the first; level 4's vehicle
    // 3 must stay the active one.
    EventManager::VehicleChangeEvent.raise(7);
    EventManager::VehicleChangeEvent.raise(-1);
    EXPECT_EQ(vm->activeVehicleNo, 3);
}

TEST(VehicleManagerAlone, WithoutCharacterOrVehicleTheStepsAreSkipped) {
    TestEnv env;
    // A manager on an object without children has no vehicle to find, and no character is
    // assigned.
    engine::GameObject* o = env.engine().activeScene().createObject("Vehicles");
    VehicleManager* vm = o->addComponent<VehicleManager>();
    traceAllEvents(true);
    takeEventTrace();
    engine::Log::clear();
    EventManager::SwitchTpsAndVehicleControlsEvent.raise(false);
    EventManager::SwitchTpsAndVehicleControlsEvent.raise(true);
    EventManager::SwitchToolControlsEvent.raise(true);
    // Nothing to show on the map, nothing to brake: only the three raises themselves.
    std::vector<std::string> raised;
    for (auto& e : takeEventTrace()) raised.push_back(e["event"]);
    traceAllEvents(false);
    EXPECT_EQ(raised, (std::vector<std::string>{"SwitchTpsAndVehicleControlsEvent", "SwitchTpsAndVehicleControlsEvent",
                                                "SwitchToolControlsEvent"}));
    // The missing parts are passed over silently, without a log line for each skipped step.
    EXPECT_TRUE(engine::Log::recent().empty());
    EXPECT_FALSE(vm->currentVehicle);
    EXPECT_EQ(o->childCount(), 0u);
}
