// The autopilot's script command: it plays the running level through the player's inputs until the level
// ends or the time given runs out, and the script goes on from there.
#include <memory>

#include "app/commands.hpp"
#include "app/session.hpp"
#include "engine/core/application.hpp"
#include "game/aids/autopilot.hpp"
#include "game/aids/state_dump.hpp"

namespace app {

void registerAutopilotCommands(Session& session) {
    using Args = ScriptRunner::Args;
    auto pilot = std::make_shared<Autopilot>();
    session.script().add("autoplay", "autoplay [SECONDS]", [&session, pilot](const Args& a) {
        if (a.size() > 1) throw ScriptError("usage: autoplay [SECONDS]");
        const double seconds = a.empty() ? 600.0 : ScriptRunner::toNumber(a[0]);
        if (!(seconds > 0.0) || seconds > 86400.0) throw ScriptError("autoplay SECONDS needs 0 < SECONDS <= 86400");
        const double until = engine::Time::time() + seconds;
        // Dialogs stop game time: real frames are bounded too, by as much again at the fixed step.
        const long long maxFrames = static_cast<long long>(seconds * 60.0) * 2 + 600;
        for (long long i = 0; i < maxFrames && engine::Time::time() < until; ++i) {
            if (engine::Application::quitRequested()) break;
            pilot->step();
            if (pilot->finished()) break;
            session.frame();
        }
        pilot->stop();
    });
    StateDump::addSection("autopilot", [pilot] { return pilot->describe(); });
}

}  // namespace app
