/*
 * Checks the frame-time readout in two stages: first the static formatter on its own, then the
 * label the component draws while a scene holding nothing else runs through real frames.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/ui/immediate_gui.hpp"
#include "game/ingame/fps_display.hpp"
#include "tests/support/test_env.hpp"

using testing_support::TestEnv;

TEST(FPSDisplay, DrawsTheSmoothedFrameTimeInTheTopLeftCorner) {
    EXPECT_EQ(FPSDisplay::format(1.0f / 60), "16.7 ms (60 fps)");
    EXPECT_EQ(FPSDisplay::format(0.05f), "50.0 ms (20 fps)");

    TestEnv env;
    env.loadSceneJson(R"({"name": "t", "objects": [{"name": "Fps", "components": [{"type": "FPSDisplay"}]}]})");
    engine::Time::setTimeScale(0.0f);  // the readout measures frames, not game time
    // The smoothed time must settle to within 0.1 ms of 1/60 s, so it is read after 120 frames and
    // not after the first.
    env.frames(120);
    auto* fps = env.find("Fps")->getComponent<FPSDisplay>();
    EXPECT_NEAR(fps->smoothedFrameTime(), 1.0f / 60, 1e-4f);
    const auto& labels = engine::ImmediateGui::labels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "16.7 ms (60 fps)");
    // 1920 x 1080: as wide as the screen, 2/100 and 6/100 of its height (whole pixels).
    EXPECT_EQ(labels[0].rect, (engine::Rect{0, 0, 1920, 21}));
    // Both sizes are cut down, not rounded: 1080 * 6 / 100 = 64.8 gives 64, as 21.6 gave 21 above.
    EXPECT_EQ(labels[0].style.fontSize, 64);
    EXPECT_EQ(labels[0].style.alignment, engine::TextAnchor::UpperLeft);
    EXPECT_EQ(labels[0].style.textColor, (engine::Color{0, 0, 0.5f, 1}));
    env.find("Fps")->setActive(false);
    env.frames(1);
    EXPECT_TRUE(engine::ImmediateGui::labels().empty()) << "a label lasts one frame";
}
