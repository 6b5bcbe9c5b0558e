/*
 * Loads the real level scene with a stored level number and checks what the set-up leaves behind:
 * task totals, the vehicle and its place, the task bar, the log. The tests fill the store first,
 * then load the scene, then run frames, because the set-up takes its level and vehicle from the
 * store. LevelManager's counters are static, while the vehicle and the bar are reached through
 * instance pointers that need a loaded scene. The later tests change things mid-play through
 * ResetValues, ChangeVehicle or a restart, and check the same objects by path.
 */
#include <gtest/gtest.h>

#include "engine/core/log.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/event_catalog.hpp"
#include "game/core/generic_ui_controllers.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/ui_manager.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TestEnv;
using L = LevelManager;

namespace {
// The scene is the same for every level; the stored "levelno" alone decides which level it
// becomes.
constexpr int kLevelScene = 5;

// One row: level goes into the store, the other fields are what the scene must show after its
// first frame.
struct LevelCase {
    int level;
    // Expected number only. The test stores no "vehicle", so the level itself has to choose it.
    int vehicle;
    int totalTasks;
    bool taskBarVisible;
    // Name of the level object that must be active, or nullptr where there must be none. It need
    // not match the number: level 9 expects "Level1", its first stage.
    const char* activeLevel;
};

class LevelSetUp : public ::testing::TestWithParam<LevelCase> {};

// The path must exist, since the result of find is used unchecked. The position comes back as a
// copy, so one taken before a frame can be compared with a later one.
glm::vec3 posOf(TestEnv& env, const std::string& path) { return env.find(path)->transform().position(); }
}  // namespace

// Every row of the level table, through the real level scene.
TEST_P(LevelSetUp, SetsTotalsVehicleAndPause) {
    const LevelCase c = GetParam();
    TestEnv env;
    env.store().setInt("levelno", c.level);
    env.loadScene(kLevelScene);
    env.frames(1);

    // Keeps the number that was stored at load: for row 9 it stays 9 although the active object is
    // "Level1".
    EXPECT_EQ(L::ActuallLevel, c.level);
    EXPECT_EQ(L::totalTasks, c.totalTasks);
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // Asserted rather than expected, because the next lines go through these pointers.
    ASSERT_TRUE(UIManager::instance && UIManager::instance->taskBar);
    EXPECT_EQ(UIManager::instance->taskBar->maxValue(), static_cast<float>(c.totalTasks));
    EXPECT_EQ(UIManager::instance->taskBar->gameObject().activeInHierarchy(), c.taskBarVisible);
    ASSERT_TRUE(VehicleManager::instance);
    EXPECT_EQ(VehicleManager::instance->activeVehicleNo, c.vehicle);
    engine::GameObject* vehicle = VehicleManager::instance->currentVehicle.get();
    ASSERT_TRUE(vehicle);
    EXPECT_EQ(vehicle->tag, "Vehicle");
    EXPECT_TRUE(vehicle->activeSelf());
    if (c.activeLevel) {
        ASSERT_TRUE(L::instance->currentActiveLevel);
        EXPECT_EQ(L::instance->currentActiveLevel->name, c.activeLevel);
        // The vehicle stands on its level's start marker.
        const glm::vec3 marker = posOf(env, std::string("LevelManager/") + c.activeLevel + "/vehiclepos");
        EXPECT_NEAR(glm::distance(vehicle->transform().position(), marker), 0.0f, 1e-4f);
    } else {
        EXPECT_FALSE(L::instance->currentActiveLevel);
    }
}

// The last argument names each case after its level, giving names such as "Level31". gtest wants
// these names unique and free of signs, so a level can have one row only and a negative number
// cannot be a row.
INSTANTIATE_TEST_SUITE_P(
    AllLevels, LevelSetUp,
    ::testing::Values(LevelCase{1, 0, 1, true, "Level1"}, LevelCase{2, 1, 6, true, "Level2"},
                      LevelCase{3, 2, 10, true, "Level3"}, LevelCase{4, 3, 1, true, "Level4"},
                      LevelCase{5, 4, 10, true, "Level5"}, LevelCase{6, 3, 2, true, "Level6"},
                      LevelCase{7, 2, 8, true, "Level7"}, LevelCase{8, 4, 13, true, "Level8"},
                      LevelCase{9, 0, 1, true, "Level1"}, LevelCase{10, 0, 5, true, "Level10"},
                      LevelCase{31, 0, 2000, true, nullptr}, LevelCase{32, 0, 2000, true, nullptr}),
    [](const auto& info) { return "Level" + std::to_string(info.param.level); });

