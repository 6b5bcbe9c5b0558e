#include "engine/ui/joystick.hpp"

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/ui/animator.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/test_env.hpp"

using engine::Input;
using engine::UIEventSystem;
using testing_support::TestEnv;

namespace {

// The base is 200 pixels across in the screen's middle (960, 540), so a finger 100 pixels out is at its
// rim; a button sits to its right. The stick feeds its own axes, as the tool panels' sticks do.
constexpr const char* kScene = R"({"name": "t", "objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Panel", "components": [{"type": "RectTransform", "sizeDelta": [1920, 1080]}], "children": [
      {"name": "Stick", "components": [
        {"type": "RectTransform", "sizeDelta": [200, 200]}, {"type": "Image"},
        {"type": "Joystick", "horizontalAxis": "Horizontal1", "verticalAxis": "Vertical1",
         "handle": "Canvas/Panel/Stick/Handle", "deadZone": 0.1, "handleRange": 0.7,
         "litColor": "#ffff00ff", "litFrom": 0.5}],
       "children": [{"name": "Handle", "components": [{"type": "RectTransform", "sizeDelta": [60, 60]},
                                                      {"type": "Image", "color": "#808080ff"}]}]},
      {"name": "Btn", "components": [
        {"type": "RectTransform", "anchoredPosition": [500, 0], "sizeDelta": [120, 120]}, {"type": "Image"},
        {"type": "AnimationPlayer", "length": 100},
        {"type": "Button", "onClick": [{"target": "Canvas/Panel/Btn", "component": "AnimationPlayer", "op": "Play"}]}]}
    ]}]}]})";

constexpr glm::vec2 kMiddle{960, 540};
constexpr glm::vec2 kButton{1460, 540};

struct StickScene {
    TestEnv env;
    engine::Joystick* stick = nullptr;
    engine::RectTransform* handle = nullptr;
    StickScene() {
        env.loadSceneJson(kScene);
        stick = env.find("Canvas/Panel/Stick")->getComponent<engine::Joystick>();
        handle = env.find("Canvas/Panel/Stick/Handle")->getComponent<engine::RectTransform>();
        UIEventSystem::reset();
    }
    glm::vec2 axes() const { return {Input::getAxis("Horizontal1"), Input::getAxis("Vertical1")}; }
    bool handleLit() {
        return env.find("Canvas/Panel/Stick/Handle")->getComponent<engine::Image>()->color == engine::Color{1, 1, 0, 1};
    }
};

}  // namespace

