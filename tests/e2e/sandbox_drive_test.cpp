// Free mode's sandbox, driven as a player drives it: the real program in a window under a virtual X
// server, fed keys, mouse presses and drags, and a pad's trigger as SDL events through the window's event
// queue (the `window` script commands), never by calling the game's operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/terrain/terrain.hpp"
#include "engine/ui/rect_transform.hpp"
#include "tests/support/test_env.hpp"
#include "tests/support/window_run.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

/// Where the level's HUD puts its elements in a window of the test's size, in window coordinates (from
/// the top-left, as the mouse reports them), worked out from the layout in-process.
struct Hud {
    TestEnv env;
    Hud() {
        engine::Canvas::setScreenSize({kWidth, kHeight});
        env.store().setInt("levelno", 31);
        env.loadScene(5);
        env.frames(1);
    }
    glm::ivec2 at(const std::string& path, glm::vec2 offset = {0, 0}) {
        const engine::GameObject* o = env.find("HUD/Canvas/" + path);
        EXPECT_TRUE(o) << path;
        const engine::Rect r = o->getComponent<engine::RectTransform>()->screenRect();
        const glm::vec2 c = r.center() + glm::vec2(offset.x, offset.y) * glm::vec2(r.width, r.height);
        return {static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(kHeight - c.y))};
    }
};

