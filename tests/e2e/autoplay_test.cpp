// The career levels played to the end by the autopilot, headless, from a fresh data folder, through the
// player's inputs only: from the objective dialog to the level-complete dialog.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.hpp"
#include "engine/terrain/terrain.hpp"
#include "game/core/level_manager.hpp"
#include "game/ingame/ui_manager.hpp"
#include "tests/support/png.hpp"
#include "tests/support/test_env.hpp"
#include "tests/support/window_run.hpp"

using testing_support::Picture;
using testing_support::readPng;
using testing_support::runInWindow;
using testing_support::runProgram;
using testing_support::TempDir;

namespace {
/// The objective texts raised, in order, over all the dumps.
std::vector<std::string> objectives(const std::vector<nlohmann::json>& dumps) {
    std::vector<std::string> out;
    for (const auto& d : dumps)
        for (const auto& e : d["events"])
            if (e["event"] == "ObjectiveDialogeEvent" && e["args"][0] == true) out.push_back(e["args"][1]);
    return out;
}

/// How the level ended in the last dump. Taken as a copy: a field missing from it then reads as null and
/// fails its check, where a const object's missing field would end the test program.
void expectCompleted(nlohmann::json d, int level) {
    const auto& visible = d["hud"]["visible"];
    EXPECT_NE(std::find(visible.begin(), visible.end(), "GameCompleteDialoge"), visible.end()) << d["autopilot"];
    EXPECT_EQ(std::find(visible.begin(), visible.end(), "GameFailDialoge"), visible.end());
    EXPECT_EQ(d["prefs"]["cash"], 2500);
    EXPECT_EQ(d["prefs"]["unlocklevelno"], level + 1) << "the next level is open";
    EXPECT_EQ(d["prefs"]["levelno"], level + 1);
    EXPECT_EQ(d["autopilot"]["skill"], "done");
}

/// Pixels in the box (fractions of the picture, from the top-left) for which the test holds.
template <typename Test>
int countIn(const Picture& p, float x0, float y0, float x1, float y1, Test test) {
    int n = 0;
    for (int y = static_cast<int>(y0 * p.height); y < static_cast<int>(y1 * p.height); ++y)
        for (int x = static_cast<int>(x0 * p.width); x < static_cast<int>(x1 * p.width); ++x) {
            const std::uint8_t* c = p.at(x, y);
            if (test(c[0], c[1], c[2])) ++n;
        }
    return n;
}
}  // namespace

// Level 1, reached through the level selection as on a first run: walk to the car, get in, drive to the
// rocks, plant the bomb, drive back to a safe distance, blast.
TEST(Autoplay, LevelOneFromTheLevelSelection) {
    TempDir data;
    const auto run = runProgram(R"(
scene 3
frames 2
press Start
frames 2
dump
autoplay 400
dump
)",
                                data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    // The events are a bounded trace and the get-in and get-out buttons are told every frame: the first
    // dump takes the level's opening objective before they push it out.
    auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 2u);
    expectCompleted(dumps.back(), 1);
    EXPECT_EQ(objectives(dumps),
              (std::vector<std::string>{
                  "Get in the car and follow the map to the construction site.",
                  "Go back to the car and follow the map to a safe distance to detonate the bomb.",
                  "Detonate the bomb: tap BLAST."}));
    EXPECT_EQ(dumps.back()["level"]["EngineerTasks"], 1);
}

