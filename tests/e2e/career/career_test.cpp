// The whole career in one run, headless, from a fresh data folder: the start-up screen, the main menu's Play,
// the career and the level selection, then every level from 1 to 10 played by the autopilot through the
// player's inputs and left by the level-complete dialog's Next, with the ads and prompts that come up closed
// as a player closes them. The slowest test there is: it plays the game's every level one after another.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <thread>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_env.hpp"

using nlohmann::json;
using testing_support::readFile;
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
/// Game seconds each level may take, about three times what it takes at worst when all goes well (the
/// autopilot's recoveries included): past it, the level is stuck.
const std::map<int, double> kBudget = {{1, 300},  {2, 300},  {3, 1500}, {4, 300},  {5, 1200},
                                       {6, 200},  {7, 1000}, {8, 2000}, {9, 2500}, {10, 300}};

extern "C" char** environ;

/// The career played in steps of 30 game seconds with a dump after each, the dumps looked at as they come:
/// the run is stopped (and the test fails) as soon as a level is past its budget. Returns the dumps and the
/// exit status.
struct Watched {
    int status = -1;
    std::vector<json> dumps;
    std::string stuck;
};
Watched playWatched(const fs::path& dataDir) {
    const fs::path script = dataDir / "career.txt", out = dataDir / "career-out.txt";
    {
        std::ofstream f(script);
        for (int i = 0; i < 14400 / 30; ++i) f << "autoplay career 30\ndump\n";
    }
    std::vector<std::string> args = {DELVECRAFT_BINARY, "--headless", "--data-dir", dataDir.string(), "--assets",
                                     DELVECRAFT_TEST_ASSETS, "--script", script.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, (dataDir / "career-err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    Watched w;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) return w;
    posix_spawn_file_actions_destroy(&fa);
    // The game time at which each go at a level was first seen under way.
    std::map<size_t, double> seen;
    std::ifstream in(out);
    std::string pending;
    auto look = [&] {
        // What was written since the last look, in whole lines.
        in.clear();
        std::string chunk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        pending += chunk;
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (line.empty() || line[0] != '{') continue;
            json d = json::parse(line);
            json& levels = d["autopilot"]["career"]["levels"];
            for (size_t i = 0; levels.is_array() && i < levels.size(); ++i) {
                if (!levels[i]["outcome"].is_null()) continue;
                seen.emplace(i, d["time"].get<double>());
                const int level = levels[i]["level"];
                const double took = d["time"].get<double>() - seen[i];
                const auto budget = kBudget.find(level);
                if (w.stuck.empty() && budget != kBudget.end() && took > budget->second)
                    w.stuck = "level " + std::to_string(level) + " has taken " + std::to_string(took) +
                              " s of game time, past its budget of " + std::to_string(budget->second) +
                              " s; the autopilot: " + d["autopilot"].dump() + ", the task bar: " +
                              d["level"]["taskBar"].dump();
            }
            w.dumps.push_back(std::move(d));
        }
    };
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        look();
        if (!w.stuck.empty()) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return w;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    look();
    w.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return w;
}
}  // namespace

TEST(Career, EveryLevelPlayedThroughInOneRun) {
    TempDir data;
    const auto started = std::chrono::steady_clock::now();
    Watched run = playWatched(data.path());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_EQ(run.stuck, "");
    ASSERT_EQ(run.status, 0) << readFile(data.path() / "career-err.txt");
    ASSERT_FALSE(run.dumps.empty());
    // Taken as copies: a field missing reads as null and fails its check.
    json d = run.dumps.back();
    json career = d["autopilot"]["career"];
    ASSERT_TRUE(career.is_object()) << d["autopilot"];

    // What each level took, for the notes.
    std::cout << "level  outcome    game s   real s\n";
    for (json& r : career["levels"])
        std::cout << std::setw(5) << r["level"] << "  " << std::setw(9) << r["outcome"].dump() << std::setw(9)
                  << std::fixed << std::setprecision(1) << seconds(r["gameSeconds"]) << std::setw(9)
                  << seconds(r["realSeconds"]) << "\n";
    std::cout << "whole run: " << d["time"].get<double>() << " s of game time, " << wall << " s real\n";

    // Each level once, complete, in order, to the last one's end.
    EXPECT_TRUE(career["over"].get<bool>()) << d["autopilot"];
    std::vector<int> played;
    for (json& r : career["levels"]) {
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
