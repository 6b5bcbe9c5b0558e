#include <gtest/gtest.h>

#include "engine/core/application.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/game_controller.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TestEnv;

// In the level scene each level's vehicle stands on the terrain at its marker once play starts, and
// drives off when the accelerator is pressed.
TEST(LevelVehicles, StandOnTheGroundAtTheirMarkersAndDriveOff) {
    for (int level : {1, 2, 3, 4, 5}) {
        TestEnv env;
        engine::Application::setPlatform(engine::Platform::Android);
        env.store().setInt("levelno", level);
        env.loadScene(5);
        env.frames(1);
        engine::GameObject* v = VehicleManager::instance->currentVehicle.get();
        ASSERT_TRUE(v);
        const glm::vec3 marker =
            env.find("LevelManager/Level" + std::to_string(level) + "/vehiclepos")->transform().position();
        engine::Time::setTimeScale(1.0f);  // the objective dialog's OK
        env.seconds(2.0);
        auto* rb = v->getComponent<engine::RigidBody>();
        EXPECT_LT(rb->speed(), 0.2f) << v->name;
        // Its origin is on the ground.
        EXPECT_NEAR(v->transform().position().y, engine::Terrain::activeTerrain()->sampleHeight(marker), 0.15f)
            << v->name;
        EXPECT_LT(glm::distance(glm::vec2(v->transform().position().x, v->transform().position().z),
                                glm::vec2(marker.x, marker.z)),
                  0.2f)
            << v->name;
        EXPECT_GT(v->transform().up().y, 0.99f) << v->name;
        ASSERT_TRUE(GameController::gameControllers);
        GameController::gameControllers->RacePressed();
        env.seconds(2.0);
        EXPECT_GT(rb->speed(), 1.0f) << v->name;
        EXPECT_GT(glm::dot(v->transform().position() - marker, v->transform().forward()), 1.0f) << v->name;
    }
}