// Level 8 entered from the level selection a frame into the start-up scene: the ninth stone loaded, the
// tenth lies out of the arm's reach, and the sand runs out of reach too. The autopilot notices that nothing
// moves on, leaves the tool panel, moves the excavator to where the arm reaches both the stone and the
// truck, and loads it; the level is completed.
TEST(Autoplay, LevelEightGetsOnWhenTheLastStoneLiesOutOfReach) {
    TempDir data;
    const auto run = runProgram(
        "pref unlocklevelno 8\npref cash 17500\nframes 1\nscene 3\nframes 30\npress LevelSelect(8)\nframes 5\n"
        "autoplay career 1300\ndump\n",
        data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    auto& levels = dumps[0]["autopilot"]["career"]["levels"];
    ASSERT_TRUE(levels.is_array() && !levels.empty()) << dumps[0]["autopilot"];
    EXPECT_EQ(levels[0]["level"], 8);
    EXPECT_EQ(levels[0]["outcome"], "complete") << levels[0] << " the task bar: " << dumps[0]["level"]["taskBar"];
}

// Level 10: drive round the inspection points to the last one.
TEST(Autoplay, LevelTenRoundTheInspectionPoints) {
    TempDir data;
    const auto run = runProgram("pref unlocklevelno 10\npref levelno 10\nscene 5\nframes 2\nautoplay 400\ndump\n",
                                data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    expectCompleted(dumps.back(), 10);
    EXPECT_EQ(objectives(dumps),
              std::vector<std::string>{"Inspect the tunnel area: pass every point on the map."});
    // Every inspection point was passed on the way, then the end point: their markers are gone from the
    // map and each counted.
    for (const auto& m : dumps.back()["hud"]["map"]["markers"])
        EXPECT_EQ(m.get<std::string>().find("Inspect"), std::string::npos) << m;
    EXPECT_EQ(dumps.back()["hud"]["speedometer"]["tasks"], "TASKS 5/5");
}

// The levels of the excavator and the dumper truck, each from its own start with the levels before it
// open: the delivery (4), the excavator loading the ten stones of the pile into the truck beside it (5), the
// loaded truck tipped at the dump site (6), the accident (the tractor plows the spilled stones into the
// collection area and parks, then the new truck drives to the accident site: 7), and loading, parking the
// excavator, driving the truck to the dump site and tipping (8).
struct WorkCase {
    int level;
    std::vector<std::string> objectives;
    /// the counters at the end: stones in the truck, excavator's, dumper's tasks, stones plowed in
    int stones, excavator, dumper, plowed = 0;
};
class AutoplayWork : public testing::TestWithParam<WorkCase> {};

TEST_P(AutoplayWork, PlaysTheLevelToTheEnd) {
    const WorkCase& c = GetParam();
    TempDir data;
    const std::string n = std::to_string(c.level);
    const auto run = runProgram("pref unlocklevelno " + n + "\npref levelno " + n + "\nscene 5\nframes 2\ndump\nautoplay 900\ndump\n",
                                data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 2u);
    expectCompleted(dumps.back(), c.level);
    EXPECT_EQ(objectives(dumps), c.objectives);
    const auto& level = dumps.back()["level"];
    EXPECT_EQ(level["dumperStonesTasks"], c.stones);
    EXPECT_EQ(level["excavatorTasks"], c.excavator);
    EXPECT_EQ(level["dumperTasks"], c.dumper);
    EXPECT_EQ(level["plowedStoneCount"], c.plowed);
}
INSTANTIATE_TEST_SUITE_P(
    Loading, AutoplayWork,
    testing::Values(WorkCase{4, {"Drive the dumper truck to the tunnel site."}, 0, 0, 1},
                    WorkCase{5,
                             {"Load the stones into the dumper truck with the excavator.",
                              "Pick up these stones and load them into the dumper truck."},
                             10, 0, 0},
                    WorkCase{6,
                             {"Take the stones to the dump site and tip them out there.",
                              "Now tip all the stones out here."},
                             0, 0, 2},
                    WorkCase{7,
                             {"Push 7 stones into the marked area, then bring the new dump truck to the "
                              "accident site."},
                             0, 0, 1, 7},
                    WorkCase{8,
                             {"Load the stones into the dumper truck with the excavator, then dump them at the "
                              "dump site.",
                              "Pick up these stones and load them into the dumper truck.",
                              "Now tip all the stones out here."},
                             10, 1, 2}),
    [](const testing::TestParamInfo<WorkCase>& i) { return "Level" + std::to_string(i.param.level); });

// Level 2: drive the driller up to the tunnel, switch the drill on before the stones, drill every one of the
// five that close the bore, switch it off and park at the far end; the task bar ends full.
TEST(Autoplay, LevelTwoDrillsThroughTheStonesAndParks) {
    TempDir data;
    const auto run = runProgram("pref unlocklevelno 2\npref levelno 2\nscene 5\nframes 2\nautoplay 400\ndump\n",
                                data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    auto& d = dumps.back();
    expectCompleted(d, 2);
    EXPECT_EQ(objectives(dumps), (std::vector<std::string>{"Drive the tunnel driller to the construction site.",
                                                           "Drill through the stones and clear the tunnel."}));
    EXPECT_EQ(d["level"]["drillerTotalTasks"], 6 + 5) << "all five stones crushed";
    EXPECT_EQ(d["level"]["taskBar"]["value"], 6);
    EXPECT_EQ(d["level"]["taskBar"]["max"], 6);
    int switched = 0;
    for (const auto& e : d["events"])
        if (e["event"] == "DrillerStatusEvent") switched += e.value("count", 1);
    EXPECT_EQ(switched, 2) << "on once before the stones, off once after";
    std::cout << "level 2 played in " << d["time"].get<double>() << " s of game time\n";
}

// Level 3: the tractor pushes the ten loose stones off the track, the two in the bore and the eight on its
// approach, into the collection area one at a time, then parks where the last stone sends it.
TEST(Autoplay, LevelThreePlowsTheStonesIntoTheAreaAndParks) {
    TempDir data;
    const auto run = runProgram("pref unlocklevelno 3\npref levelno 3\nscene 5\nframes 2\nautoplay 900\ndump\n",
                                data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    auto& d = dumps.back();
    expectCompleted(d, 3);
    EXPECT_EQ(objectives(dumps),
              std::vector<std::string>{"Clear the tunnel: push its stones into the marked area."});
    EXPECT_EQ(d["level"]["plowedStoneCount"], 10);
    EXPECT_EQ(d["level"]["taskBar"]["value"], 10);
    EXPECT_EQ(d["level"]["taskBar"]["max"], 10);
    std::cout << "level 3 played in " << d["time"].get<double>() << " s of game time\n";
}

// Level 9, the combined level: the stages of levels 1, 2, 3, 5 and 6 one after another in the same scene, each
// with its objectives, the counter saying which stage it is and counting that stage's tasks, and one
// completion at the end of the last. The autopilot plays it in goes of 45 s, the state looked at between
// them.
TEST(Autoplay, LevelNinePlaysItsFiveStagesInOneScene) {
    TempDir data;
    std::string script = "pref unlocklevelno 9\npref levelno 9\nscene 5\nframes 2\ndump\n";
    for (int i = 0; i < 40; ++i) script += "autoplay 45\ndump\n";
    const auto started = std::chrono::steady_clock::now();
    const auto run = runProgram(script, data.path());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 41u);
    auto& d = dumps.back();
    expectCompleted(d, 9);
    EXPECT_EQ(d["level"]["ActuallLevel"], 9);
    EXPECT_EQ(objectives(dumps),
              (std::vector<std::string>{
                  "Get in the car and follow the map to the construction site.",
                  "Go back to the car and follow the map to a safe distance to detonate the bomb.",
                  "Detonate the bomb: tap BLAST.", "Drive the tunnel driller to the construction site.",
                  "Drill through the stones and clear the tunnel.",
                  "Clear the tunnel: push its stones into the marked area.",
                  "Load the stones into the dumper truck with the excavator.",
                  "Pick up these stones and load them into the dumper truck.",
                  "Take the stones to the dump site and tip them out there.", "Now tip all the stones out here."}));
    // The stages in order, each on its own level object, with its number and its own tasks on the counter.
    std::vector<std::string> stages, labels;
    int completions = 0;
    bool review = false;
    for (const auto& dump : dumps) {
        const std::string at = dump["level"]["activeLevel"];
        if (stages.empty() || stages.back() != at) stages.push_back(at);
        const std::string label = dump["hud"]["speedometer"]["stage"];
        if (labels.empty() || labels.back() != label) labels.push_back(label);
        EXPECT_TRUE(dump["level"]["taskBar"]["visible"].get<bool>()) << at;
        EXPECT_EQ(dump["level"]["taskBar"]["max"], dump["level"]["totalTasks"]) << at;
        for (const auto& e : dump["events"]) completions += e["event"] == "GameCompleteEvent" ? e.value("count", 1) : 0;
        for (const auto& line : dump["log"]) review = review || line == "in-app review: review flow requested";
    }
    EXPECT_EQ(stages, (std::vector<std::string>{"Level1", "Level2", "Level3", "Level5", "Level6"}));
    EXPECT_EQ(labels, (std::vector<std::string>{"STAGE 1/5", "STAGE 2/5", "STAGE 3/5", "STAGE 4/5", "STAGE 5/5"}));
    EXPECT_EQ(d["hud"]["speedometer"]["tasks"], "TASKS 2/2") << "the last stage's dump and its parking";
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(review) << "level 9 is odd: the store's review is asked for";
    EXPECT_EQ(d["level"]["dumperTasks"], 2);
    // Game time stands still behind the level-complete dialog.
    std::cout << "level 9 played in " << d["time"].get<double>() << " s of game time, " << wall << " s real\n";
}

// With no stone left to load, the autopilot digs sand and pours it into the truck: ten pours complete
// level 5, the last 3 s after it; the ground where it dug is lower and dug earth, and the truck's heap
// grew with each pour.
TEST(AutoplaySand, TenPoursOfSandCompleteTheLoadingLevel) {
    TempDir data;
    app::Options o;
    o.headless = true;
    o.dataDir = data.path();
    o.assetsDir = DELVECRAFT_TEST_ASSETS;
    app::Session session(o);
    session.start();
    auto play = [&session](const std::string& lines) {
        std::istringstream in(lines);
        std::ostringstream err;
        ASSERT_EQ(session.script().run(in, err), 0) << err.str();
    };
    play("network off\npref unlocklevelno 5\npref levelno 5\nscene 5\nframes 2\n");
    session.engine().find("LevelManager/Level5/LoadStones")->setActive(false);  // the pile is gone
    auto data5 = engine::Terrain::activeTerrain()->terrainData();
    const std::vector<float> before = data5->getHeights(0, 0, data5->resolution(), data5->resolution());
    play("autoplay 900\n");
    EXPECT_TRUE(UIManager::instance->GameCompleteDialoge->activeInHierarchy());
    EXPECT_EQ(LevelManager::excavatorTasks, 10);
    EXPECT_EQ(LevelManager::dumperStonesTasks, 0);
    const engine::GameObject* heap = session.engine().find("Vehicles/DumperTruck/Model/Tipper/DumperBack/Sand");
    ASSERT_TRUE(heap->activeSelf());
    EXPECT_NEAR(heap->transform().localScale().x, 1.0f + 10 * 0.31f, 0.02f);
    const std::vector<float> after = data5->getHeights(0, 0, data5->resolution(), data5->resolution());
    int lower = 0;
    for (size_t i = 0; i < after.size(); ++i) lower += after[i] < before[i] - 1e-4f;
    EXPECT_GT(lower, 10) << "it dug";
    session.shutdown();
}

// A bad argument stops the script as any other command does.
TEST(Autoplay, RefusesABadTime) {
    TempDir data;
    for (const char* bad : {"autoplay -3", "autoplay soon", "autoplay 1 2"}) {
        const auto run = runProgram(std::string(bad) + "\n", data.path());
        EXPECT_EQ(run.status, 2) << bad;
        EXPECT_NE(run.err.find("script line 1"), std::string::npos) << run.err;
    }
}

// Level 1 once more in a window, as a player sees it: the engineer with the bomb in his hands at the rocks,
// then the blast through the blast camera, and on to the level-complete dialog.
TEST(Autoplay, LevelOneInAWindowShowsThePlantingAndTheBlast) {
    if (testing_support::xvfbRun().empty()) GTEST_SKIP() << "xvfb-run is not installed (scripts/install-deps.sh installs it)";
    TempDir dir;
    const auto plant = dir.path() / "plant.png", blast = dir.path() / "blast.png";
    std::ofstream(dir.path() / "play.txt") << "pref unlocklevelno 1\npref levelno 1\nscene 5\nframes 2\n"
                                              "autoplay 300 until active Player/Model/Hips/Chest/ArmR/Bomb\nframes 24\n"
                                              "screenshot " << plant.string() << "\ndump\n"
                                              "autoplay 300 until active LevelManager/Level1/Blast\nframes 15\n"
                                              "screenshot " << blast.string() << "\ndump\nautoplay 300\ndump\n";
    // A small window: the software renderer draws the level's three minutes quicker.
    const auto run = runInWindow({"--assets", DELVECRAFT_TEST_ASSETS, "--size", "640x360", "--script",
                                  (dir.path() / "play.txt").string()},
                                 dir.path(), {"SDL_AUDIODRIVER=dummy"}, 640, 360);
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 3u);
    expectCompleted(dumps.back(), 1);
    EXPECT_EQ(dumps[0]["player"]["playerCarStatus"], "Idle") << "on foot at the rocks";
    EXPECT_FALSE(dumps[0]["hud"]["visible"].dump().find("GameCompleteDialoge") != std::string::npos);

    const auto p = readPng(plant), b = readPng(blast);
    ASSERT_TRUE(p && b);
    // The camera looks over the engineer's shoulder: his hi-vis vest and the red bomb in his hand in the
    // middle of the picture, the rocks around.
    const int vest = countIn(*p, 0.3f, 0.4f, 0.7f, 0.95f, [](int r, int g, int b) { return r > 180 && g > 70 && g < 150 && b < 80; });
    const int bomb = countIn(*p, 0.3f, 0.3f, 0.7f, 0.95f, [](int r, int g, int b) { return r > 130 && g < 80 && b < 80 && r - g > 80; });
    EXPECT_GT(vest, 200) << "the engineer in the middle";
    EXPECT_GT(bomb, 60) << "the bomb in his hands";
    // The blast camera: flash and fire in the middle of the view.
    const int fire = countIn(*b, 0.3f, 0.25f, 0.7f, 0.7f, [](int r, int g, int b) { return r > 220 && g > 120 && b < 170; });
    EXPECT_GT(fire, 0.08 * (0.4 * 0.45 * 640 * 360)) << "the blast's fire";
}
