// A purchase and a level completion each store several keys; killed at any moment, the game must leave
// all of them or none. Checked two ways: the game killed at random moments while it buys and completes,
// and, exactly, killed at each of the store's commits in turn.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/session.hpp"
#include "engine/core/engine.hpp"
#include "engine/data/key_value_store.hpp"
#include "tests/support/test_env.hpp"

extern char** environ;

namespace fs = std::filesystem;
using testing_support::TempDir;

namespace {

constexpr int kStartLevel = 11;  // past the career, so no level rewrites "levelno" when it starts
constexpr int kCashPerLevel = 2500;
constexpr int kStartCash = 1000000;  // enough for every vehicle in the garage

// The garage's prices, from its scene file.
std::vector<int> garagePrices() {
    std::ifstream in(fs::path(DELVECRAFT_TEST_ASSETS) / "scenes" / "garage.json");
    const nlohmann::json scene = nlohmann::json::parse(in);
    std::vector<nlohmann::json> todo(scene["objects"].begin(), scene["objects"].end());
    while (!todo.empty()) {
        const nlohmann::json o = todo.back();
        todo.pop_back();
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c["type"] == "vehicleSelection") return c["vehicleprices"].get<std::vector<int>>();
        for (const auto& k : o.value("children", nlohmann::json::array())) todo.push_back(k);
    }
    return {};
}

// What the store must hold after any number of whole purchases and completions since `start`.
struct Books {
    int cash = 0;
    int level = kStartLevel;

    // Empty when the store is whole; otherwise what is torn.
    std::string check(engine::KeyValueStore& store, const std::vector<int>& prices) const {
        const int levelno = store.getInt("levelno"), unlocked = store.getInt("unlocklevelno");
        if (levelno != unlocked)
            return "a completion was torn: levelno " + std::to_string(levelno) + ", unlocklevelno " +
                   std::to_string(unlocked);
        long long owned = 0;
        for (size_t i = 0; i < prices.size(); ++i)
            if (store.getInt("vehicle" + std::to_string(i) + "lock") == 1) owned += prices[i];
        const long long expected = cash + static_cast<long long>(kCashPerLevel) * (unlocked - level) - owned;
        if (store.getInt("cash") != expected)
            return "cash " + std::to_string(store.getInt("cash")) + " where completions and purchases give " +
                   std::to_string(expected);
        return "";
    }

    // Takes every vehicle back, fills the cash up for the next run's purchases, and notes where the books
    // start again.
    void reopen(engine::KeyValueStore& store, const std::vector<int>& prices) {
        engine::KeyValueStore::Transaction all(store);
        for (size_t i = 0; i < prices.size(); ++i) store.setInt("vehicle" + std::to_string(i) + "lock", 0);
        store.setInt("cash", kStartCash);
        cash = kStartCash;
        level = store.getInt("unlocklevelno");
    }
};

// Buys every vehicle that costs something (the free starter car is owned from the start: no buy button).
std::string buyAndCompleteScript(const std::vector<int>& prices, int completions) {
    std::ostringstream s;
    s << "scene 4\nframes 1\n";
    for (size_t i = 0; i < prices.size(); ++i) {
        if (i > 0) s << "press NextVehicle\n";
        if (prices[i] > 0) s << "press BuyBtn\npress Congrats_Ok\n";
    }
    for (int i = 0; i < completions; ++i) s << "scene 5\nframes 1\nraise GameCompleteEvent\n";
    return s.str();
}

