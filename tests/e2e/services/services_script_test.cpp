// The services through the real program and its input script, from a fresh data folder.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/test_env.hpp"

using nlohmann::json;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {

// Drives the real program with a small text script per test and judges it by what it leaves
// behind: exit status, error text, the JSON state written at each "dump" command, and files in the
// data folder. Dumps come back in script order, so d[0] is the state at the first "dump", and time
// passes between them through "wait", "frames" and "clock". Each run gets its own temporary
// folder, so no saved progress or analytics carries over. The helpers here read the analytics log,
// one JSON value per line, and prepare an altered copy of the assets.
std::vector<json> analyticsLines(const fs::path& dataDir) {
    std::vector<json> out;
    std::ifstream in(dataDir / "analytics.jsonl");
    std::string line;
    // A missing file ends the loop at once and gives an empty list, while a malformed or blank
    // line makes the parse throw and fails the test.
    while (std::getline(in, line))
        out.push_back(json::parse(line));
    return out;
}

// A copy of the game's assets whose start-up ads manager has other settings.
fs::path assetsWithAdsSettings(const fs::path& dir, const json& settings) {
    const fs::path assets = dir / "assets";
    // The edit below is made on this copy, so the shared assets stay as they are for the other
    // tests.
    fs::copy(DELVECRAFT_TEST_ASSETS, assets, fs::copy_options::recursive);
    const fs::path startup = assets / "scenes" / "startup.json";
    json scene = json::parse(readFile(startup));
    for (json& o : scene["objects"])
        if (o["name"] == "Adsmanager")
            for (json& c : o["components"])
                if (c["type"] == "AdsManager") c.update(settings);
    // The scene was fully parsed before this truncates the same file. The stream is a temporary,
    // so it is flushed and closed at the end of the statement, before the program can read the
    // file.
    std::ofstream(startup) << scene.dump(1);
    return assets;
}

// Every run says where the network stands: the machine running the tests may have none.
constexpr const char* kOnline = "network on\n";
}  // namespace

TEST(ServicesScript, StartupSceneGivesWayToTheMainMenuAfterFourteenSeconds) {
    TempDir dir;
    // The dumps fall at 0, 13.9 and 14.1 seconds, a tenth of a second on either side of the change
    // of scene.
    const auto run = runProgram(std::string(kOnline) + "dump\nwait 13.9\ndump\nwait 0.2\ndump\n", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto d = run.dumps();
    // Stops the test here if a dump is absent, since indexing past the end of the vector below
    // would be undefined.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]["scene"], 0);
    EXPECT_EQ(d[1]["scene"], 0);
    EXPECT_EQ(d[2]["scene"], 1);
    EXPECT_TRUE(d[1]["ads"]["initialized"].get<bool>());
    // The start-up scene's analytics wrapper started collection, into the user's data folder.
    EXPECT_TRUE(fs::exists(dir.path() / "analytics.jsonl"));
}

TEST(ServicesScript, ReturningAfterMoreThanThirtySecondsShowsTheAppOpenAd) {
    TempDir dir;
    const auto run = runProgram(std::string(kOnline) +
                                    "wait 8\n"
                                    "dump\n"
                                    "ads close\n"  // the player closes the start-up's app-open ad
                                    "wait 1\n"
                                    "dump\n"
                                    "focus lost\nclock +30\nfocus gained\nframes 1\ndump\n"
                                    "focus lost\nclock +31\nfocus gained\nframes 1\ndump\n",
                                dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0]["ads"]["overlays"], json::array({"appopen"}));
    EXPECT_EQ(d[0]["ads"]["impressions"], json::array({"AppOpen"}));
    // Closing it shows banner 0 and loads the next app-open ad.
    EXPECT_EQ(d[1]["ads"]["overlays"], json::array());
    EXPECT_EQ(d[1]["ads"]["banners"], json::array({"delvecraft-banner-top"}));
    EXPECT_EQ(d[1]["ads"]["loaded"]["appopen"], json::array({"delvecraft-appopen"}));
    EXPECT_EQ(d[2]["ads"]["overlays"], json::array());  // 30 s away: no ad
    // The impression seen in the first dump is gone by now, so this list is not a running total
    // for the whole run.
    EXPECT_EQ(d[2]["ads"]["impressions"], json::array());
    EXPECT_EQ(d[3]["ads"]["overlays"], json::array({"appopen"}));  // 31 s away
    EXPECT_EQ(d[3]["ads"]["impressions"], json::array({"AppOpen"}));
    EXPECT_EQ(d[3]["ads"]["banners"], json::array());  // the app-open ad hides the banners
}

// Back in the level after a while away, the app-open ad covers it: the accelerator key held under the ad
// drives nothing, and once the ad is closed the same key drives on.
TEST(ServicesScript, TheKeysDriveNothingUnderTheAppOpenAd) {
    TempDir dir;
    // The 15 seconds outlast the start-up scene, and its ad is closed before the level loads. A
    // minute away is well over the 30 second limit. W is never released, so the speed in the
    // second dump comes from the same key press.
    const auto run = runProgram(std::string(kOnline) + R"(wait 15
ads close
pref levelno 4
scene 5
frames 2
press ObjectiveOk
press SwitchSteer(2)
wait 1
focus lost
clock +60
focus gained
frames 1
key W down
wait 5
dump
ads close
wait 3
dump
)",
                                dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 2u);
    // Reads the speed of the active vehicle. On a const json, operator[] does not create what is
    // absent, so the dump must hold these keys and a valid index.
    auto speed = [](const json& dump) {
        return dump["vehicle"]["vehicles"][dump["vehicle"]["active"].get<int>()]["speed"].get<double>();
    };
    EXPECT_EQ(d[0]["ads"]["overlays"], json::array({"appopen"}));
    // Leaves room for slight movement, as a vehicle settling on the ground need not read exactly
    // zero.
    EXPECT_LT(speed(d[0]), 0.3);
    EXPECT_EQ(d[1]["ads"]["overlays"], json::array());
    EXPECT_GT(speed(d[1]), 5.0);
}