// The accident level's objective says how many stones to push, as the level counts them from the stones
// it spills: 10 spilled ask for 7, 6 for 5.
TEST(LevelManager, TheAccidentLevelsObjectiveNamesTheStonesItsOwnCountAsksFor) {
    struct Case {
        int spilled, toPush;
    };
    for (const Case c : {Case{10, 7}, Case{6, 5}}) {
        TestEnv env;
        env.store().setInt("levelno", 7);
        env.loadScene(kLevelScene);
        engine::GameObject* stones = env.find("LevelManager/Level7/SpilledStones");
        // Stones are detached from the front until the wanted number is left; child 0 is a new
        // stone on each pass. This has to happen before the first frame, which is when the level
        // counts them.
        ASSERT_TRUE(stones);
        while (static_cast<int>(stones->childCount()) > c.spilled) stones->child(0)->setParent(nullptr, true);
        env.frames(1);
        EXPECT_EQ(L::plowTotalTasks, c.toPush);
        EXPECT_EQ(UIManager::instance->objectiveDialogeText->text,
                  "Push " + std::to_string(c.toPush) +
                      " stones into the marked area, then bring the new dump truck to the accident site.");
    }
}

TEST(LevelManager, CombinedLevelStartsAtStageOne) {
    TestEnv env;
    env.store().setInt("levelno", 9);
    env.loadScene(kLevelScene);
    // Stored before the first frame, as soon as the scene's components exist.
    EXPECT_EQ(env.store().getInt("levelno"), 1);
    env.frames(1);
    // The two numbers part here: the store now holds stage 1, while ActuallLevel still says that
    // the combined level is being played.
    EXPECT_EQ(L::ActuallLevel, 9);
    EXPECT_EQ(L::EngineerTotalTasks, 1);
}

TEST(LevelManager, FreeModeBringsOutTheStoredVehicleWhereTheSceneHasIt) {
    TestEnv env;
    env.store().setInt("levelno", 31);
    env.store().setInt("vehicle", 2);
    env.loadScene(kLevelScene);
    // Taken before the first frame, so that any move made by the set-up would show.
    const glm::vec3 placed = posOf(env, "Vehicles/Tractor");
    env.frames(1);
    EXPECT_EQ(VehicleManager::instance->activeVehicleNo, 2);
    // Compared exactly, without a tolerance: free mode must not place the vehicle at all.
    EXPECT_EQ(posOf(env, "Vehicles/Tractor"), placed);
    EXPECT_EQ(UIManager::instance->taskBar->maxValue(), 2000.0f);
}

// In free mode every vehicle's tool can be worked, on a phone too: the TOOLS button for the vehicles whose
// tool panel has sticks (the dumper truck's body, the excavator's arm), the drill's switch for the driller.
TEST(LevelManager, FreeModeShowsTheChosenVehiclesToolControls) {
    struct Case {
        int vehicle;
        bool tools, drill;
    };
    for (const Case c : {Case{0, false, false}, Case{1, false, true}, Case{2, false, false}, Case{3, true, false},
                         Case{4, true, false}}) {
        SCOPED_TRACE(c.vehicle);
        TestEnv env;
        env.store().setInt("levelno", 31);
        env.store().setInt("vehicle", c.vehicle);
        env.loadScene(kLevelScene);
        env.frames(1);
        // activeSelf looks at the button's own switch, so a hidden parent panel does not affect
        // the result.
        EXPECT_EQ(UIManager::instance->switchControlsBtn->activeSelf(), c.tools);
        EXPECT_EQ(env.find("HUD/Canvas/DrillerBtn")->activeSelf(), c.drill);
    }
}

TEST(LevelManager, FreeModeWithASavedVehicleThatDoesNotExistDrivesVehicleZero) {
    // Vehicles run from 0 to 4, so 5 is the first number past the end, 99 is far beyond it and -1
    // lies below it.
    for (const int saved : {99, -1, 5}) {
        SCOPED_TRACE(saved);
        TestEnv env;
        env.store().setInt("levelno", 31);
        env.store().setInt("vehicle", saved);
        // Emptied on each pass, so the message found below comes from this load.
        engine::Log::clear();
        env.loadScene(kLevelScene);
        env.frames(1);
        EXPECT_EQ(VehicleManager::instance->activeVehicleNo, 0);
        EXPECT_TRUE(env.find("Vehicles/EngineerCar")->activeInHierarchy());
        const auto& log = engine::Log::recent();
        EXPECT_NE(std::find(log.begin(), log.end(),
                            "saved vehicle " + std::to_string(saved) + " does not exist; driving vehicle 0 instead"),
                  log.end());
    }
}

