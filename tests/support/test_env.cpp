/*
 * Gives tests two ways to run the game: inside the test process, through TestEnv, or as a child
 * process whose exit status and output come back in a ProgramRun. TestEnv resets the process-wide
 * state, points the global preferences and scene files at objects of its own, and then builds the
 * engine and its systems on top; the destructor takes these down in an order that keeps whatever
 * is still in use alive. Child runs share one helper that sends the output to files in the working
 * directory and reads them back.
 */
#include "tests/support/test_env.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "engine/audio/audio_listener.hpp"
#include "engine/core/application.hpp"
#include "engine/core/log.hpp"
#include "engine/input/input.hpp"
#include "engine/register_components.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/register_components.hpp"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace fs = std::filesystem;

namespace testing_support {

TempDir::TempDir() {
    std::random_device rd;
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        path_ = base / ("delvecraft-test-" + std::to_string(rd()) + std::to_string(::getpid()));
        // False means the name is already taken, so another is tried; a real error, such as a
        // missing base directory, throws and ends the loop.
        if (fs::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    // The error_code overload reports failure without a filesystem exception, which must not leave
    // a destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

namespace {
// Runs both before and after a TestEnv, so a test neither inherits static state nor leaves its own
// behind. The log is cleared last, which also drops lines written during the other resets.
void resetProcessState() {
    game::resetClassState();
    engine::Input::reset();
    engine::Application::resetForTests();
    engine::AudioListener::reset();
    engine::Materials::clear();
    engine::Meshes::clear();
    engine::UIEventSystem::reset();
    engine::Canvas::setScreenSize({1920.0f, 1080.0f});
    engine::Canvas::setDpi(160.0f);
    engine::Log::clear();
}
}  // namespace

TestEnv::TestEnv() {
    resetProcessState();
    engine::registerComponents();
    game::registerComponents();
    store_ = std::make_unique<engine::KeyValueStore>(dir_.path() / "prefs.db");
    engine::Prefs::use(store_.get());
    files_ = std::make_unique<engine::SceneFiles>(DELVECRAFT_TEST_ASSETS);
    files_->loadBuildList();
    engine::SceneFiles::use(files_.get());
    // Reports success without opening anything, so a test never starts a browser.
    engine::Application::setURLOpener([](const std::string&) { return true; });
    // In-process tests are online unless they turn the network off, whatever the machine has.
    engine::Application::setNetworkOverride(true);
    engine_ = std::make_unique<engine::Engine>();
    // The builder keeps this raw pointer, so files_ has to outlive the engine.
    engine::SceneFiles* f = files_.get();
    engine_->setSceneBuilder([f](engine::Scene& s, int i) { f->build(s, i); }, f->sceneCount());
    systems_ = std::make_unique<app::Systems>(true, dir_.path());
    systems_->install(*engine_);
}

TestEnv::~TestEnv() {
    // Shutdown comes first, while the systems, scene files and preferences are still there for it.
    // The global pointers are cleared before the store is freed, so they never point at a dead
    // object.
    engine_->shutdown();
    engine_.reset();
    systems_.reset();
    engine::SceneFiles::use(nullptr);
    engine::Prefs::use(nullptr);
    store_.reset();
    resetProcessState();
}

void TestEnv::seconds(double s) {
    // Counts 60 frames to the second, rounded to the nearest: 3.0 gives 180 frames, 0.03 gives 1.8
    // and so 2.
    frames(static_cast<int>(s * 60.0 + 0.5));
}

void TestEnv::loadSceneJson(const std::string& json) {
    engine::SceneFiles* f = files_.get();
    // Parsed before the builder is swapped, so malformed text throws with the usual builder still
    // in place.
    const nlohmann::json doc = nlohmann::json::parse(json);
    const int count = f->sceneCount();
    // This builder ignores the index and builds the document whatever scene is asked for; the
    // file-based one returns after the load, so later loads read the scene files again.
    engine_->setSceneBuilder([doc, f](engine::Scene& s, int) { f->buildJson(s, doc, "test scene"); }, count);
    engine_->loadSceneNow(0);
    engine_->setSceneBuilder([f](engine::Scene& s, int i) { f->build(s, i); }, count);
}

// Picks the JSON objects out of the program's output: a line starting with '{' must be a complete
// object, or the parse throws; other lines are skipped.
std::vector<nlohmann::json> ProgramRun::dumps() const {
    std::vector<nlohmann::json> out;
    std::istringstream in(this->out);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty() && line.front() == '{') out.push_back(nlohmann::json::parse(line));
    return out;
}

// A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

namespace {

ProgramRun spawnAndWait(const std::vector<std::string>& args, const fs::path& workDir,
                        const fs::path& stdinFile, const std::vector<std::string>& extraEnv) {
    ProgramRun run;
    const fs::path outFile = workDir / "test-stdout.txt";
    const fs::path errFile = workDir / "test-stderr.txt";
    fs::create_directories(workDir);
    // argv and envp hold pointers into these strings, so the vectors must stay unchanged until the
    // spawn. Both arrays end in a null pointer, as the call requires.
    std::vector<std::string> a = args;
    std::vector<char*> argv;
    for (auto& x : a)
        argv.push_back(x.data());
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e)
        envStore.emplace_back(*e);
    envStore.insert(envStore.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> envp;
    for (auto& x : envStore)
        envp.push_back(x.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Without a stdin file the child inherits the test's own input. Output goes to files, not
    // pipes, so a child that prints a lot cannot block on a full pipe while waitpid waits for it.
    if (!stdinFile.empty()) posix_spawn_file_actions_addopen(&fa, 0, stdinFile.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&fa, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (rc != 0) {
        run.err = "could not start " + args[0];
        return run;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Follows the shell's convention for a child ended by a signal: signal 11 gives 128 + 11 =
    // 139.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(outFile);
    run.err = readFile(errFile);
    return run;
}
}  // namespace

ProgramRun runProgram(const std::string& script, const fs::path& dataDir,
                      const std::vector<std::string>& extra) {
    const fs::path scriptFile = dataDir / "test-script.txt";
    fs::create_directories(dataDir);
    // The temporary stream closes at the end of the statement, so the script is fully written
    // before the program starts.
    std::ofstream(scriptFile) << script;
    std::vector<std::string> args = {DELVECRAFT_BINARY, "--headless",       "--data-dir",
                                     dataDir.string(),  "--assets",         DELVECRAFT_TEST_ASSETS,
                                     "--script",        scriptFile.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return spawnAndWait(args, dataDir, {}, {});
}

ProgramRun runCommand(const std::vector<std::string>& argv, const fs::path& workDir,
                      const std::vector<std::string>& extraEnv) {
    return spawnAndWait(argv, workDir, {}, extraEnv);
}

// Returns the first executable match in PATH order, or an empty path when there is none or PATH is
// unset. Empty PATH entries, which a shell takes as the current directory, are skipped.
fs::path findOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (!path) return {};
    std::stringstream ss(path);
    std::string dir;
    while (std::getline(ss, dir, ':')) {
        if (dir.empty()) continue;
        const fs::path p = fs::path(dir) / program;
        if (::access(p.c_str(), X_OK) == 0) return p;
    }
    return {};
}

}  // namespace testing_support