std::string xy(glm::ivec2 p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

/// The level is loaded at once, without the start-up scene, whose app-open ad would then come up a few
/// seconds into the drive and take the keys and the pad while it covers the game: none is filled here.
constexpr const char* kFreeModeCar = "ads nofill appopen\npref levelno 31\npref vehicle 0\nscene 5\nframes 2\n";

struct Car {
    glm::vec3 position;
    float heading, speed, yAxis, xAxis;
    bool braking;
};

Car carIn(const nlohmann::json& dump) {
    const auto& v = dump["vehicle"]["vehicles"][0];
    EXPECT_EQ(v["name"], "EngineerCar");
    const auto& p = v["position"];
    return {{p[0].get<float>(), p[1].get<float>(), p[2].get<float>()}, v["heading"].get<float>(),
            v["speed"].get<float>(), v["yAxis"].get<float>(), v["xAxis"].get<float>(), v["BreakPress"].get<bool>()};
}

float horizontalDistance(const Car& a, const Car& b) {
    return glm::length(glm::vec2(b.position.x - a.position.x, b.position.z - a.position.z));
}

/// Runs a script in the window; returns its dumps.
std::vector<nlohmann::json> drive(const fs::path& dir, const std::string& script, std::vector<std::string> env = {}) {
    fs::create_directories(dir);
    std::ofstream(dir / "drive.txt") << script;
    // Quiet unless the test listens (there is no sound card here).
    if (std::none_of(env.begin(), env.end(), [](const std::string& e) { return e.rfind("SDL_AUDIODRIVER=", 0) == 0; }))
        env.push_back("SDL_AUDIODRIVER=dummy");
    const ProgramRun run =
        runInWindow({"--assets", DELVECRAFT_TEST_ASSETS, "--script", (dir / "drive.txt").string()}, dir, env);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.dumps();
}

class Sandbox : public testing::Test {
  protected:
    void SetUp() override {
        if (xvfbRun().empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    }
    TempDir dir_;
    Hud hud_;
};

}  // namespace

// The keyboard: W drives on, D turns right while driving (the steering buttons chosen, so the keyboard's
// axis steers), Space brakes to a stand, and a pad's right trigger pulls away again.
TEST_F(Sandbox, TheKeyboardAndAPadDriveTheChosenVehicleAroundTheTerrain) {
    std::ostringstream s;
    s << kFreeModeCar
      << "window click " << xy(hud_.at("ObjectiveDialoge/Panel/OkBtn")) << "\nframes 2\n"
      << "window click " << xy(hud_.at("HowToPlayDialoge/Panel/ButtonsBtn")) << "\nframes 30\ndump\n"
      << "window key W down\nwait 3\ndump\n"
      << "window key D down\nwait 2\nwindow key D up\nwindow key W up\ndump\n"
      << "window key Space down\nwait 4\ndump\nwindow key Space up\n"
      << "window pad righttrigger 1\nwait 2\ndump\nwindow pad righttrigger 0\nframes 2\ndump\n";
    const auto d = drive(dir_.path(), s.str());
    ASSERT_EQ(d.size(), 6u);
    const Car still = carIn(d[0]), straight = carIn(d[1]), turned = carIn(d[2]), braked = carIn(d[3]),
              pulled = carIn(d[4]), released = carIn(d[5]);
    EXPECT_EQ(d[0]["timeScale"], 1.0) << "the dialogs closed: the game runs";
    EXPECT_LT(still.speed, 0.5f);

    EXPECT_GT(horizontalDistance(still, straight), 10.0f) << "W drove it on";
    EXPECT_NEAR(straight.heading, still.heading, 3.0f) << "straight ahead";
    EXPECT_EQ(straight.yAxis, 1.0f);
    EXPECT_GT(turned.heading - straight.heading, 15.0f) << "D turned it right";
    EXPECT_GT(horizontalDistance(straight, turned), 10.0f);
    EXPECT_LT(braked.speed, 0.5f) << "Space braked it to a stand";
    EXPECT_TRUE(braked.braking);
    EXPECT_EQ(pulled.yAxis, 1.0f) << "the right trigger is the accelerator";
    EXPECT_GT(horizontalDistance(braked, pulled), 3.0f);
    EXPECT_EQ(released.yAxis, 0.0f);
    // On the ground all the way (the same level scene is loaded here, in-process, to read it).
    for (const Car& c : {still, straight, turned, braked, pulled})
        EXPECT_NEAR(c.position.y, engine::Terrain::activeTerrain()->sampleHeight(c.position), 0.5f);
}

// The mouse: holding the on-screen accelerator drives on; with the wheel chosen, dragging the wheel round to
// the left turns left while W drives; the on-screen brake stops it. The sound device plays meanwhile.
TEST_F(Sandbox, TheMouseWorksTheOnScreenPedalsAndWheel) {
    const glm::ivec2 go = hud_.at("VehicleControls/RaceBtn"), brake = hud_.at("VehicleControls/BrakeButton");
    // The wheel is grabbed at its top and dragged round to its left side and on towards the bottom.
    const glm::ivec2 top = hud_.at("VehicleControls/SteeringWheel", {0, 0.4f}),
                     left = hud_.at("VehicleControls/SteeringWheel", {-0.4f, 0}),
                     lower = hud_.at("VehicleControls/SteeringWheel", {-0.3f, -0.3f});
    const fs::path raw = dir_.path() / "sound.raw";
    std::ostringstream s;
    s << kFreeModeCar
      << "window click " << xy(hud_.at("ObjectiveDialoge/Panel/OkBtn")) << "\nframes 2\n"
      << "window click " << xy(hud_.at("HowToPlayDialoge/Panel/WheelBtn")) << "\nframes 30\ndump\n"
      << "window mouse down " << xy(go) << "\nwait 3\ndump\nwindow mouse up " << xy(go) << "\n"
      << "window key W down\nwindow mouse down " << xy(top) << "\nframes 1\n"
      << "window mouse move " << xy(left) << "\nframes 1\nwindow mouse move " << xy(lower) << "\nwait 2\ndump\n"
      << "window mouse up " << xy(lower) << "\nwindow key W up\n"
      << "window mouse down " << xy(brake) << "\nwait 4\ndump\nwindow mouse up " << xy(brake) << "\n";
    const auto d = drive(dir_.path(), s.str(), {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + raw.string()});
    ASSERT_EQ(d.size(), 4u);
    const Car still = carIn(d[0]), pedal = carIn(d[1]), wheel = carIn(d[2]), braked = carIn(d[3]);
    EXPECT_TRUE(d[0]["hud"]["steering"]["isSteeringWheel"]);
    EXPECT_GT(horizontalDistance(still, pedal), 10.0f) << "the accelerator held with the mouse drove it on";
    EXPECT_NEAR(pedal.heading, still.heading, 3.0f);
    EXPECT_LT(wheel.xAxis, -0.5f) << "the wheel turned to the left";
    EXPECT_LT(wheel.heading - pedal.heading, -15.0f) << "and so did the car";
    EXPECT_LT(braked.speed, 0.5f) << "the on-screen brake stopped it";

    // The level's music came out of the sound device once the objective was closed.
    std::ifstream in(raw, std::ios::binary);
    std::vector<float> pcm;
    float v = 0;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v))
        pcm.push_back(v);
    ASSERT_GT(pcm.size(), 48000u) << "the device wrote under half a second";
    float peak = 0;
    for (float x : pcm)
        peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.05f);
}

