// The program's answers to input that is wrong or hostile: bad options and scripts, odd bytes in the
// store, and stop signals in the middle of a run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/data/key_value_store.hpp"
#include "tests/support/test_env.hpp"
#include "tests/support/window_run.hpp"

extern char** environ;

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::readFile;
using testing_support::runCommand;
using testing_support::runProgram;
using testing_support::TempDir;

namespace {

struct BadRun {
    const char* what;
    std::string script;              // run with --script FILE when not empty
    std::vector<std::string> args;   // instead of the usual ones, when not empty
    const char* message;
};

}  // namespace

TEST(BadInput, EndsWithStatusTwoAndSaysWhatAndWhere) {
    TempDir dir;
    const std::string bin = DELVECRAFT_BINARY;
    const std::string assets = DELVECRAFT_TEST_ASSETS;
    const std::string data = (dir.path() / "data").string();
    const std::vector<BadRun> cases = {
        {"a build index past the list", "quit\n", {bin, "--headless", "--data-dir", data, "--scene", "99"},
         "build.json, field 'scenes': no scene with build index 99 (it lists 0 to 5)"},
        {"an empty data folder name", "", {bin, "--headless", "--data-dir", ""}, "--data-dir needs a folder"},
        {"a script that is a folder", "", {bin, "--headless", "--data-dir", data, "--script", dir.path().string()},
         "it is a folder"},
        {"a key that is not UTF-8", "dump\npref \xff 1\n", {}, "script line 2: the line is not UTF-8 text"},
        {"a raised text that is not UTF-8", "raise ObjectiveDialogeEvent true \"go \xc3\x28\"\n", {},
         "script line 1: the line is not UTF-8 text"},
        {"the clock moved past its range", "clock +1e10\n", {}, "script line 1: clock +SECONDS"},
        {"the clock moved past its range in steps", "clock +6e8\nclock +6e8\n", {}, "script line 2: clock +SECONDS"},
        {"a tilt past a float", "tilt 1e300\n", {}, "script line 1: tilt X must be between -100 and 100"},
        {"a wait of ages", "wait 1e300\n", {}, "script line 1: wait SECONDS must be between 0 and 86400"},
        {"a pointer far off any screen", "pointer down 1e300 5\n", {}, "script line 1: pointer X must be between"},
        // Every command reads numbers alike, in plain decimal.
        {"a wait in hexadecimal", "wait 0x10\n", {}, "script line 1: expected a number, got '0x10'"},
        {"an autoplay time in hexadecimal", "autoplay 0x10\n", {}, "script line 1: expected a number, got '0x10'"},
        {"frames in hexadecimal", "frames 0x10\n", {}, "script line 1: expected an integer, got '0x10'"},
        {"an event's number in hexadecimal", "raise VehicleChangeEvent 0x3\n", {},
         "script line 1: VehicleChangeEvent expected an integer, got '0x3'"},
        {"a tilt that is not a number", "tilt nan\n", {}, "script line 1: expected a number, got 'nan'"},
        // autoplay's arguments are checked before anything is played.
        {"a skill the autopilot does not have", "frames 1\nautoplay 1 until skill \"nonsense\"\n", {},
         "script line 2: the autopilot has no skill 'nonsense'"},
        {"a path to nothing", "frames 1\nautoplay 1 until active No/Such/Path\n", {},
         "script line 2: no object at No/Such/Path in the scene"},
    };
    for (const BadRun& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramRun run = c.args.empty() ? runProgram(c.script, data) : runCommand(c.args, dir.path());
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    (void)assets;
}

TEST(BadInput, TheDumpSurvivesWhateverTheStoreHolds) {
    TempDir dir;
    {
        // Bytes that are not UTF-8, as an older build or another program may have left them.
        engine::KeyValueStore store(dir.path() / "prefs.db");
        store.setInt("vehicle\xff" "lock", 1);
        store.setInt("cash", 10);
    }
    const ProgramRun run = runProgram("dump\n", dir.path());
    ASSERT_EQ(run.status, 0) << run.err;
    const auto dumps = run.dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]["prefs"]["cash"], 10);
    EXPECT_EQ(dumps[0]["prefs"]["vehicle\xef\xbf\xbdlock"], 1) << dumps[0]["prefs"].dump();
}

