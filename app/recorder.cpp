/*
 * Writes a session down as an input script that can be replayed. begin() writes the set-up lines
 * and starts listening to the input tap; from then on inputs, script commands and changes of
 * network or clock pass through line(), which first writes how many frames ran since the previous
 * entry. That count is what puts an input back at the right moment. betweenFrames() looks after
 * what arrives without an input event, and finish() closes the file with a dump to compare.
 * Outside the stretch from begin() to finish(), line() drops what it is given.
 */
#include "app/recorder.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <stdexcept>

#include "engine/core/application.hpp"
#include "engine/core/engine.hpp"
#include "engine/data/key_value_store.hpp"
#include "engine/input/input.hpp"
#include "engine/sdk/local_mediary.hpp"
#include "engine/sdk/local_review.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/aids/state_dump.hpp"

namespace app {
namespace {
using F = ScriptRunner;
/// frames between looks at the machine's network and clock
constexpr long long kLookEvery = 60;
/// frames run without input that are written down even before the next input comes (ten seconds)
constexpr long long kWriteIdleEvery = 600;
/// seconds the wall clock may fall behind the machine's before it is moved on
constexpr double kClockSlack = 1.0;

// The names must be those the platform command accepts, as begin() writes them into the recording.
const char* platformName(engine::Platform p) {
    switch (p) {
        case engine::Platform::Android:
            return "android";
        case engine::Platform::IPhone:
            return "ios";
        case engine::Platform::Desktop:
            break;
    }
    return "desktop";
}
}  // namespace

// Returns the reason for refusing, or an empty string when the file may be created. It creates
// nothing itself, so the constructor has to guard against a file that turns up later.
std::string refuseRecording(const std::filesystem::path& file, const std::filesystem::path& dataDir,
                            const std::string& script) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // symlink_status looks at the link and not its target, so a dangling link counts as existing
    // too.
    if (fs::exists(fs::symlink_status(file, ec)))
        return file.string() + " is there already: a recording never replaces a file (give it a new name)";
    // The file does not exist yet, so only the existing part of its path can be resolved; the rest
    // is tidied as text. That makes "sub/../a.txt" and "a.txt" compare equal.
    const fs::path where = fs::weakly_canonical(fs::absolute(file, ec), ec);
    if (!script.empty() && script != "-" && where == fs::weakly_canonical(fs::absolute(script, ec), ec))
        return file.string() + " is the script being run";
    // The store, its log and index, the game's log and the analytics, with the copies they keep beside.
    const std::string name = file.filename().string();
    // Only files directly in the data folder are held back, and by the start of the name:
    // "prefs.db-old" is refused, "my-prefs.db" is not.
    if (where.parent_path() == fs::weakly_canonical(fs::absolute(dataDir, ec), ec))
        for (const char* own : {"prefs.db", "delvecraft.log", "analytics.jsonl"})
            if (name.rfind(own, 0) == 0)
                return file.string() + " is where the data folder keeps its own " + own;
    return {};
}

void moveWallClock(double seconds) {
    engine::Application::advanceClock(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds)));
}

// O_EXCL makes the check and the creation one step. The descriptor is then closed and the file
// opened again as a stream.
Recorder::Recorder(const std::filesystem::path& file, engine::Engine& engine) : engine_(engine) {
    // Made here and now, or not at all: a file that came in the meantime is not replaced either.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // A type of its own, so that main can answer with status 2 and not the general 1.
    if (fd < 0 && errno == EEXIST)
        throw RecordingRefused(file.string() + " is there already: a recording never replaces a file");
    if (fd < 0) throw std::runtime_error("cannot write the recording " + file.string() + ": " + std::strerror(errno));
    ::close(fd);
    // Opening for both reading and writing neither creates nor empties a file: if it has vanished
    // since, this fails.
    out_.open(file, std::ios::in | std::ios::out);
    if (!out_) throw std::runtime_error("cannot write the recording " + file.string());
}

// Takes the listener away so the tap cannot call a destroyed recorder when finish() was never
// reached.
Recorder::~Recorder() {
    if (begun_) engine::InputTap::listen(nullptr);
}

