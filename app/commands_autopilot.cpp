// The autopilot's script command: it plays the running level through the player's inputs until the level
// ends or the time given runs out, and the script goes on from there.
#include <chrono>
#include <memory>
#include <vector>

#include "app/commands.hpp"
#include "app/session.hpp"
#include "engine/core/application.hpp"
#include "game/aids/autopilot.hpp"
#include "game/aids/demo_player.hpp"
#include "game/aids/state_dump.hpp"
#include "game/ingame/ui_manager.hpp"

namespace app {
namespace {
constexpr const char* kUsage =
    "usage: autoplay [SECONDS] [until active PATH | until tasks N | until skill NAME] | autoplay career [SECONDS]";
/// game seconds the whole career is given by default
constexpr double kCareerSeconds = 4.0 * 3600.0;

/// The career played in one go: the demo's player from wherever the game is, with the machine's seconds
/// each level took beside the game's (for the report; they take no part in the play).
struct Career {
    DemoPlayer player;
    bool used = false;
    /// the machine's seconds at each level run's start and end, as the player's list of runs has them
    std::vector<double> realStart, realEnd;

    static double clock() {
        using namespace std::chrono;
        return duration<double>(steady_clock::now().time_since_epoch()).count();
    }
    void note() {
        const auto& runs = player.levelRuns();
        const double now = clock();
        while (realStart.size() < runs.size()) realStart.push_back(now);
        for (size_t i = realEnd.size(); i < runs.size() && !runs[i].outcome.empty(); ++i) realEnd.push_back(now);
    }
    nlohmann::json describe() const {
        nlohmann::json list = nlohmann::json::array();
        const auto& runs = player.levelRuns();
        for (size_t i = 0; i < runs.size(); ++i) {
            const DemoPlayer::LevelRun& r = runs[i];
            const bool over = !r.outcome.empty();
            list.push_back({{"level", r.level},
                            {"outcome", over ? nlohmann::json(r.outcome) : nlohmann::json(nullptr)},
                            {"gameSeconds", over ? nlohmann::json(r.endedAt - r.startedAt) : nlohmann::json(nullptr)},
                            {"frames", over ? nlohmann::json(r.endFrame - r.startFrame) : nlohmann::json(nullptr)},
                            {"realSeconds", i < realEnd.size() ? nlohmann::json(realEnd[i] - realStart[i])
                                                               : nlohmann::json(nullptr)}});
        }
        return {{"over", player.careerOver()}, {"levels", list}};
    }
};

/// autoplay career [SECONDS]: plays on from the screen the game is at (the start-up screen, a menu, a level)
/// through every career level to the last one's end, or until SECONDS of game time have passed.
void playCareer(Session& session, Career& career, const ScriptRunner::Args& a) {
    if (a.size() > 2) throw ScriptError(kUsage);
    const double seconds = a.size() == 2 ? ScriptRunner::toNumber(a[1]) : kCareerSeconds;
    if (!(seconds > 0.0) || seconds > 86400.0) throw ScriptError("autoplay career SECONDS needs 0 < SECONDS <= 86400");
    career.used = true;
    const double until = engine::Time::time() + seconds;
    // Loading screens and dialogs run in real time: frames are bounded too, by as much again.
    const long long maxFrames = static_cast<long long>(seconds * 60.0) * 2 + 600;
    for (long long i = 0; i < maxFrames && engine::Time::time() < until; ++i) {
        if (Session::stopping()) break;
        career.player.step();
        career.note();
        if (career.player.careerOver()) break;
        session.frame();
    }
    career.player.pause();
}
}  // namespace

void registerAutopilotCommands(Session& session) {
    using Args = ScriptRunner::Args;
    auto pilot = std::make_shared<Autopilot>();
    auto career = std::make_shared<Career>();
    session.script().add("autoplay", kUsage, [&session, pilot, career](const Args& a) {
        if (!a.empty() && a[0] == "career") {
            playCareer(session, *career, a);
            return;
        }
        career->used = false;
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
            // Checked before anything is played: a wrong name would only show once the level is over.
            if (a[at + 1] == "active") {
                untilActive = a[at + 2];
                if (!engine::Engine::get().find(untilActive))
                    throw ScriptError("no object at " + untilActive + " in the scene");
            } else if (a[at + 1] == "skill") {
                untilSkill = a[at + 2];
                if (!Autopilot::isSkillName(untilSkill))
                    throw ScriptError("the autopilot has no skill '" + untilSkill +
                                      "' (the README lists them under the dump's autopilot field)");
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
    StateDump::addSection("autopilot", [pilot, career] {
        // The autopilot that played last: the career's player's, after autoplay career.
        nlohmann::json j = career->used ? career->player.autopilot().describe() : pilot->describe();
        j["caption"] = nullptr;  // the demo's caption, when the demo plays
        j["career"] = career->player.levelRuns().empty() ? nlohmann::json(nullptr) : career->describe();
        return j;
    });
}

}  // namespace app