TEST(LevelManager, DumperStandsOnItsMarkerAndIsFrozenASecondIntoPlay) {
    // These are the two levels of the table that drive vehicle 4, so the dumper truck is a second
    // vehicle with a marker of its own.
    for (int level : {5, 8}) {
        TestEnv env;
        env.store().setInt("levelno", level);
        env.loadScene(kLevelScene);
        env.frames(1);
        const std::string lvl = "LevelManager/Level" + std::to_string(level);
        EXPECT_NEAR(glm::distance(posOf(env, "Vehicles/DumperTruck"), posOf(env, lvl + "/dumperpos")), 0.0f, 1e-4f);
        auto* rb = env.find("Vehicles/DumperTruck")->getComponent<engine::RigidBody>();
        // Game time stands still behind the objective dialog: nothing is frozen yet.
        env.seconds(2);
        EXPECT_EQ(rb->constraints(), engine::RigidbodyConstraints::None);
        // Starts game time by hand. The freeze counts from here: the two seconds run above at
        // scale 0 do not bring it closer, and 1.1 seconds is just past its one-second wait.
        engine::Time::setTimeScale(1.0f);
        env.seconds(1.1);
        EXPECT_EQ(rb->constraints(), engine::RigidbodyConstraints::FreezeAll) << "level " << level;
    }
}

TEST(LevelManager, ClearedChangePosLeavesTheDumperWhereItStands) {
    TestEnv env;
    env.store().setInt("levelno", 8);
    env.loadScene(kLevelScene);
    env.frames(1);
    engine::GameObject* dumper = env.find("Vehicles/DumperTruck");
    // A spot away from the marker, so that being put back there would be noticed.
    dumper->transform().setPosition({1, 2, 3});
    // Cleared only after the first frame, because the level's set-up raises the flag.
    L::isChangePos = false;
    engine::Log::clear();
    VehicleManager::instance->ChangeVehicle(3);
    EXPECT_EQ(dumper->transform().position(), glm::vec3(1, 2, 3));
    // Vehicle 3 is the dumper truck: it still becomes the driven vehicle, and only the move is
    // left out.
    EXPECT_EQ(dumper->tag, "Vehicle");
    const auto& log = engine::Log::recent();
    EXPECT_NE(std::find(log.begin(), log.end(), "change pos is false"), log.end());
}

// The dumper's mission clears isChangePos, and it stays cleared while the level plays; a restart sets the
// level up afresh: the excavator back on the level's marker and the truck on its loading place.
TEST(LevelManager, ARestartAfterTheDumpersMissionPutsTheVehiclesBackOnTheirMarkers) {
    TestEnv env;
    env.store().setInt("levelno", 8);
    env.store().setInt("unlocklevelno", 8);
    env.loadScene(kLevelScene);
    env.frames(1);
    L::isChangePos = false;  // as the tenth stone leaves it
    // Both pointers belong to the scene before the restart. Once it has been loaded again they
    // must not be followed; the check below compares the address only.
    engine::GameObject* excavator = env.find("Vehicles/Excavator");
    engine::GameObject* truck = env.find("Vehicles/DumperTruck");
    // Twenty units in opposite directions, far beyond the tolerance below, so vehicles left where
    // they stand would fail.
    excavator->transform().setPosition(excavator->transform().position() + glm::vec3(20, 0, 0));
    truck->transform().setPosition(truck->transform().position() + glm::vec3(-20, 0, 0));
    env.find("GameManager")->getComponent<Generic_UI_Controllers>()->GameRestart();
    env.seconds(5.0);  // the loading screen's wait, in real time
    env.frames(2);
    ASSERT_NE(env.find("Vehicles/Excavator"), excavator) << "the scene was loaded again";
    // The flag is static and outlives the scene, so a reload alone would leave it false; the
    // set-up has to raise it again.
    EXPECT_TRUE(L::isChangePos);
    EXPECT_NEAR(glm::distance(posOf(env, "Vehicles/Excavator"), posOf(env, "LevelManager/Level8/vehiclepos")), 0.0f,
                1e-3f);
    EXPECT_NEAR(glm::distance(posOf(env, "Vehicles/DumperTruck"), posOf(env, "LevelManager/Level8/dumperpos")), 0.0f,
                1e-3f);
}

