#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/pointer_event_relay.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ingame/steering_wheel_script.hpp"
#include "tests/support/test_env.hpp"

using engine::UIEventSystem;
using W = SteeringWheelScript;

namespace {
/// A 300 px wheel whose centre is at (400, 300) on the 1920 x 1080 screen.
struct WheelFixture {
    testing_support::TestEnv env;
    engine::GameObject* wheel = nullptr;
    W* script = nullptr;
    const glm::vec2 centre{400, 300};

    explicit WheelFixture(bool withRelay = false) {
        env.loadSceneJson(R"({"name": "wheel", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"},
            {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}],
            "children": [{"name": "Panel", "components": [{"type": "SteeringWheelScript",
              "UI_Element": "Canvas/Panel/Wheel"}],
              "children": [{"name": "Wheel", "components": [
                {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "anchoredPosition": [400, 300],
                 "sizeDelta": [300, 300]}, {"type": "Image"})" +
                          std::string(withRelay ? R"(, {"type": "PointerEventRelay"})" : "") + R"(]}]}]}]})");
        wheel = env.find("Canvas/Panel/Wheel");
        script = env.find("Canvas/Panel")->getComponent<W>();
        env.frames(1);
    }
    /// A finger at an angle (degrees clockwise from straight up) and distance from the centre.
    glm::vec2 at(float degrees, float distance = 100) const {
        const float r = glm::radians(degrees);
        return centre + glm::vec2(std::sin(r), std::cos(r)) * distance;
    }
};
}  // namespace

TEST(SteeringWheel, FindsItsCentreAndTakesTheRelayItFindsOrAddsOne) {
    for (bool withRelay : {false, true}) {
        WheelFixture f(withRelay);
        EXPECT_EQ(f.script->centerPoint, f.centre);
        std::vector<engine::PointerEventRelay*> relays;
        f.wheel->getComponentsInChildren(relays);
        EXPECT_EQ(relays.size(), 1u);
    }
}

TEST(SteeringWheel, DraggingClockwiseOnTheRightTurnsItRightUpToFullLock) {
    WheelFixture f;
    UIEventSystem::pointerDown(0, f.at(10));
    EXPECT_TRUE(f.script->wheelBeingHeld);
    EXPECT_NEAR(W::wheelPrevAngle, 10.0f, 1e-3f);
    UIEventSystem::pointerDrag(0, f.at(60));
    EXPECT_NEAR(W::wheelAngle, 50.0f, 1e-3f);
    EXPECT_NEAR(W::GetClampedValue(), 0.25f, 1e-4f);
    // Round and round clockwise: it stops at 200 degrees however far the finger goes.
    for (float a = 80; a < 60 + 3 * 360; a += 20) UIEventSystem::pointerDrag(0, f.at(a));
    EXPECT_FLOAT_EQ(W::wheelAngle, 200.0f);
    EXPECT_FLOAT_EQ(W::GetAngle(), 200.0f);
    // The graphic turns with it (positive is clockwise, a negative turn about z).
    f.env.frames(1);
    EXPECT_NEAR(f.wheel->transform().localEulerAngles().z, 160.0f, 1e-2f);  // -200 read back in [0, 360)
}

TEST(SteeringWheel, DraggingOnTheLeftHalfTurnsItTheOtherWay) {
    WheelFixture f;
    UIEventSystem::pointerDown(0, f.at(-20));  // up-left: finger angle 20
    UIEventSystem::pointerDrag(0, f.at(-80));  // finger angle 80, left of the centre
    EXPECT_NEAR(W::wheelAngle, -60.0f, 1e-3f);
}

TEST(SteeringWheel, AFingerNearTheCentreDoesNotTurnIt) {
    WheelFixture f;
    UIEventSystem::pointerDown(0, f.at(10));
    UIEventSystem::pointerDrag(0, f.at(90, 19.5f));
    EXPECT_FLOAT_EQ(W::wheelAngle, 0.0f);
    EXPECT_NEAR(W::wheelPrevAngle, 90.0f, 1e-3f);  // but the finger's angle is taken
    UIEventSystem::pointerDrag(0, f.at(120, 21.0f));
    EXPECT_NEAR(W::wheelAngle, 30.0f, 1e-3f);
    // Exactly on the centre the angle is 0.
    EXPECT_EQ(f.script->fingerAngle(f.centre), 0.0f);
}

TEST(SteeringWheel, LetGoItReturnsToTheCentreAtItsSpeedNeverPast) {
    WheelFixture f;
    UIEventSystem::pointerDown(0, f.at(0));
    UIEventSystem::pointerDrag(0, f.at(100));
    UIEventSystem::pointerUp(0, f.at(100));  // the release counts as a last drag
    EXPECT_FALSE(f.script->wheelBeingHeld);
    ASSERT_NEAR(W::wheelAngle, 100.0f, 1e-3f);
    float lowest = W::wheelAngle;
    int frames = 0;
    while (W::wheelAngle != 0.0f && frames < 100) {
        f.env.frames(1);
        ++frames;
        lowest = std::min(lowest, W::wheelAngle);
    }
    EXPECT_GE(lowest, 0.0f);
    EXPECT_NEAR(frames, 30, 1);  // 0.5 s at 60 frames a second
    // From the left it comes back up to 0 the same way; while held it stays.
    W::wheelAngle = -200;
    f.env.seconds(0.5);
    EXPECT_NEAR(W::wheelAngle, -100.0f, 0.5f);
    f.script->wheelBeingHeld = true;
    f.env.seconds(0.5);
    EXPECT_NEAR(W::wheelAngle, -100.0f, 0.5f);
}
