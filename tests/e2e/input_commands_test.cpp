/*
 * Runs the real program on short scripts and judges it from outside, by exit status, error text
 * and dumped JSON. The first test plays one free-mode script twice, steered by tilt and then by an
 * axis, and compares the state behind the dialog with the state after the drive. The second feeds
 * in one faulty line per run and expects the program to stop there.
 */
#include <gtest/gtest.h>

#include "tests/support/test_env.hpp"

using testing_support::runProgram;
using testing_support::TempDir;

// Free mode with vehicle 0, the objective closed and a way of steering chosen: the script's inputs drive
// the car as a player's would.
TEST(InputCommands, AreTakenAndTheDumpShowsEachVehiclesSpeedAndInputs) {
    struct Steering {
        const char* what;
        const char* choice;  // the how-to-play dialog's button
        // May hold several script lines, as the tilt case does to set the platform first; the
        // script adds the last line break itself.
        const char* input;   // what steers
        double xAxis;
    };
    for (const Steering& c : {Steering{"tilting the phone", "SwitchSteer(3)", "platform android\ntilt 0.4", 0.4},
                              Steering{"the keyboard's axis", "SwitchSteer(2)", "axis Horizontal 0.5", 0.5}}) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The order matters: the prefs are set before scene 5 loads, the first dump comes before
        // the objective is pressed away, and the steering is chosen before its input arrives.
        const auto run = runProgram(std::string("pref levelno 31\n"
                                                "scene 5\n"
                                                "frames 2\n"
                                                "dump\n"
                                                "press ObjectiveOk\n"
                                                "press ") +
                                        c.choice + "\n" + c.input +
                                        "\n"
                                        "axis Vertical 1\n"
                                        "key Q down\n"
                                        "key Q up\n"
                                        "touches 2\n"
                                        "frames 30\n"
                                        "dump\n",
                                    dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const auto dumps = run.dumps();
        ASSERT_EQ(dumps.size(), 2u);
        // Behind the objective dialog the car stands still; then it drives off, steering as told.
        EXPECT_EQ(dumps[0]["vehicle"]["vehicles"][0]["speed"], 0.0);
        const auto& vehicles = dumps[1]["vehicle"]["vehicles"];
        // With a shorter list the loop below would pass with vehicles unchecked.
        ASSERT_EQ(vehicles.size(), 5u);
        for (const auto& v : vehicles) {
            EXPECT_TRUE(v["speed"].is_number()) << v;
            EXPECT_EQ(v["BreakPress"], false) << v;
            // Fields that were there before stay.
            EXPECT_TRUE(v.contains("position") && v.contains("tag") && v.contains("active")) << v;
            // Vehicle 0 is the one driven; its inputs must not reach the other four.
            if (v["index"] == 0) continue;
            EXPECT_EQ(v["xAxis"], 0.0) << v;
            EXPECT_EQ(v["yAxis"], 0.0) << v;
            EXPECT_EQ(v["direction"], 0.0) << v;
        }
        const auto& car = vehicles[0];
        EXPECT_EQ(car["tag"], "Vehicle");
        // A 0.4 held as a float comes back about 6e-9 off, hence the tolerance; 1.0 is exact and
        // compares equal.
        EXPECT_NEAR(car["xAxis"].get<double>(), c.xAxis, 1e-6) << car;
        EXPECT_EQ(car["yAxis"], 1.0) << car;
        EXPECT_EQ(car["direction"], 1.0) << car;
        EXPECT_GT(car["speed"].get<double>(), 1.0) << car;
    }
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
