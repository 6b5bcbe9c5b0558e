// The career levels played to the end by the autopilot, headless, from a fresh data folder, through the
// player's inputs only: from the objective dialog to the level-complete dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_env.hpp"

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

/// How the level ended in the last dump.
void expectCompleted(const nlohmann::json& d, int level) {
    const auto& visible = d["hud"]["visible"];
    EXPECT_NE(std::find(visible.begin(), visible.end(), "GameCompleteDialoge"), visible.end()) << d["autopilot"];
    EXPECT_EQ(std::find(visible.begin(), visible.end(), "GameFailDialoge"), visible.end());
    EXPECT_EQ(d["prefs"]["cash"], 2500);
    EXPECT_EQ(d["prefs"]["unlocklevelno"], level + 1) << "the next level is open";
    EXPECT_EQ(d["prefs"]["levelno"], level + 1);
    EXPECT_EQ(d["autopilot"]["skill"], "done");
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
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 2u);
    expectCompleted(dumps.back(), 1);
    EXPECT_EQ(objectives(dumps), (std::vector<std::string>{
                                     "Sit in the car and go to the construction site by following map",
                                     "Go back to the car and follow the map to reach safe distance to detonate the bomb",
                                     "Trigger the bomb"}));
    EXPECT_EQ(dumps.back()["level"]["EngineerTasks"], 1);
}

// Level 10: drive round the inspection points to the last one.
TEST(Autoplay, LevelTenRoundTheInspectionPoints) {
    TempDir data;
    const auto run = runProgram("pref unlocklevelno 10\npref levelno 10\nscene 5\nframes 2\nautoplay 400\ndump\n",
                                data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    expectCompleted(dumps.back(), 10);
    EXPECT_EQ(objectives(dumps), std::vector<std::string>{"Inspect the tunnel area"});
    // Every inspection point was passed on the way: their markers are gone from the map.
    for (const auto& m : dumps.back()["hud"]["map"]["markers"])
        EXPECT_EQ(m.get<std::string>().find("Inspect"), std::string::npos) << m;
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
