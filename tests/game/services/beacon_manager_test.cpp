/*
 * Runs the analytics manager in small scenes and compares its log lines with the events that the
 * local service writes to analytics.jsonl in the test's data directory. The service check takes
 * frames to answer, so the tests run a few frames before they expect written events, and they take
 * the log beforehand where start-up lines would get in the way. A parameterized table covers the
 * reporting calls one by one. The last test plays a whole level scene and follows its completion
 * event through to analytics and the review request.
 */
#include "game/services/beacon_manager.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "engine/core/application.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/sdk/local_beacon.hpp"
#include "engine/sdk/local_review.hpp"
#include "game/services/in_app_review_manager.hpp"
#include "game/core/event_manager.hpp"
#include "tests/game/ingame/level_fixture.hpp"
#include "tests/support/test_env.hpp"

using engine::sdk::BeaconDependencyStatus;
using engine::sdk::LocalBeacon;
using nlohmann::json;
using testing_support::TestEnv;
using Lines = std::vector<std::string>;

namespace {
const char* kScene = R"({"objects": [{"name": "BeaconManager", "components": [{"type": "BeaconManager"}]}]})";

// Reads one JSON object per line. With no file the loop does not run and the list is empty, which
// is how the tests recognise that nothing was sent. A malformed line makes json::parse throw and
// fails the test.
std::vector<json> analytics(TestEnv& env) {
    std::vector<json> out;
    std::ifstream in(env.dataDir() / "analytics.jsonl");
    std::string line;
    while (std::getline(in, line))
        out.push_back(json::parse(line));
    return out;
}

// The event and its parameters as [name, type, value] triples, without the time.
json shape(const json& line) {
    // Starts as an empty array because a default json is null, and null would not equal the []
    // expected for an event without parameters.
    json params = json::array();
    for (const json& p : line["params"])
        params.push_back({p["name"], p["type"], p["value"]});
    // The braces give a two-element array, not an object, because the first element is a string
    // and not a [key, value] pair.
    return {line["event"], params};
}
}  // namespace

TEST(BeaconManager, StartUpEnablesCollectionWhenTheServiceIsAvailable) {
    TestEnv env;
    env.loadSceneJson(kScene);
    BeaconManager* b = BeaconManager::instance;
    ASSERT_TRUE(b);
    // Right after loading, the status already reads UnavailableOther, so this value alone does not
    // tell a failed check from one still waiting for its answer.
    EXPECT_EQ(b->dependencyStatus, BeaconDependencyStatus::UnavailableOther);
    b->AnalyticsLevelStart("Delvecraft_careermode", 2);  // before the check has answered
    env.frames(3);
    EXPECT_EQ(b->dependencyStatus, BeaconDependencyStatus::Available);
    EXPECT_TRUE(b->beaconInitialized);
    EXPECT_EQ(LocalBeacon::active()->collection(), LocalBeacon::Collection::Enabled);
    // The order matters: the event's line is logged at the call itself, before collection is on,
    // and the user properties follow only after collection has been enabled.
    EXPECT_EQ(engine::Log::take(),
              (Lines{"Logging a level up event.", "Enabling data collection.", "Set user properties."}));
    // The early event was kept and written once collection began.
    ASSERT_EQ(analytics(env).size(), 1u);
    EXPECT_EQ(analytics(env)[0]["event"], "level_start");
}

TEST(BeaconManager, AMissingServiceIsLoggedAndCollectionStaysOff) {
    TestEnv env;
    // Set before the scene loads, so that the check made at start-up meets the missing service.
    LocalBeacon::active()->setDependencyStatusOverride(BeaconDependencyStatus::UnavailableMissing);
    env.loadSceneJson(kScene);
    env.frames(3);
    BeaconManager* b = BeaconManager::instance;
    EXPECT_EQ(b->dependencyStatus, BeaconDependencyStatus::UnavailableMissing);
    EXPECT_FALSE(b->beaconInitialized);
    EXPECT_EQ(engine::Log::take(), Lines{"Could not resolve all Beacon dependencies: UnavailableMissing"});
    // With collection off the call still hands its event over, but the event waits in the service:
    // one pending, none in the file.
    b->AnalyticsLevelComplete("Delvecraft_careermode", 1);
    EXPECT_TRUE(analytics(env).empty());
    EXPECT_EQ(LocalBeacon::active()->pendingEvents(), 1u);
}

// One row of the table: a call to make, the single log line it should write and the event it
// should send.
struct EventCase {
    const char* name;
    // Takes the manager as an argument because the table is built before a scene exists, while the
    // instance appears only once the test has loaded one.
    std::function<void(BeaconManager&)> call;
    const char* debugLine;
    json expected;  // [event, [[name, type, value], ...]]
};
// Names the case in test listings.
inline void PrintTo(const EventCase& c, std::ostream* os) {
    *os << c.name;
}

class Events : public ::testing::TestWithParam<EventCase> {};

