/*
 * Runs the game program on short scripts and judges it from outside: exit status, error text, the
 * JSON its dump command prints and the files left in the data folder. A test hands runProgram a
 * script and a fresh TempDir, so no saved value leaks in from another test. Status 0 is asserted
 * before the dumps are read, since a script that stops early may leave fewer of them. Failing
 * input, in a script or a scene file, must end with status 2 and a message that names the place.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/support/test_env.hpp"

using testing_support::runProgram;
using testing_support::TempDir;

// The pref line has to come before the scene line, because loading scene 5 picks the level from
// levelno.
TEST(LevelSpineScript, LevelEightThroughTheScript) {
    TempDir data;
    auto run = runProgram("pref levelno 8\nscene 5\nframes 1\ndump\n", data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    // A reference into dumps, so dumps must stay alive and unchanged while d is in use.
    const auto& d = dumps[0];
    EXPECT_EQ(d["scene"], 5);
    EXPECT_EQ(d["timeScale"], 0.0);
    EXPECT_EQ(d["level"]["totalTasks"], 13);
    EXPECT_EQ(d["level"]["taskBar"]["max"], 13.0);
    EXPECT_EQ(d["level"]["activeLevel"], "Level8");
    EXPECT_EQ(d["vehicle"]["active"], 4);
    // The dumper truck stands on the level's dumper marker, as the scene file places it.
    std::ifstream file(std::string(DELVECRAFT_TEST_ASSETS) + "/scenes/level.json");
    const auto scene = nlohmann::json::parse(file);
    nlohmann::json marker;
    // Children count from 0, so children[7] is the eighth level. With no dumperpos there, marker
    // stays null and the assertion below stops the test before marker is indexed.
    for (const auto& o : scene["objects"])
        if (o["name"] == "LevelManager")
            for (const auto& c : o["children"][7]["children"])
                if (c["name"] == "dumperpos") marker = c["position"];
    ASSERT_FALSE(marker.is_null());
    auto dumper = d["vehicle"]["vehicles"][3]["position"];
    // Only x (0) and z (2) are compared; the height at index 1 is left unchecked.
    EXPECT_NEAR(dumper[0].get<double>(), marker[0].get<double>(), 1e-3);
    EXPECT_NEAR(dumper[2].get<double>(), marker[2].get<double>(), 1e-3);
    // The level-8 objective was raised, first.
    ASSERT_FALSE(d["events"].empty());
    EXPECT_EQ(d["events"][0]["event"], "ObjectiveDialogeEvent");
    // args[0] is the event's boolean, args[1] its text.
    EXPECT_EQ(d["events"][0]["args"][1],
              "Load the stones into the dumper truck with the excavator, then dump them at the dump site.");
}

TEST(LevelSpineScript, CombinedAndFreeMode) {
    TempDir data;
    auto run = runProgram(
        "pref levelno 9\nscene 5\nframes 1\ndump\n"
        "pref levelno 32\npref vehicle 2\nscene 5\nframes 1\ndump\n",
        data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto d = run.dumps();
    ASSERT_EQ(d.size(), 2u);
    // The stored levelno already reads 1 here while the running level is 9, so the second half of
    // the script sets levelno again before it reloads the scene.
    EXPECT_EQ(d[0]["prefs"]["levelno"], 1);
    EXPECT_EQ(d[0]["level"]["ActuallLevel"], 9);
    // The combined level's bar counts its running stage's tasks, and the counter says which stage it is.
    EXPECT_EQ(d[0]["level"]["taskBar"]["visible"], true);
    EXPECT_EQ(d[0]["level"]["taskBar"]["max"], 1.0);
    EXPECT_EQ(d[0]["hud"]["speedometer"]["stage"], "STAGE 1/5");
    // Null after a combined level in the same process: the stage text does not carry over into
    // free mode.
    EXPECT_TRUE(d[1]["hud"]["speedometer"]["stage"].is_null());
    EXPECT_EQ(d[1]["vehicle"]["active"], 2);
    EXPECT_EQ(d[1]["level"]["taskBar"]["max"], 2000.0);
    EXPECT_TRUE(d[1]["level"]["activeLevel"].is_null());
}

// The first dump precedes any scene command. After C++ unescaping the script holds \"now\" inside
// a quoted argument, and the event must receive plain quotes.
TEST(LevelSpineScript, StartsInTheStartUpSceneAndRaisesEventsByName) {
    TempDir data;
    auto run =
        runProgram("dump\nscene 5\nraise ObjectiveDialogeEvent true \"Go \\\"now\\\"\"\ndump\n", data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    auto d = run.dumps();
    ASSERT_EQ(d.size(), 2u);
    EXPECT_EQ(d[0]["scene"], 0);
    auto events = d[1]["events"];
    EXPECT_EQ(events.back()["args"][1], "Go \"now\"");
}

// message is a fragment looked for in the error output, not the whole of it.
struct BadScript {
    const char* script;
    const char* message;
};

class BadScriptLine : public ::testing::TestWithParam<BadScript> {};

TEST_P(BadScriptLine, StopsWithStatusTwoNamingTheLine) {
    TempDir data;
    auto run = runProgram(GetParam().script, data.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
}

// The cases are named by position, Case0 to Case7, as test names cannot hold script text;
// inserting one renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Errors, BadScriptLine,
    ::testing::Values(
        BadScript{"frames 1\njump 3\n", "script line 2: unknown command 'jump'"},
        BadScript{"# comment\nframes x\n", "script line 2: expected an integer, got 'x'"},
        BadScript{"raise NoSuchEvent\n", "script line 1: unknown event 'NoSuchEvent'"},
        BadScript{"raise VehicleChangeEvent yes\n", "script line 1: VehicleChangeEvent expected an integer"},
        BadScript{"raise GameCompleteEvent 1\n", "script line 1: GameCompleteEvent takes no arguments"},
        BadScript{"scene 12\n", "script line 1: no scene with build index 12"},
        BadScript{"pref levelno\n", "script line 1: usage: pref KEY VALUE"},
        BadScript{"raise ObjectiveDialogeEvent true \"open\n", "script line 1: unterminated"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(Program, BadSceneFileExitsWithStatusTwoAndAClearMessage) {
    TempDir data, assets;
    std::filesystem::create_directories(assets.path() / "scenes");
    // Each unnamed stream closes at the end of its statement, so both files are complete before
    // the program starts.
    std::ofstream(assets.path() / "scenes" / "build.json") << R"({"scenes": ["startup"]})";
    std::ofstream(assets.path() / "scenes" / "startup.json")
        << R"({"objects": [{"name": "Hud", "components": [{"type": "Slider", "value": true}]}]})";
    auto run = runProgram("frames 1\n", data.path(), {"--assets", assets.path().string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(
        run.err.find(
            "scenes/startup.json: object 'Hud', field 'Slider.value': expected a number, got a boolean"),
        std::string::npos)
        << run.err;
}

TEST(Program, DataFolderHoldsTheStoreAndTheLog) {
    TempDir data;
    auto run = runProgram("pref levelno 3\nscene 5\nframes 1\n", data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(data.path() / "prefs.db"));
    const std::string all = testing_support::readFile(data.path() / "delvecraft.log");
    EXPECT_NE(all.find("plow total tasks : 10"), std::string::npos);
}
