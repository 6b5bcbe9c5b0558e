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

engine::Button* reach(const std::string& op) {
    try {
        return HudReach::tryReach(HudReach::parseWanted(op), HudReach::Lists::Any);
    } catch (const std::invalid_argument&) {
        return nullptr;
    }
}
}  // namespace

int PlayerHands::nextId() { return kFirstFinger + (lastId_++ % 1000); }

int PlayerHands::fingers() const { return static_cast<int>(held_.size()) + (stickFinger_ >= 0 ? 1 : 0); }

void PlayerHands::updateTouches() const { engine::Input::setTouchCount(fingers()); }

bool PlayerHands::canReach(const std::string& op) const { return reach(op) != nullptr; }

bool PlayerHands::tap(const std::string& op) {
    engine::Button* b = reach(op);
    if (!b) return false;
    const glm::vec2 at = HudReach::centreOf(*b);
    const int id = nextId();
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
    held_.erase(it);
    engine::UIEventSystem::pointerUp(f.id, f.at);
    updateTouches();
}

void PlayerHands::push(engine::Joystick& stick, const glm::vec2& deflection) {
    if (glm::length(deflection) < 1e-3f) {
        releaseStick();
        return;
    }
    const glm::vec2 centre = stick.screenCentre();
    const glm::vec2 at = centre + glm::vec2(std::clamp(deflection.x, -1.0f, 1.0f), std::clamp(deflection.y, -1.0f, 1.0f)) *
                                      stick.screenRadius();
    if (stickFinger_ >= 0 && stick_.get() != &stick) releaseStick();
    if (stickFinger_ < 0) {
        // The finger lands on the middle of the stick, then pushes.
        stickFinger_ = nextId();
        stick_ = &stick;
        engine::UIEventSystem::pointerDown(stickFinger_, centre);
        updateTouches();
    }
    stickAt_ = at;
    engine::UIEventSystem::pointerDrag(stickFinger_, at);
}

void PlayerHands::releaseStick() {
    if (stickFinger_ < 0) return;
    engine::UIEventSystem::pointerUp(stickFinger_, stickAt_);
    stickFinger_ = -1;
    stick_.reset();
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
    if (steer_ != 0.0f) steer(0.0f);
}
