/*
 * Turns a call written as text into the button on screen that would make it, and checks that a
 * touch at the button's centre really lands on it. The text is split into an operation and an
 * optional argument, matched against the call lists of the buttons in draw order, and the winner
 * is then tested against the screen's edges and the event system's own hit result. The throwing
 * and the quiet lookups share this one search and differ only in how a failure comes out. Nothing
 * is kept between calls.
 */
#include "game/aids/hud_reach.hpp"

#include <stdexcept>
#include <vector>

#include "engine/data/reflect.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"

namespace HudReach {
namespace {
using engine::Button;
using engine::OpBinding;

// Splits at the first parenthesis: "Go(2)" gives op "Go" and arg "2", while plain "Go" leaves arg
// unset, which later matches whatever argument a button has. "Go()" gives an empty argument, which
// is not the same as none. "(2)" and "Go(2" throw.
Wanted parse(const std::string& w) {
    Wanted out{w, w, std::nullopt};
    const size_t open = w.find('(');
    if (open != std::string::npos) {
        if (w.back() != ')' || open == 0) throw std::invalid_argument("expected OP or OP(ARG), got '" + w + "'");
        out.op = w.substr(0, open);
        out.arg = w.substr(open + 1, w.size() - open - 2);
    }
    return out;
}

bool argMatches(const OpBinding& b, const std::string& arg) {
    if (b.argText() == arg) return true;
    // Float arguments also match by value, so "1.50" finds a button bound to 1.5 however its text
    // is written. The used count rejects trailing characters such as "1.5x", and text that is no
    // number at all makes stof throw, which counts as no match.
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

const OpBinding* callOf(const Button& b, const Wanted& w, Lists lists) {
    if (const OpBinding* c = findCall(b.onClick, w)) return c;
    if (lists == Lists::Click) return nullptr;
    if (const OpBinding* c = findCall(b.onPress, w)) return c;
    return findCall(b.onRelease, w);
}

glm::vec2 centre(const Button& b) {
    auto* rt = b.gameObject().getComponent<engine::RectTransform>();
    // Without a rect the centre is (-1, -1), which the bounds check in reachableButton reports as
    // off the screen.
    return rt ? rt->screenRect().center() : glm::vec2(-1.0f);
}

/// The topmost active, interactable button that makes the wanted call, checked to be where a finger can
/// reach it. Throws the script error a player would understand, or (quiet) returns nullptr.
Button* reachableButton(const Wanted& w, Lists lists, bool quiet = false) {
    std::vector<std::pair<Button*, const OpBinding*>> found;
    const auto order = engine::UIEventSystem::drawOrder();
    // Walked from the end of the draw order, so that the first entry found is the topmost button.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        auto* b = (*it)->gameObject().getComponent<Button>();
        if (!b || !b->isActiveAndEnabled() || !b->interactable) continue;
        if (const OpBinding* c = callOf(*b, w, lists)) found.emplace_back(b, c);
    }
    if (found.empty()) {
        if (quiet) return nullptr;
        throw std::invalid_argument("no active button calls " + w.written);
    }
    if (!w.arg) {
        // With no argument given, several buttons are fine as long as their calls read the same;
        // two different arguments are ambiguous and fail here instead of one being picked
        // silently.
        for (auto& [b, c] : found)
            if (c->describe() != found.front().second->describe()) {
                if (quiet) return nullptr;
                throw std::invalid_argument("more than one button calls " + w.op + " (" + found.front().second->describe() +
                                  ", " + c->describe() + "); write the argument: " + w.op + "(ARG)");
            }
    }
    Button* b = found.front().first;
    const glm::vec2 centre = HudReach::centre(*b);
    const glm::vec2 screen = engine::Canvas::screenSize();
    if (centre.x < 0 || centre.y < 0 || centre.x > screen.x || centre.y > screen.y) {
        if (quiet) return nullptr;
        throw std::invalid_argument("the button that calls " + w.written + " is off the screen");
    }
    engine::GameObject* top = engine::UIEventSystem::hit(centre, order);
    if (top != &b->gameObject()) {
        if (quiet) return nullptr;
        // Name what lies on top there: the element a finger would touch instead.
        std::string cover = top ? top->path() : std::string("?");
        // The hit test can return nothing even though an image lies there, so the topmost image
        // that takes raycasts at that point is named instead; "?" stays when there is none.
        if (!top)
            for (auto it = order.rbegin(); it != order.rend(); ++it) {
                auto* img = (*it)->gameObject().getComponent<engine::Image>();
                if (img && img->isActiveAndEnabled() && img->raycastTarget && (*it)->screenRect().contains(centre)) {
                    cover = (*it)->gameObject().path();
                    break;
                }
            }
        throw std::invalid_argument("the button that calls " + w.written + " is covered by '" + cover + "'");
    }
    return b;
}

}  // namespace

Wanted parseWanted(const std::string& w) { return parse(w); }
bool calls(const Button& b, const Wanted& w, Lists lists) { return callOf(b, w, lists) != nullptr; }
glm::vec2 centreOf(const Button& b) { return centre(b); }
Button& reachable(const Wanted& w, Lists lists) { return *reachableButton(w, lists); }
Button* tryReach(const Wanted& w, Lists lists) { return reachableButton(w, lists, true); }

}  // namespace HudReach