namespace {
struct Walker {
    glm::vec3 position;
    float heading;
    bool active, sitting, driving;
};

Walker playerIn(const nlohmann::json& dump) {
    const auto& p = dump["player"];
    const auto& at = p["position"];
    return {{at[0].get<float>(), at[1].get<float>(), at[2].get<float>()}, p["heading"].get<float>(),
            p["active"].get<bool>(), p["isSit"].get<bool>(), p["driving"].get<bool>()};
}

float apart(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(b.x - a.x, b.z - a.z)); }
}  // namespace

// Level 1 on foot: W walks the engineer towards the car, the on-screen stick dragged with the mouse walks
// him on into the door zone, GET IN seats him, W drives, Space stops, GET OUT puts him back on his feet.
TEST_F(Sandbox, TheEngineerWalksByKeysAndStickThenGetsInDrivesStopsAndGetsOut) {
    const glm::ivec2 stick = hud_.at("ThirdPersonControls/Joystick");
    std::ostringstream s;
    // The app-open ad that the ads' start-up shows a few seconds in would cover the buttons: none is filled.
    s << "ads nofill appopen\npref unlocklevelno 1\npref levelno 1\nscene 5\nframes 2\n"
      << "window click " << xy(hud_.at("ObjectiveDialoge/Panel/OkBtn")) << "\nframes 2\n"
      << "window click " << xy(hud_.at("HowToPlayDialoge/Panel/ButtonsBtn")) << "\nframes 30\ndump\n"
      << "window key W down\nwait 1.5\nwindow key W up\nframes 20\ndump\n"
      << "window mouse down " << xy(stick) << "\nframes 1\nwindow mouse move " << xy(stick + glm::ivec2(0, -25))
      << "\nframes 1\nwindow mouse move " << xy(stick + glm::ivec2(0, -70)) << "\nwait 1.5\n"
      << "window mouse up " << xy(stick + glm::ivec2(0, -70)) << "\nframes 20\ndump\n"
      << "window click " << xy(hud_.at("GetInTheCarBtn")) << "\nwait 8\ndump\n"
      << "window key W down\nwait 3\nwindow key W up\ndump\n"
      << "window key Space down\nwait 4\ndump\n"
      << "window click " << xy(hud_.at("VehicleControls/GetOutTheCarBtn")) << "\nwait 6\nwindow key Space up\ndump\n";
    const auto d = drive(dir_.path(), s.str());
    ASSERT_EQ(d.size(), 7u);
    const Walker start = playerIn(d[0]), keyed = playerIn(d[1]), sticked = playerIn(d[2]), seated = playerIn(d[3]),
                 out = playerIn(d[6]);
    ASSERT_TRUE(start.active) << "the engineer starts on foot";
    EXPECT_GT(apart(start.position, keyed.position), 1.5f) << "W walked him";
    EXPECT_GT(apart(keyed.position, sticked.position), 1.5f) << "the stick dragged with the mouse walked him";
    EXPECT_FALSE(sticked.sitting);
    EXPECT_TRUE(seated.sitting) << "GET IN seated him";
    EXPECT_TRUE(seated.driving);
    const Car parked = carIn(d[3]), driven = carIn(d[4]), stopped = carIn(d[5]);
    EXPECT_GT(horizontalDistance(parked, driven), 5.0f) << "W drove the car";
    EXPECT_LT(stopped.speed, 0.5f) << "Space stopped it";
    EXPECT_TRUE(out.active) << "GET OUT put him on his feet";
    EXPECT_FALSE(out.sitting);
    EXPECT_LT(apart(out.position, carIn(d[6]).position), 4.0f) << "beside the car";
    EXPECT_NEAR(out.position.y, engine::Terrain::activeTerrain()->sampleHeight(out.position), 0.5f);
}
