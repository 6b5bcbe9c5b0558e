/*
 * Checks an event logger that turns events into JSON lines in a file, and the tasks through which
 * services answer later. Events pass from logEvent through a name check into a queue or the file,
 * depending on whether collection is on. The file is then parsed again line by line to see what
 * arrived. Answers from tasks need TestEnv to run a frame, so those tests look once before the
 * frame and once after it.
 */
#include "engine/sdk/local_beacon.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "engine/core/log.hpp"
#include "tests/support/test_env.hpp"

using namespace engine::sdk;
using testing_support::TempDir;
using testing_support::TestEnv;

namespace {
// Each line is parsed on its own, so an event broken over two lines would throw here and fail the
// test. A file that cannot be opened gives an empty list.
std::vector<nlohmann::json> readLines(const std::filesystem::path& p) {
    std::vector<nlohmann::json> out;
    std::ifstream in(p);
    std::string line;
    while (std::getline(in, line))
        out.push_back(nlohmann::json::parse(line));
    return out;
}
}  // namespace

TEST(LocalBeacon, WritesOneLinePerEventWithTypedParametersInOrder) {
    // 2024-03-05 06:07:08.009 UTC
    const auto when = std::chrono::system_clock::time_point(std::chrono::milliseconds(1709618828009LL));
    // The whole line is compared as text, which also pins the order of the keys and the type label
    // chosen for each kind of value.
    const std::string line = LocalBeacon::eventLine(
        "level_up", {{"level_name", "Delvecraft_careermode"}, {"level", std::int64_t{3}}, {"percent", 0.4}},
        when);
    EXPECT_EQ(line, R"({"time":"2024-03-05T06:07:08.009Z","event":"level_up","params":[)"
                    R"({"name":"level_name","type":"string","value":"Delvecraft_careermode"},)"
                    R"({"name":"level","type":"int64","value":3},)"
                    R"({"name":"percent","type":"double","value":0.4}]})");
    // Text is escaped, not passed through: one event stays one line.
    const std::string tricky = LocalBeacon::eventLine("e", {{"t", "a\"b\nc"}}, when);
    EXPECT_EQ(tricky.find('\n'), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(tricky)["params"][0]["value"], "a\"b\nc");
}

TEST(LocalBeacon, EventsWaitForCollectionAndAreWrittenInOrder) {
    TempDir dir;
    const auto file = dir.path() / "analytics.jsonl";
    LocalBeacon b(file);
    b.logEvent("level_start", {{"level", 1}});
    b.logEvent("app_open");
    // Nothing may touch the disk before collection is enabled, so even an empty file would be
    // wrong here.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(b.pendingEvents(), 2u);
    // Enabling writes the two waiting events first, which is why level_up comes third although it
    // is the first one logged with collection on.
    b.setAnalyticsCollectionEnabled(true);
    b.logEvent("level_up", {{"level", 1}});
    auto lines = readLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["event"], "level_start");
    EXPECT_EQ(lines[1]["event"], "app_open");
    // An event without parameters still carries an empty array, so readers need not handle a
    // missing key.
    EXPECT_EQ(lines[1]["params"], nlohmann::json::array());
    EXPECT_EQ(lines[2]["event"], "level_up");

    // A second run appends.
    {
        // The first beacon is still alive and has the same file in use; 3 lines plus this one make
        // 4.
        LocalBeacon again(file);
        again.setAnalyticsCollectionEnabled(true);
        again.logEvent("level_end", {{"level", 2}});
    }
    EXPECT_EQ(readLines(file).size(), 4u);

    b.setAnalyticsCollectionEnabled(false);
    b.logEvent("dropped");
    EXPECT_EQ(readLines(file).size(), 4u);
    // Resetting empties the file of everything, including the line the other instance wrote.
    b.resetAnalyticsData();
    EXPECT_TRUE(readLines(file).empty());
}

TEST(LocalBeacon, RefusesBadNamesWithALogLine) {
    TempDir dir;
    LocalBeacon b(dir.path() / "a.jsonl");
    b.setAnalyticsCollectionEnabled(true);
    // The log is emptied first, so the count below covers just the refusals of this test.
    engine::Log::clear();
    for (const char* bad :
         {"", "1level", "level up", "level-up", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"})
        b.logEvent(bad);
    // A valid event name does not help: one bad parameter name refuses the whole event. With the
    // five names above that makes 6 log lines.
    b.logEvent("ok", {{"bad name", 1}});
    EXPECT_EQ(b.writtenEvents(), 0u);
    EXPECT_EQ(engine::Log::take().size(), 6u);
    // Capitals, underscores and digits after the first character are allowed.
    b.logEvent("Level_Up_2", {{"x1", 1}});
    EXPECT_EQ(b.writtenEvents(), 1u);
}

TEST(LocalBeacon, DependencyCheckAnswersInALaterFrame) {
    TestEnv env;
    auto* b = LocalBeacon::active();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->file(), env.dataDir() / "analytics.jsonl");
    std::optional<BeaconDependencyStatus> got;
    auto task = b->checkAndFixDependenciesAsync();
    task.continueWith([&got](const BeaconDependencyStatus& s) { got = s; });
    // The task has not answered yet. A direct answer inside continueWith would fail here.
    EXPECT_FALSE(got);
    env.frames(1);
    EXPECT_EQ(got, BeaconDependencyStatus::Available);

    // A folder under /proc cannot be created, so the file is out of reach. The variable still
    // holds Available from the first check and has to be overwritten.
    LocalBeacon nowhere("/proc/no-such-folder/analytics.jsonl");
    nowhere.checkAndFixDependenciesAsync().continueWith([&got](const BeaconDependencyStatus& s) { got = s; });
    env.frames(1);
    EXPECT_EQ(got, BeaconDependencyStatus::UnavailablePermission);
}

TEST(ServiceTask, MainThreadContinuationsRunOnTheMainThreadWhateverCompletesThem) {
    TestEnv env;
    ServiceTask<int> task;
    std::thread::id ranOn;
    int value = 0;
    task.continueWithOnMainThread([&](const int& v) {
        value = v;
        ranOn = std::this_thread::get_id();
    });
    // The lambda holds a copy of the task, and completing the copy has to reach the continuation
    // added to the original.
    std::thread worker([task] { task.complete(7); });
    worker.join();
    // After the join the task is surely complete, so a 0 here shows that the continuation is
    // waiting for the main thread.
    EXPECT_EQ(value, 0);
    env.frames(1);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    // Added after completion: runs at once; a second completion changes nothing.
    task.complete(8);
    int late = 0;
    task.continueWith([&late](const int& v) { late = v; });
    EXPECT_EQ(late, 7);
}
