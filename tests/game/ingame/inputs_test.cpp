/*
 * Checks how input reaches a vehicle, at two levels. The Inputs tests fill one controller's input
 * block by hand and call Main themselves, so each call is one step and its results are read back
 * from the same block. The GameController tests go through a scene: an event announces the
 * vehicle, and the button handlers then write to that vehicle's block. Platform, steering flags,
 * axes, keys and the driving flag are static, so they are set through their classes and not
 * through the objects under test.
 */
#include <gtest/gtest.h>

#include "engine/core/application.hpp"
#include "engine/input/input.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "game/core/constants.hpp"
#include "game/core/event_manager.hpp"
#include "game/ingame/game_controller.hpp"
#include "game/ingame/inputs.hpp"
#include "game/ingame/steering_wheel_script.hpp"
#include "tests/support/test_env.hpp"

using engine::Application;
using engine::Input;
using engine::Platform;

namespace {
// Which steering flags are on. WheelAndTilt turns on two at once, to show which one takes
// precedence.
enum class Mode { Buttons, Wheel, Tilt, WheelAndTilt };

// One row of the steering table. Several sources can be non-zero in the same row, so the expected
// value shows which one was chosen and not merely that steering works.
struct SteerCase {
    const char* name;
    Platform platform;
    Mode mode;
    float buttons;     // what the steering buttons last wrote
    float horizontal;  // the keyboard's axis
    // 200 degrees gives full steering: 100 becomes 0.5, -50 becomes -0.25 and -200 becomes -1.
    float wheelAngle;  // degrees
    float tiltX;       // g
    float expected;
};

class SteeringSource : public ::testing::TestWithParam<SteerCase> {};
}  // namespace

// Where xAxis comes from, per platform and steering mode.
TEST_P(SteeringSource, ChoosesXAxis) {
    const SteerCase c = GetParam();
    testing_support::TestEnv env;
    Application::setPlatform(c.platform);
    Constants::isSteeringWheel = c.mode == Mode::Wheel || c.mode == Mode::WheelAndTilt;
    Constants::isSteertilt = c.mode == Mode::Tilt || c.mode == Mode::WheelAndTilt;
    Constants::isSteerButton = c.mode == Mode::Buttons;
    Input::setAxis("Horizontal", c.horizontal);
    SteeringWheelScript::wheelAngle = c.wheelAngle;
    Input::setAcceleration({c.tiltX, 0, -0.2f});
    engine::VehicleController controller;
    Inputs& in = *controller.inputs<Inputs>();
    // xAxis is both input and output: Main finds the buttons' value here and leaves its own result
    // in the same field, so this must be written before the call.
    in.xAxis = c.buttons;
    in.Main(controller);
    EXPECT_FLOAT_EQ(in.xAxis, c.expected) << c.name;
}