namespace {
// Starts the program without waiting for it, with `env` added to this process's environment; its output goes
// to files in `dir`.
pid_t start(const std::vector<std::string>& args, const fs::path& dir, const std::vector<std::string>& env = {}) {
    std::vector<std::string> a = args;
    std::vector<char*> argv;
    for (auto& x : a) argv.push_back(x.data());
    argv.push_back(nullptr);
    std::vector<std::string> e = env;
    std::vector<char*> envp;
    for (auto& x : e) envp.push_back(x.data());
    for (char** x = environ; *x; ++x) envp.push_back(*x);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, (dir / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, (dir / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&fa);
    return pid;
}

// The exit status (128 + the signal when killed by one), or -1 when it is still running after `limit`.
int waitFor(pid_t pid, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// Waits until the game has written its first log lines (it is past start-up and running frames).
bool waitForLog(const fs::path& dataDir) {
    for (int i = 0; i < 500; ++i) {
        std::error_code ec;
        if (fs::file_size(dataDir / "delvecraft.log", ec) > 0 && !ec) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}
}  // namespace

TEST(StopSignals, EndEveryRunCleanlyWithTheShellsStatus) {
    struct Mode {
        const char* what;
        const char* script;             // run with --script FILE when not empty
        std::vector<std::string> args;  // added to the usual ones
        bool window;                    // drawn in an off-screen window instead of headless
    };
    const std::vector<Mode> modes = {
        {"a script in a long run of frames", "pref started 1\nframes 100000000\npref finished 1\n", {}, false},
        {"a script with the autopilot playing", "pref started 1\nscene 5\nautoplay 86400\npref finished 1\n", {},
         false},
        {"a headless run without a script", "", {}, false},
        {"a window", "", {"--size", "320x180"}, true},
        {"a screenshot's long run of frames", "", {"--size", "320x180", "--frames", "100000000"}, true},
    };
    for (const Mode& mode : modes) {
        for (const int sig : {SIGINT, SIGTERM}) {
            SCOPED_TRACE(std::string(mode.what) + ", signal " + std::to_string(sig));
            TempDir dir;
            const fs::path data = dir.path() / "data";
            std::vector<std::string> args = {DELVECRAFT_BINARY, "--data-dir", data.string(), "--assets",
                                             DELVECRAFT_TEST_ASSETS};
            if (!mode.window) args.push_back("--headless");
            if (mode.args.size() > 2) args.insert(args.end(), {"--screenshot", (dir.path() / "shot.png").string()});
            args.insert(args.end(), mode.args.begin(), mode.args.end());
            if (*mode.script) {
                std::ofstream(dir.path() / "long.txt") << mode.script;
                args.insert(args.end(), {"--script", (dir.path() / "long.txt").string()});
            }
            // Off-screen drawing needs no display; the GL driver's own allocations are not ours to check.
            std::vector<std::string> env;
            if (mode.window)
                env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy", testing_support::childAsanOptions()};
            const pid_t pid = start(args, dir.path(), env);
            ASSERT_GT(pid, 0);
            ASSERT_TRUE(waitForLog(data));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(pid, sig);
            EXPECT_EQ(waitFor(pid, std::chrono::seconds(30)), 128 + sig) << readFile(dir.path() / "err.txt");
            // Shut down in order: the store was closed (its log folded in and removed), nothing after the
            // signal ran.
            EXPECT_FALSE(fs::exists(data / "prefs.db-wal"));
            engine::KeyValueStore store(data / "prefs.db");
            EXPECT_EQ(store.getInt("started"), *mode.script ? 1 : 0);
            EXPECT_FALSE(store.hasKey("finished"));
            EXPECT_FALSE(fs::exists(dir.path() / "shot.png"));
        }
    }
}
