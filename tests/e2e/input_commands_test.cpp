#include <gtest/gtest.h>

#include "tests/support/test_env.hpp"

using testing_support::runProgram;
using testing_support::TempDir;

TEST(InputCommands, AreTakenAndTheDumpShowsEachVehiclesSpeedAndInputs) {
    TempDir dir;
    const auto run = runProgram(
        "pref levelno 31\n"
        "scene 5\n"
        "platform android\n"
        "axis Horizontal 0.5\n"
        "axis Vertical1 -1\n"
        "key Q down\n"
        "key Q up\n"
        "tilt 0.4\n"
        "touches 2\n"
        "platform desktop\n"
        "frames 3\n"
        "dump\n",
        dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const auto& vehicles = dumps[0]["vehicle"]["vehicles"];
    ASSERT_EQ(vehicles.size(), 5u);
    for (const auto& v : vehicles) {
        EXPECT_TRUE(v["speed"].is_number()) << v;
        EXPECT_EQ(v["xAxis"], 0.0) << v;
        EXPECT_EQ(v["yAxis"], 0.0) << v;
        EXPECT_EQ(v["direction"], 0.0) << v;
        EXPECT_EQ(v["BreakPress"], false) << v;
        // Fields that were there before stay.
        EXPECT_TRUE(v.contains("position") && v.contains("tag") && v.contains("active")) << v;
    }
    // Free mode brings out vehicle 0 on the ground, standing still behind the paused objective.
    EXPECT_EQ(vehicles[0]["tag"], "Vehicle");
    EXPECT_EQ(vehicles[0]["speed"], 0.0);
}

TEST(InputCommands, RefuseBadArguments) {
    struct Bad {
        const char* line;
        const char* says;
    };
    for (Bad b : {Bad{"axis Horizontal 2", "between -1 and 1"}, Bad{"axis Horizontal", "usage: axis NAME VALUE"},
                  Bad{"key Z down", "unknown key 'Z'"}, Bad{"key Q pressed", "usage: key NAME down|up"},
                  Bad{"tilt sideways", "expected a number"}, Bad{"touches -1", "N >= 0"},
                  Bad{"platform windows", "usage: platform"},
                  Bad{"window key W down", "window input needs a window"}}) {
        TempDir dir;
        const auto run = runProgram(std::string("frames 1\n") + b.line + "\n", dir.path());
        EXPECT_EQ(run.status, 2) << b.line;
        EXPECT_NE(run.err.find("script line 2: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(b.says), std::string::npos) << b.line << ": " << run.err;
    }
}