pid_t startGame(const fs::path& dataDir, const fs::path& script) {
    std::vector<std::string> args = {DELVECRAFT_BINARY, "--headless", "--data-dir", dataDir.string(),
                                     "--assets", DELVECRAFT_TEST_ASSETS, "--script", script.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

int killsWanted() {
    const char* n = std::getenv("DELVECRAFT_KILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 30;
}

}  // namespace

// DELVECRAFT_KILLS sets how many (30 by default).
TEST(TornSaves, KillsAtRandomMomentsWhileBuyingAndCompletingLeaveNoTornState) {
    const std::vector<int> prices = garagePrices();
    ASSERT_FALSE(prices.empty());
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const fs::path script = dir.path() / "buy-and-complete.txt";
    std::ofstream(script) << buyAndCompleteScript(prices, 4);
    Books books;
    {
        engine::KeyValueStore store(data / "prefs.db");
        store.setInt("levelno", kStartLevel);
        store.setInt("unlocklevelno", kStartLevel);
        books.reopen(store, prices);
    }
    // One run to its end: how long the script takes, and the books balance after it.
    const auto began = std::chrono::steady_clock::now();
    pid_t pid = startGame(data, script);
    ASSERT_GT(pid, 0);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const double runSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    {
        engine::KeyValueStore store(data / "prefs.db");
        ASSERT_EQ(books.check(store, prices), "");
        ASSERT_EQ(store.getInt("unlocklevelno"), kStartLevel + 4);
        books.reopen(store, prices);
    }

    // Each kill lands at a random moment of a run; a run that ended before its moment came counts for
    // nothing but tells how long the runs take now (the machine may be busier or idler than at first).
    std::mt19937 random(16);
    std::uniform_real_distribution<double> part(0.05, 1.0);
    double window = runSeconds;
    const int kills = killsWanted();
    int torn = 0, landed = 0, runs = 0;
    while (landed < kills && runs < 4 * kills) {
        ++runs;
        pid = startGame(data, script);
        ASSERT_GT(pid, 0);
        const double at = part(random) * window;
        std::this_thread::sleep_for(std::chrono::duration<double>(at));
        if (waitpid(pid, &status, WNOHANG) == pid) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "run " << runs << " ended by itself with status " << status;
            window = at;
        } else {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            landed += WIFSIGNALED(status);
        }
        engine::KeyValueStore store(data / "prefs.db");
        const std::string problem = books.check(store, prices);
        if (!problem.empty()) {
            ++torn;
            ADD_FAILURE() << "run " << runs << ": " << problem;
        }
        books.reopen(store, prices);
    }
    EXPECT_EQ(landed, kills) << "the runs ended before their kills";
    std::cout << landed << " kills in " << runs << " runs (a run takes " << window << " s or less), " << torn
              << " torn states" << std::endl;
}

namespace {
// Kills this process at the store's Nth commit from the moment it is armed: SQLite calls the hook just
// before it makes a commit durable, so dying in it is dying between the (N-1)th and Nth writes.
int g_commitsLeft = -1;
int dieAtCommit(void*) {
    if (g_commitsLeft > 0 && --g_commitsLeft == 0) _exit(7);
    return 0;
}
int hookEveryConnection(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(db, dieAtCommit, nullptr);
    return SQLITE_OK;
}

// Runs the game in a child process on `dataDir`, in the scene `buildIndex` after one frame, and then
// the script line `act`, dying at the Nth commit from there. True when it died so, false when it
// finished (it made fewer commits).
bool actDyingAtCommit(const fs::path& dataDir, int buildIndex, const std::string& before, const std::string& act,
                      int n) {
    const pid_t child = fork();
    if (child == 0) {
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(hookEveryConnection));
        app::Options opts;
        opts.headless = true;
        opts.dataDir = dataDir;
        opts.assetsDir = DELVECRAFT_TEST_ASSETS;
        opts.scene = buildIndex;
        app::Session session(opts);
        session.start();
        session.frame();
        std::ostringstream err;
        std::istringstream first(before + "\n");
        if (session.script().run(first, err) != 0) _exit(3);
        g_commitsLeft = n;
        std::istringstream line(act + "\n");
        const int status = session.script().run(line, err);
        _exit(status == 0 ? 0 : 3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) ADD_FAILURE() << "the act failed: " << act;
    return WIFEXITED(status) && WEXITSTATUS(status) == 7;
}
}  // namespace

TEST(TornSaves, APurchaseOrACompletionKilledAtAnyOfItsCommitsIsWholeOrAbsent) {
    const std::vector<int> prices = garagePrices();
    struct Act {
        const char* what;
        int scene;
        const char* before;
        const char* line;
    };
    for (const Act act : {Act{"a purchase", 4, "press NextVehicle", "press BuyBtn"},
                          Act{"a completion", 5, "", "raise GameCompleteEvent"}}) {
        for (int n = 1;; ++n) {
            SCOPED_TRACE(std::string(act.what) + ", dying at its commit " + std::to_string(n));
            TempDir dir;
            Books books;
            {
                engine::KeyValueStore store(dir.path() / "prefs.db");
                store.setInt("levelno", kStartLevel);
                store.setInt("unlocklevelno", kStartLevel);
                store.setInt("rateuscount", 0);
                books.reopen(store, prices);
            }
            const bool died = actDyingAtCommit(dir.path(), act.scene, act.before, act.line, n);
            engine::KeyValueStore store(dir.path() / "prefs.db");
            EXPECT_EQ(books.check(store, prices), "");
            if (!died) {
                // It finished: all of it is there.
                EXPECT_NE(store.getInt("cash"), kStartCash);
                break;
            }
            ASSERT_LT(n, 10);
        }
    }
}
