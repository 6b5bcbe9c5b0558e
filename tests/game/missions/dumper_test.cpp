// The dumper truck's missions in the real level scene: the stones landing on it (each once, on any of its
// colliders, the level's last one), its parking places (delivery, dump site) and water, the tipper (its
// limits, the dump, an empty body), and the sand heap's filling and emptying.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/missions/dumper_tool_working.hpp"
#include "game/missions/dumper_truck_tasks.hpp"
#include "tests/game/missions/work_fixture.hpp"

using engine::GameObject;
using engine::Input;
using LM = LevelManager;
using testing_support::Raises;
using testing_support::WorkLevel;

namespace {
struct Truck : WorkLevel {
    explicit Truck(int level) : WorkLevel(level) {}
    GameObject* body() { return find(kBody); }
    DumperTruckTasks* tasks() { return truck()->getComponent<DumperTruckTasks>(); }
    DumperToolWorking* tipper() { return truck()->getComponent<DumperToolWorking>(); }
    GameObject* stone(int i) { return find(level() + "LoadStones/Stone" + std::to_string(i)); }
    /// A loose stone let go just above a point of the truck (its own space), falling onto it.
    void drop(GameObject* s, const glm::vec3& local) {
        s->transform().setPosition(truck()->transform().transformPoint(local));
        s->getComponent<engine::RigidBody>()->setVelocity({0.0f, -1.0f, 0.0f});
    }
    /// Over the middle of the body's floor.
    void dropInBody(GameObject* s) { drop(s, {0.0f, 2.6f, -1.2f}); }
    float bodyAngle() { return body()->transform().localEulerAngles().x; }
    float barAngle() { return find("Vehicles/DumperTruck/Model/BarMount/Bar")->transform().localEulerAngles().x; }
    /// Holds the tipper's stick for one frame of dt seconds.
    void tip(float v, double dt = 1.0 / 60.0) {
        Input::setAxis("Vertical1", v);
        env.engine().runFrames(1, dt);
        Input::setAxis("Vertical1", 0.0f);
    }
};

// Level 5 asks for ten stones: the tenth adds to the task bar twice (its stone and the level) and
// completes the level at once.
TEST(DumperStones, LevelFiveTheTenthStoneCompletes) {
    Truck t(5);
    LM::dumperStonesTasks = 9;
    const float bar = t.ui().taskBar->value();
    Raises<> complete(EventManager::GameCompleteEvent);
    t.dropInBody(t.stone(1));
    t.until([&] { return complete.count > 0; }, 2.0);
    EXPECT_EQ(complete.count, 1);
    EXPECT_EQ(LM::dumperStonesTasks, 10);
    EXPECT_EQ(t.ui().taskBar->value(), bar + 2.0f);
    EXPECT_EQ(t.stone(1)->tag, "Untagged");
}

// Level 8 asks for more: the tenth stone sends the excavator to park and the truck is driven from where it
// stands; the stone models in the body hide and the body counts as loaded 3 s later; an eleventh stone
// is only logged.
TEST(DumperStones, LevelEightTheTenthStoneSendsTheExcavatorToPark) {
    Truck t(8);
    EventManager::SwitchToolControlsEvent.raise(true);
    LM::dumperStonesTasks = 9;
    Raises<> complete(EventManager::GameCompleteEvent);
    t.dropInBody(t.stone(1));
    t.until([&] { return LM::dumperStonesTasks == 10; }, 2.0);
    EXPECT_EQ(complete.count, 0);
    EXPECT_EQ(t.ui().miniObjectiveText(), "Park the excavator now.");
    EXPECT_FALSE(LM::isChangePos);
    EXPECT_TRUE(t.shown("HUD/Canvas/VehicleControls")) << "back to driving, the brake let go";
    EXPECT_TRUE(t.active(t.level() + "ExcavatorParking"));
    EXPECT_TRUE(t.tasks()->isDonewithStones);
    GameObject* load = t.find(std::string(WorkLevel::kBody) + "/Stones");
    EXPECT_FALSE(load->activeSelf());
    for (GameObject* model : load->children()) EXPECT_FALSE(model->activeSelf());
    const double loaded = t.until([&] { return load->activeSelf(); }, 4.0);
    EXPECT_NEAR(loaded, 3.0, 0.1);
    engine::Log::take();
    t.drop(t.stone(2), {0.6f, 2.6f, -3.0f});  // beside the first
    t.env.seconds(1.0);
    EXPECT_EQ(LM::dumperStonesTasks, 10);
    EXPECT_EQ(t.stone(2)->tag, "stone");
    bool logged = false;
    for (const std::string& line : engine::Log::recent()) logged = logged || line == "collide with : stone";
    EXPECT_TRUE(logged);
}

// A stone counts once, however often it bounces on the truck, and on any of the truck's colliders: here
// it lands on the cab's roof and rolls off, then comes down on the truck again, into the body.
TEST(DumperStones, AStoneCountsOnceOnAnyColliderOfTheTruck) {
    Truck t(5);
    t.drop(t.stone(3), {0.3f, 3.6f, 2.6f});
    t.env.seconds(3.0);
    EXPECT_EQ(LM::dumperStonesTasks, 1);
    EXPECT_EQ(t.stone(3)->tag, "Untagged");
    t.dropInBody(t.stone(3));
    t.env.seconds(2.0);
    EXPECT_EQ(LM::dumperStonesTasks, 1) << "it touched the truck again";
}

// Level 4: the delivery completes the level at its parking place and still adds to the task bar.
TEST(DumperParking, LevelFourTheDeliveryCompletes) {
    Truck t(4);
    Raises<> complete(EventManager::GameCompleteEvent);
    const float bar = t.ui().taskBar->value();
    t.moveTo(t.truck(), t.level() + "Parking");
    t.env.frames(2);
    EXPECT_EQ(complete.count, 1);
    EXPECT_EQ(LM::dumperTasks, 1);
    EXPECT_EQ(t.ui().taskBar->value(), bar + 1.0f);
    EXPECT_FALSE(t.find(t.level() + "Parking"));
}

// Level 6: at the dump site the truck stands still with its tool panel up; the first raise past 20 degrees
// counts the dump and completes the level 4 s later. Lowered below 20 and raised again before then, it
// counts again.
TEST(DumperParking, LevelSixTheDumpAndARaiseAgain) {
    Truck t(6);
    Raises<> complete(EventManager::GameCompleteEvent);
    t.moveTo(t.truck(), t.level() + "Parking");
    t.env.frames(2);
    EXPECT_EQ(LM::dumperTasks, 1);
    EXPECT_TRUE(t.truck()->getComponent<engine::RigidBody>()->isKinematic);
    EXPECT_TRUE(t.shown("HUD/Canvas/VehicleToolControls/DumperTruckTools"));
    EXPECT_EQ(t.ui().objectiveDialogeText->text, "Now drop all Stones here");
    EXPECT_TRUE(t.active(t.level() + "DumpMark")) << "child 0 shows where the load goes";
    t.play();
    t.until([&] { t.tip(1.0f); return t.bodyAngle() >= 20.0f; }, 2.0);
    EXPECT_EQ(LM::dumperTasks, 2);
    EXPECT_TRUE(t.active(std::string(WorkLevel::kBody) + "/DumpParticles"));
    const double dumped = t.env.engine().gameTime();
    t.until([&] { t.tip(-1.0f); return t.bodyAngle() < 20.0f; }, 1.0);
    EXPECT_FALSE(t.active(std::string(WorkLevel::kBody) + "/DumpParticles"));
    t.until([&] { t.tip(1.0f); return t.bodyAngle() >= 20.0f; }, 1.0);
    EXPECT_EQ(LM::dumperTasks, 3) << "a new raise past 20 degrees counts again";
    t.until([&] { return complete.count > 0; }, 5.0);
    ASSERT_GE(complete.count, 1);
    EXPECT_NEAR(complete.lastTime - dumped, 4.0, 0.05);
}

// The body stops at 55 degrees (54 + 2.5 ends at 55) and the bar moves 7 degrees in the same 0.1 s.
TEST(Tipper, TheBodyStopsAtItsLimitAndTheBarKeepsItsPace) {
    Truck t(4);
    t.body()->transform().setLocalEulerAngles({54.0f, 0.0f, 0.0f});
    t.find("Vehicles/DumperTruck/Model/BarMount/Bar")->transform().setLocalEulerAngles({10.0f, 0.0f, 0.0f});
    t.tip(1.0f, 0.1);
    EXPECT_NEAR(t.bodyAngle(), 55.0f, 1e-3f);
    EXPECT_NEAR(t.barAngle(), 17.0f, 1e-3f);
    t.tip(-1.0f, 0.1);
    EXPECT_NEAR(t.bodyAngle(), 52.5f, 1e-3f);
}

// Raising an empty body (neither load aboard) counts nothing and shows no effect.
TEST(Tipper, AnEmptyBodyCountsNothing) {
    Truck t(4);
    t.until([&] { t.tip(1.0f); return t.bodyAngle() >= 54.0f; }, 4.0);
    EXPECT_EQ(LM::dumperTasks, 0);
    EXPECT_FALSE(t.active(std::string(WorkLevel::kBody) + "/DumpParticles"));
}

// A dump of stones that leaves tasks to do fails the level only when the body stands at 30 degrees or more
// as it counts (the load came aboard with the body already raised).
TEST(Tipper, AStoneDumpShortOfTheTotalFailsOnlyFromThirtyDegrees) {
    for (float angle : {25.0f, 35.0f}) {
        Truck t(4);
        LM::totalTasks = 5;
        Raises<> fail(EventManager::GameFailEvent);
        t.body()->transform().setLocalEulerAngles({angle, 0.0f, 0.0f});
        EventManager::DumperStonesEvent.raise(true);
        t.env.frames(1);
        EXPECT_EQ(LM::dumperTasks, 1) << angle;
        EXPECT_EQ(fail.count, angle >= 30.0f ? 1 : 0) << angle;
    }
}

// One pour grows the heap from (1, 1, 1) to (1.31, 1.31, 1.31); tipping it out then lowers its height to
// 0.60, its other sides staying, and, short of the level's total, fails the level.
TEST(SandHeap, GrowsByPointThreeOneAndEmptiesToPointSix) {
    Truck t(4);
    GameObject* heap = t.find(std::string(WorkLevel::kBody) + "/Sand");
    EXPECT_FALSE(heap->activeSelf());
    EventManager::fillUpDumperSandEvent.raise();
    t.env.seconds(1.0);
    ASSERT_TRUE(heap->activeSelf());
    const glm::vec3 full = heap->transform().localScale();
    EXPECT_NEAR(full.x, 1.31f, 1e-4f);
    EXPECT_NEAR(full.y, 1.31f, 1e-4f);
    EXPECT_NEAR(full.z, 1.31f, 1e-4f);
    EXPECT_EQ(t.tasks()->counter, 0.0f);
    LM::totalTasks = 5;
    Raises<> fail(EventManager::GameFailEvent);
    t.until([&] { t.tip(1.0f); return t.bodyAngle() >= 20.0f; }, 2.0);
    t.env.seconds(2.0);
    const glm::vec3 out = heap->transform().localScale();
    EXPECT_NEAR(out.y, 0.60f, 1e-4f);
    EXPECT_NEAR(out.x, 1.31f, 1e-4f);
    EXPECT_TRUE(heap->activeSelf()) << "the heap stays, only lower";
    EXPECT_EQ(LM::dumperTasks, 1);
    EXPECT_EQ(fail.count, 1);
    EXPECT_EQ(t.tipper()->counter, 1.0f);
}

// Tipping out sand that brings the dumper's and the excavator's tasks exactly to the level's total completes
// the level 4 s after the emptying counts it, with no failure.
TEST(SandHeap, EmptyingItToExactlyTheTotalCompletesFourSecondsLater) {
    Truck t(4);
    EventManager::fillUpDumperSandEvent.raise();
    t.env.seconds(1.0);
    LM::excavatorTasks = 2;
    LM::totalTasks = 3;
    Raises<> fail(EventManager::GameFailEvent), complete(EventManager::GameCompleteEvent);
    t.until([&] { t.tip(1.0f); return t.bodyAngle() >= 20.0f; }, 2.0);
    t.until([&] { return LM::dumperTasks == 1; }, 2.0);
    ASSERT_EQ(LM::dumperTasks, 1) << "the emptying counted";
    const double counted = t.env.engine().gameTime();
    t.until([&] { return complete.count > 0; }, 6.0);
    EXPECT_EQ(complete.count, 1);
    EXPECT_NEAR(complete.lastTime - counted, 4.0, 0.05);
    EXPECT_EQ(fail.count, 0);
}

// The hub's requests: the upper boards up and down, the load of stones aboard and not.
TEST(DumperLoads, TheHubSwitchesTheBoardsAndTheLoad) {
    Truck t(4);
    const std::string boards = std::string(WorkLevel::kBody) + "/UpperCollider", load = std::string(WorkLevel::kBody) + "/Stones";
    EXPECT_FALSE(t.active(boards));
    EventManager::DumperUpperColliderEvent.raise(true);
    EXPECT_TRUE(t.active(boards));
    EventManager::DumperUpperColliderEvent.raise(false);
    EXPECT_FALSE(t.active(boards));
    EventManager::DumperStonesEvent.raise(true);
    EXPECT_TRUE(t.active(load));
    EventManager::DumperStonesEvent.raise(false);
    EXPECT_FALSE(t.active(load));
}
}  // namespace
