// The autopilot's script command: it plays the running level through the player's inputs until the level
// ends or the time given runs out, and the script goes on from there.
#include <memory>

#include "app/commands.hpp"
#include "app/session.hpp"
#include "engine/core/application.hpp"
#include "game/aids/autopilot.hpp"
#include "game/aids/state_dump.hpp"

namespace app {
namespace {
constexpr const char* kUsage = "usage: autoplay [SECONDS] [until active PATH]";
}  // namespace

void registerAutopilotCommands(Session& session) {
    using Args = ScriptRunner::Args;
    auto pilot = std::make_shared<Autopilot>();
    session.script().add("autoplay", kUsage, [&session, pilot](const Args& a) {
        // SECONDS, then optionally "until active PATH": stop as soon as that object is active (a moment to
        // look at, such as the bomb in the engineer's hands).
        size_t at = 0;
        double seconds = 600.0;
        if (at < a.size() && a[at] != "until") seconds = ScriptRunner::toNumber(a[at++]);
        std::string untilActive;
        if (at < a.size()) {
            if (a.size() != at + 3 || a[at] != "until" || a[at + 1] != "active") throw ScriptError(kUsage);
            untilActive = a[at + 2];
        }
        if (!(seconds > 0.0) || seconds > 86400.0) throw ScriptError("autoplay SECONDS needs 0 < SECONDS <= 86400");
        auto reached = [&untilActive] {
            if (untilActive.empty()) return false;
            const engine::GameObject* o = engine::Engine::get().find(untilActive);
            return o && o->activeInHierarchy();
        };
        const double until = engine::Time::time() + seconds;
        // Dialogs stop game time: real frames are bounded too, by as much again at the fixed step.
        const long long maxFrames = static_cast<long long>(seconds * 60.0) * 2 + 600;
        for (long long i = 0; i < maxFrames && engine::Time::time() < until; ++i) {
            if (Session::stopping() || reached()) break;
            pilot->step();
            if (pilot->finished()) break;
            session.frame();
        }
        pilot->stop();
        if (!untilActive.empty() && !reached() && !engine::Engine::get().find(untilActive))
            throw ScriptError("no object at " + untilActive + " when the autopilot stopped");
    });
    StateDump::addSection("autopilot", [pilot] { return pilot->describe(); });
}

}  // namespace app
