#include <gtest/gtest.h>

#include "engine/core/application.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/core/generic_ui_controllers.hpp"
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

// The wheels seen are tyres on rims that follow the wheels the physics turns: they roll as the vehicle
// drives, and the front ones steer while the rear ones keep straight.
TEST(LevelVehicles, TheTyresRollAndTheFrontOnesSteer) {
    TestEnv env;
    engine::Application::setPlatform(engine::Platform::Android);  // the steering buttons alone steer
    env.store().setInt("levelno", 31);
    env.store().setInt("vehicle", 0);
    env.loadScene(5);
    env.frames(1);
    env.find("GameManager")->getComponent<Generic_UI_Controllers>()->SwitchSteer(2);  // the buttons
    engine::GameObject* car = VehicleManager::instance->currentVehicle.get();
    engine::GameObject* front = car->findPath("WheelModels/Axle0L");
    engine::GameObject* rear = car->findPath("WheelModels/Axle1L");
    ASSERT_TRUE(front && rear);
    ASSERT_TRUE(front->findChild("Tyre") && front->findChild("Rim")) << "a tyre on a rim";
    env.seconds(1.0);
    // The angle a wheel's axle (its x) makes with the car's, about the car's up; and its turn about the axle.
    auto steer = [&](engine::GameObject* w) {
        const glm::vec3 axle = w->transform().right(), side = car->transform().right(), up = car->transform().up();
        return glm::degrees(std::atan2(glm::dot(glm::cross(side, axle), up), glm::dot(side, axle)));
    };
    auto spin = [&](engine::GameObject* w) {
        const glm::vec3 f = w->transform().forward(), cf = car->transform().forward(), cu = car->transform().up();
        return glm::degrees(std::atan2(glm::dot(f, cu), glm::dot(f, cf)));
    };
    const float rolled0 = spin(rear);
    GameController::gameControllers->RacePressed();
    int changes = 0;
    float last = rolled0;
    for (int i = 0; i < 30; ++i) {
        env.frames(2);
        changes += std::abs(spin(rear) - last) > 1.0f;
        last = spin(rear);
    }
    EXPECT_GT(changes, 20) << "the rear tyre turns about its axle as the car drives";
    GameController::gameControllers->RightTurn();
    env.seconds(0.6);
    EXPECT_GT(std::abs(steer(front)), 10.0f) << "the front wheel steers";
    EXPECT_LT(std::abs(steer(rear)), 2.0f) << "the rear wheel keeps straight";
    GameController::gameControllers->Turnreleased();
}