TEST(Joystick, DeadZoneReadsZeroAndFullDeflectionReadsOneEachWayWithTheHandleInsideTheBase) {
    StickScene s;
    // Inside the dead zone (a tenth of the radius): nothing, though the handle shows the finger.
    UIEventSystem::pointerDown(0, kMiddle + glm::vec2(9, 0));
    EXPECT_TRUE(s.stick->held());
    EXPECT_EQ(s.axes(), glm::vec2(0.0f));
    // Just outside it: a small reading that grows from the zone's edge.
    UIEventSystem::pointerDrag(0, kMiddle + glm::vec2(0, 12));
    EXPECT_NEAR(s.axes().y, 0.02f / 0.9f, 1e-3f);
    EXPECT_EQ(s.axes().x, 0.0f);
    // Half way out of the zone's edge to the rim.
    UIEventSystem::pointerDrag(0, kMiddle + glm::vec2(-55, 0));
    EXPECT_NEAR(s.axes().x, -0.5f, 1e-3f);

    // At the rim and beyond it: full deflection that way, the handle at its range and no further.
    const glm::vec2 ways[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (glm::vec2 way : ways) {
        for (float out : {100.0f, 400.0f}) {
            UIEventSystem::pointerDrag(0, kMiddle + way * out);
            EXPECT_NEAR(s.axes().x, way.x, 1e-4f) << way.x << "," << way.y << " at " << out;
            EXPECT_NEAR(s.axes().y, way.y, 1e-4f) << way.x << "," << way.y << " at " << out;
            EXPECT_NEAR(glm::distance(s.handle->anchoredPosition, way * 70.0f), 0.0f, 1e-3f);
            // The handle (30 pixels round) stays on the base (100 round).
            EXPECT_LE(glm::length(s.handle->anchoredPosition) + 30.0f, 100.0f + 1e-3f);
        }
    }
    // Pushed far into a corner: the reading stays within the unit circle.
    UIEventSystem::pointerDrag(0, kMiddle + glm::vec2(500, 500));
    EXPECT_NEAR(glm::length(s.axes()), 1.0f, 1e-4f);
    EXPECT_NEAR(s.axes().x, 0.7071f, 1e-3f);

    // Let go: the axes and the handle come back to the middle.
    UIEventSystem::pointerUp(0, kMiddle + glm::vec2(500, 500));
    EXPECT_FALSE(s.stick->held());
    EXPECT_EQ(s.axes(), glm::vec2(0.0f));
    EXPECT_EQ(s.handle->anchoredPosition, glm::vec2(0.0f));
}

TEST(Joystick, FollowsOnlyItsOwnFingerWhileOthersPressButtonsOrTouchTheStick) {
    StickScene s;
    auto* clicked = s.env.find("Canvas/Panel/Btn")->getComponent<engine::AnimationPlayer>();
    UIEventSystem::pointerDown(3, kMiddle);
    UIEventSystem::pointerDrag(3, kMiddle + glm::vec2(0, 100));
    ASSERT_EQ(s.axes(), glm::vec2(0, 1));

    // A second finger taps the button and drags about on the way: the button clicks, the stick stays put.
    UIEventSystem::pointerDown(5, kButton);
    UIEventSystem::pointerDrag(5, kButton + glm::vec2(-20, 10));
    UIEventSystem::pointerUp(5, kButton + glm::vec2(-20, 10));
    EXPECT_TRUE(clicked->isPlaying());
    EXPECT_TRUE(s.stick->held());
    EXPECT_EQ(s.axes(), glm::vec2(0, 1));

    // A second finger on the stick itself is ignored, pressing, dragging and lifting.
    UIEventSystem::pointerDown(6, kMiddle + glm::vec2(-100, 0));
    UIEventSystem::pointerDrag(6, kMiddle + glm::vec2(-100, -100));
    EXPECT_EQ(s.axes(), glm::vec2(0, 1));
    UIEventSystem::pointerUp(6, kMiddle + glm::vec2(-100, -100));
    EXPECT_TRUE(s.stick->held());
    EXPECT_EQ(s.axes(), glm::vec2(0, 1));

    // The first finger still steers it, and its release lets go.
    UIEventSystem::pointerDrag(3, kMiddle + glm::vec2(100, 0));
    EXPECT_EQ(s.axes(), glm::vec2(1, 0));
    UIEventSystem::pointerUp(3, kMiddle + glm::vec2(100, 0));
    EXPECT_EQ(s.axes(), glm::vec2(0.0f));
    // Once let go, another finger can take it.
    UIEventSystem::pointerDown(6, kMiddle + glm::vec2(-100, 0));
    EXPECT_EQ(s.axes(), glm::vec2(-1, 0));
}

TEST(Joystick, HiddenWhileHeldLetsGoAndTheOldFingerNoLongerPushesIt) {
    StickScene s;
    engine::GameObject* panel = s.env.find("Canvas/Panel");
    UIEventSystem::pointerDown(0, kMiddle + glm::vec2(0, -100));
    ASSERT_EQ(s.axes(), glm::vec2(0, -1));
    // The panel that holds it is hidden (the player gets into a car) with the finger still down.
    panel->setActive(false);
    EXPECT_FALSE(s.stick->held());
    EXPECT_EQ(s.axes(), glm::vec2(0.0f));
    EXPECT_EQ(s.handle->anchoredPosition, glm::vec2(0.0f));
    // Shown again: the finger that was on it before it hid drags and lifts without effect.
    panel->setActive(true);
    UIEventSystem::pointerDrag(0, kMiddle + glm::vec2(100, 0));
    EXPECT_EQ(s.axes(), glm::vec2(0.0f));
    UIEventSystem::pointerUp(0, kMiddle + glm::vec2(100, 0));
    EXPECT_EQ(s.axes(), glm::vec2(0.0f));
    // A new touch works it as before.
    UIEventSystem::pointerDown(1, kMiddle + glm::vec2(100, 0));
    EXPECT_EQ(s.axes(), glm::vec2(1, 0));
}

// With no finger on it the stick shows what the keys or a pad do to its axes, and lights from half way on as
// a finger's push does; a finger, when it comes, is what it shows.
TEST(Joystick, ShowsAndLightsWhatTheKeysAndPadsDoToItsAxes) {
    StickScene s;
    struct Case {
        const char* what;
        glm::vec2 axes, handle;
        bool lit;
    };
    for (const Case& c : {Case{"resting", {0, 0}, {0, 0}, false}, Case{"a pad a little right", {0.3f, 0}, {21, 0}, false},
                          Case{"I held: up all the way", {0, 1}, {0, 70}, true},
                          Case{"both axes full: kept on the base", {1, 1}, glm::vec2(49.497f), true},
                          Case{"let go", {0, 0}, {0, 0}, false}}) {
        Input::setAxis("Horizontal1", c.axes.x);
        Input::setAxis("Vertical1", c.axes.y);
        s.env.frames(1);
        EXPECT_NEAR(glm::distance(s.handle->anchoredPosition, c.handle), 0.0f, 1e-2f) << c.what;
        EXPECT_EQ(s.stick->lit(), c.lit) << c.what;
        EXPECT_EQ(s.handleLit(), c.lit) << c.what;
    }
    // A finger pushes it a quarter of the way left while the axis reads full up from a pad: the finger shows.
    Input::setAxis("Vertical1", 1.0f);
    UIEventSystem::pointerDown(0, kMiddle + glm::vec2(-32.5f, 0));
    s.env.frames(1);
    EXPECT_NEAR(s.handle->anchoredPosition.x, -22.75f, 1e-2f);
    EXPECT_FALSE(s.handleLit()) << "a quarter push moves nothing yet";
    UIEventSystem::pointerDrag(0, kMiddle + glm::vec2(-100, 0));
    EXPECT_TRUE(s.handleLit());
    UIEventSystem::pointerUp(0, kMiddle + glm::vec2(-100, 0));
    Input::setAxis("Vertical1", 0.0f);
    s.env.frames(1);
    EXPECT_FALSE(s.handleLit());
}
