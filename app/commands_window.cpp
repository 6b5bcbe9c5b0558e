// Input-script commands that work a window as its player does: the events go into the platform's queue
// (SDL's), so keys, the mouse and a pad take exactly the path a player's do.
#include <memory>
#include <string>

#include "app/commands.hpp"
#include "app/session.hpp"
#include "engine/input/input.hpp"
#include "engine/platform/platform_system.hpp"

namespace app {
namespace {
// Serves both as the command's registered help and as the text of its general usage errors.
constexpr const char* kUsage =
    "window key NAME down|up | window mouse down|move|up X Y | window click X Y | window pad NAME VALUE|down|up";
}  // namespace

void registerWindowCommands(Session& session) {
    using Args = ScriptRunner::Args;
    // Whether the scripted left button is down, so that moves drag while it is.
    auto held = std::make_shared<bool>(false);
    // The flag sits behind a shared_ptr because this lambda is not mutable and could not change a
    // bool captured by value; copies of the lambda also go on sharing the one flag.
    session.script().add("window", kUsage, [&session, held](const Args& a) {
        engine::PlatformSystem* platform = session.systems().platform();
        if (!platform) throw ScriptError("window input needs a window (run without --headless)");
        if (a.empty()) throw ScriptError(std::string("usage: ") + kUsage);
        // Reads a[i] and a[i + 1] unchecked, so each form must call expectArgs before it uses
        // this. Mouse takes its point from index 2, after the verb, and click from index 1.
        auto point = [&a](size_t i) {
            return glm::ivec2(ScriptRunner::toInt(a[i]), ScriptRunner::toInt(a[i + 1]));
        };
        const std::string& what = a[0];
        if (what == "key") {
            ScriptRunner::expectArgs(a, 3, "window key NAME down|up");
            engine::KeyCode k;
            if (!engine::Input::keyFromName(a[1], k)) throw ScriptError("unknown key '" + a[1] + "'");
            // The comparison passed to postKey would otherwise treat any other word as a release.
            if (a[2] != "down" && a[2] != "up") throw ScriptError("usage: window key NAME down|up");
            platform->postKey(k, a[2] == "down");
        } else if (what == "mouse") {
            ScriptRunner::expectArgs(a, 4, "window mouse down|move|up X Y");
            const glm::ivec2 at = point(2);
            if (a[1] == "down" || a[1] == "up") {
                *held = a[1] == "down";
                // The flag is updated first and then posted, so later moves carry the same button
                // state as this event.
                platform->postMouseButton(at, *held);
            } else if (a[1] == "move") {
                platform->postMouseMotion(at, *held);
            } else {
                throw ScriptError("usage: window mouse down|move|up X Y");
            }
        } else if (what == "click") {
            ScriptRunner::expectArgs(a, 3, "window click X Y");
            // Press and release are queued at the same point, one after the other. The release
            // also ends a drag begun by an earlier "mouse down", hence the flag is cleared below.
            platform->postMouseButton(point(1), true);
            platform->postMouseButton(point(1), false);
            *held = false;
        } else if (what == "pad") {
            ScriptRunner::expectArgs(a, 3, "window pad NAME VALUE|down|up");
            bool known = false;
            // The third word decides the kind of control, not the name: "down" or "up" goes to the
            // buttons, and anything else must be a number and goes to the axes.
            if (a[2] == "down" || a[2] == "up") {
                known = platform->postPadButton(a[1], a[2] == "down");
            } else {
                const double v = ScriptRunner::toNumber(a[2]);
                // Both ends are allowed, so -1 and 1 are full deflection and 1.5 is refused.
                if (v < -1.0 || v > 1.0) throw ScriptError("window pad VALUE must be between -1 and 1, got " + a[2]);
                known = platform->postPadAxis(a[1], static_cast<float>(v));
            }
            // Either post call reports a name it does not know by returning false, so one check
            // covers axes and buttons.
            if (!known) throw ScriptError("no pad axis or button named '" + a[1] + "'");
        } else {
            throw ScriptError(std::string("usage: ") + kUsage);
        }
    });
}

}  // namespace app
