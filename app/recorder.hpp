#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/script.hpp"
#include "engine/core/input_tap.hpp"

namespace engine {
class Engine;
}

namespace app {

/// A recording that may not be written where it was asked for (the program exits with status 2).
struct RecordingRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Why a recording may not go to `file`, or empty when it may: a recording never replaces a file (the
/// save store, the script being run, an earlier recording), nor goes where the data folder keeps its own
/// files, nor onto the script it records.
std::string refuseRecording(const std::filesystem::path& file, const std::filesystem::path& dataDir,
                            const std::string& script);

/// Moves the game's wall clock on by seconds (the `clock` command, and the recorder keeping up with the
/// machine): one conversion for both, so that a replay moves it by exactly as much.
void moveWallClock(double seconds);

/// Writes what the player does as an input script that replays the session headless (`--record FILE`):
/// every input that reaches the game from outside (the window's devices, script commands, the autopilot),
/// each after the frames that passed before it arrived, and the commands that change the world around the
/// game as they were written. The file opens with the run's set-up (screen, prompts, platform, network,
/// the save store) before `start`, so that the replay begins where the session began; the wall clock
/// follows the frames while recording. Every line is on disk as soon as it is written, so a session that
/// ends badly still leaves its inputs up to then.
class Recorder final : public engine::InputTap::Listener, public ScriptRunner::Observer {
public:
    /// Makes the file, which must not exist yet (RecordingRefused when it does); throws std::runtime_error
    /// when it cannot be written.
    Recorder(const std::filesystem::path& file, engine::Engine& engine);
    ~Recorder() override;
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    /// The first scene of build index `scene` is about to load: writes the set-up and starts listening.
    void begin(int scene);
    /// Between two frames. `paced`: the frames follow real time (a player's session, not a script), so
    /// the wall clock is kept within a second of the machine's: a stall, the game suspended, a machine
    /// slower than the frame step move it on, and the move is written down.
    void betweenFrames(bool paced);
    /// The session is over: the frames since the last input, a `dump`, and that dump's text as a comment
    /// (what the replay's last dump gives). `lastDump` is the text of the script's last `dump`, if any.
    void finish(const std::string& lastDump);

    // engine::InputTap::Listener
    void axis(std::string_view name, float value) override;
    void key(int keyCode, bool down) override;
    void touches(int count) override;
    void acceleration(const glm::vec3& g) override;
    void pointer(engine::InputTap::Pointer what, int id, const glm::vec2& screen) override;
    void screen(const glm::vec2& pixels, float dpi) override;
    void focus(bool focused) override;

    // ScriptRunner::Observer
    void beforeCommand(const std::string& name, const ScriptRunner::Args& args,
                       ScriptRunner::Recorded how) override;
    void afterCommand() override;

private:
    /// Frames the game has run to the end of since the last line; written as `frames N` before the next.
    void flushFrames();
    void line(const std::string& text);
    long long framesDone() const;

    std::ofstream out_;
    engine::Engine& engine_;
    bool begun_ = false;
    bool finished_ = false;
    long long written_ = 0;
    /// the last line was a dump, with no frame after it
    bool dumpedLast_ = false;
    /// the recorder holds the network at what the machine says, and follows the machine's changes
    bool followNetwork_ = false;
    bool online_ = false;
    /// held while a command kept as written runs: the inputs it sets are in its line already
    std::optional<engine::InputTap::Quiet> quiet_;
    /// set-up commands that ran before the first scene and are not part of the snapshot
    std::vector<std::string> setupLines_;
    std::chrono::steady_clock::time_point began_;
    double realTimeAtBegin_ = 0.0;
    /// seconds the wall clock was moved on to keep up with the machine's
    double clockMoved_ = 0.0;
};

}  // namespace app
