/*
 * Feeds raw keyboard, pad, mouse, finger and tilt readings into InputRouter and checks what the
 * game sees of them. Keys and axes come out through engine::Input, presses and drags through the
 * HUD buttons and UIEventSystem. These are reached by static calls, so what a router leaves held
 * stays visible outside it. Keys held show at once, key-down and key-up after newFrame, and axes
 * after flushAxes.
 */
#include "engine/platform/input_router.hpp"

#include <gtest/gtest.h>

#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "tests/support/test_env.hpp"

using engine::InputRouter;
using engine::KeyCode;
using engine::PadAxis;
using testing_support::TestEnv;

TEST(InputRouter, KeysHoldWhileAnyDeviceHoldsThem) {
    TestEnv env;
    InputRouter in;
    // Space is held by two devices at once. The first release must not end the hold, only the last
    // one.
    in.keyboardKey(KeyCode::Space, true);
    in.padButton(0, KeyCode::Space, true);
    in.keyboardKey(KeyCode::Space, false);
    EXPECT_TRUE(engine::Input::getKey(KeyCode::Space)) << "the pad still holds the brake";
    in.padButton(0, KeyCode::Space, false);
    EXPECT_FALSE(engine::Input::getKey(KeyCode::Space));
    // One press and one release reach the game, each seen in the next frame.
    engine::Input::newFrame();
    // Down and up are both true in this frame, because Space was pressed and let go between two
    // newFrame calls. So short a tap is not lost.
    EXPECT_TRUE(engine::Input::getKeyDown(KeyCode::Space));
    EXPECT_TRUE(engine::Input::getKeyUp(KeyCode::Space));
    // A pad that goes away lets go of what it held.
    in.padButton(3, KeyCode::Escape, true);
    in.removePad(3);
    EXPECT_FALSE(engine::Input::getKey(KeyCode::Escape));
}

TEST(InputRouter, KeysAndSticksMakeTheNamedAxes) {
    TestEnv env;
    InputRouter in;
    // One row: the keys held, the pad axes moved, and the value that a single named axis should
    // then have.
    struct Case {
        std::vector<KeyCode> keys;
        std::vector<std::pair<PadAxis, float>> pad;
        const char* axis;
        float value;
    };
    const Case cases[] = {
        {{KeyCode::D}, {}, "Horizontal", 1},
        {{KeyCode::LeftArrow}, {}, "Horizontal", -1},
        {{KeyCode::A, KeyCode::D}, {}, "Horizontal", 0},
        {{KeyCode::W, KeyCode::UpArrow}, {}, "Vertical", 1},
        {{KeyCode::S}, {}, "Vertical", -1},
        {{KeyCode::I}, {}, "Vertical1", 1},
        {{KeyCode::K}, {}, "Vertical1", -1},
        {{KeyCode::J}, {}, "Horizontal1", -1},
        {{KeyCode::L}, {}, "Horizontal1", 1},
        {{}, {{PadAxis::LeftX, 0.5f}}, "Horizontal", 0.5f},
        {{}, {{PadAxis::RightY, -0.25f}}, "Vertical1", -0.25f},
        {{KeyCode::D}, {{PadAxis::LeftX, 0.5f}}, "Horizontal", 1},  // added up, held within -1..1
        {{}, {{PadAxis::RightTrigger, 0.75f}}, "RightTrigger", 0.75f},
        {{}, {{PadAxis::LeftTrigger, 1.0f}}, "LeftTrigger", 1},
    };
    // All rows share one router, so each must leave it at rest for the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.axis);
        for (KeyCode k : c.keys)
            in.keyboardKey(k, true);
        for (auto [a, v] : c.pad)
            in.padAxis(0, a, v);
        // Device changes are gathered first and written to the named axes here, so that keys and
        // sticks can be added: D and a stick at 0.5 make 1.5, held to 1.
        in.flushAxes();
        EXPECT_FLOAT_EQ(engine::Input::getAxis(c.axis), c.value);
        in.releaseAll();
        // Read without another flushAxes: releaseAll sets the axes back to zero itself.
        EXPECT_FLOAT_EQ(engine::Input::getAxis(c.axis), 0.0f);
    }
}

