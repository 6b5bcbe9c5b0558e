// The vehicles' tool panels: the excavator's two sticks and the dumper truck's one, shown for the vehicle
// being driven; the keyboard working the same axes while a panel is up, and the vehicle held still then.
#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/packages/vehicle_controller.hpp"
#include "engine/platform/input_router.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/joystick.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/vehicle_manager.hpp"
#include "game/ingame/inputs.hpp"
#include "tests/game/ingame/level_fixture.hpp"

using engine::GameObject;
using engine::Input;
using engine::KeyCode;
using testing_support::LevelScene;

namespace {
const std::string kTools = "HUD/Canvas/VehicleToolControls/";
const std::string kArm = "Vehicles/Excavator/Model/Turntable/Upper/BoomMount/BigArm";

float tilt(LevelScene& s, const std::string& joint) { return s.find(joint)->transform().localEulerAngles().z; }

std::vector<std::pair<std::string, std::string>> sticks(LevelScene& s, const std::string& panel) {
    std::vector<engine::Joystick*> found;
    s.find(kTools + panel)->getComponentsInChildren(found, true);
    std::vector<std::pair<std::string, std::string>> axes;
    for (engine::Joystick* j : found) axes.emplace_back(j->horizontalAxis, j->verticalAxis);
    return axes;
}
}  // namespace

// The excavator's panel has a stick for the small arm and the bucket and one for the big arm and the
// turntable; the dumper truck's one stick only goes up and down. The panel shown is the driven vehicle's.
TEST(ToolPanels, EachVehicleHasItsSticks) {
    LevelScene s(5, 10);
    using Axes = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(sticks(s, "ExcavatorTools"), (Axes{{"Horizontal", "Vertical"}, {"Horizontal1", "Vertical1"}}));
    EXPECT_EQ(sticks(s, "DumperTruckTools"), (Axes{{"", "Vertical1"}}));
    s.play();
    EventManager::SwitchToolControlsEvent.raise(true);
    EXPECT_TRUE(s.shown(kTools + "ExcavatorTools"));
    EXPECT_FALSE(s.find(kTools + "DumperTruckTools")->activeInHierarchy());
    EventManager::VehicleChangeEvent.raise(3);
    EXPECT_TRUE(s.shown(kTools + "DumperTruckTools"));
    EXPECT_FALSE(s.find(kTools + "ExcavatorTools")->activeInHierarchy());
}

// With the arm's panel up, W/S, A/D, I/K and J/L work the small arm, the bucket, the big arm and the
// turntable, and the excavator itself stays where it is: the keys do not reach its pedals and its brake
// holds it against the steering.
TEST(ToolPanels, TheKeyboardWorksTheArmAndTheVehicleStandsStill) {
    LevelScene s(5, 10);
    s.play();
    s.env.seconds(1.0);  // settled on its wheels
    EventManager::SwitchToolControlsEvent.raise(true);
    GameObject* ex = s.find("Vehicles/Excavator");
    const glm::vec3 at = ex->transform().position();
    const float small = tilt(s, kArm + "/SmallArm"), big = tilt(s, kArm), bucket = tilt(s, kArm + "/SmallArm/Bucket");
    const glm::quat turn = s.find("Vehicles/Excavator/Model/Turntable")->transform().localRotation();
    // The keys as the window hands them over.
    engine::InputRouter keyboard;
    for (KeyCode k : {KeyCode::W, KeyCode::A, KeyCode::K, KeyCode::L}) keyboard.keyboardKey(k, true);
    keyboard.flushAxes();
    s.env.seconds(1.0);
    keyboard.releaseAll();
    EXPECT_NEAR(tilt(s, kArm + "/SmallArm"), small + 25.0f, 1.0f) << "W: the small arm";
    EXPECT_NEAR(tilt(s, kArm + "/SmallArm/Bucket"), bucket - 25.0f, 1.0f) << "A: the bucket";
    EXPECT_NEAR(tilt(s, kArm), big - 25.0f, 1.0f) << "K: the big arm";
    EXPECT_LT(std::abs(glm::dot(s.find("Vehicles/Excavator/Model/Turntable")->transform().localRotation(), turn)), 0.999f)
        << "L: the turntable";
    EXPECT_LT(glm::distance(ex->transform().position(), at), 0.05f);
    auto* in = ex->getComponent<engine::VehicleController>()->inputs<Inputs>();
    EXPECT_EQ(in->yAxis, 0.0f) << "W is not the accelerator while the panel is up";
    EXPECT_TRUE(in->BreakPress);
}

