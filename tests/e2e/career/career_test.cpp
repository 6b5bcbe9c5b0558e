// The whole career in one run, headless, from a fresh data folder: the start-up screen, the main menu's Play,
// the career and the level selection, then every level from 1 to 10 played by the autopilot through the
// player's inputs and left by the level-complete dialog's Next, with the ads and prompts that come up closed
// as a player closes them. The slowest test there is: it plays the game's every level one after another.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.hpp"

using nlohmann::json;
using testing_support::readFile;
using testing_support::runProgram;
using testing_support::TempDir;
namespace fs = std::filesystem;

namespace {
std::vector<json> analytics(const fs::path& dataDir) {
    std::vector<json> out;
    std::ifstream in(dataDir / "analytics.jsonl");
    for (std::string line; std::getline(in, line);)
        out.push_back(json::parse(line));
    return out;
}

/// The game's log over the run, oldest first (it is started again past 1 MiB, the old one kept beside).
std::vector<std::string> logLines(const fs::path& dataDir) {
    std::vector<std::string> out;
    for (const char* name : {"delvecraft.log.1", "delvecraft.log"}) {
        std::istringstream in(readFile(dataDir / name));
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
    }
    return out;
}

double seconds(const json& j) {
    return j.is_number() ? j.get<double>() : 0.0;
}

/// For each level completed, in order: whether the store's review was asked for before the next level
/// started.
std::vector<bool> reviewsAfterCompletions(const std::vector<std::string>& log) {
    std::vector<bool> out;
    bool open = false;
    for (const std::string& line : log) {
        if (line.rfind("Unlock levelnumber levelcomp: ", 0) == 0) {
            out.push_back(false);
            open = true;
        } else if (line.rfind("Unlock levelnumber : ", 0) == 0) {
            open = false;  // the next level's start
        } else if (open && line.find("in-app review: review flow requested") != std::string::npos) {
            out.back() = true;
        }
    }
    return out;
}
}  // namespace

TEST(Career, EveryLevelPlayedThroughInOneRun) {
    TempDir data;
    const auto started = std::chrono::steady_clock::now();
    const auto run = runProgram("autoplay career\ndump\n", data.path());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    const json& d = dumps[0];
    const json& career = d["autopilot"]["career"];
    ASSERT_TRUE(career.is_object()) << d["autopilot"];

    // What each level took, for the notes.
    std::cout << "level  outcome    game s   real s\n";
    for (const json& r : career["levels"])
        std::cout << std::setw(5) << r["level"] << "  " << std::setw(9) << r["outcome"].dump() << std::setw(9)
                  << std::fixed << std::setprecision(1) << seconds(r["gameSeconds"]) << std::setw(9)
                  << seconds(r["realSeconds"]) << "\n";
    std::cout << "whole run: " << d["time"].get<double>() << " s of game time, " << wall << " s real\n";

    // Each level once, complete, in order, to the last one's end.
    EXPECT_TRUE(career["over"].get<bool>()) << d["autopilot"];
    std::vector<int> played;
    for (const json& r : career["levels"]) {
        played.push_back(r["level"]);
        EXPECT_EQ(r["outcome"], "complete") << r;
    }
    EXPECT_EQ(played, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(d["scene"], 5);
    const auto& visible = d["hud"]["visible"];
    EXPECT_NE(std::find(visible.begin(), visible.end(), "GameCompleteDialoge"), visible.end());
    EXPECT_EQ(std::find(visible.begin(), visible.end(), "NextLevelButton"), visible.end())
        << "no level after 10";

    // The reward of ten levels, every one open, and the next level stored past the last.
    EXPECT_EQ(d["prefs"]["cash"], 25000);
    EXPECT_EQ(d["prefs"]["unlocklevelno"], 11);
    EXPECT_EQ(d["prefs"]["levelno"], 11);

    // Analytics: a start and a completion for every level, in order.
    std::vector<std::pair<std::string, int>> events, expected;
    for (const json& e : analytics(data.path())) {
        ASSERT_EQ(e["params"][0]["value"], "Delvecraft_careermode") << e;
        events.emplace_back(e["event"], e["params"][1]["value"].get<int>());
    }
    for (int level = 1; level <= 10; ++level) {
        expected.emplace_back("level_start", level);
        expected.emplace_back("level_up", level);
    }
    EXPECT_EQ(events, expected);

    // The store's review asked for after the odd levels only.
    EXPECT_EQ(reviewsAfterCompletions(logLines(data.path())),
              (std::vector<bool>{true, false, true, false, true, false, true, false, true, false}));
}
