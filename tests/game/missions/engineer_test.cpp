// The engineer's missions in the real level scene: the car's stop at the rocks, planting the bomb, the safe
// distance, the blast and its timings, the inspection points, water, and the combined level's move on.
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/packages/minimap.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/animator.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/generic_ui_controllers.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/drive_vehicle.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/sound_manager.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using engine::GameObject;
using testing_support::LevelScene;

namespace {
struct Level : LevelScene {
    GameObject* player;
    GameObject* car;
    explicit Level(int n, int unlocked = -1) : LevelScene(n, unlocked) {
        play();
        env.seconds(0.5);  // the engineer is on foot after 0.3 s
        player = find("Player");
        car = find("Vehicles/EngineerCar");
    }
    static glm::vec3 onGround(const glm::vec3& p) {
        glm::vec3 at = p;
        at.y = engine::Terrain::activeTerrain()->sampleHeight(p) + 0.05f;
        return at;
    }
    /// The engineer, or the car, put down where it would have walked or driven to.
    void moveTo(GameObject* who, const std::string& place) { who->transform().setPosition(onGround(find(place)->transform().position())); }
    bool active(const std::string& path) { return find(path) && find(path)->activeInHierarchy(); }
    /// Runs time in small steps until the condition holds; the seconds it took (or the limit).
    template <class F>
    double until(F done, double limit) {
        double t = 0.0;
        while (!done() && t < limit) {
            env.frames(1);
            t += 1.0 / 60.0;
        }
        return t;
    }
    int markerCount(const std::string& name) {
        int n = 0;
        for (engine::MapItem* m : engine::MapItem::shown()) n += m->gameObject().name == name;
        return n;
    }
    DriveVehicle* feet() { return player->getComponent<DriveVehicle>(); }
    /// He walks into the car's door zone and asks to drive; true once he sits at the wheel.
    bool getIn() {
        player->transform().setPosition(onGround(find("Vehicles/EngineerCar/DoorZone")->transform().position()));
        until([&] { return shown("HUD/Canvas/GetInTheCarBtn"); }, 1.0);
        GameController::gameControllers->GetInVehicle();
        until([&] { return feet()->isSit; }, 15.0);
        return feet()->isSit;
    }
    /// He asks to walk; true once he stands on his own feet again.
    bool getOut() {
        until([&] { return GameController::gameControllers->drivingTimer == 0.0f; }, 4.0);
        GameController::gameControllers->GetOutVehicle();
        until([&] { return !feet()->gettingOnCar; }, 15.0);
        return !feet()->gettingOnCar;
    }
    /// The last one-shot the interface's sound source was asked for, or "".
    std::string lastOneShot() {
        const auto& shots = find("SoundManager")->getComponent<SoundManager>()->generalMusicSource->oneShots();
        return shots.empty() || !shots.back().clip ? std::string() : shots.back().clip->name;
    }
};

const char* kL1 = "LevelManager/Level1/";
}  // namespace

// The car reaching the parking place short of the rocks: it is frozen, the mini objective sends the engineer
// to the rocks, he is sent on foot, the place's marker goes and so does the place. The car stays frozen until
// he drives it again.
TEST(EngineerMissions, TheCarStopsAtTheRocksAndStaysFrozenUntilDrivenAgain) {
    Level l(1);
    GameController::driving = true;  // as if he had got in
    l.moveTo(l.car, std::string(kL1) + "Parking");
    l.env.frames(2);
    auto* rb = l.car->getComponent<engine::RigidBody>();
    EXPECT_EQ(rb->constraints(), engine::RigidbodyConstraints::FreezeAll);
    EXPECT_FALSE(GameController::driving) << "sent on foot";
    EXPECT_EQ(l.ui().miniObjective->child(0)->getComponent<engine::Text>()->text,
              "Follow the map to the rocks and plant the time bomb.");
    EXPECT_EQ(l.markerCount("Parking"), 0);
    l.env.frames(1);
    EXPECT_FALSE(l.find(std::string(kL1) + "Parking")) << "the place is gone";
    l.env.seconds(2.0);
    EXPECT_EQ(rb->constraints(), engine::RigidbodyConstraints::FreezeAll) << "still frozen while he walks";
    EventManager::SwitchTpsAndVehicleControlsEvent.raise(true);  // seated again
    EXPECT_EQ(rb->constraints(), engine::RigidbodyConstraints::None);
}

