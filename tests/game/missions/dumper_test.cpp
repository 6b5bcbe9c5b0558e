// The dumper truck's missions in the real level scene: the stones landing on it (each once, on any of its
// colliders, the level's last one), its parking places (delivery, dump site) and water, the tipper (its
// limits, the dump only at the dump site, the load tipped out onto the ground, an empty body), and the sand
// heap's filling and emptying.
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/physics/collider.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/game_end_status_manager.hpp"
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
    /// Out of the body and down on the ground behind the truck.
    bool landedBehind(const GameObject* stone) {
        const glm::vec3 p = stone->transform().position();
        const glm::vec3 local = truck()->transform().inverseTransformPoint(p);
        const float ground = engine::Terrain::activeTerrain()->sampleHeight(p);
        return local.z < kBack && p.y - ground < 0.8f;
    }
    /// The truck's back, where the body's hinge is: metres along it from its origin.
    static constexpr float kBack = -3.6f;
    /// Holds the tipper's stick for one frame of dt seconds (its panel up: the body answers only then).
    void tip(float v, double dt = 1.0 / 60.0) {
        if (!ui().VehicleToolControls->activeInHierarchy()) EventManager::SwitchToolControlsEvent.raise(true);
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
    EXPECT_EQ(t.ui().miniObjectiveText(), "All the stones are loaded: now park the excavator.");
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
// counts the dump and completes the level 4 s later. The stones shown in the body slide out as it rises
// and land behind the truck: they are no longer its load, so lowering the body and raising it again counts
// nothing more.
TEST(DumperParking, LevelSixTheDumpTipsTheStonesOutOntoTheGround) {
    Truck t(6);
    Raises<> complete(EventManager::GameCompleteEvent);
    Raises<> fail(EventManager::GameFailEvent);
    t.moveTo(t.truck(), t.level() + "Parking");
    t.env.frames(2);
    EXPECT_EQ(LM::dumperTasks, 1);
    EXPECT_TRUE(t.truck()->getComponent<engine::RigidBody>()->isKinematic);
    EXPECT_TRUE(t.shown("HUD/Canvas/VehicleToolControls/DumperTruckTools"));
    EXPECT_EQ(t.ui().objectiveDialogeText->text, "Now tip all the stones out here.");
    EXPECT_TRUE(t.active(t.level() + "DumpMark")) << "child 0 shows where the load goes";
    t.play();
    GameObject* load = t.find(std::string(WorkLevel::kBody) + "/Stones");
    ASSERT_TRUE(load->activeSelf());
    const std::vector<GameObject*> stones = load->children();
    ASSERT_FALSE(stones.empty());
    t.until([&] { t.tip(1.0f); return t.bodyAngle() >= 20.0f; }, 2.0);
    EXPECT_EQ(LM::dumperTasks, 2);
    EXPECT_TRUE(t.active(std::string(WorkLevel::kBody) + "/DumpParticles"));
    EXPECT_FALSE(load->activeSelf()) << "the load has left the body";
    const double dumped = t.env.engine().gameTime();
    t.until([&] { t.tip(-1.0f); return t.bodyAngle() < 20.0f; }, 1.0);
    EXPECT_FALSE(t.active(std::string(WorkLevel::kBody) + "/DumpParticles"));
    t.until([&] { t.tip(1.0f); return t.bodyAngle() >= 54.0f; }, 3.0);
    EXPECT_EQ(LM::dumperTasks, 2) << "raised again with nothing aboard";
    t.until([&] { return complete.count > 0; }, 5.0);
    ASSERT_EQ(complete.count, 1);
    EXPECT_NEAR(complete.lastTime - dumped, 4.0, 0.05);
    EXPECT_EQ(fail.count, 0);
    for (GameObject* s : stones) {
        EXPECT_TRUE(s->activeInHierarchy()) << s->name;
        EXPECT_TRUE(t.landedBehind(s)) << s->name << " lies at " << s->transform().position().x << ", "
                                       << s->transform().position().y << ", " << s->transform().position().z;
    }
}

// Raised short of the dump site, the body tips its load out all the same: that is no dump (nothing counts),
// and 2 s later, the load seen to go, the level fails, saying why.
TEST(DumperParking, LevelSixARaiseShortOfTheDumpSiteFails) {
    Truck t(6);
    Raises<> fail(EventManager::GameFailEvent);
    GameObject* load = t.find(std::string(WorkLevel::kBody) + "/Stones");
    t.until([&] { t.tip(1.0f); return t.bodyAngle() >= 20.0f; }, 2.0);
    const double tipped = t.env.engine().gameTime();
    EXPECT_EQ(LM::dumperTasks, 0);
    EXPECT_EQ(t.ui().taskBar->value(), 0.0f);
    EXPECT_EQ(fail.count, 0);
    t.until([&] { return fail.count > 0; }, 3.0);
    EXPECT_EQ(fail.count, 1);
    EXPECT_NEAR(fail.lastTime - tipped, 2.0, 0.05);
    EXPECT_TRUE(t.shown("HUD/Canvas/GameFailDialoge"));
    EXPECT_EQ(Game_EndStatus_Manager::failReason(), "The load was tipped out short of the dump site.");
    EXPECT_FALSE(load->activeSelf());
}

// Level 8: the stones the excavator loaded ride loose in the body (the models in it are hidden). Tipped at
// the dump site, they slide out and land behind the truck, however long they lay still on the way.
TEST(DumperParking, LevelEightTheLoadedStonesSlideOut) {
    Truck t(8);
    LM::dumperStonesTasks = 7;
    std::vector<GameObject*> loaded;
    for (int i = 1; i <= 3; ++i) {
        loaded.push_back(t.stone(i));
        t.drop(t.stone(i), {-0.6f + 0.6f * static_cast<float>(i - 1), 2.6f, -1.2f + 0.8f * static_cast<float>(i - 2)});
        t.env.seconds(0.5);
    }
    ASSERT_EQ(LM::dumperStonesTasks, 10);
    t.env.seconds(6.0);  // loaded, and lying still long enough to sleep
    for (GameObject* s : loaded) ASSERT_FALSE(t.landedBehind(s)) << s->name << " is in the body";
    EventManager::VehicleChangeEvent.raise(3);
    t.tipper()->DumpSiteReached();
    t.until([&] { t.tip(1.0f); return t.bodyAngle() >= 54.0f; }, 3.0);
    EXPECT_EQ(LM::dumperTasks, 1);
    t.env.seconds(3.0);
    for (GameObject* s : loaded)
        EXPECT_TRUE(t.landedBehind(s)) << s->name << " lies at " << s->transform().position().x << ", "
                                       << s->transform().position().y << ", " << s->transform().position().z;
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

// At the dump site, a dump of stones that leaves tasks to do fails the level only when the body stands at
// 30 degrees or more as it counts (the load came aboard with the body already raised).
TEST(Tipper, AStoneDumpShortOfTheTotalFailsOnlyFromThirtyDegrees) {
    for (float angle : {25.0f, 35.0f}) {
        Truck t(4);
        t.tipper()->DumpSiteReached();
        LM::totalTasks = 5;
        Raises<> fail(EventManager::GameFailEvent);
        t.body()->transform().setLocalEulerAngles({angle, 0.0f, 0.0f});
        EventManager::DumperStonesEvent.raise(true);
        t.env.frames(1);
        EXPECT_EQ(LM::dumperTasks, 1) << angle;
        EXPECT_EQ(fail.count, angle >= 30.0f ? 1 : 0) << angle;
    }
}

// One pour grows the heap from (1, 1, 1) to (1.31, 1.31, 1.31). Tipped at the dump site, it runs out of
// the body onto the ground behind the truck, the body's heap shrinking and the one on the ground growing,
// until the body is empty; short of the level's total that fails the level.
TEST(SandHeap, GrowsByPointThreeOneAndRunsOutOntoTheGround) {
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
    EXPECT_FALSE(t.tipper()->landedSand());
    t.tipper()->DumpSiteReached();
    LM::totalTasks = 5;
    Raises<> fail(EventManager::GameFailEvent);
    t.until([&] { t.tip(1.0f); return t.bodyAngle() >= 20.0f; }, 2.0);
    t.env.frames(10);
    ASSERT_TRUE(t.tipper()->landedSand()) << "running out";
    EXPECT_LT(heap->transform().localScale().y, 1.31f);
    const float early = t.tipper()->landedSand()->transform().localScale().y;
    EXPECT_GT(early, 0.0f);
    t.env.seconds(2.0);
    EXPECT_FALSE(heap->activeSelf()) << "the body is empty";
    const GameObject* ground = t.tipper()->landedSand();
    EXPECT_GT(ground->transform().localScale().y, early);
    EXPECT_NEAR(ground->transform().localScale().y, 0.42f, 0.03f);
    EXPECT_TRUE(t.landedBehind(ground));
    EXPECT_EQ(LM::dumperTasks, 1);
    EXPECT_EQ(fail.count, 1);
    EXPECT_EQ(t.tipper()->counter, 1.0f);
}

// Sand poured over a load of stones: the dump counts the stones aboard too, and finishing the level's tasks
// completes it 4 s after the sand has run out instead of failing it.
TEST(SandHeap, StonesLoadedWithTheSandCountInItsDump) {
    Truck t(4);
    t.tipper()->DumpSiteReached();
    LM::totalTasks = 5;
    LM::dumperStonesTasks = 4;
    EventManager::fillUpDumperSandEvent.raise();
    t.env.seconds(1.0);
    Raises<> fail(EventManager::GameFailEvent);
    Raises<> complete(EventManager::GameCompleteEvent);
    t.until([&] { t.tip(1.0f); return t.bodyAngle() >= 20.0f; }, 2.0);
    t.until([&] { return complete.count > 0; }, 8.0);
    EXPECT_EQ(LM::dumperTasks, 1);
    EXPECT_EQ(fail.count, 0);
    EXPECT_EQ(complete.count, 1);
}

// Tipping out sand that brings the dumper's and the excavator's tasks exactly to the level's total completes
// the level 4 s after the emptying counts it, with no failure.
TEST(SandHeap, EmptyingItToExactlyTheTotalCompletesFourSecondsLater) {
    Truck t(4);
    t.tipper()->DumpSiteReached();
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