// The buttons' value survives only on Android with neither wheel nor tilt on; elsewhere in Buttons
// mode the axis replaces it, even when the axis is 0. The result is held within -1 to 1, so a
// button value of 3 ends as 1. The row names become test names, which GoogleTest requires to be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SteeringSource,
    ::testing::Values(
        SteerCase{"AndroidButtonsKeepTheirValue", Platform::Android, Mode::Buttons, -1, 0.7f, 0, 0, -1},
        SteerCase{"DesktopKeyboardOverridesButtons", Platform::Desktop, Mode::Buttons, -1, 0.7f, 0, 0, 0.7f},
        SteerCase{"DesktopNoKeysOverridesButtonsToo", Platform::Desktop, Mode::Buttons, -1, 0, 0, 0, 0},
        SteerCase{"IPhoneReadsTheAxisLikeDesktop", Platform::IPhone, Mode::Buttons, 1, -0.25f, 0, 0, -0.25f},
        SteerCase{"WheelHalfRight", Platform::Android, Mode::Wheel, -1, 0, 100, 0.9f, 0.5f},
        SteerCase{"WheelFullLeft", Platform::Desktop, Mode::Wheel, 0, 0.7f, -200, 0, -1},
        SteerCase{"WheelBeatsTilt", Platform::Android, Mode::WheelAndTilt, 0, 0, -50, 0.9f, -0.25f},
        SteerCase{"TiltOnItsSide", Platform::Android, Mode::Tilt, 0, 0, 0, 0.98f, 0.98f},
        SteerCase{"TiltBeyondOneIsClamped", Platform::Android, Mode::Tilt, 0, 0, 0, -1.6f, -1},
        SteerCase{"TiltLyingFlat", Platform::Android, Mode::Tilt, 1, 0, 0, 0, 0},
        SteerCase{"TiltBeatsTheKeyboard", Platform::Desktop, Mode::Tilt, 0, 1, 0, 0.3f, 0.3f},
        SteerCase{"ButtonsBeyondOneAreClamped", Platform::Android, Mode::Buttons, 3, 0, 0, 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Inputs, ClampsThrottleSetsDirectionAndBrakes) {
    testing_support::TestEnv env;
    engine::VehicleController controller;
    controller.maxBrakeTorque = 4200;
    Inputs& in = *controller.inputs<Inputs>();
    struct Row {
        float y;
        bool brake;
        float yAfter, direction;
    };
    // The rows share one controller, so the last also shows that the brake and its torque clear
    // after a braked step. Direction is the sign of the throttle: -7 is clamped to -1 and gives
    // -1, while 0.2 stays 0.2 and gives 1.
    for (Row r : {Row{1.5f, false, 1, 1}, Row{-7, true, -1, -1}, Row{0, true, 0, 0}, Row{0.2f, false, 0.2f, 1}}) {
        in.yAxis = r.y;
        in.BreakPress = r.brake;
        in.Main(controller);
        EXPECT_FLOAT_EQ(in.yAxis, r.yAfter);
        EXPECT_EQ(in.direction, r.direction);
        EXPECT_EQ(controller.brake, r.brake);
        // The brake is all or nothing: the full maxBrakeTorque or zero.
        EXPECT_EQ(controller.brakeTorque, r.brake ? 4200.0f : 0.0f);
    }
}

TEST(Inputs, HeldQAndEFlipAwdAndAbsEveryStep) {
    testing_support::TestEnv env;
    engine::VehicleController controller;
    Inputs& in = *controller.inputs<Inputs>();
    Input::setKey(engine::KeyCode::Q, true);
    in.Main(controller);
    EXPECT_TRUE(controller.awd);
    EXPECT_FALSE(controller.abs);
    // Q was never let go, yet the second step flips awd back: what counts is the key being down,
    // not the moment it is pressed.
    in.Main(controller);
    EXPECT_FALSE(controller.awd);
    // Three steps with both keys down flip each flag three times. Both start off, so the odd count
    // leaves both on.
    Input::setKey(engine::KeyCode::E, true);
    in.Main(controller);
    in.Main(controller);
    in.Main(controller);
    EXPECT_TRUE(controller.awd);
    EXPECT_TRUE(controller.abs);
    Input::setKey(engine::KeyCode::Q, false);
    Input::setKey(engine::KeyCode::E, false);
    in.Main(controller);
    EXPECT_TRUE(controller.awd);
    EXPECT_TRUE(controller.abs);
}

TEST(Inputs, TheKeyboardMakesTheHorizontalAxis) {
    testing_support::TestEnv env;
    Input::setKey(engine::KeyCode::D, true);
    EXPECT_EQ(Input::getAxis("Horizontal"), 1.0f);
    Input::setKey(engine::KeyCode::LeftArrow, true);
    EXPECT_EQ(Input::getAxis("Horizontal"), 0.0f);
    Input::setKey(engine::KeyCode::D, false);
    // The left arrow is still down, so the key's -1 and the stick's -0.5 read as -1, not -1.5.
    Input::setAxis("Horizontal", -0.5f);
    EXPECT_EQ(Input::getAxis("Horizontal"), -1.0f);
    EXPECT_EQ(Input::getAxis("Vertical"), 0.0f);
    // The arrow key has no effect on this similarly named axis, which returns just what was set.
    Input::setAxis("Horizontal1", 0.4f);
    EXPECT_EQ(Input::getAxis("Horizontal1"), 0.4f);
}

// The pedal and steering handlers; the last press or release wins.
TEST(GameController, PedalsAndButtonsWriteTheAnnouncedVehiclesInputs) {
    testing_support::TestEnv env;
    auto& s = env.engine().activeScene();
    engine::GameObject* manager = s.createObject("GameManager");
    auto* gc = manager->addComponent<GameController>();
    engine::GameObject* car = s.createObject("Car");
    auto* vc = car->addComponent<engine::VehicleController>();
    Inputs& in = *vc->inputs<Inputs>();
    gc->RacePressed();  // no vehicle yet: nothing happens
    EXPECT_EQ(in.yAxis, 0.0f);
    env.frames(1);
    EXPECT_EQ(GameController::gameControllers, gc);
    // The event carries the game object; the controller finds the VehicleController on it and
    // keeps it in carControls. No frame runs from here on, so the checks below see what the
    // handlers write at once.
    EventManager::SwitchVehicleControlsEvent.raise(car);
    ASSERT_EQ(gc->carControls.get(), vc);

    gc->BreakPressed();
    gc->RacePressed();  // the accelerator releases the brake
    EXPECT_EQ(in.yAxis, 1.0f);
    EXPECT_FALSE(in.BreakPress);
    gc->BreakPressed();  // braking while accelerating keeps the throttle
    EXPECT_EQ(in.yAxis, 1.0f);
    EXPECT_TRUE(in.BreakPress);
    gc->ReversePressed();
    EXPECT_EQ(in.yAxis, -1.0f);
    EXPECT_FALSE(in.BreakPress);
    gc->RaceRelease();  // reverse is still held, but the release wins
    EXPECT_EQ(in.yAxis, 0.0f);
    gc->BreakPressed();
    gc->BreakReleased();
    EXPECT_FALSE(in.BreakPress);
    gc->LeftTurn();
    EXPECT_EQ(in.xAxis, -1.0f);
    gc->RightTurn();
    EXPECT_EQ(in.xAxis, 1.0f);
    // Both directions share xAxis, so one release centres the steering whichever was pressed last.
    gc->Turnreleased();
    EXPECT_EQ(in.xAxis, 0.0f);
    gc->RacePressed();
    gc->resetInputs();
    EXPECT_EQ(in.yAxis, 0.0f);
    // The controller stops listening when deactivated.
    manager->setActive(false);
    // This object has a VehicleController of its own, so a controller still listening would have
    // switched to it.
    engine::GameObject* other = s.createObject("Other");
    other->addComponent<engine::VehicleController>();
    EventManager::SwitchVehicleControlsEvent.raise(other);
    EXPECT_EQ(gc->carControls.get(), vc);
}

// The lock-out is 3 s to the frame: a request a frame short of it is dropped, one a frame past it taken,
// both for getting in after getting out and the other way round.
TEST(GameController, TheLockOutEndsAtThreeSecondsToTheFrame) {
    for (const bool in : {true, false})
        for (const auto& [frames, taken] : {std::pair{179, false}, std::pair{181, true}}) {
            testing_support::TestEnv env;
            auto* gc = env.engine().activeScene().createObject("GameManager")->addComponent<GameController>();
            env.frames(1);
            // Set after the first frame, because that frame resets driving to false.
            GameController::driving = !in;
            in ? gc->GetOutVehicle() : gc->GetInVehicle();  // the accepted request the lock-out follows
            ASSERT_EQ(GameController::driving, !in);
            env.frames(frames);
            in ? gc->GetInVehicle() : gc->GetOutVehicle();
            // A dropped request leaves driving as it was. At 60 frames a second, 179 frames are
            // about 2.98 s and 181 about 3.02 s.
            EXPECT_EQ(GameController::driving, taken ? in : !in) << frames << " frames later, getting "
                                                                  << (in ? "in" : "out");
        }
}

TEST(GameController, GetInAndOutAreLockedForThreeSeconds) {
    testing_support::TestEnv env;
    auto* gc = env.engine().activeScene().createObject("GameManager")->addComponent<GameController>();
    GameController::driving = true;
    env.frames(1);
    EXPECT_FALSE(GameController::driving);  // set up before the first frame
    gc->GetInVehicle();
    EXPECT_TRUE(GameController::driving);
    EXPECT_EQ(gc->drivingTimer, 3.0f);
    env.seconds(1.0);
    gc->GetOutVehicle();  // a second later: dropped
    EXPECT_TRUE(GameController::driving);
    // The dropped request must not restart the timer: 1.0 + 2.1 s is past the 3 s, whereas a
    // restart at 1 s would leave about 0.9 s.
    env.seconds(2.1);
    EXPECT_EQ(gc->drivingTimer, 0.0f);  // exactly 0, not below
    gc->GetOutVehicle();
    EXPECT_FALSE(GameController::driving);
    // The timer runs in game time: it waits while play is stopped.
    engine::Time::setTimeScale(0.0f);
    // Frames still run here, but the timer stays at the 3 s that the accepted request just set.
    env.seconds(5.0);
    EXPECT_EQ(gc->drivingTimer, 3.0f);
}
