/*
 * Lets a script save a frame to a file and switch drawing on or off. Both commands hold the
 * Session by reference, so it must be alive whenever they run. A capture that fails becomes a
 * ScriptError with the reason captureFrame gave.
 */
#include <string>

#include "app/commands.hpp"
#include "app/session.hpp"
#include "app/systems.hpp"
#include "engine/render/render_system.hpp"

namespace app {

void registerRenderCommands(Session& session) {
    using Args = ScriptRunner::Args;
    session.script().add("screenshot", "screenshot FILE", [&session](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "screenshot FILE");
        std::string error;
        if (!session.captureFrame(a[0], error)) throw ScriptError(error);
    });
    session.script().add("draw", "draw on|off", [&session](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "draw on|off");
        // Checked before the render system is looked up, so a misspelt word is an error in
        // headless runs too.
        if (a[0] != "on" && a[0] != "off") throw ScriptError("draw on|off");
        // Headless runs draw nothing either way.
        if (engine::RenderSystem* render = session.systems().render()) render->setDrawing(a[0] == "on");
    });
}

}  // namespace app