// If the count is already 41 when a device's input arrives, 40 frames are done, and the replay
// must give the input before the 41st.
long long Recorder::framesDone() const {
    // An input handed over by the devices arrives with the frame that has just begun.
    return engine_.frameCount() - (engine::InputTap::fromDevices() ? 1 : 0);
}

// With written_ at 100 and 130 frames done it writes "frames 30". Inputs within one frame follow
// each other with no such line between.
void Recorder::flushFrames() {
    const long long done = framesDone();
    if (done > written_) {
        out_ << "frames " << (done - written_) << '\n';
        written_ = done;
        dumpedLast_ = false;
    }
}

// Flushes each time, so a session that dies still leaves its inputs up to the last one.
void Recorder::line(const std::string& text) {
    if (!begun_ || finished_) return;
    flushFrames();
    out_ << text << '\n';
    out_.flush();
    dumpedLast_ = false;
}

// The order is part of the format: "recording" insists on an empty store, so it precedes the pref
// lines, and "start" loads the scene, so it follows everything the scene may read. A second call
// does nothing.
void Recorder::begin(int scene) {
    if (begun_) return;
    const glm::vec2 px = engine::Canvas::screenSize();
    out_ << "# Delvecraft: a recorded session, every input the game read, each after the frames that ran before it.\n"
            "# Replay it with the build that recorded it, headless, in a new empty data folder:\n"
            "#   delvecraft --headless --data-dir NEW_EMPTY_FOLDER --script THIS_FILE\n"
            "# The lines up to 'start' set the run up as the session began: screen, prompts, platform, network and\n"
            "# the save store.\n"
            "recording\n";
    out_ << "screen " << F::formatFloat(px.x) << ' ' << F::formatFloat(px.y) << ' '
         << F::formatFloat(engine::Canvas::dpi()) << '\n';
    const auto* mediary = engine::sdk::LocalMediary::active();
    const auto* review = engine::sdk::LocalReview::active();
    const bool shown = (mediary && !mediary->headless()) || (review && !review->headless());
    out_ << "prompts " << (shown ? "shown" : "answered") << '\n';
    out_ << "platform " << platformName(engine::Application::platform()) << '\n';
    // The network as the game will read it from now on: held where the machine says, unless already set.
    followNetwork_ = !engine::Application::networkOverridden();
    online_ = engine::Application::internetReachability() != engine::Application::Reachability::NotReachable;
    engine::Application::setNetworkOverride(online_);
    out_ << "network " << (online_ ? "on" : "off") << '\n';
    for (const std::string& l : setupLines_) out_ << l << '\n';
    for (const auto& [key, value] : engine::Prefs::store().all()) {
        // Whole numbers become "pref KEY 5", the others "pref float KEY 0.5", so a value keeps its
        // type in the replay.
        if (const int* i = std::get_if<int>(&value))
            out_ << F::joinLine("pref", {key, std::to_string(*i)}) << '\n';
        else
            out_ << F::joinLine("pref", {"float", key, F::formatFloat(static_cast<float>(std::get<double>(value)))})
                 << '\n';
    }
    out_ << "start " << scene << '\n';
    out_.flush();
    engine::Application::setClockFollowsFrames(true);
    // These two starting points are what betweenFrames() measures the clock's lag from.
    began_ = std::chrono::steady_clock::now();
    realTimeAtBegin_ = engine_.realTime();
    // Frames run before this point belong to no line, so counting starts at the present number.
    written_ = engine_.frameCount();
    // Set before listening starts, since line() ignores input until then.
    begun_ = true;
    engine::InputTap::listen(this);
}