TEST(InputRouter, AnAxisAnOnScreenJoystickFeedsKeepsItsValueWhileTheDevicesRest) {
    TestEnv env;
    InputRouter in;
    engine::Input::setAxis("Vertical1", 0.6f);  // the joystick
    // No device has touched this axis, so the flush must leave the joystick's 0.6 alone instead of
    // writing zero.
    in.flushAxes();
    EXPECT_FLOAT_EQ(engine::Input::getAxis("Vertical1"), 0.6f);
    in.keyboardKey(KeyCode::K, true);
    in.flushAxes();
    // The key replaces the joystick's value rather than adding to it, which would give -0.4.
    EXPECT_FLOAT_EQ(engine::Input::getAxis("Vertical1"), -1.0f);
    in.keyboardKey(KeyCode::K, false);
    in.flushAxes();
    // Letting go writes one zero. The earlier 0.6 does not come back.
    EXPECT_FLOAT_EQ(engine::Input::getAxis("Vertical1"), 0.0f);
    engine::Input::setAxis("Vertical1", 0.3f);
    in.flushAxes();
    in.flushAxes();
    // Two flushes in a row show that the zero is written only once after the release, and not
    // again on later flushes while the devices rest.
    EXPECT_FLOAT_EQ(engine::Input::getAxis("Vertical1"), 0.3f);
}

TEST(InputRouter, RawPadReadingsHaveDeadZones) {
    struct Case {
        int raw;
        float stick, trigger;
    };
    // The values fit dead zones of 0.15 for sticks and 0.05 for triggers, with the rest stretched
    // to the full range. For 16384, about half of 32767, that gives (0.5 - 0.15) / 0.85 = 0.4118
    // and (0.5 - 0.05) / 0.95 = 0.4737. A trigger has no negative side, so -32768 reads as 0.
    const Case cases[] = {
        {0, 0, 0},
        {1500, 0, 0},
        {-3000, 0, 0},
        {3000, 0, 0.0437f},
        {32767, 1, 1},
        {-32768, -1, 0},
        {16384, 0.4118f, 0.4737f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(InputRouter::stick(c.raw), c.stick, 1e-3f) << c.raw;
        EXPECT_NEAR(InputRouter::trigger(c.raw), c.trigger, 1e-3f) << c.raw;
    }
}

TEST(InputRouter, TiltReadsInGWithXToTheScreensRightHoweverItIsTurned) {
    using O = engine::ScreenOrientation;
    const float g = 9.80665f;
    struct Case {
        glm::vec3 device;  // what the sensor reads, m/s²
        O orientation;
        glm::vec3 tilt;
    };
    // A sensor at rest reads the push against gravity, so the sign turns over: +g on z becomes -1.
    // Then x and y are turned with the screen: in Landscape the device's y becomes the tilt's x,
    // and its x the tilt's negative y.
    const Case cases[] = {
        {{0, 0, g}, O::Portrait, {0, 0, -1}},  // lying flat, screen up
        {{0, g, 0}, O::Portrait, {0, -1, 0}},  // held upright
        {{-g, 0, 0}, O::Portrait, {1, 0, 0}},  // on its right side
        // Landscape with the device's right side up: the screen's right is the device's bottom.
        {{g, 0, 0}, O::Landscape, {0, -1, 0}},  // held upright that way
        {{0, g, 0}, O::Landscape, {1, 0, 0}},   // its top edge down, the screen's right side down
        {{0, -g, 0}, O::LandscapeFlipped, {1, 0, 0}},
        {{g, 0, 0}, O::PortraitFlipped, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        const glm::vec3 t = InputRouter::accelerationInG(c.device, c.orientation);
        // One distance covers all three components, so a swapped axis or a wrong sign fails just
        // as a wrong size does.
        EXPECT_NEAR(glm::distance(t, c.tilt), 0.0f, 1e-5f)
            << static_cast<int>(c.orientation) << ": " << t.x << ", " << t.y << ", " << t.z;
    }
}

TEST(InputRouter, TheMouseAndFingersPressTheHudFromTheBottomLeft) {
    TestEnv env;
    // Pedal sits in the bottom right corner, 200 by 300, and Pause in the top right one, 100 by
    // 100. Mixing up top and bottom would therefore miss the button aimed at.
    env.loadSceneJson(R"({"name": "t", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}],
      "children": [{"name": "Pedal", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0],
        "pivot": [1, 0], "sizeDelta": [200, 300]}, {"type": "Image"}, {"type": "Button"}]},
      {"name": "Pause", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
        "pivot": [1, 1], "sizeDelta": [100, 100]}, {"type": "Image"}, {"type": "Button"}]}]}]})");
    auto* pedal = env.find("Canvas/Pedal")->getComponent<engine::Button>();
    auto* pause = env.find("Canvas/Pause")->getComponent<engine::Button>();
    InputRouter in;
    // Needed before any pointer event, because the height turns the window's y, counted from the
    // top, into the HUD's, counted from the bottom.
    in.setScreenHeight(1080);
    // The window says (1800, 1000) from its top-left: the bottom-right pedal.
    in.pointerDown(InputRouter::kMousePointer, {1800, 1000});
    // y = 1000 becomes 1080 - 1000 = 80, within the pedal's 300. No frame is run in this test: the
    // press reaches the button at once.
    EXPECT_TRUE(pedal->isPressed());
    // The mouse counts as a touch like a finger does.
    EXPECT_EQ(engine::Input::touchCount(), 1);
    // A second finger on the pause button at the top while the pedal is held.
    in.pointerDown(InputRouter::kFirstFinger, {1870, 50});
    // y = 50 becomes 1030, within the top 100 that begin at 980.
    EXPECT_TRUE(pause->isPressed());
    EXPECT_EQ(engine::Input::touchCount(), 2);
    in.pointerUp(InputRouter::kFirstFinger, {1870, 50});
    EXPECT_FALSE(pause->isPressed());
    // Each pointer keeps its own button, so lifting the finger must not let go of what the mouse
    // holds.
    EXPECT_TRUE(pedal->isPressed());
    // A release never seen (the window lost focus) must not leave the pedal held.
    in.releaseAll();
    EXPECT_FALSE(pedal->isPressed());
    EXPECT_EQ(engine::Input::touchCount(), 0);
    // Moves without a press and releases of nothing do nothing.
    in.pointerMove(InputRouter::kMousePointer, {10, 10});
    in.pointerUp(InputRouter::kMousePointer, {10, 10});
    // A move without a press must not start to track the pointer either.
    EXPECT_EQ(in.pointerCount(), 0);
}

