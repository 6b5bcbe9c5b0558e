// Replays: a session played in a window under a virtual X server (keys, the mouse, a pad, focus, through
// the window's event queue) and recorded with --record, replayed headless from the file it wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/ui/rect_transform.hpp"
#include "engine/data/key_value_store.hpp"
#include "tests/support/test_env.hpp"
#include "tests/support/window_run.hpp"

using namespace testing_support;
namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1280, kHeight = 720;

/// Where the level's HUD puts a button in a window of the test's size, in window coordinates.
glm::ivec2 hudAt(TestEnv& env, const std::string& path) {
    const engine::GameObject* o = env.find("HUD/Canvas/" + path);
    EXPECT_TRUE(o) << path;
    if (!o) return {0, 0};
    const glm::vec2 c = o->getComponent<engine::RectTransform>()->screenRect().center();
    return {static_cast<int>(std::lround(c.x)), static_cast<int>(std::lround(kHeight - c.y))};
}

std::string xy(glm::ivec2 p) { return std::to_string(p.x) + " " + std::to_string(p.y); }

/// The free mode's car driven in the window: the dialogs closed by clicks, W and D on the keyboard, the
/// on-screen brake held with the mouse, a drag that turns the free camera, the pad's trigger, the window
/// losing and regaining focus, Space. The first dump takes the log lines of opening the window, which a
/// headless replay has not; the last one is the state the replay must reach.
std::string windowSession() {
    TestEnv env;
    engine::Canvas::setScreenSize({kWidth, kHeight});
    env.store().setInt("levelno", 31);
    env.loadScene(5);
    env.frames(1);
    const glm::ivec2 ok = hudAt(env, "ObjectiveDialoge/Panel/OkBtn"),
                     buttons = hudAt(env, "HowToPlayDialoge/Panel/ButtonsBtn"),
                     brake = hudAt(env, "VehicleControls/BrakeButton");
    std::ostringstream s;
    s << "pref levelno 31\npref vehicle 0\nscene 5\nframes 2\n"
      << "window click " << xy(ok) << "\nframes 2\n"
      << "window click " << xy(buttons) << "\nframes 30\ndump\n"
      << "window key W down\nwait 1.5\n"
      << "window key D down\nframes 40\nwindow key D up\n"
      << "window mouse down 640 200\nframes 1\nwindow mouse move 700 210\nframes 1\nwindow mouse move 760 220\n"
      << "frames 2\nwindow mouse up 760 220\n"
      << "window key W up\nwindow mouse down " << xy(brake) << "\nwait 1\nwindow mouse up " << xy(brake) << "\n"
      << "focus lost\nframes 20\nfocus gained\n"
      << "window pad righttrigger 0.8\nwait 1.2\nwindow pad righttrigger 0\n"
      << "window key Space down\nframes 45\nwindow key Space up\nframes 10\ndump\n";
    return s.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

/// Replays a recording headless in a fresh data folder; returns its dumps.
std::vector<nlohmann::json> replay(const std::string& recording) {
    TempDir data;
    const ProgramRun run = runProgram(recording, data.path());
    EXPECT_EQ(run.status, 0) << run.err;
    return run.dumps();
}

}  // namespace