// Looks only at each 60th frame. The idle check shares that rhythm: with written_ at 30, frame 600
// is 570 on and too soon, so "frames 630" is written at 660.
void Recorder::betweenFrames(bool paced) {
    if (!begun_ || finished_) return;
    const long long done = framesDone();
    if (done % kLookEvery != 0) return;
    if (followNetwork_) {
        const bool online = engine::Application::machineOnline();
        if (online != online_) {
            online_ = online;
            engine::Application::setNetworkOverride(online);
            line(std::string("network ") + (online ? "on" : "off"));
        }
    }
    if (paced) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count();
        // After 100 s of real time, with 97.5 s run by the engine and 1.2 s already made up, 1.3 s
        // are missing, and "clock +1.300" is written.
        const double behind = wall - (engine_.realTime() - realTimeAtBegin_) - clockMoved_;
        if (behind > kClockSlack) {
            // Whole milliseconds, moved by the clock command's own reading of the line, as the replay moves it.
            char text[32];
            std::snprintf(text, sizeof text, "+%.3f", behind);
            line(std::string("clock ") + text);
            // Read back from the text, past its plus sign, so the live clock moves by exactly what
            // the file says. The part lost in rounding stays in the next lag, because clockMoved_
            // adds the rounded value.
            const double seconds = F::toNumber(text + 1);
            moveWallClock(seconds);
            clockMoved_ += seconds;
        }
    }
    // A long stretch without input still reaches the file, in pieces.
    if (done - written_ >= kWriteIdleEvery) {
        flushFrames();
        out_.flush();
    }
}

void Recorder::finish(const std::string& lastDump) {
    if (!begun_ || finished_) return;
    std::string text = lastDump;
    // lastDump is good enough only if a dump was the last entry and no frame has run since;
    // otherwise a fresh one is taken and its command written.
    if (!dumpedLast_ || framesDone() != written_) {
        line("dump");
        // Indent -1 keeps the dump on one line, which it needs to stay within the script's
        // comment; bytes that are not valid UTF-8 are replaced where they would otherwise throw.
        text = StateDump::take().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    out_ << "# the dump at the end of the recorded session (the replay's last dump gives the same):\n# " << text
         << '\n';
    out_.flush();
    finished_ = true;
    engine::InputTap::listen(nullptr);
}

void Recorder::axis(std::string_view name, float value) {
    line(F::joinLine("axis", {std::string(name), F::formatFloat(value)}));
}

void Recorder::key(int keyCode, bool down) {
    line(std::string("key ") + engine::Input::keyName(static_cast<engine::KeyCode>(keyCode)) + (down ? " down" : " up"));
}

void Recorder::touches(int count) { line("touches " + std::to_string(count)); }

// Writes all three parts, so the replay does not depend on the Y and Z held before.
void Recorder::acceleration(const glm::vec3& g) {
    line("tilt " + F::formatFloat(g.x) + " " + F::formatFloat(g.y) + " " + F::formatFloat(g.z));
}

void Recorder::pointer(engine::InputTap::Pointer what, int id, const glm::vec2& at) {
    const char* kind = what == engine::InputTap::Pointer::Down   ? "down"
                       : what == engine::InputTap::Pointer::Drag ? "drag"
                                                                 : "up";
    line(std::string("finger ") + kind + " " + std::to_string(id) + " " + F::formatFloat(at.x) + " " +
         F::formatFloat(at.y));
}

void Recorder::screen(const glm::vec2& px, float dpi) {
    line("screen " + F::formatFloat(px.x) + " " + F::formatFloat(px.y) + " " + F::formatFloat(dpi));
}

void Recorder::focus(bool focused) { line(focused ? "focus gained" : "focus lost"); }

// Runs ahead of the command, so its line precedes whatever the command causes. Each call that gets
// as far as quiet_ needs afterCommand() to end it.
void Recorder::beforeCommand(const std::string& name, const ScriptRunner::Args& args, ScriptRunner::Recorded how) {
    if (how != ScriptRunner::Recorded::AsWritten || finished_) return;
    if (!begun_) {
        // Before the first scene: the store and the rest are in the set-up snapshot; the clock is not.
        if (name == "clock") setupLines_.push_back(F::joinLine(name, args));
        return;
    }
    // A script that sets the network itself takes over; otherwise the next look at the machine
    // could undo its choice.
    if (name == "network") followNetwork_ = false;
    line(F::joinLine(name, args));
    // Has to follow line(), which clears this flag.
    if (name == "dump") dumpedLast_ = true;
    quiet_.emplace();
}

void Recorder::afterCommand() { quiet_.reset(); }

}  // namespace app
