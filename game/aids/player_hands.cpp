/*
 * Turns taps, holds and stick pushes into pointer events at screen positions, so that the UI
 * handles them as it would a finger. Each held button or pushed stick keeps its pointer id and
 * last position until it is let go, because the pointer up has to carry the id that went down.
 * Steering uses no finger and writes an input axis directly.
 */
#include "game/aids/player_hands.hpp"

#include <algorithm>

#include "engine/input/input.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/joystick.hpp"
#include "game/aids/hud_reach.hpp"

namespace {
// Pointer ids of the autopilot's fingers: clear of the script's and the window's.
constexpr int kFirstFinger = 3000;

// A malformed op counts as a button that cannot be reached, so callers get false instead of an
// exception.
engine::Button* reach(const std::string& op) {
    try {
        return HudReach::tryReach(HudReach::parseWanted(op), HudReach::Lists::Any);
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
}
}  // namespace

// Ids run from 3000 to 3999 and then start over, which keeps them inside the autopilot's own
// range.
int PlayerHands::nextId() { return kFirstFinger + (lastId_++ % 1000); }

int PlayerHands::fingers() const { return static_cast<int>(held_.size() + sticks_.size()); }

void PlayerHands::updateTouches() const { engine::Input::setTouchCount(fingers()); }

bool PlayerHands::canReach(const std::string& op) const { return reach(op) != nullptr; }

bool PlayerHands::tap(const std::string& op) {
    engine::Button* b = reach(op);
    if (!b) return false;
    const glm::vec2 at = HudReach::centreOf(*b);
    const int id = nextId();
    // Down and up follow at once, so a tap is never stored in held_ and leaves the touch count
    // alone.
    engine::UIEventSystem::pointerDown(id, at);
    engine::UIEventSystem::pointerUp(id, at);
    return true;
}

bool PlayerHands::hold(const std::string& op) {
    if (held_.count(op)) return true;
    engine::Button* b = reach(op);
    if (!b) return false;
    const Finger f{nextId(), HudReach::centreOf(*b)};
    engine::UIEventSystem::pointerDown(f.id, f.at);
    held_[op] = f;
    updateTouches();
    return true;
}

void PlayerHands::release(const std::string& op) {
    auto it = held_.find(op);
    if (it == held_.end()) return;
    const Finger f = it->second;
    // Erased before the pointer up, so that whatever the button then runs already sees the op as
    // not held. When releaseAll calls this, op refers to the key inside held_, so it must not be
    // read after this line.
    held_.erase(it);
    engine::UIEventSystem::pointerUp(f.id, f.at);
    updateTouches();
}

void PlayerHands::push(engine::Joystick& stick, const glm::vec2& deflection) {
    if (glm::length(deflection) < 1e-3f) {
        releaseStick(stick);
        return;
    }
    const glm::vec2 centre = stick.screenCentre();
    // Each axis is clamped by itself: with a radius of 60 pixels, a deflection of (0.5, 2) puts
    // the finger 30 right of and 60 above the middle.
    const glm::vec2 at = centre + glm::vec2(std::clamp(deflection.x, -1.0f, 1.0f), std::clamp(deflection.y, -1.0f, 1.0f)) *
                                      stick.screenRadius();
    auto it = std::find_if(sticks_.begin(), sticks_.end(), [&stick](const StickFinger& f) { return f.stick.get() == &stick; });
    if (it == sticks_.end()) {
        // The finger lands on the middle of the stick, then pushes.
        sticks_.push_back({&stick, nextId(), centre});
        it = std::prev(sticks_.end());
        engine::UIEventSystem::pointerDown(it->id, centre);
        updateTouches();
    }
    it->at = at;
    engine::UIEventSystem::pointerDrag(it->id, at);
}

void PlayerHands::releaseStick(engine::Joystick& stick) {
    auto it = std::find_if(sticks_.begin(), sticks_.end(), [&stick](const StickFinger& f) { return f.stick.get() == &stick; });
    if (it == sticks_.end()) return;
    const StickFinger f = *it;
    sticks_.erase(it);
    engine::UIEventSystem::pointerUp(f.id, f.at);
    updateTouches();
}

void PlayerHands::releaseStick() {
    if (sticks_.empty()) return;
    while (!sticks_.empty()) {
        const StickFinger f = sticks_.back();
        sticks_.pop_back();
        engine::UIEventSystem::pointerUp(f.id, f.at);
    }
    updateTouches();
}

void PlayerHands::steer(float x) {
    // Written every time: the walking stick feeds the same axis.
    steer_ = std::clamp(x, -1.0f, 1.0f);
    engine::Input::setAxis("Horizontal", steer_);
}

void PlayerHands::releaseAll() {
    while (!held_.empty()) release(held_.begin()->first);
    releaseStick();
    // Zero is written only after real steering, so an axis the walking stick is feeding is not
    // overwritten.
    if (steer_ != 0.0f) steer(0.0f);
}