TEST(Replay, AWindowedSessionReplaysHeadlessToTheSameDumpAndOneChangedInputChangesIt) {
    if (xvfbRun().empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    TempDir dir;
    const fs::path script = dir.path() / "play.txt", recordingFile = dir.path() / "session.replay";
    std::ofstream(script) << windowSession();
    const ProgramRun played =
        runInWindow({"--assets", DELVECRAFT_TEST_ASSETS, "--script", script.string(), "--record", recordingFile.string()},
                    dir.path(), {"SDL_AUDIODRIVER=dummy"}, kWidth, kHeight);
    ASSERT_EQ(played.status, 0) << played.err;
    const auto window = played.dumps();
    ASSERT_EQ(window.size(), 2u);
    const std::string recording = readFile(recordingFile);
    ASSERT_FALSE(recording.empty());
    // What was played shows in the recording: the window's devices as the inputs the game read.
    for (const char* l : {"screen 1280 720", "prompts shown", "start 0", "key W down", "key D up", "axis RightTrigger",
                          "focus lost", "key Space down", "finger down 1000"})
        EXPECT_NE(recording.find(l), std::string::npos) << l << " in\n" << recording;
    const auto& car = window.back()["vehicle"]["vehicles"][0];
    ASSERT_EQ(car["name"], "EngineerCar");
    EXPECT_GT(glm::length(glm::vec2(car["position"][0].get<float>(), car["position"][2].get<float>()) -
                          glm::vec2(window[0]["vehicle"]["vehicles"][0]["position"][0].get<float>(),
                                    window[0]["vehicle"]["vehicles"][0]["position"][2].get<float>())),
              5.0f)
        << "the session drove the car";

    // Replayed headless: the same last dump, to the last bit of every number; and again.
    const auto first = replay(recording);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first.back().dump(), window.back().dump());
    const auto second = replay(recording);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second.back().dump(), first.back().dump());
    // The recording ends with that dump as a comment, for whoever replays it to compare.
    const auto all = lines(recording);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back(), "# " + window.back().dump());

    // One input line changed (the right turn made a left one): another end.
    std::string changed;
    bool done = false;
    for (const std::string& l : all) {
        changed += (!done && l == "key D down") ? "key A down" : l;
        done = done || l == "key D down";
        changed += '\n';
    }
    ASSERT_TRUE(done) << recording;
    const auto other = replay(changed);
    ASSERT_EQ(other.size(), 2u);
    EXPECT_NE(other.back()["vehicle"]["vehicles"][0]["position"], window.back()["vehicle"]["vehicles"][0]["position"]);
}

namespace {
/// A dump without what is not the game's state (what the autopilot of the run did).
nlohmann::json gameState(nlohmann::json d) {
    d.erase("autopilot");
    return d;
}
}  // namespace

// Headless, from a data folder with saved values: the autopilot's fingers on the HUD (the walking stick
// dragged, the pedals held, taps) and a long time away with the focus lost, which brings up the app-open ad.
TEST(Replay, AHeadlessRecordingOfTheAutopilotReplaysFromTheSavedValuesItStartedWith) {
    TempDir data, dir;
    ASSERT_EQ(runProgram("pref cash 7000\npref float MiniMapCameraHeight 37.5\n", data.path()).status, 0);
    const fs::path file = dir.path() / "autopilot.replay";
    const ProgramRun played = runProgram(
        "scene 3\nframes 2\npress Start\nframes 2\nautoplay 40\nfocus lost\nclock +45\nfocus gained\nframes 30\ndump\n",
        data.path(), {"--record", file.string()});
    ASSERT_EQ(played.status, 0) << played.err;
    const std::string recording = readFile(file);
    for (const char* l : {"recording\n", "pref cash 7000\n", "pref float MiniMapCameraHeight 37.5\n", "start 0\n",
                          "scene 3\n", "clock +45\n", "focus gained\n", "finger drag "})
        EXPECT_NE(recording.find(l), std::string::npos) << l;
    const auto recorded = played.dumps();
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_EQ(recorded[0]["ads"]["fullscreen"]["format"], "appopen") << "45 s away";
    const auto& car = recorded[0]["vehicle"]["vehicles"][0]["position"];
    EXPECT_GT(std::hypot(car[0].get<float>() - 96.0f, car[2].get<float>() - 112.0f), 50.0f) << "the autopilot drove off";

    const auto replayed = replay(recording);
    ASSERT_EQ(replayed.size(), 1u);
    EXPECT_EQ(gameState(replayed[0]).dump(), gameState(recorded[0]).dump());
    EXPECT_EQ(replayed[0]["prefs"]["cash"], 7000);
}

