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

namespace app {
namespace {
using engine::Button;
using engine::OpBinding;

/// "Op" or "Op(arg)" as the script writes it.
struct Wanted {
    std::string written;
    std::string op;
    std::optional<std::string> arg;
};

Wanted parseWanted(const std::string& w) {
    Wanted out{w, w, std::nullopt};
    const size_t open = w.find('(');
    if (open != std::string::npos) {
        if (w.back() != ')' || open == 0) throw ScriptError("expected OP or OP(ARG), got '" + w + "'");
        out.op = w.substr(0, open);
        out.arg = w.substr(open + 1, w.size() - open - 2);
    }
    return out;
}

bool argMatches(const OpBinding& b, const std::string& arg) {
    if (b.argText() == arg) return true;
    if (b.op && b.op->arg == engine::ArgKind::Float) {
        try {
            size_t used = 0;
            const float x = std::stof(arg, &used);
            return used == arg.size() && std::get<float>(b.arg) == x;
        } catch (const std::exception&) {
            return false;
        }
    }
    return false;
}

const OpBinding* findCall(const std::vector<OpBinding>& calls, const Wanted& w) {
    for (const OpBinding& b : calls)
        if (b.opName() == w.op && (!w.arg || argMatches(b, *w.arg))) return &b;
    return nullptr;
}

enum class Lists { Click, Any };

const OpBinding* callOf(const Button& b, const Wanted& w, Lists lists) {
    if (const OpBinding* c = findCall(b.onClick, w)) return c;
    if (lists == Lists::Click) return nullptr;
    if (const OpBinding* c = findCall(b.onPress, w)) return c;
    return findCall(b.onRelease, w);
}

glm::vec2 centreOf(const Button& b) {
    auto* rt = b.gameObject().getComponent<engine::RectTransform>();
    return rt ? rt->screenRect().center() : glm::vec2(-1.0f);
}

/// The topmost active, interactable button that makes the wanted call, checked to be where a finger can
/// reach it. Throws the script error a player would understand.
Button* reachableButton(const Wanted& w, Lists lists) {
    std::vector<std::pair<Button*, const OpBinding*>> found;
    const auto order = engine::UIEventSystem::drawOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* b = (*it)->gameObject().getComponent<Button>();
        if (!b || !b->isActiveAndEnabled() || !b->interactable) continue;
        if (const OpBinding* c = callOf(*b, w, lists)) found.emplace_back(b, c);
    }
    if (found.empty()) throw ScriptError("no active button calls " + w.written);
    if (!w.arg) {
        for (auto& [b, c] : found)
            if (c->describe() != found.front().second->describe())
                throw ScriptError("more than one button calls " + w.op + " (" + found.front().second->describe() +
                                  ", " + c->describe() + "); write the argument: " + w.op + "(ARG)");
    }
    Button* b = found.front().first;
    const glm::vec2 centre = centreOf(*b);
    const glm::vec2 screen = engine::Canvas::screenSize();
    if (centre.x < 0 || centre.y < 0 || centre.x > screen.x || centre.y > screen.y)
        throw ScriptError("the button that calls " + w.written + " is off the screen");
    engine::GameObject* top = engine::UIEventSystem::hit(centre);
    if (top != &b->gameObject()) {
        // Name what lies on top there: the element a finger would touch instead.
        std::string cover = top ? top->path() : std::string("?");
        if (!top)
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                auto* img = (*it)->gameObject().getComponent<engine::Image>();
                if (img && img->isActiveAndEnabled() && img->raycastTarget && (*it)->screenRect().contains(centre)) {
                    cover = (*it)->gameObject().path();
                    break;
                }
            }
        throw ScriptError("the button that calls " + w.written + " is covered by '" + cover + "'");
    }
    return b;
}

/// Canvas units of the 1920 x 1080 reference to screen pixels (equal when headless).
glm::vec2 canvasToScreen(float x, float y) {
    const glm::vec2 s = engine::Canvas::screenSize();
    const float lw = std::log2(s.x / 1920.0f), lh = std::log2(s.y / 1080.0f);
    return glm::vec2(x, y) * std::exp2(lw + (lh - lw) * 0.5f);
}

constexpr int kPointerCommandId = 0;
constexpr int kPressId = 1000;

struct Held {
    int pointerId;
    engine::Handle<Button> button;
    glm::vec2 at;
};
}  // namespace

void registerHudCommands(Session& session) {
    using Args = ScriptRunner::Args;
    ScriptRunner& script = session.script();
    auto held = std::make_shared<std::vector<Held>>();

    script.add("press", "press OP | press OP(ARG)", [](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "press OP | press OP(ARG)");
        const Wanted w = parseWanted(a[0]);
        // A tap calls what the button does on click, and also what it does on press or release.
        Button* b = reachableButton(w, Lists::Any);
        const glm::vec2 at = centreOf(*b);
        engine::UIEventSystem::pointerDown(kPressId, at);
        engine::UIEventSystem::pointerUp(kPressId, at);
    });
    script.add("down", "down OP", [held](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "down OP");
        const Wanted w = parseWanted(a[0]);
        Button* b = reachableButton(w, Lists::Any);
        for (const Held& h : *held)
            if (h.button.get() == b) throw ScriptError("the button that calls " + w.written + " is already held");
        int id = kPressId + 1;
        for (const Held& h : *held) id = std::max(id, h.pointerId + 1);
        const glm::vec2 at = centreOf(*b);
        engine::UIEventSystem::pointerDown(id, at);
        held->push_back({id, b, at});
    });
    script.add("up", "up OP", [held](const Args& a) {
        ScriptRunner::expectArgs(a, 1, "up OP");
        const Wanted w = parseWanted(a[0]);
        for (auto it = held->begin(); it != held->end(); ++it) {
            Button* b = it->button.get();
            if (!b || !callOf(*b, w, Lists::Any)) continue;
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