TEST(InputRouter, DragsOffTheHudTurnTheWorld) {
    TestEnv env;
    // The canvas has no controls, so a press lands on nothing and its drag is passed on as a drag
    // of the world.
    env.loadSceneJson(
        R"({"name": "t", "objects": [{"name": "Canvas", "components": [{"type": "Canvas"}]}]})");
    struct Log {
        std::vector<glm::vec2> moves;
        // Keeps only the movement since the last event; the first argument is not used.
        void on(glm::vec2, glm::vec2 d) { moves.push_back(d); }
    } log;
    engine::UIEventSystem::screenDrag().add<&Log::on>(&log);
    InputRouter in;
    in.setScreenHeight(1080);
    in.pointerDown(InputRouter::kMousePointer, {500, 500});
    in.pointerMove(InputRouter::kMousePointer, {520, 490});  // right and up the screen
    in.pointerMove(InputRouter::kMousePointer, {520, 490});  // no move, no drag
    in.pointerUp(InputRouter::kMousePointer, {520, 490});
    // The event source is static and outlives log, so the listener must go before log does. It is
    // removed ahead of the ASSERT, which could otherwise leave the test with the listener still
    // attached.
    engine::UIEventSystem::screenDrag().remove<&Log::on>(&log);
    ASSERT_EQ(log.moves.size(), 1u);
    // x grows by 520 - 500 = 20. The window's y falls from 500 to 490, which is 10 upwards once
    // counted from the bottom.
    EXPECT_EQ(log.moves[0], glm::vec2(20, 10));
}
