// The autopilot's script command: it plays the running level through the player's inputs until the level
// ends or the time given runs out, and the script goes on from there.
#include <memory>

#include "app/commands.hpp"
#include "app/session.hpp"
#include "engine/core/application.hpp"
#include "game/aids/autopilot.hpp"
#include "game/aids/state_dump.hpp"
#include "game/ingame/ui_manager.hpp"

namespace app {
namespace {
constexpr const char* kUsage = "usage: autoplay [SECONDS] [until active PATH | until tasks N | until skill NAME]";
}  // namespace

void registerAutopilotCommands(Session& session) {
    using Args = ScriptRunner::Args;
    auto pilot = std::make_shared<Autopilot>();
    session.script().add("autoplay", kUsage, [&session, pilot](const Args& a) {
        // SECONDS, then optionally "until active PATH": stop as soon as that object is active (a moment to
        // look at, such as the bomb in the engineer's hands); "until tasks N": as soon as the task bar
        // shows N tasks done; or "until skill NAME": as soon as the autopilot is doing that, such as
        // carrying a stone in the excavator's bucket.
        size_t at = 0;
        double seconds = 600.0;
        if (at < a.size() && a[at] != "until") seconds = ScriptRunner::toNumber(a[at++]);
        std::string untilActive, untilSkill;
        double untilTasks = -1.0;
        if (at < a.size()) {
            if (a.size() != at + 3 || a[at] != "until" ||
                (a[at + 1] != "active" && a[at + 1] != "tasks" && a[at + 1] != "skill"))
                throw ScriptError(kUsage);
            if (a[at + 1] == "active") {
                untilActive = a[at + 2];
            } else if (a[at + 1] == "skill") {
                untilSkill = a[at + 2];
            } else {
                untilTasks = ScriptRunner::toNumber(a[at + 2]);
                if (!(untilTasks >= 0.0)) throw ScriptError("autoplay until tasks N needs N >= 0");
            }
        }
        if (!(seconds > 0.0) || seconds > 86400.0) throw ScriptError("autoplay SECONDS needs 0 < SECONDS <= 86400");
        auto reached = [&untilActive, &untilSkill, untilTasks, pilot] {
            if (untilTasks >= 0.0) {
                const UIManager* ui = UIManager::instance;
                return ui && ui->taskBar && ui->taskBar->value() >= untilTasks;
            }
            if (!untilSkill.empty()) return pilot->describe()["skill"] == untilSkill;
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
        // Hands off; a later autoplay goes on with what it was doing.
        pilot->pause();
        if (!untilActive.empty() && !reached() && !engine::Engine::get().find(untilActive))
            throw ScriptError("no object at " + untilActive + " when the autopilot stopped");
    });
    StateDump::addSection("autopilot", [pilot] {
        nlohmann::json j = pilot->describe();
        j["caption"] = nullptr;  // the demo's caption, when the demo plays
        return j;
    });
}

}  // namespace app