// The level goes parking, planting, the safe point. Before the car is parked the spot on the rocks is
// not there: the engineer who walks straight to it plants nothing, and it shows on no map. Parking opens it
// with its marker. The engineer riding in the car over it plants nothing either; once he has got out where
// he stands in it, it takes the bomb.
TEST(EngineerMissions, TheBombSpotOpensWhenTheCarIsParkedAndTakesTheBombOnlyOnFoot) {
    Level l(1);
    const std::string spot = std::string(kL1) + "TimeBomb", bomb = "Player/Model/Hips/Chest/ArmR/Bomb";
    const glm::vec3 at = l.find(spot)->transform().position();
    EXPECT_FALSE(l.active(spot));
    EXPECT_EQ(l.markerCount("TimeBomb"), 0);
    l.player->transform().setPosition(Level::onGround(at));
    l.env.seconds(1.0);
    EXPECT_FALSE(l.active(bomb)) << "on foot at the rocks before the car is parked";
    EXPECT_FALSE(l.active(std::string(kL1) + "FixedTimeBomb"));

    ASSERT_TRUE(l.getIn());
    l.moveTo(l.car, std::string(kL1) + "Parking");
    l.env.frames(2);
    EXPECT_TRUE(l.active(spot)) << "parked: the spot opens";
    EXPECT_EQ(l.markerCount("TimeBomb"), 1);
    // He would get out here; he stays in and the car is driven over the spot instead.
    GameController::driving = true;
    l.car->transform().setPosition(Level::onGround(at));
    l.env.seconds(2.0);
    EXPECT_TRUE(l.feet()->isSit);
    EXPECT_FALSE(l.active(bomb)) << "riding over it";
    EXPECT_FALSE(l.active(std::string(kL1) + "FixedTimeBomb"));
    EXPECT_TRUE(l.active(spot));

    ASSERT_TRUE(l.getOut());
    const double t = l.until([&] { return l.active(bomb); }, 1.0);
    EXPECT_LT(t, 0.1) << "on his feet inside the spot";
    EXPECT_EQ(l.markerCount("TimeBomb"), 0);
}

// Planting, with one clip playing on the animator's layer 0: the bomb comes into his hands, the planting
// clip plays, the safe-distance point and its dialog come 1 s later, and the bomb sits on the rocks at 1.5 s
// (the dialog's stop waits too).
TEST(EngineerMissions, PlantingTakesOneSecondThenTheBombSitsOnTheRocks) {
    Level l(1);
    l.find(std::string(kL1) + "TimeBomb")->setActive(true);  // as when the car has been parked
    auto* anim = l.player->getComponent<engine::Animator>();
    ASSERT_EQ(anim->clipCount(0), 1) << "walking: one clip plays";
    l.moveTo(l.player, std::string(kL1) + "TimeBomb");
    l.until([&] { return l.active("Player/Model/Hips/Chest/ArmR/Bomb"); }, 0.5);
    EXPECT_TRUE(anim->getBool("BombFit"));
    l.env.frames(1);
    EXPECT_FALSE(l.find(std::string(kL1) + "TimeBomb")) << "the planting spot is gone, as the parking place is";
    EXPECT_FALSE(l.active(std::string(kL1) + "BombTrigger"));
    const double t = l.until([&] { return l.active(std::string(kL1) + "BombTrigger"); }, 3.0);
    EXPECT_NEAR(t, 1.0, 0.05) << "the safe-distance point after one clip's second";
    EXPECT_TRUE(l.shown("HUD/Canvas/ObjectiveDialoge"));
    EXPECT_EQ(l.ui().objectiveDialogeText->text,
              "Go back to the car and follow the map to a safe distance to detonate the bomb.");
    EXPECT_FALSE(l.active(std::string(kL1) + "FixedTimeBomb")) << "not yet on the rocks";
    l.env.seconds(2.0);
    EXPECT_FALSE(l.active(std::string(kL1) + "FixedTimeBomb")) << "the dialog holds time";
    l.play();
    const double rest = l.until([&] { return l.active(std::string(kL1) + "FixedTimeBomb"); }, 2.0);
    EXPECT_NEAR(t + rest, 1.5, 0.05);
    EXPECT_FALSE(l.active("Player/Model/Hips/Chest/ArmR/Bomb"));
    EXPECT_FALSE(anim->getBool("BombFit"));
    EXPECT_EQ(l.markerCount("TimeBomb"), 0);
}

// The safe distance: the engineer, riding in the car, reaches it; he is frozen and sent on foot, the bomb
// button and the view of the blast site come up. Pressing the button: the blast at once, the rocks gone; the
// crushed stones and a task 0.3 s later; the level complete 3 s later.
TEST(EngineerMissions, TheBlastTimings) {
    Level l(1);
    l.find(std::string(kL1) + "BombTrigger")->setActive(true);
    GameController::driving = true;
    l.moveTo(l.player, std::string(kL1) + "BombTrigger");
    l.env.frames(2);
    EXPECT_EQ(l.player->getComponent<engine::RigidBody>()->constraints(), engine::RigidbodyConstraints::FreezeAll);
    EXPECT_FALSE(GameController::driving);
    EXPECT_EQ(l.ui().objectiveDialogeText->text, "Detonate the bomb: tap BLAST.");
    EXPECT_TRUE(l.active(std::string(kL1) + "BlastCamera"));
    l.play();
    l.env.frames(1);
    ASSERT_TRUE(l.shown("HUD/Canvas/BombTriggerBtn"));
    Generic_UI_Controllers* menu = l.find("GameManager")->getComponent<Generic_UI_Controllers>();
    menu->BombTrigger(l.find("HUD/Canvas/BombTriggerBtn"));
    EXPECT_FALSE(l.shown("HUD/Canvas/BombTriggerBtn")) << "the button hides itself";
    EXPECT_TRUE(l.active(std::string(kL1) + "Blast"));
    EXPECT_FALSE(l.active(std::string(kL1) + "Rocks"));
    EXPECT_TRUE(l.active("BlastRemains/BlastDust"));
    EXPECT_EQ(LevelManager::EngineerTasks, 1);
    const double stones = l.until([&] { return l.active("BlastRemains/CrushedStones"); }, 1.0);
    EXPECT_NEAR(stones, 0.3, 0.04);
    EXPECT_EQ(l.ui().taskBar->value(), 1.0f);
    const double done = stones + l.until([&] { return l.shown("HUD/Canvas/GameCompleteDialoge"); }, 4.0);
    EXPECT_NEAR(done, 3.0, 0.04);
    EXPECT_EQ(l.env.store().getInt("cash"), 2500);
}

