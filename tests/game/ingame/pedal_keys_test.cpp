// The keyboard's and a pad's pedals in the real level scene: they work the pedal operations on the
// announced vehicle's input block, only on a change, and only while the vehicle's controls show.
#include <gtest/gtest.h>

#include "engine/core/application.hpp"
#include "engine/input/input.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "engine/physics/rigid_body.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/core/constants.hpp"
#include "game/core/event_manager.hpp"
#include "game/ingame/inputs.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using engine::Input;
using engine::KeyCode;

namespace {
struct FreeDrive : testing_support::LevelScene {
    Inputs* in = nullptr;
    FreeDrive() : LevelScene(31) {
        play();
        env.frames(1);
        in = find("Vehicles/EngineerCar")->getComponent<engine::VehicleController>()->inputs<Inputs>();
    }
    /// One frame later: the pedals as the input block holds them.
    std::pair<float, bool> after() {
        env.frames(1);
        return {in->yAxis, in->BreakPress};
    }
};
}  // namespace

TEST(PedalKeys, KeysAndTriggersWorkThePedals) {
    FreeDrive t;
    struct Step {
        const char* what;
        std::function<void()> act;
        float yAxis;
        bool brake;
    };
    const Step steps[] = {
        {"W accelerates", [] { Input::setKey(KeyCode::W, true); }, 1, false},
        {"Space brakes", [] { Input::setKey(KeyCode::Space, true); }, 1, true},
        {"Space let go", [] { Input::setKey(KeyCode::Space, false); }, 1, false},
        {"W let go", [] { Input::setKey(KeyCode::W, false); }, 0, false},
        {"the down arrow reverses", [] { Input::setKey(KeyCode::DownArrow, true); }, -1, false},
        {"and let go", [] { Input::setKey(KeyCode::DownArrow, false); }, 0, false},
        {"the right trigger most of the way", [] { Input::setAxis("RightTrigger", 0.8f); }, 1, false},
        {"eased between the marks: still held", [] { Input::setAxis("RightTrigger", 0.3f); }, 1, false},
        {"below the lower mark", [] { Input::setAxis("RightTrigger", 0.1f); }, 0, false},
        {"a touch below the upper mark", [] { Input::setAxis("RightTrigger", 0.3f); }, 0, false},
        {"the left trigger", [] { Input::setAxis("RightTrigger", 0.0f), Input::setAxis("LeftTrigger", 1.0f); }, -1,
         false},
        {"a stick forward wins over it", [] { Input::setAxis("Vertical", 1.0f); }, 1, false},
        {"both let go", [] { Input::setAxis("Vertical", 0.0f), Input::setAxis("LeftTrigger", 0.0f); }, 0, false},
    };
    for (const Step& s : steps) {
        s.act();
        const auto [y, brake] = t.after();
        EXPECT_EQ(y, s.yAxis) << s.what;
        EXPECT_EQ(brake, s.brake) << s.what;
    }
}

// The on-screen pedal held with the mouse stays pressed while the keys rest; the keys do nothing while the
// vehicle's controls are hidden, and let go of what they held when the controls go.
TEST(PedalKeys, LeaveTheOnScreenPedalsAloneAndCountOnlyWithTheControlsShown) {
    FreeDrive t;
    const engine::Rect go = t.find("HUD/Canvas/VehicleControls/RaceBtn")->getComponent<engine::RectTransform>()->screenRect();
    engine::UIEventSystem::pointerDown(7, go.center());
    EXPECT_EQ(t.after().first, 1.0f);
    EXPECT_EQ(t.after().first, 1.0f) << "the keys, resting, leave the held pedal be";
    engine::UIEventSystem::pointerUp(7, go.center());
    EXPECT_EQ(t.after().first, 0.0f);

    Input::setKey(KeyCode::W, true);
    EXPECT_EQ(t.after().first, 1.0f);
    t.find("HUD/Canvas/VehicleControls")->setActive(false);
    EXPECT_EQ(t.after().first, 0.0f) << "hidden controls let go";
    Input::setKey(KeyCode::Space, true);
    EXPECT_FALSE(t.after().second);
    Input::setKey(KeyCode::W, false);
    Input::setKey(KeyCode::Space, false);
}

