// Script commands that recordings are made of, beyond what a player's script uses: the set-up before the
// first scene (recording, screen, prompts, start) and fingers on the screen exactly where the game got them.
#include "app/commands.hpp"
#include "app/session.hpp"
#include "engine/core/input_tap.hpp"
#include "engine/data/key_value_store.hpp"
#include "engine/sdk/local_mediary.hpp"
#include "engine/sdk/local_review.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"

namespace app {

void Session::registerReplayCommands() {
    using Args = ScriptRunner::Args;
    script_.add("recording", "recording", [](const Args& a) {
        ScriptRunner::expectArgs(a, 0, "recording");
        // The replay starts from the store the session started from, which the set-up lines write: any
        // value already here would be a difference the recording knows nothing of.
        if (!engine::Prefs::store().all().empty())
            throw ScriptError("a recording replays in an empty data folder (this one holds saved values)");
    });
    script_.add("start", "start N", [this](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "start N");
        if (started_) throw ScriptError("start comes once, after the set-up lines of a script that opens with recording");
        const int n = ScriptRunner::toInt(a[0]);
        if (n < 0 || n >= engine_->sceneCount()) throw ScriptError("no scene with build index " + std::to_string(n));
        opts_.scene = n;
        start();
    });
    script_.add("screen", "screen WIDTH HEIGHT [DPI]", [this](const Args& a) {
        if (a.size() != 2 && a.size() != 3) throw ScriptError("usage: screen WIDTH HEIGHT [DPI]");
        const glm::vec2 size(ScriptRunner::toFloat(a[0]), ScriptRunner::toFloat(a[1]));
        if (size.x < 1.0f || size.y < 1.0f) throw ScriptError("screen WIDTH HEIGHT needs a size of at least 1 x 1");
        // A window has its own screen: a replay watched in one needs a window of the recorded size.
        if (systems_->window()) {
            if (size != engine::Canvas::screenSize())
                throw ScriptError("the window draws " + ScriptRunner::formatFloat(engine::Canvas::screenSize().x) + " x " +
                                  ScriptRunner::formatFloat(engine::Canvas::screenSize().y) +
                                  " pixels, not the screen asked for (open it with --size " + a[0] + "x" + a[1] + ")");
        } else {
            engine::Canvas::setScreenSize(size);
        }
        if (a.size() == 3) {
            const float dpi = ScriptRunner::toFloat(a[2]);
            if (!(dpi > 0.0f)) throw ScriptError("screen DPI needs a number above 0");
            engine::Canvas::setDpi(dpi);
        }
    });
    script_.add("prompts", "prompts shown|answered", [](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "prompts shown|answered");
        if (a[0] != "shown" && a[0] != "answered") throw ScriptError("usage: prompts shown|answered");
        const bool headless = a[0] == "answered";
        if (auto* m = engine::sdk::LocalMediary::active()) m->setHeadless(headless);
        if (auto* r = engine::sdk::LocalReview::active()) r->setHeadless(headless);
    }, ScriptRunner::Recorded::AsWritten);
    script_.add("finger", "finger down|drag|up ID X Y", [](const Args& a) {
        ScriptRunner::expectArgs(a, 4, "finger down|drag|up ID X Y");
        const int id = ScriptRunner::toInt(a[1]);
        const glm::vec2 at(ScriptRunner::toFloat(a[2]), ScriptRunner::toFloat(a[3]));
        if (a[0] == "down")
            engine::UIEventSystem::pointerDown(id, at);
        else if (a[0] == "drag")
            engine::UIEventSystem::pointerDrag(id, at);
        else if (a[0] == "up")
            engine::UIEventSystem::pointerUp(id, at);
        else
            throw ScriptError("usage: finger down|drag|up ID X Y");
    });
}

}  // namespace app