// With the driving controls up the keys drive: W, A, S, D and I, J, K, L leave the arm, the turntable and
// the dumper truck's body where they are. The tools follow the keys only with their panel up (above).
TEST(ToolPanels, WithoutThePanelTheKeysLeaveTheToolsAlone) {
    const std::string body = "Vehicles/DumperTruck/Model/Tipper/DumperBack";
    for (int level : {5, 4}) {
        SCOPED_TRACE(level);
        LevelScene s(level, 10);
        s.play();
        s.env.seconds(1.0);
        ASSERT_TRUE(s.shown("HUD/Canvas/VehicleControls"));
        const float small = tilt(s, kArm + "/SmallArm"), big = tilt(s, kArm), bucket = tilt(s, kArm + "/SmallArm/Bucket");
        const glm::quat turn = s.find("Vehicles/Excavator/Model/Turntable")->transform().localRotation();
        const float tipped = s.find(body)->transform().localEulerAngles().x;
        engine::InputRouter keyboard;
        for (KeyCode k : {KeyCode::W, KeyCode::A, KeyCode::I, KeyCode::L}) keyboard.keyboardKey(k, true);
        keyboard.flushAxes();
        s.env.seconds(0.5);
        for (KeyCode k : {KeyCode::W, KeyCode::A, KeyCode::I, KeyCode::L}) keyboard.keyboardKey(k, false);
        keyboard.keyboardKey(KeyCode::S, true);
        keyboard.keyboardKey(KeyCode::K, true);
        keyboard.keyboardKey(KeyCode::D, true);
        keyboard.keyboardKey(KeyCode::J, true);
        keyboard.flushAxes();
        s.env.seconds(0.5);
        keyboard.releaseAll();
        EXPECT_FLOAT_EQ(tilt(s, kArm + "/SmallArm"), small);
        EXPECT_FLOAT_EQ(tilt(s, kArm), big);
        EXPECT_FLOAT_EQ(tilt(s, kArm + "/SmallArm/Bucket"), bucket);
        EXPECT_GT(std::abs(glm::dot(s.find("Vehicles/Excavator/Model/Turntable")->transform().localRotation(), turn)),
                  0.99999f);
        EXPECT_FLOAT_EQ(s.find(body)->transform().localEulerAngles().x, tipped);
    }
}

// A finger on the panel's stick works the arm as the keys do.
TEST(ToolPanels, TheOnScreenStickWorksTheArm) {
    LevelScene s(5, 10);
    s.play();
    EventManager::SwitchToolControlsEvent.raise(true);
    EventManager::ShowHelpScreenEvent.raise(false);  // its help, closed
    s.env.frames(1);
    auto* stick = s.find(kTools + "ExcavatorTools/BoomStick")->getComponent<engine::Joystick>();
    const float big = tilt(s, kArm);
    const glm::vec2 c = stick->screenCentre();
    engine::UIEventSystem::pointerDown(7, c);
    engine::UIEventSystem::pointerDrag(7, c + glm::vec2(0.0f, -stick->screenRadius()));  // pulled down all the way
    Input::setTouchCount(1);
    s.env.seconds(0.5);
    engine::UIEventSystem::pointerUp(7, c);
    Input::setTouchCount(0);
    EXPECT_NEAR(tilt(s, kArm), big - 12.5f, 0.5f);
    EXPECT_EQ(Input::getAxis("Vertical1"), 0.0f) << "let go, the stick reads nothing";
}
