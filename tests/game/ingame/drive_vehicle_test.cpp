// Getting in and out of the engineer's car in the real level scene (level 1): the door zone, the get-in and
// get-out buttons, the seven steps and their clips, and what the character is like afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/packages/third_person_character.hpp"
#include "engine/physics/collider.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"
#include "engine/ui/animator.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/level_manager.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/car_components.hpp"
#include "game/ingame/drive_vehicle.hpp"
#include "game/ingame/game_controller.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using engine::GameObject;
using testing_support::LevelScene;

namespace {
float headingOf(const GameObject& o) {
    const glm::vec3 f = o.transform().forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

/// Level 1 once the engineer stands on foot beside the car.
struct OnFoot : LevelScene {
    GameObject* player;
    GameObject* car;
    DriveVehicle* dv;
    CarComponents* parts;
    OnFoot(int level = 1) : LevelScene(level) {
        play();
        env.seconds(0.5);  // the level puts the engineer on foot after 0.3 s
        player = find("Player");
        car = find("Vehicles/EngineerCar");
        dv = player->getComponent<DriveVehicle>();
        parts = car->getComponent<CarComponents>();
    }
    GameController& gc() { return *GameController::gameControllers; }
    /// Puts the engineer down at a point of the ground (as if he had walked there).
    void standAt(const glm::vec3& p) {
        glm::vec3 at = p;
        at.y = engine::Terrain::activeTerrain()->sampleHeight(p) + 0.05f;
        player->transform().setPosition(at);
    }
    void standInDoorZone() { standAt(parts->DoorTrigger->transform().position()); }
    /// In the door zone, get in (the button's lock-out waited out first) and sit until the lock-out of the
    /// request is over too.
    void seatInCar() {
        env.seconds(3.05);
        standInDoorZone();
        env.frames(2);
        gc().GetInVehicle();
        until(PlayerCarStatus::Sit);
        env.seconds(1.2);
        ASSERT_TRUE(dv->isSit);
        ASSERT_EQ(gc().drivingTimer, 0.0f);
    }
    /// From a request to get out until he walks again (his controls on).
    void getOut() {
        gc().GetOutVehicle();
        for (int i = 0; i < 60 * 6 && (dv->gettingOnCar || dv->playerCarStatus != PlayerCarStatus::Idle); ++i)
            env.frames(1);
    }
    /// Runs frames until the step is reached (or the time runs out); the seconds it took.
    double until(PlayerCarStatus s, double limit = 10.0) {
        double t = 0.0;
        while (dv->playerCarStatus != s && t < limit) {
            env.frames(1);
            t += 1.0 / 60.0;
        }
        return t;
    }
};

struct Hub {
    std::vector<bool> tps;
    void SwitchTps(bool b) { tps.push_back(b); }
};

/// How often the get-out button was asked to show.
struct GetOutAsks {
    int shows = 0;
    void GetOut(bool b) { shows += b; }
    GetOutAsks() { EventManager::GetOutTheCarBtnEvent.add<&GetOutAsks::GetOut>(this); }
    ~GetOutAsks() { EventManager::GetOutTheCarBtnEvent.remove<&GetOutAsks::GetOut>(this); }
};

/// A press and release on a button (what it calls, as a finger's tap on it).
void tap(GameObject* button) {
    auto* b = button->getComponent<engine::Button>();
    b->pointerDown();
    b->pointerUp(true);
}

const char* const kGetIn = "HUD/Canvas/GetInTheCarBtn";
const char* const kGetOut = "HUD/Canvas/VehicleControls/GetOutTheCarBtn";
}  // namespace

// Pressing get-in away from the car sets the driving controller's flag and starts nothing; walking into the
// door zone afterwards starts the sequence at once (the flag is still set) and hides the get-in button.
TEST(DriveVehicle, GetInOutsideADoorZoneThenWalkingIn) {
    OnFoot l;
    ASSERT_TRUE(l.player->activeInHierarchy());
    l.gc().GetInVehicle();
    l.env.seconds(1.0);
    EXPECT_TRUE(GameController::driving);
    EXPECT_FALSE(l.dv->gettingOnCar) << "nothing starts outside a door zone";
    l.standInDoorZone();
    l.env.frames(2);
    EXPECT_TRUE(l.dv->gettingOnCar) << "the next physics step in the zone starts it";
    EXPECT_FALSE(l.shown("HUD/Canvas/GetInTheCarBtn"));
}

// The whole way in and out: the steps in order, the driving controls once seated, the door swinging open
// and shut, the door zone hidden while seated; afterwards the engineer stands upright by the door, facing
// the handle's way, walking again.
TEST(DriveVehicle, InAndOutThroughTheSevenSteps) {
    OnFoot l;
    Hub hub;
    EventManager::SwitchTpsAndVehicleControlsEvent.add<&Hub::SwitchTps>(&hub);
    l.standInDoorZone();
    l.env.frames(2);
    EXPECT_TRUE(l.shown("HUD/Canvas/GetInTheCarBtn")) << "in the zone the get-in button shows";
    l.gc().GetInVehicle();
    std::vector<PlayerCarStatus> seen;
    float widestDoor = 0.0f;
    GameObject* door = l.parts->door.get();
    for (int i = 0; i < 60 * 6 && l.dv->playerCarStatus != PlayerCarStatus::Sit; ++i) {
        l.env.frames(1);
        if (seen.empty() || seen.back() != l.dv->playerCarStatus) seen.push_back(l.dv->playerCarStatus);
        widestDoor = std::max(widestDoor, door->transform().localEulerAngles().y);
    }
    l.env.frames(2);
    const std::vector<PlayerCarStatus> in = {PlayerCarStatus::Idle, PlayerCarStatus::OpenDoor,
                                             PlayerCarStatus::inCar, PlayerCarStatus::RollDoor, PlayerCarStatus::Sit};
    EXPECT_EQ(seen, in);
    EXPECT_NEAR(widestDoor, 45.0f, 0.5f) << "the door opened to 45 degrees";
    EXPECT_LT(std::min(door->transform().localEulerAngles().y, 360.0f - door->transform().localEulerAngles().y), 0.5f)
        << "and is shut again";
    EXPECT_TRUE(l.dv->isSit);
    EXPECT_EQ(hub.tps, std::vector<bool>{true});
    EXPECT_TRUE(l.shown("HUD/Canvas/VehicleControls"));
    EXPECT_FALSE(l.parts->DoorTrigger->activeSelf()) << "the door zone hides while seated";
    EXPECT_FALSE(l.parts->driving) << "the car's own driver flag is cleared on the way in";
    EXPECT_EQ(l.player->parent(), l.parts->sitPoint.get());
    EXPECT_TRUE(l.player->getComponent<engine::RigidBody>()->isKinematic);

    l.env.seconds(3.0);  // past the 3-second lock-out
    // The handle leans (as on a car parked on a slope): he gets out facing its way, but stands upright.
    l.parts->handleTrigger->transform().setLocalEulerAngles({10.0f, 90.0f, 6.0f});
    l.gc().GetOutVehicle();
    seen.clear();
    for (int i = 0; i < 60 * 6 && !(l.dv->playerCarStatus == PlayerCarStatus::Idle && !l.dv->gettingOnCar); ++i) {
        l.env.frames(1);
        if (seen.empty() || seen.back() != l.dv->playerCarStatus) seen.push_back(l.dv->playerCarStatus);
    }
    const std::vector<PlayerCarStatus> out = {PlayerCarStatus::OutCar, PlayerCarStatus::CloseDoor,
                                              PlayerCarStatus::Idle};
    EXPECT_EQ(seen, out);
    EXPECT_EQ(hub.tps, (std::vector<bool>{true, false}));
    EXPECT_FALSE(l.dv->isSit);
    EXPECT_TRUE(l.parts->DoorTrigger->activeSelf());
    // Upright, facing ahead along the car and a little out from its door side (not back at the door),
    // walking again.
    EXPECT_EQ(l.player->parent(), nullptr);
    EXPECT_GT(l.player->transform().up().y, 0.9999f);
    const float facing = headingOf(*l.car) - DriveVehicle::kStepAwayDegrees;
    const float off = std::fmod(std::abs(headingOf(*l.player) - facing), 360.0f);
    EXPECT_LT(std::min(off, 360.0f - off), 0.5f) << "the door is on the car's left";
    EXPECT_FALSE(l.player->getComponent<engine::RigidBody>()->isKinematic);
    EXPECT_TRUE(l.player->getComponent<engine::CapsuleCollider>()->enabled());
    EXPECT_TRUE(l.player->getComponent<engine::ThirdPersonCharacter>()->enabled());
    EXPECT_TRUE(l.player->getComponent<engine::ThirdPersonUserControl>()->enabled());
    EXPECT_TRUE(l.player->getComponent<engine::NavMeshObstacle>()->enabled());
    EventManager::SwitchTpsAndVehicleControlsEvent.remove<&Hub::SwitchTps>(&hub);
}

// Once he is out, the car's door is shut again (0 degrees) and the animator no longer plays the driving
// state's clips ("DriveCar" false).
TEST(DriveVehicle, AfterGettingOutTheDoorIsShutAndTheAnimatorNoLongerDrives) {
    OnFoot l;
    l.standInDoorZone();
    l.env.frames(2);
    l.gc().GetInVehicle();
    l.until(PlayerCarStatus::Sit);
    l.env.seconds(3.0);
    auto* anim = l.player->getComponent<engine::Animator>();
    ASSERT_TRUE(anim->getBool("DriveCar")) << "seated";
    l.gc().GetOutVehicle();
    l.until(PlayerCarStatus::CloseDoor);
    for (int i = 0; i < 60 * 3 && l.dv->gettingOnCar; ++i) l.env.frames(1);
    ASSERT_FALSE(l.dv->gettingOnCar);
    const float door = l.parts->door->transform().localEulerAngles().y;
    EXPECT_LT(std::min(door, 360.0f - door), 0.5f) << door << " degrees";
    EXPECT_FALSE(anim->getBool("DriveCar"));
}

// Get-out pressed while the clips of getting in still play: the engineer first finishes sitting (the
// driving controls come on), then gets out as soon as the sitting clip has ended.
TEST(DriveVehicle, GetOutDuringTheEntryClipsWaitsForTheSittingClip) {
    OnFoot l;
    Hub hub;
    EventManager::SwitchTpsAndVehicleControlsEvent.add<&Hub::SwitchTps>(&hub);
    l.standInDoorZone();
    l.env.frames(2);
    l.gc().GetInVehicle();
    l.env.seconds(3.05);
    ASSERT_NE(l.dv->playerCarStatus, PlayerCarStatus::Sit) << "still getting in";
    l.gc().GetOutVehicle();
    EXPECT_FALSE(GameController::driving);
    l.until(PlayerCarStatus::Sit);
    l.env.frames(1);  // the sitting step's first frame
    EXPECT_EQ(hub.tps, std::vector<bool>{true}) << "seated first";
    const double sitting = 1.0 / 60.0 + l.until(PlayerCarStatus::OutCar);
    EXPECT_NEAR(sitting, 1.0, 0.05) << "out once the one-second sitting clip has played";
    l.env.frames(1);
    EXPECT_EQ(hub.tps, (std::vector<bool>{true, false}));
    EventManager::SwitchTpsAndVehicleControlsEvent.remove<&Hub::SwitchTps>(&hub);
}

// Two get-in requests a second apart: the second is dropped; a get-out 3 s after the first is taken.
TEST(DriveVehicle, RequestsWithinThreeSecondsAreDropped) {
    OnFoot l;
    l.gc().GetInVehicle();
    l.env.seconds(1.0);
    l.gc().GetOutVehicle();
    EXPECT_TRUE(GameController::driving) << "dropped inside the lock-out";
    l.env.seconds(2.05);
    l.gc().GetOutVehicle();
    EXPECT_FALSE(GameController::driving);
}

// The car the player sits in shows the get-out button while it is at most 2 m/s fast and a request would
// be taken; a tap on it, where it shows, gets him out. Before he gets in, the parked car shows nothing.
TEST(CarComponents, TheGetOutButtonShowsWhereATapGetsHimOut) {
    OnFoot l;
    GetOutAsks asks;
    l.env.frames(30);
    EXPECT_EQ(asks.shows, 0) << "nobody sits in the car";
    l.seatInCar();
    auto* rb = l.car->getComponent<engine::RigidBody>();
    GameObject* button = l.find(kGetOut);
    struct Case {
        float speed, lockOut;
        bool shown;
    };
    for (const Case c : {Case{2.05f, 0, false}, Case{2.0f, 0, true}, Case{3.0f, 0, false},
                         Case{0.0f, 1.5f, false}, Case{0.0f, 0, true}}) {
        rb->setVelocity({c.speed, 0.0f, 0.0f});
        l.gc().drivingTimer = c.lockOut;
        l.parts->update();
        EXPECT_EQ(button->activeSelf(), c.shown) << c.speed << " m/s, " << c.lockOut << " s of lock-out";
    }
    l.env.frames(1);
    ASSERT_TRUE(button->activeInHierarchy());
    tap(button);
    l.env.seconds(0.5);
    EXPECT_EQ(l.dv->playerCarStatus, PlayerCarStatus::OutCar) << "the tap got him out";
    EXPECT_FALSE(button->activeSelf());
}

// Driving a work vehicle (levels 2 to 8, free mode) nobody sits in the engineer's car: no get-out button.
TEST(CarComponents, NoGetOutOverAWorkVehicle) {
    struct Case {
        int level, vehicle;
    };
    for (const Case c : {Case{2, 1}, Case{3, 2}, Case{4, 3}, Case{5, 4}, Case{6, 3}, Case{7, 2}, Case{8, 4},
                         Case{31, 1}, Case{31, 2}, Case{31, 3}, Case{31, 4}}) {
        SCOPED_TRACE("level " + std::to_string(c.level) + ", vehicle " + std::to_string(c.vehicle));
        LevelScene l(c.level, 10, c.vehicle);
        GetOutAsks asks;
        l.play();
        l.env.seconds(1.0);
        ASSERT_EQ(VehicleManager::instance->activeVehicleNo, c.vehicle);
        EXPECT_FALSE(l.find(kGetOut)->activeSelf());
        EXPECT_EQ(asks.shows, 0);
    }
}

// A door zone that belongs to no car only shows and hides the get-in button: nothing starts.
TEST(DriveVehicle, ADoorZoneWithoutACarOnlyShowsTheButton) {
    OnFoot l;
    GameObject* zone = l.env.engine().activeScene().createObject("LoneDoorZone");
    zone->tag = "HandleTrigger";
    const glm::vec3 at = l.player->transform().position() + glm::vec3(-12.0f, 0.0f, 0.0f);
    zone->transform().setPosition(at);
    auto* box = zone->addComponent<engine::BoxCollider>();
    box->setTrigger(true);
    box->setSize({2.0f, 3.0f, 2.0f});
    l.gc().GetInVehicle();
    l.env.seconds(3.05);  // the request's lock-out over
    l.standAt(at);
    l.env.frames(3);
    EXPECT_TRUE(l.shown("HUD/Canvas/GetInTheCarBtn"));
    EXPECT_FALSE(l.dv->gettingOnCar);
    l.standAt(at + glm::vec3(-6.0f, 0.0f, 0.0f));
    l.env.frames(3);
    EXPECT_FALSE(l.shown("HUD/Canvas/GetInTheCarBtn"));
}

// Put out of the car (as the parking place does), the engineer stands in the door zone while the
// request's lock-out runs: the get-in button waits it out, and from the frame it shows a tap gets him in.
TEST(DriveVehicle, GetInWaitsOutTheLockOutAfterBeingPutOut) {
    OnFoot l;
    l.seatInCar();
    l.getOut();
    ASSERT_GT(l.gc().drivingTimer, 0.5f) << "on foot before the lock-out ends";
    GameObject* button = l.find(kGetIn);
    double openedAt = -1.0;
    for (int i = 0; i < 60 * 4 && !button->activeInHierarchy(); ++i) {
        if (l.gc().drivingTimer == 0.0f && openedAt < 0.0) openedAt = l.env.engine().gameTime();
        l.env.frames(1);
    }
    ASSERT_TRUE(button->activeInHierarchy()) << "it comes up in the zone";
    ASSERT_GE(openedAt, 0.0) << "only once the lock-out is over";
    EXPECT_LT(l.env.engine().gameTime() - openedAt, 0.05) << "and at once then";
    tap(button);
    l.env.frames(2);
    EXPECT_TRUE(l.dv->gettingOnCar) << "the first tap counts";
}

// Out of the car, the stick pushed up from the first moment walks the engineer on, away from the car,
// not into its door.
TEST(DriveVehicle, UpWalksHimAwayFromTheCarOnceOut) {
    OnFoot l;
    l.seatInCar();
    l.gc().GetOutVehicle();
    while (!l.shown("HUD/Canvas/ThirdPersonControls") && l.env.engine().gameTime() < 60.0) l.env.frames(1);
    const glm::vec3 from = l.player->transform().position();
    const float off = glm::distance(from, l.car->transform().position());
    engine::Input::setAxis("Vertical", 1.0f);
    l.env.seconds(3.0);
    engine::Input::setAxis("Vertical", 0.0f);
    const glm::vec3 to = l.player->transform().position();
    EXPECT_GT(glm::distance(glm::vec2(to.x, to.z), glm::vec2(from.x, from.z)), 3.0f);
    EXPECT_GT(glm::distance(to, l.car->transform().position()), off + 3.0f) << "away from the car";
}

// Level 9's engineer stage ends with him standing in the door zone: the next stage switches him off, and
// the get-in button goes with him.
TEST(DriveVehicle, TheGetInButtonGoesWithTheEngineerAtTheNextStage) {
    OnFoot l(9);
    l.env.seconds(3.0);
    l.standInDoorZone();
    l.env.frames(2);
    ASSERT_TRUE(l.shown(kGetIn));
    LevelManager::instance->ResetValues(2);
    l.env.frames(2);
    EXPECT_FALSE(l.player->activeSelf());
    EXPECT_FALSE(l.shown(kGetIn));
}

// A car whose handle, door or seat is missing is a bad scene: the program names the file, the object and
// the field, and exits with status 2.
TEST(CarComponents, ACarWithoutItsDoorIsABadScene) {
    namespace fs = std::filesystem;
    testing_support::TempDir assets, data;
    fs::copy(DELVECRAFT_TEST_ASSETS, assets.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const fs::path level = assets.path() / "scenes" / "level.json";
    nlohmann::json doc = nlohmann::json::parse(testing_support::readFile(level));
    for (auto& root : doc["objects"])
        if (root["name"] == "Vehicles")
            for (auto& c : root["children"][0]["components"])
                if (c["type"] == "CarComponents") c.erase("door");
    std::ofstream(level) << doc.dump();
    const auto run = testing_support::runProgram("pref levelno 1\nscene 5\nframes 1\n", data.path(),
                                                 {"--assets", assets.path().string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("scenes/level.json"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Vehicles/EngineerCar"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("CarComponents.door"), std::string::npos) << run.err;
}
