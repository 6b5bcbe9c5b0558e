// Script commands that work the HUD as a player does: press a button by the operation it calls, hold
// and let go of pedals, and touch the screen.
#include <cmath>
#include <optional>
#include <vector>

#include "app/commands.hpp"
#include "app/session.hpp"
#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/aids/hud_dump.hpp"
#include "game/aids/hud_reach.hpp"

namespace app {
namespace {
using engine::Button;
using HudReach::Lists;
using HudReach::Wanted;

// Only std::invalid_argument is translated, with HudReach's message kept, so a malformed operation
// reaches the script as a ScriptError like other argument mistakes. Other exceptions pass through
// unchanged.
Wanted parseWanted(const std::string& w) {
    try {
        return HudReach::parseWanted(w);
    } catch (const std::invalid_argument& e) {
        throw ScriptError(e.what());
    }
}

// The result is never null: it is the address of the reference HudReach returns, and a search that
// fails throws. Callers therefore dereference it without a check.
Button* reachableButton(const Wanted& w, Lists lists) {
    try {
        return &HudReach::reachable(w, lists);
    } catch (const std::invalid_argument& e) {
        throw ScriptError(e.what());
    }
}

glm::vec2 centreOf(const Button& b) { return HudReach::centreOf(b); }
bool callOf(const Button& b, const Wanted& w, Lists lists) { return HudReach::calls(b, w, lists); }


/// Canvas units of the 1920 x 1080 reference to screen pixels (equal when headless).
glm::vec2 canvasToScreen(float x, float y) {
    // The scale is the geometric mean of the width and height ratios, taken through logarithms. At
    // 1280 x 720 both ratios are 0.667, so (960, 540) becomes (640, 360); at 3840 x 1080 the
    // logarithms are 1 and 0, which gives 2^0.5, about 1.41, on both axes.
    const glm::vec2 s = engine::Canvas::screenSize();
    const float lw = std::log2(s.x / 1920.0f), lh = std::log2(s.y / 1080.0f);
    return glm::vec2(x, y) * std::exp2(lw + (lh - lw) * 0.5f);
}

// The pointer command uses id 0, press uses 1000, and down starts at 1001, so a scripted drag, a
// tap and held buttons can overlap without sharing a pointer.
constexpr int kPointerCommandId = 0;
constexpr int kPressId = 1000;

// A button held by the down command until up lets it go. The point is kept so that the release
// lands where the press did, even if the button has moved since.
struct Held {
    int pointerId;
    engine::Handle<Button> button;
    glm::vec2 at;
};
}  // namespace

void registerHudCommands(Session& session) {
    using Args = ScriptRunner::Args;
    ScriptRunner& script = session.script();
    // Shared by the down and up commands, which run long after this function has returned.
    auto held = std::make_shared<std::vector<Held>>();

    script.add("press", "press OP | press OP(ARG)", [](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "press OP | press OP(ARG)");
        const Wanted w = parseWanted(a[0]);
        // A tap calls what the button does on click, and also what it does on press or release.
        Button* b = reachableButton(w, Lists::Any);
        const glm::vec2 at = centreOf(*b);
        // Both events go out within one command, with no frame between them, so the id is free
        // again for the next press.
        engine::UIEventSystem::pointerDown(kPressId, at);
        engine::UIEventSystem::pointerUp(kPressId, at);
    });
    script.add("down", "down OP", [held](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "down OP");
        const Wanted w = parseWanted(a[0]);
        Button* b = reachableButton(w, Lists::Any);
        // Checked before any event is sent, so a refused second down leaves the first hold as it
        // was. A handle whose button is gone gives null and matches nothing.
        for (const Held& h : *held)
            if (h.button.get() == b) throw ScriptError("the button that calls " + w.written + " is already held");
        int id = kPressId + 1;
        // One above the highest id in use: with 1001 and 1003 held, the next is 1004. Once nothing
        // is held, numbering starts at 1001 again.
        for (const Held& h : *held) id = std::max(id, h.pointerId + 1);
        const glm::vec2 at = centreOf(*b);
        engine::UIEventSystem::pointerDown(id, at);
        held->push_back({id, b, at});
    });
    script.add("up", "up OP", [held](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "up OP");
        const Wanted w = parseWanted(a[0]);
        // The oldest matching hold is released first, and only one per command.
        for (auto it = held->begin(); it != held->end(); ++it) {
            Button* b = it->button.get();
            if (!b || !callOf(*b, w, Lists::Any)) continue;
            // Copied because erase invalidates the iterator. The entry leaves the list before the
            // release is sent, and the return ends the loop before the stale iterator could be
            // advanced.
            const Held h = *it;
            held->erase(it);
            engine::UIEventSystem::pointerUp(h.pointerId, h.at);
            return;
        }
        throw ScriptError("no held button calls " + w.written);
    });
    script.add("pointer", "pointer down|drag|up X Y", [](const Args& a) {
        ScriptRunner::expectArgs(a, 3, "pointer down|drag|up X Y");
        // Canvas units; anything far off the screen lands off the HUD all the same.
        constexpr double kFar = 1e6;
        const glm::vec2 at = canvasToScreen(static_cast<float>(ScriptRunner::toNumber(a[1], -kFar, kFar, "pointer X")),
                                            static_cast<float>(ScriptRunner::toNumber(a[2], -kFar, kFar, "pointer Y")));
        if (a[0] == "down") {
            // The touch count is raised before the press and cleared after the release, so it is 1
            // while either event is handled.
            engine::Input::setTouchCount(1);
            engine::UIEventSystem::pointerDown(kPointerCommandId, at);
        } else if (a[0] == "drag") {
            engine::UIEventSystem::pointerDrag(kPointerCommandId, at);
        } else if (a[0] == "up") {
            engine::UIEventSystem::pointerUp(kPointerCommandId, at);
            engine::Input::setTouchCount(0);
        } else {
            throw ScriptError("usage: pointer down|drag|up X Y");
        }
    });
    HudDump::install();
}

}  // namespace app