TEST_P(Events, EachOperationSendsItsEventWithTypedParametersInOrder) {
    const EventCase& c = GetParam();
    TestEnv env;
    env.loadSceneJson(kScene);
    env.frames(3);
    // Discards the start-up lines, so the comparison below sees just the line of the call under
    // test.
    engine::Log::take();
    c.call(*BeaconManager::instance);
    EXPECT_EQ(engine::Log::take(), Lines{c.debugLine});
    const auto lines = analytics(env);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(shape(lines[0]), c.expected);
    // The time differs from run to run, so shape() leaves it out and only its type is checked.
    EXPECT_TRUE(lines[0]["time"].is_string());
}

// Several operations share the line "Logging a level up event.", so the expected JSON is what
// tells them apart. Arrays compare in order, which pins level_name before level. The score of
// 5000000000 is above the 32-bit limit of 2147483647, so a narrowing anywhere on the way would
// change the value.
INSTANTIATE_TEST_SUITE_P(
    Operations, Events,
    ::testing::Values(
        EventCase{
            "LevelStartWithMode", [](BeaconManager& b) { b.AnalyticsLevelStart("Delvecraft_careermode", 3); },
            "Logging a level up event.",
            json::parse(
                R"(["level_start", [["level_name", "string", "Delvecraft_careermode"], ["level", "int64", 3]]])")},
        EventCase{
            "LevelCompleteWithMode",
            [](BeaconManager& b) { b.AnalyticsLevelComplete("Delvecraft_FreeMode", 31); },
            "Logging a level up event.",
            json::parse(
                R"(["level_up", [["level_name", "string", "Delvecraft_FreeMode"], ["level", "int64", 31]]])")},
        EventCase{"LevelStart", [](BeaconManager& b) { b.AnalyticsLevelStart(4); },
                  "Logging a level up event.", json::parse(R"(["level_start", [["level", "int64", 4]]])")},
        EventCase{"LevelComplete", [](BeaconManager& b) { b.AnalyticsLevelComplete(4); },
                  "Logging a level up event.", json::parse(R"(["level_up", [["level", "int64", 4]]])")},
        EventCase{"LevelFail", [](BeaconManager& b) { b.AnalyticsLevelFail(5); }, "Logging a level up event.",
                  json::parse(R"(["level_end", [["level", "int64", 5]]])")},
        EventCase{"Progress", [](BeaconManager& b) { b.AnalyticsProgress(); }, "Logging a progress event.",
                  json::parse(R"(["progress", [["percent", "double", 0.4]]])")},
        EventCase{"Score", [](BeaconManager& b) { b.AnalyticsScore(5000000000LL); },
                  "Logging a post-score event.",
                  json::parse(R"(["post_score", [["score", "int64", 5000000000]]])")},
        EventCase{"SessionStart", [](BeaconManager& b) { b.AnalyticsSessionStart(); },
                  "Logging a level up event.", json::parse(R"(["app_open", []])")}),
    [](const auto& info) { return info.param.name; });

TEST(BeaconManager, ResetClearsTheGatheredData) {
    TestEnv env;
    env.loadSceneJson(kScene);
    env.frames(3);
    // Gives the reset something to clear; without an earlier event the empty file would prove
    // nothing.
    BeaconManager::instance->AnalyticsLevelStart(1);
    engine::Log::take();
    BeaconManager::instance->ResetAnalyticsData();
    EXPECT_EQ(engine::Log::take(), Lines{"Reset analytics data."});
    EXPECT_TRUE(analytics(env).empty());
}

TEST(BeaconManager, TheBackButtonQuits) {
    TestEnv env;
    env.loadSceneJson(kScene);
    env.frames(2);
    // Checked before the key press, so a quit request left from elsewhere cannot make the test
    // pass.
    EXPECT_FALSE(engine::Application::quitRequested());
    engine::Input::setKey(engine::KeyCode::Escape, true);
    env.frames(2);
    EXPECT_TRUE(engine::Application::quitRequested());
}

// What the level outcome does at a completion: report it under the mode played, and ask for a review after
// an odd level.
TEST(BeaconManager, ALevelCompletionReachesAnalyticsAndAnOddOneAsksForAReview) {
    // 3 and 4 give an odd and an even level in career mode, and 31 gives an odd one in free mode.
    for (int level : {3, 4, 31}) {
        SCOPED_TRACE("level " + std::to_string(level));
        testing_support::LevelScene s(level);
        s.env.frames(3);  // the analytics service has answered its check
        s.play();
        // Raises the completion event directly, so the level need not be won by playing it.
        EventManager::GameCompleteEvent.raise();
        s.env.frames(2);
        std::vector<json> levelUps;
        // Keeps just the level_up events, so anything else the level reports does not disturb the
        // comparison.
        for (const json& line : analytics(s.env))
            if (line["event"] == "level_up") levelUps.push_back(shape(line));
        const char* mode = level == 31 ? "Delvecraft_FreeMode" : "Delvecraft_careermode";
        // The arrays are spelled out with json::array because nlohmann turns a bare list of
        // string-led pairs into an object.
        EXPECT_EQ(levelUps, std::vector<json>{json::array(
                                {"level_up", json::array({json::array({"level_name", "string", mode}),
                                                          json::array({"level", "int64", level})})})});
        // The remainder serves as the expected count: 1 for levels 3 and 31, 0 for level 4.
        EXPECT_EQ(engine::sdk::LocalReview::active()->requests(), level % 2);
        EXPECT_EQ(engine::sdk::LocalReview::active()->launches(), level % 2);
    }
}
