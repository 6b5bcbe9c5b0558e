// Where the game keeps its data without --data-dir: by the XDG rules, said in the log, and, with no home
// folder at all, in delvecraft-data in the current folder, said on standard error too.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.hpp"

namespace fs = std::filesystem;
using testing_support::ProgramRun;
using testing_support::readFile;
using testing_support::runCommand;
using testing_support::TempDir;

namespace {
/// The program run headless on a one-line script from `cwd`, with the environment's XDG_DATA_HOME and
/// HOME as given (unset when empty), and `as` before it (another user, say).
ProgramRun runWith(const fs::path& cwd, const std::string& xdg, const std::string& home,
                   const std::vector<std::string>& as = {}) {
    std::vector<std::string> args = as;
    args.insert(args.end(), {"env", "-C", cwd.string(), "-u", "XDG_DATA_HOME", "-u", "HOME"});
    if (!xdg.empty()) args.push_back("XDG_DATA_HOME=" + xdg);
    if (!home.empty()) args.push_back("HOME=" + home);
    args.insert(args.end(), {DELVECRAFT_BINARY, "--headless", "--assets", DELVECRAFT_TEST_ASSETS, "--script",
                             (cwd / "script.txt").string()});
    return runCommand(args, cwd);
}
}  // namespace

TEST(DataFolder, FollowsTheXdgRulesAndSaysWhereItIs) {
    TempDir dir;
    const fs::path cwd = dir.path() / "cwd", home = dir.path() / "home", xdg = dir.path() / "xdg";
    fs::create_directories(cwd);
    fs::create_directories(home);
    std::ofstream(cwd / "script.txt") << "pref cash 5\n";
    struct Case {
        const char* what;
        std::string xdg;
        fs::path expected;
    };
    for (const Case& c : {Case{"an absolute XDG_DATA_HOME", xdg.string(), xdg / "delvecraft"},
                          Case{"a relative XDG_DATA_HOME is ignored", "rel", home / ".local/share/delvecraft"},
                          Case{"no XDG_DATA_HOME", "", home / ".local/share/delvecraft"}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(c.expected);
        const ProgramRun run = runWith(cwd, c.xdg, home.string());
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(c.expected / "prefs.db"));
        EXPECT_NE(readFile(c.expected / "delvecraft.log").find("data folder: " + c.expected.string()),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(cwd / "rel")) << "not relative to the current folder";
        EXPECT_FALSE(fs::exists(cwd / "delvecraft-data"));
    }
}

// Without HOME, the user database's home; a user with none there (nobody's is /nonexistent) gets the
// current folder's delvecraft-data, and is told.
TEST(DataFolder, WithNoHomeFolderItIsTheCurrentFoldersAndSaidSo) {
    if (geteuid() != 0) GTEST_SKIP() << "needs to run the game as another user (nobody)";
    TempDir dir;
    const fs::path cwd = dir.path() / "cwd";
    fs::create_directories(cwd);
    std::ofstream(cwd / "script.txt") << "pref cash 5\n";
    (void)chown(cwd.c_str(), 65534, 65534);
    const ProgramRun run =
        runWith(cwd, "", "", {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::exists(cwd / "delvecraft-data" / "prefs.db"));
    EXPECT_NE(run.err.find("keeping the game's data in " + (cwd / "delvecraft-data").string()), std::string::npos)
        << run.err;
    EXPECT_NE(readFile(cwd / "delvecraft-data" / "delvecraft.log").find("as there is no home folder"),
              std::string::npos);
}