// A recording is written to a new file only: never over the save store, the log, the script being run or an
// earlier recording (each left byte for byte as it was), and refused before anything runs.
TEST(Replay, ARecordingNeverReplacesAFile) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    ASSERT_EQ(runProgram("pref cash 7000\n", data).status, 0);
    const fs::path script = dir.path() / "play.txt", earlier = dir.path() / "earlier.replay";
    std::ofstream(script) << "frames 2\n";
    std::ofstream(earlier) << "recording\nstart 0\n";
    struct Case {
        const char* what;
        fs::path file;
        const char* says;
    };
    for (const Case& c : {Case{"the save store", data / "prefs.db", "is there already"},
                          Case{"the game's log", data / "delvecraft.log", "is there already"},
                          Case{"the script being run", script, "is there already"},
                          Case{"an earlier recording", earlier, "is there already"},
                          Case{"the store's log, not there yet", data / "prefs.db-wal", "keeps its own prefs.db"}}) {
        SCOPED_TRACE(c.what);
        const bool there = fs::exists(c.file);
        const std::string before = readFile(c.file);
        const std::string log = readFile(data / "delvecraft.log");
        const ProgramRun run = runCommand({DELVECRAFT_BINARY, "--headless", "--data-dir", data.string(), "--assets",
                                           DELVECRAFT_TEST_ASSETS, "--script", script.string(), "--record",
                                           c.file.string()},
                                          dir.path());
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(fs::exists(c.file), there);
        EXPECT_TRUE(readFile(c.file) == before) << "left byte for byte as it was";
        EXPECT_EQ(readFile(data / "delvecraft.log"), log) << "nothing ran";
    }
    EXPECT_EQ(engine::KeyValueStore(data / "prefs.db").getInt("cash"), 7000);
    // A new name is written.
    const fs::path fresh = dir.path() / "new.replay";
    const ProgramRun good = runProgram("frames 2\n", data, {"--record", fresh.string()});
    EXPECT_EQ(good.status, 0) << good.err;
    EXPECT_NE(readFile(fresh).find("pref cash 7000\n"), std::string::npos);
}

TEST(Replay, TheSetUpLinesComeBeforeStartAndAReplayNeedsAnEmptyDataFolder) {
    struct Bad {
        const char* script;
        int line;
        const char* says;
    };
    for (const Bad& b : {Bad{"recording\nframes 1\n", 2, "'frames' comes after start"},
                         Bad{"recording\nstart 0\nstart 0\n", 3, "start comes once"},
                         Bad{"frames 1\nrecording\n", 2, "recording is the script's first command"},
                         Bad{"recording\nstart 9\n", 2, "no scene with build index 9"},
                         Bad{"screen 0 720\n", 1, "at least 1 x 1"},
                         Bad{"prompts maybe\n", 1, "usage: prompts shown|answered"},
                         Bad{"finger press 1 2 3\n", 1, "usage: finger down|drag|up ID X Y"},
                         Bad{"pref float x y\n", 1, "expected a number"}}) {
        TempDir data;
        const ProgramRun run = runProgram(b.script, data.path());
        EXPECT_EQ(run.status, 2) << b.script;
        EXPECT_NE(run.err.find("script line " + std::to_string(b.line) + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(b.says), std::string::npos) << b.script << run.err;
    }
    TempDir used;
    ASSERT_EQ(runProgram("pref cash 5\n", used.path()).status, 0);
    const ProgramRun run = runProgram("recording\nstart 0\n", used.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("empty data folder"), std::string::npos) << run.err;
    // The set-up lines are taken, and start loads the scene it names.
    TempDir fresh;
    const ProgramRun good = runProgram("recording\nscreen 1280 720 96\npref vehicle 2\nstart 1\nframes 1\ndump\n", fresh.path());
    ASSERT_EQ(good.status, 0) << good.err;
    EXPECT_EQ(good.dumps().at(0)["scene"], 1);
    EXPECT_EQ(good.dumps().at(0)["prefs"]["vehicle"], 2);
}