// The brake the vehicle manager sets when the controls switch holds whatever the keys do: in level 4 the
// dumper is driven on with W, Space goes down, and the tool controls are switched on with Space still held.
// Today's key pedals must not let go of that brake as the on-screen brake leaves the screen.
TEST(PedalKeys, TheBrakeSetWhenTheControlsSwitchHoldsWithTheBrakeKeyDown) {
    testing_support::LevelScene level(4);
    level.play();
    level.env.frames(1);
    engine::GameObject* dumper = level.find("Vehicles/DumperTruck");
    Inputs* in = dumper->getComponent<engine::VehicleController>()->inputs<Inputs>();
    auto* rb = dumper->getComponent<engine::RigidBody>();
    Input::setKey(KeyCode::W, true);
    level.env.seconds(4.0);
    ASSERT_GT(rb->speed(), 3.0f) << "driven on";
    Input::setKey(KeyCode::W, false);
    Input::setKey(KeyCode::Space, true);
    level.env.frames(2);
    ASSERT_TRUE(in->BreakPress);
    EventManager::SwitchToolControlsEvent.raise(true);  // what the TOOLS button's switch raises
    level.env.seconds(4.0);
    EXPECT_TRUE(in->BreakPress) << "the tool controls' brake held";
    EXPECT_LT(rb->speed(), 0.5f);
    // On foot likewise.
    EventManager::SwitchToolControlsEvent.raise(false);
    level.env.frames(2);
    EventManager::SwitchTpsAndVehicleControlsEvent.raise(false);
    level.env.frames(2);
    EXPECT_TRUE(in->BreakPress) << "the on-foot brake held";
    Input::setKey(KeyCode::Space, false);
    level.env.frames(2);
    EXPECT_TRUE(in->BreakPress) << "letting go of the key on foot leaves it";
}

// What the keys and a pad press shows on screen: the pedals they work look pressed (and the hand brake with
// the brake), the steering buttons while the keyboard's or the pad's steering turns the wheels; not on
// Android, where that axis does not steer, nor with the wheel chosen.
TEST(PedalKeys, WhatTheKeysPressLooksPressedOnScreen) {
    FreeDrive t;
    const std::string vc = "HUD/Canvas/VehicleControls/";
    auto looks = [&t, &vc](const char* name) { return t.find(vc + name)->getComponent<engine::Button>()->looksPressed(); };
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<const char*> pressed;
    };
    const Step steps[] = {
        {"resting", [] {}, {}},
        {"W", [] { Input::setKey(KeyCode::W, true); }, {"RaceBtn"}},
        {"W and Space", [] { Input::setKey(KeyCode::Space, true); }, {"RaceBtn", "BrakeButton", "HandBrakeButton"}},
        {"the down arrow, W and Space let go",
         [] { Input::setKey(KeyCode::W, false), Input::setKey(KeyCode::Space, false), Input::setKey(KeyCode::DownArrow, true); },
         {"ReverseBtn"}},
        {"a pad's right trigger and its stick left",
         [] { Input::setKey(KeyCode::DownArrow, false), Input::setAxis("RightTrigger", 1.0f), Input::setAxis("Horizontal", -0.6f); },
         {"RaceBtn", "SteerButtons/LeftBtn"}},
        {"D", [] { Input::setAxis("RightTrigger", 0.0f), Input::setAxis("Horizontal", 0.0f), Input::setKey(KeyCode::D, true); },
         {"SteerButtons/RightBtn"}},
        {"D on Android", [] { engine::Application::setPlatform(engine::Platform::Android); }, {}},
        {"D with the wheel", [] {
             engine::Application::setPlatform(engine::Platform::Desktop);
             EventManager::SwitchSteerControlEvent.raise(eSteerControlType::SteeringWheel);
             Constants::isSteeringWheel = true;
         }, {}},
        {"all let go", [] { Input::setKey(KeyCode::D, false); }, {}},
    };
    for (const Step& s : steps) {
        s.act();
        t.env.frames(1);
        for (const char* b : {"RaceBtn", "ReverseBtn", "BrakeButton", "HandBrakeButton", "SteerButtons/LeftBtn",
                              "SteerButtons/RightBtn"}) {
            const bool want = std::find_if(s.pressed.begin(), s.pressed.end(),
                                           [b](const char* p) { return std::string(p) == b; }) != s.pressed.end();
            EXPECT_EQ(looks(b), want) << s.what << ": " << b;
        }
    }
    Constants::isSteeringWheel = false;
}
