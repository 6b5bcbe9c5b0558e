// The demo: the autopilot plays the career from the start-up screen on, through the menus, level after
// level with Next, its caption on the screen.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/png.hpp"
#include "tests/support/test_env.hpp"
#include "tests/support/window_run.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

// In the window: from the start-up screen to level 1, where the autopilot plays, the caption saying so.
TEST(Demo, InTheWindowTheAutopilotPlaysLevelOneWithItsCaptionOnTheScreen) {
    if (xvfbRun().empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    TempDir dir;
    const fs::path script = dir.path() / "demo.txt", shot = dir.path() / "demo.png";
    std::ofstream(script) << "wait 32\nscreenshot " << shot.string() << "\ndump\n";
    const ProgramRun run = runInWindow({"--assets", DELVECRAFT_TEST_ASSETS, "--demo", "--size", "640x360", "--script",
                                        script.string()},
                                       dir.path(), {"SDL_AUDIODRIVER=dummy"}, 640, 360);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const auto& d = dumps[0];
    EXPECT_EQ(d["scene"], 5);
    EXPECT_EQ(d["level"]["ActuallLevel"], 1);
    const std::string caption = d["autopilot"]["caption"];
    EXPECT_EQ(caption.rfind("DEMO   level 1   ", 0), 0u) << caption;
    EXPECT_NE(d["autopilot"]["skill"], "idle");
    // The caption along the bottom: its yellow letters in the middle half of the bottom band.
    const auto pic = readPng(shot);
    ASSERT_TRUE(pic);
    int yellow = 0;
    for (int y = pic->height * 90 / 100; y < pic->height; ++y)
        for (int x = pic->width / 4; x < pic->width * 3 / 4; ++x) {
            const std::uint8_t* c = pic->at(x, y);
            if (c[0] > 200 && c[1] > 170 && c[2] < 110) ++yellow;
        }
    EXPECT_GT(yellow, 150) << "the caption's letters";
}

// Headless, as fast as it runs: level 1 played to its end and Next pressed, the next level under way.
TEST(Demo, GoesOnWithNextAfterALevelItCompletes) {
    TempDir data, dir;
    std::ofstream(dir.path() / "demo.txt") << "wait 150\ndump\n";
    const ProgramRun run = runCommand({DELVECRAFT_BINARY, "--headless", "--demo", "--assets", DELVECRAFT_TEST_ASSETS,
                                       "--data-dir", data.path().string(), "--script",
                                       (dir.path() / "demo.txt").string()},
                                      dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const auto& d = dumps[0];
    const int level = d["level"]["ActuallLevel"];
    EXPECT_GE(level, 2) << "level 1 complete";
    EXPECT_GE(d["prefs"]["unlocklevelno"].get<int>(), level);
    const std::string caption = d["autopilot"]["caption"];
    EXPECT_EQ(caption.rfind("DEMO   level " + std::to_string(level) + "   ", 0), 0u) << caption;
}

// An attract mode never ends: after the last level's complete dialog it goes back to the main menu and on
// again, through the menus to level 1 (the levels it opened stay open).
TEST(Demo, AfterTheLastLevelItStartsOverFromTheMainMenu) {
    TempDir data, dir;
    ASSERT_EQ(runProgram("pref unlocklevelno 10\npref levelno 10\n", data.path()).status, 0);
    std::ofstream(dir.path() / "demo.txt") << "wait 100\ndump\n";
    const ProgramRun run = runCommand({DELVECRAFT_BINARY, "--headless", "--demo", "--scene", "5", "--assets",
                                       DELVECRAFT_TEST_ASSETS, "--data-dir", data.path().string(), "--script",
                                       (dir.path() / "demo.txt").string()},
                                      dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const auto& d = dumps[0];
    EXPECT_EQ(d["scene"], 5);
    EXPECT_EQ(d["level"]["ActuallLevel"], 1) << d["autopilot"];
    EXPECT_EQ(d["prefs"]["cash"], 2500) << "level 10 was completed on the way";
    EXPECT_EQ(d["prefs"]["unlocklevelno"], 11);
    const std::string caption = d["autopilot"]["caption"];
    EXPECT_EQ(caption.rfind("DEMO   level 1   ", 0), 0u) << caption;
}

// Without a data folder the demo plays in one of its own, which it removes: the player's progress stays as
// it was. --frames ends it.
TEST(Demo, PlaysInAFolderOfItsOwnAndStopsAfterTheFramesAsked) {
    TempDir home, tmp;
    const ProgramRun run = runCommand({DELVECRAFT_BINARY, "--headless", "--demo", "--frames", "120", "--assets",
                                       DELVECRAFT_TEST_ASSETS},
                                      tmp.path(), {"XDG_DATA_HOME=" + home.path().string(), "TMPDIR=" + tmp.path().string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_empty(home.path())) << "the player's data folder is left alone";
    for (const auto& e : fs::directory_iterator(tmp.path()))
        EXPECT_EQ(e.path().filename().string().rfind("delvecraft-demo-", 0), std::string::npos) << e.path();
}
