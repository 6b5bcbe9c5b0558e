// Input-script commands for what the player does with the device: axes, keys, tilt, touches, platform.
#include <cmath>
#include <string>

#include "app/commands.hpp"
#include "app/session.hpp"
#include "engine/core/application.hpp"
#include "engine/input/input.hpp"

namespace app {

namespace {
// In g: far past anything a hand does to a phone, and well inside a float.
constexpr double kMostTilt = 100.0;
}  // namespace

// Each handler checks its whole line before it touches the engine, so a refused command leaves the
// inputs as they were. Of these commands, platform alone is marked AsWritten, which makes
// Recorder::beforeCommand copy its line; for axis, key, tilt and touches the recorder has methods
// of its own.
void registerInputCommands(Session& session) {
    using Args = ScriptRunner::Args;
    ScriptRunner& script = session.script();
    script.add("axis", "axis NAME VALUE", [](const Args& a) {
        ScriptRunner::expectArgs(a, 2, "axis NAME VALUE");
        const float v = ScriptRunner::toFloat(a[1]);
        if (v < -1.0f || v > 1.0f) throw ScriptError("axis VALUE must be between -1 and 1, got " + a[1]);
        engine::Input::setAxis(a[0], v);
    });
    script.add("key", "key NAME down|up", [](const Args& a) {
        ScriptRunner::expectArgs(a, 2, "key NAME down|up");
        engine::KeyCode k;
        // k holds nothing until this lookup succeeds, so it must not be read on the failing path.
        if (!engine::Input::keyFromName(a[0], k)) {
            std::string names;
            // Built from the enum itself, so a new key shows up in the message without an edit
            // here; this relies on the key codes running from 0 up to Count without gaps.
            for (int i = 0; i < static_cast<int>(engine::KeyCode::Count); ++i)
                names += std::string(i ? ", " : "") + engine::Input::keyName(static_cast<engine::KeyCode>(i));
            throw ScriptError("unknown key '" + a[0] + "' (keys: " + names + ")");
        }
        // Has to come before setKey, which is told "released" for anything other than "down".
        if (a[1] != "down" && a[1] != "up") throw ScriptError("usage: key NAME down|up");
        engine::Input::setKey(k, a[1] == "down");
    });
    script.add("tilt", "tilt X [Y Z]", [](const Args& a) {
        if (a.size() != 1 && a.size() != 3) throw ScriptError("usage: tilt X [Y Z]");
        // Starting from the held value lets the short form change one part: "tilt 0.5" moves X and
        // keeps Y and Z.
        glm::vec3 g = engine::Input::heldAcceleration();
        auto tilt = [](const std::string& s, const char* what) {
            // Called for its range check alone; the number it returns is dropped.
            ScriptRunner::toNumber(s, -kMostTilt, kMostTilt, what);
            return ScriptRunner::toFloat(s);  // to the last bit, as a recording wrote it
        };
        g.x = tilt(a[0], "tilt X");
        if (a.size() == 3) g.y = tilt(a[1], "tilt Y"), g.z = tilt(a[2], "tilt Z");
        engine::Input::setAcceleration(g);
    });
    script.add("touches", "touches N", [](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "touches N");
        const int n = ScriptRunner::toInt(a[0]);
        if (n < 0) throw ScriptError("touches N needs N >= 0");
        engine::Input::setTouchCount(n);
    });
    script.add("platform", "platform android|desktop|ios", [](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "platform android|desktop|ios");
        if (a[0] == "android") engine::Application::setPlatform(engine::Platform::Android);
        else if (a[0] == "desktop") engine::Application::setPlatform(engine::Platform::Desktop);
        else if (a[0] == "ios") engine::Application::setPlatform(engine::Platform::IPhone);
        else throw ScriptError("usage: platform android|desktop|ios");
    }, ScriptRunner::Recorded::AsWritten);
}

}  // namespace app
