#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/script.hpp"
#include "app/systems.hpp"
#include "engine/core/engine.hpp"
#include "engine/data/key_value_store.hpp"
#include "engine/data/scene_files.hpp"

namespace app {

struct Options {
    bool headless = false;
    std::filesystem::path dataDir;
    std::filesystem::path assetsDir;
    std::optional<int> scene;
    std::string script;  // file, or "-" for standard input
    bool logToStderr = false;
    /// with a window: how it opens
    DisplayOptions display;
    /// --screenshot: the picture file, and how many frames to draw first
    std::filesystem::path screenshot;
    int screenshotFrames = 30;
};

/// Default data folder: $XDG_DATA_HOME/delvecraft, else ~/.local/share/delvecraft.
std::filesystem::path defaultDataDir();
/// The assets folder: the given one, $DELVECRAFT_ASSETS, beside the program, or the source tree's.
std::filesystem::path findAssetsDir(const std::filesystem::path& given, const char* argv0);

/// One run of the game: data folder, save store, log, scenes and the engine.
class Session {
public:
    explicit Session(Options opts);
    ~Session();

    engine::Engine& engine() { return *engine_; }
    ScriptRunner& script() { return script_; }
    const Options& options() const { return opts_; }
    /// Real seconds per frame when the frame step is fixed.
    static constexpr double kFixedFrameStep = 1.0 / 60.0;

    /// Loads the first scene (the given one, or build index 0).
    void start();
    void frame() { engine_->frame(kFixedFrameStep); }
    /// Runs the script; returns the exit status.
    int runScript();
    /// Runs frames paced to real time until the game quits or a stop signal comes (see signals.hpp):
    /// headless by the fixed step, in a window by the display (vsync) and the real time each frame took.
    void runUntilQuit();
    /// Whether loops of frames should end: the game quit, or a stop signal came.
    static bool stopping();
    /// Draws `frames` frames of the fixed step (the last one read back) and writes it as a PNG. Returns
    /// the exit status, after printing why on standard error when it fails.
    int screenshot(const std::filesystem::path& file, int frames);
    /// Draws one more frame, reads it back and writes it; false with `error` set on failure.
    bool captureFrame(const std::filesystem::path& file, std::string& error);
    Systems& systems() { return *systems_; }
    void shutdown();

private:
    void registerCoreCommands();
    void runWindowed();

    Options opts_;
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<engine::SceneFiles> files_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<Systems> systems_;
    std::unique_ptr<engine::EngineSystem> keptWritesRetry_;
    ScriptRunner script_;
    bool shutDown_ = false;
};

}  // namespace app
