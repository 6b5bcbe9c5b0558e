#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
    /// --record: the input script written of the session
    std::filesystem::path record;
    /// --demo: the autopilot plays the career in the window; with --frames, for that many frames
    bool demo = false;
    std::optional<int> demoFrames;
};

/// Default data folder, by the XDG rules: $XDG_DATA_HOME/delvecraft when it is an absolute path, else
/// ~/.local/share/delvecraft ($HOME, or the user database's home when $HOME is unset), and only when there
/// is no home at all ./delvecraft-data. `how` (if given) is told which, for the log.
std::filesystem::path defaultDataDir(std::string* how = nullptr);
/// The assets folder: the given one, $DELVECRAFT_ASSETS, beside the program, or the source tree's.
std::filesystem::path findAssetsDir(const std::filesystem::path& given, const char* argv0);

/// One run of the game: data folder, save store, log, scenes and the engine.
class Recorder;

class Session : private ScriptRunner::Observer {
public:
    explicit Session(Options opts);
    ~Session();

    engine::Engine& engine() { return *engine_; }
    ScriptRunner& script() { return script_; }
    const Options& options() const { return opts_; }
    /// Real seconds per frame when the frame step is fixed.
    static constexpr double kFixedFrameStep = 1.0 / 60.0;

    /// Loads the first scene (the given one, or build index 0). A script run starts when its first
    /// command comes, or, for a script that opens with `recording`, at its `start` line.
    void start();
    bool started() const { return started_; }
    /// One frame of the fixed step.
    void frame();
    /// One frame of realDt seconds of real time, the window's events handed over first (the frames a
    /// display paces).
    void frame(double realDt) { frameOf(realDt); }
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
    /// nullptr unless --record
    Recorder* recorder() { return recorder_.get(); }
    /// Runs before each frame from now on (the demo's player); nullptr: none.
    void setBeforeFrame(std::function<void()> f) { beforeFrame_ = std::move(f); }
    /// Adds a system to the frame, after the others, kept until the session ends.
    void addSystem(std::unique_ptr<engine::EngineSystem> s);
    void shutdown();

private:
    void registerCoreCommands();
    void registerReplayCommands();
    void runWindowed();
    void frameOf(double realDt);
    // ScriptRunner::Observer: the lazy start, and the recorder
    void beforeCommand(const std::string& name, const ScriptRunner::Args& args,
                       ScriptRunner::Recorded how) override;
    void afterCommand() override;

    Options opts_;
    std::unique_ptr<engine::KeyValueStore> store_;
    std::unique_ptr<engine::SceneFiles> files_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<Systems> systems_;
    std::unique_ptr<engine::EngineSystem> keptWritesRetry_;
    ScriptRunner script_;
    std::unique_ptr<Recorder> recorder_;
    std::function<void()> beforeFrame_;
    std::vector<std::unique_ptr<engine::EngineSystem>> extraSystems_;
    bool shutDown_ = false;
    bool started_ = false;
    /// the script opened with `recording`: its set-up lines run before the first scene
    bool settingUp_ = false;
    bool firstCommand_ = true;
    /// frames follow real time (a session played, not a script)
    bool paced_ = false;
    /// the text the last `dump` printed
    std::string lastDump_;
};

}  // namespace app
