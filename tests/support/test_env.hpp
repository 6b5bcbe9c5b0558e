#pragma once
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/systems.hpp"
#include "engine/core/engine.hpp"
#include "engine/data/key_value_store.hpp"
#include "engine/data/scene_files.hpp"

namespace testing_support {

/// A fresh temporary folder, removed at the end of the test.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// Everything a test needs to run game code in-process: a temporary data folder with a save store,
/// every component registered, the real assets, an Engine with the run's systems and service stand-ins,
/// and the network forced on (a test turns it off when it needs to). Class-wide game state is reset
/// before and after.
class TestEnv {
  public:
    TestEnv();
    ~TestEnv();

    engine::Engine& engine() { return *engine_; }
    engine::KeyValueStore& store() { return *store_; }
    engine::SceneFiles& files() { return *files_; }
    const std::filesystem::path& dataDir() const { return dir_.path(); }

    /// Runs frames of 1/60 s.
    void frames(int n) { engine_->runFrames(n); }
    void seconds(double s);
    /// Loads a scene of the build list at once.
    void loadScene(int buildIndex) { engine_->loadSceneNow(buildIndex); }
    /// Builds a scene from JSON text (a scene document) and makes it the active scene.
    void loadSceneJson(const std::string& json);
    engine::GameObject* find(const std::string& path) { return engine_->find(path); }

  private:
    TempDir dir_;
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<engine::SceneFiles> files_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<app::Systems> systems_;
};

/// The result of running the delvecraft program on a script.
struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
    /// Every line of standard output that is a JSON object (the dumps), parsed.
    std::vector<nlohmann::json> dumps() const;
};

/// Runs `delvecraft --headless --data-dir DIR --script -` with the script on standard input.
ProgramRun runProgram(const std::string& script, const std::filesystem::path& dataDir,
                      const std::vector<std::string>& extraArgs = {});

/// Runs a command (looked up on PATH when it has no '/') with extra "NAME=value" environment entries;
/// its output goes through files in `workDir`.
ProgramRun runCommand(const std::vector<std::string>& argv, const std::filesystem::path& workDir,
                      const std::vector<std::string>& extraEnv = {});
/// The whole of a file as it is on disk; empty when it cannot be read.
std::string readFile(const std::filesystem::path& file);
/// The full path of a program on PATH, or empty.
std::filesystem::path findOnPath(const std::string& program);

}  // namespace testing_support
