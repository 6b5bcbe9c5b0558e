#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/application.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "engine/physics/rigid_body.hpp"
#include "game/core/event_manager.hpp"
#include "game/ingame/centre_of_mass.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/inputs.hpp"
#include "tests/support/test_env.hpp"
#include "tests/support/vehicle_fixture.hpp"

using testing_support::TestEnv;
using testing_support::VehicleFixture;

namespace {

/// One of the level's vehicles on a fixture terrain, announced to the driving controls, on Android (the
/// steering buttons count there).
struct Drive {
    TestEnv env;
    engine::GameObject* v = nullptr;
    engine::RigidBody* rb = nullptr;
    engine::VehicleController* vc = nullptr;
    GameController* controls = nullptr;
    Inputs* in = nullptr;

    explicit Drive(const std::string& name, VehicleFixture f = {}) {
        engine::Application::setPlatform(engine::Platform::Android);
        env.loadSceneJson(testing_support::vehicleSceneJson(name).dump());
        testing_support::shapeFixtureTerrain(f);
        v = env.find("Vehicles/" + name);
        rb = v->getComponent<engine::RigidBody>();
        vc = v->getComponent<engine::VehicleController>();
        in = vc->inputs<Inputs>();
        env.frames(1);
        controls = GameController::gameControllers;
        EventManager::SwitchVehicleControlsEvent.raise(v);
        env.seconds(1.0);  // settles on its wheels
    }
    glm::vec3 pos() const { return v->transform().position(); }
    /// degrees, turning towards +x positive
    float heading() const {
        const glm::vec3 f = v->transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
    /// Metres rolled until it stands (or the time runs out).
    float rollOut(double maxSeconds) {
        float d = 0;
        glm::vec3 last = pos();
        for (int i = 0; i < maxSeconds * 60 && rb->speed() > 0.05f; ++i) {
            env.frames(1);
            d += glm::distance(pos(), last);
            last = pos();
        }
        return d;
    }
};
}  // namespace

TEST(Driving, TheCarAcceleratesOnRaceStopsOnBreakAndSteersLeftOnLeftTurn) {
    Drive car("EngineerCar");
    ASSERT_TRUE(car.controls);
    ASSERT_EQ(car.controls->carControls.get(), car.vc);
    EXPECT_EQ(car.vc->wheelCount(), 4);
    const glm::vec3 start = car.pos();
    EXPECT_LT(car.rb->speed(), 0.1f);  // the parking brake holds nothing: it stands because nothing pushes

    car.controls->RacePressed();
    car.env.seconds(3.0);
    const float fast = car.rb->speed();
    EXPECT_GT(fast, 8.0f);                         // a real car's pull: 30 km/h and more in 3 s
    EXPECT_GT(car.pos().z - start.z, 10.0f);       // forward is +z
    EXPECT_LT(std::fabs(car.pos().x - start.x), 0.5f);  // straight ahead
    EXPECT_GT(car.vc->speedKmh, 25.0f);

    car.controls->RaceRelease();
    car.controls->BreakPressed();
    const float stopping = car.rollOut(5.0);
    EXPECT_LT(car.rb->speed(), 0.1f);
    // Braking at 0.6 g or better: v^2 / (2 * 0.6 g).
    EXPECT_LT(stopping, fast * fast / (2 * 0.6f * 9.81f));
    EXPECT_GT(stopping, 1.0f);

    car.controls->BreakReleased();
    const float before = car.heading();
    car.controls->LeftTurn();
    car.controls->RacePressed();
    car.env.seconds(2.0);
    EXPECT_LT(car.heading() - before, -20.0f);  // to the left is towards -x
    EXPECT_GT(car.v->transform().up().y, 0.95f);
    car.controls->Turnreleased();
    car.controls->RightTurn();
    const float mid = car.heading();
    car.env.seconds(2.0);
    EXPECT_GT(car.heading() - mid, 20.0f);
}

struct VehicleCase {
    const char* name;
    float minTopSpeed;  // km/h after 8 s
    float maxTopSpeed;
};

class EveryVehicle : public ::testing::TestWithParam<VehicleCase> {};

// Each vehicle of the game drives, turns, brakes and climbs a gentle slope, on its wheels.
TEST_P(EveryVehicle, DrivesTurnsBrakesAndClimbs) {
    const VehicleCase c = GetParam();
    {
        Drive d(c.name);
        d.in->yAxis = 1;
        d.env.seconds(8.0);
        const float kmh = d.rb->speed() * 3.6f;
        EXPECT_GT(kmh, c.minTopSpeed) << c.name;
        EXPECT_LT(kmh, c.maxTopSpeed) << c.name;
        EXPECT_GE(d.vc->currentGear, 1);
        d.in->yAxis = 0;
        d.in->BreakPress = true;
        const float v = d.rb->speed();
        EXPECT_LT(d.rollOut(6.0), v * v / (2 * 0.5f * 9.81f) + 0.5f) << c.name;
        EXPECT_LT(d.rb->speed(), 0.1f) << c.name;

        // Turns both ways at walking pace and more, and stays upright.
        d.in->BreakPress = false;
        for (float side : {-1.0f, 1.0f}) {
            d.in->yAxis = 1;
            d.in->xAxis = side;
            const float h0 = d.heading();
            d.env.seconds(3.0);
            float turned = d.heading() - h0;
            if (turned > 180) turned -= 360;
            if (turned < -180) turned += 360;
            EXPECT_GT(turned * side, 15.0f) << c.name << " side " << side;
            EXPECT_GT(d.v->transform().up().y, 0.95f) << c.name;
        }
        // Reverse goes backwards.
        d.in->xAxis = 0;
        d.in->yAxis = 0;
        d.in->BreakPress = true;
        d.rollOut(6.0);
        d.in->BreakPress = false;
        d.in->yAxis = -1;
        const glm::vec3 back0 = d.pos();
        const glm::vec3 nose = d.v->transform().forward();
        d.env.seconds(2.0);
        EXPECT_LT(glm::dot(d.pos() - back0, nose), -0.5f) << c.name;
        EXPECT_EQ(d.vc->currentGear, -1);
    }
    {
        // An 8 % ramp from z = 46 m: it climbs from a standing start, and its brake holds it there.
        Drive d(c.name, {10.0f, 46.0f, 0.08f});
        d.in->yAxis = 1;
        d.env.seconds(6.0);
        EXPECT_GT(d.pos().y, 10.6f) << c.name;
        EXPECT_GT(d.rb->speed(), 1.5f) << c.name;
        d.in->yAxis = 0;
        d.in->BreakPress = true;
        d.env.seconds(3.0);
        const glm::vec3 held = d.pos();
        d.env.seconds(2.0);
        EXPECT_LT(glm::distance(held, d.pos()), 0.3f) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Level, EveryVehicle,
                         ::testing::Values(VehicleCase{"EngineerCar", 70, 115}, VehicleCase{"TunnelDriller", 25, 37},
                                           VehicleCase{"Tractor", 22, 32}, VehicleCase{"DumperTruck", 40, 62},
                                           VehicleCase{"Excavator", 8, 13}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Driving, AVehicleNobodyDrivesStandsOnItsBrake) {
    Drive d("DumperTruck", {10.0f, 0.0f, 0.08f});  // all of it on the ramp
    d.v->tag = "Untagged";
    const glm::vec3 start = d.pos();
    d.in->yAxis = 1;  // ignored: its block is not sampled
    d.env.seconds(3.0);
    EXPECT_LT(glm::distance(start, d.pos()), 0.3f);
}

TEST(Driving, AwdDrivesEveryAxleAndAFrozenVehicleStaysPut) {
    Drive d("EngineerCar");
    d.in->yAxis = 1;
    d.env.seconds(0.5);
    EXPECT_EQ(d.vc->axleInfos[0].torque, 0.0f);  // the front axle is not a motor axle
    EXPECT_GT(d.vc->axleInfos[1].torque, 0.0f);
    d.vc->awd = true;
    d.env.seconds(0.2);
    EXPECT_GT(d.vc->axleInfos[0].torque, 0.0f);

    d.rb->setConstraints(engine::RigidbodyConstraints::FreezeAll);
    const glm::vec3 held = d.pos();
    d.env.seconds(1.0);
    EXPECT_LT(glm::distance(held, d.pos()), 1e-3f);
}

TEST(CentreOfMass, SetsItsBodysCentreBeforeTheFirstFrame) {
    TestEnv env;
    env.loadSceneJson(testing_support::vehicleSceneJson("DumperTruck").dump());
    engine::GameObject* truck = env.find("Vehicles/DumperTruck");
    auto* rb = truck->getComponent<engine::RigidBody>();
    auto* com = truck->getComponent<CentreOfMass>();
    ASSERT_TRUE(com);
    EXPECT_EQ(rb->centerOfMass(), glm::vec3(0.0f));
    env.frames(1);
    EXPECT_EQ(com->rb.get(), rb);
    EXPECT_EQ(rb->centerOfMass(), com->com);
    EXPECT_EQ(com->com, glm::vec3(0, 1, 0));
    // The truck stands where it was put: moving the centre moves no object.
    EXPECT_NEAR(truck->transform().position().y, 10.0f, 1e-4f);
}
