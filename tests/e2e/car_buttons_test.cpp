// Getting in and out of the engineer's car as a tester sees it through an input script and the dump: what
// the parking place does to the buttons and to the way the engineer stands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tests/support/test_env.hpp"

using testing_support::runProgram;
using testing_support::TempDir;

namespace {
bool visible(const nlohmann::json& dump, const std::string& field) {
    const auto& v = dump["hud"]["visible"];
    return std::find(v.begin(), v.end(), field) != v.end();
}
}  // namespace

// Level 1's parking place puts the engineer out of the car: while the lock-out of that request runs (the
// dump's drivingTimer) GET IN stays down although he stands in the door zone; then it comes up, and a press
// on it gets him in. He stands facing ahead along the car, turned out from its door side.
TEST(CarButtons, OutAtTheParkingPlaceGetInWaitsForTheLockOut) {
    TempDir data;
    const auto run = runProgram(R"(
pref unlocklevelno 1
pref levelno 1
scene 5
frames 2
autoplay 300 until skill "walk to place"
frames 110
dump
frames 80
dump
press GetInVehicle
frames 30
dump
)",
                                data.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 3u);
    const auto& out = dumps[0];
    EXPECT_EQ(out["player"]["playerCarStatus"], "Idle") << "out of the car";
    EXPECT_FALSE(out["player"]["driving"].get<bool>());
    EXPECT_GT(out["player"]["drivingTimer"].get<float>(), 0.5f);
    EXPECT_FALSE(visible(out, "GetInTheCarBtn")) << "a tap now would be dropped";
    const float car = out["vehicle"]["vehicles"][0]["heading"].get<float>();
    const float off =
        std::fmod(std::abs(out["player"]["heading"].get<float>() - (car - 30.0f)) + 360.0f, 360.0f);
    EXPECT_LT(std::min(off, 360.0f - off), 1.0f) << "ahead along the car, out from its left side";

    const auto& ready = dumps[1];
    EXPECT_EQ(ready["player"]["drivingTimer"], 0.0f);
    EXPECT_TRUE(visible(ready, "GetInTheCarBtn"));
    EXPECT_TRUE(dumps[2]["player"]["gettingOnCar"].get<bool>()) << "the press got him in";
}