// In the combined level the blast moves on to the driller's stage 3 s later instead of completing.
TEST(EngineerMissions, TheCombinedLevelsBlastMovesOnToTheDriller) {
    Level l(9);
    EventManager::DetonateBombEvent.raise();
    l.env.seconds(3.1);
    EXPECT_FALSE(l.shown("HUD/Canvas/GameCompleteDialoge"));
    EXPECT_EQ(l.env.store().getInt("levelno"), 2);
    EXPECT_EQ(LevelManager::ActuallLevel, 9);
    EXPECT_EQ(LevelManager::instance->currentActiveLevel->name, "Level2");
    EXPECT_EQ(l.ui().objectiveDialogeText->text, "Drive the tunnel driller to the construction site.");
    EXPECT_FALSE(l.player->activeSelf()) << "the engineer leaves the level";
    EXPECT_FALSE(l.car->activeSelf());
    EXPECT_FALSE(l.active(std::string(kL1) + "BlastCamera")) << "the blast's view goes with its stage";
    EXPECT_TRUE(l.active("BlastRemains/CrushedStones")) << "what the blast left stays";
}

// Level 10: each inspection point passed is a task the counter shows, its marker goes and a chime sounds;
// the end point is shut until the four are passed (driving to it first does nothing) and completes the
// level as the last task.
TEST(EngineerMissions, InspectionPointsCountAndTheEndOpensAfterTheLast) {
    Level l(10, 10);
    const std::string base = "LevelManager/Level10/";
    EXPECT_EQ(LevelManager::totalTasks, 5);
    EXPECT_FALSE(l.active(base + "InspectEnd"));
    EXPECT_EQ(l.markerCount("InspectEnd"), 0);
    l.moveTo(l.car, base + "InspectEnd");
    l.env.frames(2);
    EXPECT_FALSE(l.shown("HUD/Canvas/GameCompleteDialoge")) << "straight to the end point";
    for (int i : {2, 1, 4, 3}) {
        SCOPED_TRACE(i);
        const std::string point = "InspectArea" + std::to_string(i);
        EXPECT_FALSE(l.active(base + "InspectEnd"));
        l.moveTo(l.car, base + point);
        l.env.frames(2);
        EXPECT_EQ(l.markerCount(point), 0);
        EXPECT_EQ(l.lastOneShot(), "point_passed");
        l.env.frames(1);
        EXPECT_FALSE(l.find(base + point));
    }
    EXPECT_EQ(LevelManager::EngineerTasks, 4);
    EXPECT_EQ(l.ui().taskBar->value(), 4.0f);
    EXPECT_FALSE(l.shown("HUD/Canvas/GameCompleteDialoge"));
    EXPECT_TRUE(l.active(base + "InspectEnd")) << "the four passed: the end point opens";
    EXPECT_EQ(l.markerCount("InspectEnd"), 1);
    l.moveTo(l.car, base + "InspectEnd");
    l.env.frames(2);
    EXPECT_TRUE(l.shown("HUD/Canvas/GameCompleteDialoge"));
    EXPECT_EQ(l.ui().taskBar->value(), 5.0f);
    EXPECT_EQ(l.env.store().getInt("unlocklevelno"), 11);
}

// Water fails the level for the car and for the engineer alike, at every entry (its tag stays).
TEST(EngineerMissions, WaterFailsForTheCarAndForTheEngineer) {
    for (bool byCar : {true, false}) {
        Level l(1);
        GameObject* who = byCar ? l.car : l.player;
        GameObject* pond = l.find("World/Ponds/SitePond/WaterTrigger");
        ASSERT_TRUE(pond);
        who->transform().setPosition(pond->transform().position() + glm::vec3(0.0f, -0.3f, 0.0f));
        l.env.frames(2);
        EXPECT_TRUE(l.shown("HUD/Canvas/GameFailDialoge")) << (byCar ? "the car" : "the engineer");
        EXPECT_EQ(pond->tag, "water");
    }
}