// One scene is taken through stages 3, 4, 5, 6, 1 and 7. The order matters, as some checks rest on
// what the stage before left behind.
TEST(LevelManager, ResetValuesSwitchesStages) {
    TestEnv env;
    env.store().setInt("levelno", 9);
    env.loadScene(kLevelScene);
    env.frames(1);
    L::instance->ResetValues(3);
    EXPECT_EQ(env.store().getInt("levelno"), 3);
    EXPECT_EQ(L::instance->currentActiveLevel->name, "Level3");
    EXPECT_FALSE(env.find("LevelManager/Level1")->activeSelf());
    EXPECT_EQ(L::plowTotalTasks, 10);
    EXPECT_EQ(L::totalTasks, 10);
    EXPECT_EQ(VehicleManager::instance->activeVehicleNo, 2);
    EXPECT_FALSE(env.find("Vehicles/TunnelDriller")->activeSelf());

    // Stages the chain never calls work like the others.
    L::instance->ResetValues(4);
    EXPECT_EQ(L::totalTasks, 1);
    EXPECT_EQ(VehicleManager::instance->activeVehicleNo, 3);
    EXPECT_TRUE(UIManager::instance->switchControlsBtn->activeSelf());
    // The dumper's stages: it is loaded with its upper collider up, and tips with it down.
    traceAllEvents(true);
    // The result is dropped on purpose: it empties the trace, so that only events from stages 5
    // and 6 are collected.
    takeEventTrace();
    L::instance->ResetValues(5);
    L::instance->ResetValues(6);
    // Gathers the first argument of each collider event in the order raised: stage 5 gives true
    // and stage 6 false.
    nlohmann::json upper = nlohmann::json::array();
    for (auto& e : takeEventTrace())
        if (e["event"] == "DumperUpperColliderEvent") upper.push_back(e["args"][0]);
    traceAllEvents(false);
    EXPECT_EQ(upper, nlohmann::json::array({true, false}));
    EXPECT_EQ(L::dumperTotalTasks, 2);
    EXPECT_EQ(VehicleManager::instance->activeVehicleNo, 3);
    EXPECT_FALSE(VehicleManager::instance->gameObject().child(4)->activeSelf());
    EXPECT_TRUE(UIManager::instance->VehicleControls->activeSelf());
    EXPECT_FALSE(UIManager::instance->VehicleToolControls->activeSelf());
    // Going back to an earlier stage must work too, and it leaves vehicle 0 active for the last
    // check.
    L::instance->ResetValues(1);
    EXPECT_EQ(L::EngineerTotalTasks, 1);
    EXPECT_EQ(VehicleManager::instance->activeVehicleNo, 0);
    EXPECT_EQ(L::instance->currentActiveLevel->name, "Level1");

    // A stage the chain never uses still clears, stores and switches, and raises nothing.
    UIManager::instance->AddTask();
    L::instance->ResetValues(7);
    EXPECT_EQ(env.store().getInt("levelno"), 7);
    EXPECT_EQ(L::instance->currentActiveLevel->name, "Level7");
    // Loaded as a level of its own, level 7 asks for 8 tasks and vehicle 2. As a stage it sets
    // neither: the total stays cleared at 0 and vehicle 0 remains from stage 1.
    EXPECT_EQ(L::totalTasks, 0);
    EXPECT_EQ(UIManager::instance->taskBar->value(), 0.0f);
    EXPECT_EQ(VehicleManager::instance->activeVehicleNo, 0);
}

TEST(LevelManager, LevelNumberZeroOrBelowLooksUpNoLevelObject) {
    // Zero is the boundary and -3 lies below it; both end with the total of 2000 that levels 31
    // and 32 have.
    for (int n : {0, -3}) {
        TestEnv env;
        env.store().setInt("levelno", n);
        env.loadScene(kLevelScene);
        env.frames(1);
        EXPECT_FALSE(L::instance->currentActiveLevel);
        EXPECT_EQ(L::totalTasks, 2000);
    }
}
