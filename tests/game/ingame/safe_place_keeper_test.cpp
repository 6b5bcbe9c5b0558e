#include "game/ingame/safe_place_keeper.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/log.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/ingame/game_controller.hpp"
#include "tests/game/ingame/level_fixture.hpp"
#include "tests/support/physics_fixture.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TestEnv;

namespace {
// A flat 100 m terrain (ground at 10 m) and a box body with a keeper that has stood at `home`.
struct Field {
    TestEnv env;
    engine::GameObject* body = nullptr;
    SafePlaceKeeper* keeper = nullptr;
    static constexpr float kGround = 10.0f;

    Field() {
        engine::Scene& scene = env.engine().activeScene();
        testing_support::makeTerrain(scene, {100, 20, 100}, 33, 0.5f);
        body = testing_support::makeBox(scene, "Car", {50, kGround + 0.5f, 50}, {2, 1, 4}, 1000.0f);
        keeper = body->addComponent<SafePlaceKeeper>();
        engine::Log::take();
        env.frames(60);  // settles on the ground and takes its place
    }
    void moveTo(const glm::vec3& p, const glm::quat& r = glm::quat(1, 0, 0, 0)) {
        body->transform().setPosition(p);
        body->transform().setRotation(r);
    }
    float tilt() const { return glm::degrees(std::acos(std::clamp(body->transform().up().y, -1.0f, 1.0f))); }
};
}  // namespace

TEST(SafePlaceKeeper, PutsAVehicleThatLeftTheWorldBackUprightAtItsLastSafePlace) {
    struct Case {
        const char* what;
        glm::vec3 to;
        glm::quat turn;
        int frames;
        const char* why;
    };
    const glm::quat roof = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1));
    const glm::quat none(1, 0, 0, 0);
    const Case cases[] = {
        {"sunk through the ground", {50, Field::kGround - 4, 50}, none, 2, "below the ground"},
        {"past the terrain's edge", {-20, Field::kGround + 0.5f, 50}, none, 2, "outside the playable area"},
        {"falling far below everything", {50, -100, 50}, none, 2, "below the ground"},
        {"lying on its roof", {50, Field::kGround + 1.2f, 50}, roof, 60 * 4, "on its side or roof"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Field f;
        // Drives a little way on (upright, on the ground): that is the last safe place now.
        f.moveTo({60, Field::kGround + 0.5f, 70}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
        f.env.frames(60);
        const glm::vec3 safe = f.body->transform().position();
        ASSERT_EQ(f.keeper->recoveries(), 0);
        f.moveTo(c.to, c.turn);
        f.env.frames(c.frames);
        EXPECT_EQ(f.keeper->recoveries(), 1);
        const glm::vec3 p = f.body->transform().position();
        EXPECT_NEAR(p.x, safe.x, 0.5f);
        EXPECT_NEAR(p.z, safe.z, 0.5f);
        EXPECT_GT(p.y, Field::kGround - 0.1f);
        EXPECT_LT(p.y, Field::kGround + 1.5f);
        EXPECT_LT(f.tilt(), 5.0f);
        const std::vector<std::string> lines = engine::Log::take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("put Car back upright"), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(c.why), std::string::npos) << lines[0];
    }
}

TEST(SafePlaceKeeper, LeavesAVehicleAloneWhileItDrivesLeansOrRightsItselfAgain) {
    Field f;
    // A hard lean for under the time allowed, then upright again; a jump above the ground.
    f.moveTo({50, Field::kGround + 1.5f, 50}, glm::angleAxis(glm::radians(120.0f), glm::vec3(0, 0, 1)));
    f.env.frames(60);
    f.moveTo({50, Field::kGround + 0.5f, 50});
    f.env.frames(30);
    f.moveTo({50, Field::kGround + 6.0f, 50});
    f.env.frames(20);
    EXPECT_EQ(f.keeper->recoveries(), 0);
    EXPECT_TRUE(engine::Log::take().empty());
    // A place in the air is never taken as safe.
    EXPECT_LT(f.keeper->safePosition().y, Field::kGround + 1.0f);
    // Carried (kinematic, as the player sitting in a car that lies on its roof), it is the carrier's business.
    f.body->getComponent<engine::RigidBody>()->setKinematic(true);
    f.moveTo({50, Field::kGround - 4, 50}, glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1)));
    f.env.frames(60 * 4);
    EXPECT_EQ(f.keeper->recoveries(), 0);
}

TEST(WorldEdge, ACarHeldStraightAtTheMapsEdgeIsStoppedThereAndStaysOnTheGround) {
    testing_support::LevelScene level(31);  // free mode, vehicle 0
    level.play();
    engine::GameObject* car = level.find("Vehicles/EngineerCar");
    ASSERT_TRUE(car && car->activeInHierarchy());
    const float ground = engine::Terrain::activeTerrain()->sampleHeight({30, 0, 250});
    // 30 m from the terrain's west edge, facing it.
    car->transform().setPosition({30, ground + 0.1f, 250});
    car->transform().setRotation(glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0)));
    level.env.frames(30);
    GameController::gameControllers->RacePressed();
    float lowest = 1e9f, westmost = 1e9f;
    for (int i = 0; i < 60 * 15; ++i) {
        level.env.frames(1);
        const glm::vec3 p = car->transform().position();
        lowest = std::min(lowest, p.y - engine::Terrain::activeTerrain()->sampleHeight(p));
        westmost = std::min(westmost, p.x);
    }
    EXPECT_GT(westmost, 4.5f);  // held by the fence, 4 m inside the edge
    EXPECT_GT(lowest, -1.0f);
    EXPECT_LT(car->transform().position().x, 10.0f) << "it drove up to the edge";
}