TEST(ServicesScript, LoadFailuresShowInTheRetryCounters) {
    TempDir dir;
    const auto run = runProgram(std::string(kOnline) +
                                    "ads fail interstitial NoNetwork\n"
                                    "wait 12\ndump\n"
                                    "ads fill interstitial\n"
                                    "wait 20\ndump\n",
                                dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 2u);
    // A lower bound, so the test does not depend on exactly how many retries fit into 12 seconds.
    EXPECT_GE(d[0]["ads"]["retries"]["interstitialRetryAttempt"].get<int>(), 2);
    EXPECT_EQ(d[0]["ads"]["loaded"]["interstitial"], json::array());
    // One successful load clears the count, and the wait after "ads fill" is long enough for the
    // pending retry to come round.
    EXPECT_EQ(d[1]["ads"]["retries"]["interstitialRetryAttempt"], 0);
    EXPECT_EQ(d[1]["ads"]["loaded"]["interstitial"].size(), 2u);
}

TEST(ServicesScript, BadServiceCommandsStopTheScript) {
    struct {
        const char* line;
        const char* message;
    } cases[] = {
        {"focus sideways", "usage: focus lost|gained"},
        {"network maybe", "usage: network on|off"},
        {"clock -5", "the clock only moves forward"},
        {"clock +soon", "expected a number"},
        {"ads fail widescreen", "unknown ad format 'widescreen'"},
        {"ads fail interstitial Meltdown", "unknown error code 'Meltdown'"},
        {"ads nofill interstitial NoFill", "usage: ads"},
        {"ads", "usage: ads"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const auto run = runProgram(std::string(c.line) + "\n", dir.path());
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_NE(run.err.find("script line 1: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << c.line << ": " << run.err;
    }
}

TEST(ServicesScript, OfflineStartKeepsTheNoInternetDialogUntilARetryOnline) {
    TempDir dir;
    const fs::path assets = assetsWithAdsSettings(dir.path(), {{"checkInternetConnection", true}});
    // The 14 seconds to the main menu count from the successful retry, not from launch: 23.5
    // seconds in, the third dump is still in scene 0, and the fourth, 14.5 seconds after the
    // retry, is in scene 1.
    const auto run = runProgram(
        "network off\n"
        "wait 20\ndump\n"
        "press RecheckInternetConnection\n"  // still offline: nothing happens
        "wait 2\ndump\n"
        "network on\n"
        "press RecheckInternetConnection\n"
        "wait 1.5\ndump\n"
        "wait 13\ndump\n",
        dir.path() / "data", {"--assets", assets.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto d = run.dumps();
    ASSERT_EQ(d.size(), 4u);
    EXPECT_EQ(d[0]["scene"], 0);
    EXPECT_EQ(d[0]["ads"]["dialogs"]["internetStatusDialoge"], true);
    EXPECT_EQ(d[1]["ads"]["dialogs"]["internetStatusDialoge"], true);
    EXPECT_FALSE(d[1]["ads"]["initialized"].get<bool>());
    EXPECT_EQ(d[2]["ads"]["dialogs"]["internetStatusDialoge"], false);
    EXPECT_EQ(d[2]["scene"], 0);
    EXPECT_EQ(d[3]["scene"], 1);
}

// The level outcome reports a completion under the mode it was played in, and asks for a review after an
// odd level.
TEST(ServicesScript, ALevelCompletionWritesAnalyticsAndAnOddLevelAsksForAReview) {
    // Level 3 is career mode and odd, 4 is career mode and even, 31 is free mode and odd, so both
    // modes and both review outcomes are met.
    for (int level : {3, 4, 31}) {
        SCOPED_TRACE("level " + std::to_string(level));
        TempDir dir;
        const auto run = runProgram(std::string(kOnline) + "pref levelno " + std::to_string(level) +
                                        "\nscene 5\nframes 5\nraise GameCompleteEvent\nframes 5\ndump\n",
                                    dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        int levelUps = 0;
        const char* mode = level == 31 ? "Delvecraft_FreeMode" : "Delvecraft_careermode";
        for (const json& line : analyticsLines(dir.path())) {
            if (line["event"] != "level_up") continue;
            ++levelUps;
            // Parameters are compared by position, so the mode must come before the level; key
            // order within each object does not matter.
            EXPECT_EQ(line["params"][0], (json{{"name", "level_name"}, {"type", "string"}, {"value", mode}}));
            EXPECT_EQ(line["params"][1], (json{{"name", "level"}, {"type", "int64"}, {"value", level}}));
        }
        // Catches a completion reported twice, and also one never reported, in which case the
        // checks inside the loop would not have run at all.
        EXPECT_EQ(levelUps, 1);
        const std::string log = readFile(dir.path() / "delvecraft.log");
        // Checks both directions: the log line must be there after levels 3 and 31 and absent
        // after level 4.
        EXPECT_EQ(log.find("in-app review: review flow requested") != std::string::npos, level % 2 == 1);
    }
}
