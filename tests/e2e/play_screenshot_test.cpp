// Levels 2 and 3 played by the autopilot in a window under a virtual X server (Mesa's software OpenGL, the
// frames run undrawn until the moment to look at), with a picture of that moment read back and judged by its
// colours: the driller drilling inside the lit bore, and the stones lying in the collection area.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tests/support/png.hpp"
#include "tests/support/test_env.hpp"
#include "tests/support/window_run.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {
constexpr int kWidth = 1280, kHeight = 720;

struct Rgb {
    int r, g, b;
};
Rgb rgbAt(const Picture& p, int x, int y) {
    const std::uint8_t* px = p.at(x, y);
    return {px[0], px[1], px[2]};
}

struct Played {
    ProgramRun run;
    std::optional<Picture> picture;
    nlohmann::json dump;
};

/// Plays a level in a window up to `until` (an autoplay ending), waits `settle` frames, takes the picture.
Played playAndLook(const fs::path& dir, int level, const std::string& until, int settle) {
    Played p;
    const fs::path script = dir / "play.txt", file = dir / "shot.png";
    std::ofstream(script) << "pref unlocklevelno " << level << "\npref levelno " << level
                          << "\nscene 5\nframes 2\ndraw off\nautoplay 900 " << until << "\ndraw on\nframes " << settle
                          << "\nscreenshot " << file.string() << "\ndump\n";
    p.run = runInWindow({"--assets", DELVECRAFT_TEST_ASSETS, "--script", script.string()}, dir, {}, kWidth, kHeight);
    if (p.run.status != 0) return p;
    p.picture = readPng(file);
    const auto dumps = p.run.dumps();
    if (!dumps.empty()) p.dump = dumps.back();
    return p;
}

bool has(const nlohmann::json& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

class PlayScreenshot : public testing::Test {
  protected:
    void SetUp() override {
        if (xvfbRun().empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    }
    TempDir dir_;
};
}  // namespace

// Level 2, the moment the driller's bit bites the first stone it rams: the camera is inside the bore (the
// lining all round, no sky anywhere in the view), the lamps along the walls glow, and the driller stands in
// the middle of the view in its yellow, the drill running.
TEST_F(PlayScreenshot, InsideTheTunnelWhileDrilling) {
    Played p = playAndLook(dir_.path(), 2, "until active LevelManager/Level2/DrillStones/Stone2/Dust", 10);
    ASSERT_EQ(p.run.status, 0) << p.run.err;
    ASSERT_TRUE(p.picture);
    const auto& hud = p.dump["hud"];
    EXPECT_TRUE(hud["camera"]["inTunnel"]) << hud["camera"];
    EXPECT_TRUE(has(hud["visible"], "drillerOnBtn")) << "the drill is on";
    bool drillPlays = false;
    for (const auto& s : hud["sounds"])
        drillPlays |= s["call"] == "play" && s["clip"] == "drill";
    EXPECT_TRUE(drillPlays) << hud["sounds"];

    // The view between the HUD's corners (the minimap at the top left, the buttons at the right), up to the
    // top edge beside the banner and the task bar.
    int sky = 0, lamps = 0, paint = 0, all = 0;
    for (int y = 0; y < 400; y += 2)
        for (int x = 260; x < 990; x += 2) {
            if ((x >= 470 && x <= 810 && y <= 55) || (x <= 490 && y <= 40)) continue;
            const Rgb c = rgbAt(*p.picture, x, y);
            ++all;
            // The level camera's background: (0.45, 0.6, 0.8).
            sky += std::abs(c.r - 115) < 14 && std::abs(c.g - 153) < 14 && std::abs(c.b - 204) < 14;
            lamps += y > 55 && y < 300 && c.r >= 240 && c.g >= 225 && c.b >= 170 && c.b <= 215;
            paint += c.r > 130 && c.g > 95 && c.b < 60 && c.r - c.b > 90 && c.g - c.b > 60;
        }
    EXPECT_EQ(sky, 0) << "no sky inside the bore";
    EXPECT_GT(lamps, 20) << "the lamps glow";
    EXPECT_GT(paint, 1500) << "the driller in view, of " << all << " probes";
}

// Level 3, with nine stones pushed in: the collection area's pad shows on the ground, and stones lie on it.
TEST_F(PlayScreenshot, TheStonesInTheCollectionArea) {
    Played p = playAndLook(dir_.path(), 3, "until tasks 9", 20);
    ASSERT_EQ(p.run.status, 0) << p.run.err;
    ASSERT_TRUE(p.picture);
    EXPECT_EQ(p.dump["level"]["plowedStoneCount"], 9);
    const Picture& pic = *p.picture;
    // The tractor's red, and a margin round it (its tyres and glass are as dark as a stone in shade). Its red
    // has as little green as blue; the cones' orange, in the shade at their edges, far more green.
    int x0 = kWidth, x1 = 0, y0 = kHeight, y1 = 0;
    auto pad = [](const Rgb& c) { return c.r > 140 && c.g > 115 && c.b < 120 && c.r - c.b > 70 && c.g - c.b > 45; };
    for (int y = 60; y < kHeight - 130; ++y)
        for (int x = 240; x < 1180; ++x) {
            const Rgb c = rgbAt(pic, x, y);
            if (c.r > 110 && c.g < 70 && c.b < 70 && std::abs(c.g - c.b) < 20)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    auto onTractor = [&](int x, int y) { return x > x0 - 25 && x < x1 + 25 && y > y0 - 25 && y < y1 + 40; };
    int padPixels = 0, stonePixels = 0;
    for (int y = 60; y < kHeight - 130; ++y) {
        // The pad's pixels in this row, leftmost and rightmost: what lies between lies on it.
        int left = -1, right = -1;
        for (int x = 240; x < 1180; ++x)
            if (pad(rgbAt(pic, x, y))) {
                if (left < 0) left = x;
                right = x;
                ++padPixels;
            }
        for (int x = left + 1; left >= 0 && x < right; ++x) {
            if (onTractor(x, y)) continue;
            const Rgb c = rgbAt(pic, x, y);
            // Stone: a grey, from the lit face's warm grey to the shaded side's near black.
            const int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
            stonePixels += hi < 130 && hi > 15 && hi - lo < 32 && !pad(c);
        }
    }
    EXPECT_GT(padPixels, 4000) << "the area's pad in view";
    EXPECT_GT(stonePixels, 400) << "stones on the pad";
}
