/*
 * Merges key, game pad and pointer state into calls on Input and UIEventSystem. Held keys are kept
 * per source in heldBy_ and pad axes per pad in pads_, so several devices can drive one key or
 * axis without cancelling each other. Key and pointer changes go out at once, while axis values
 * wait until flushAxes() compares their sum with what it last wrote. The screen height must be set
 * before pointers arrive, because every position is flipped against it.
 */
#include "engine/platform/input_router.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/event_system.hpp"

namespace engine {
namespace {
// Below this share of full travel a stick reads as zero, so one that doesn't quite centre causes
// no drift.
constexpr float kStickDeadZone = 0.15f;
constexpr float kTriggerDeadZone = 0.05f;
constexpr float kGravity = 9.80665f;

struct KeyAxis {
    const char* axis;
    KeyCode plus, minus;
};
// "Horizontal" and "Vertical" follow WASD and the arrows inside Input itself (the keys are set held);
// the second joystick's axes come from I/J/K/L here.
const KeyAxis kKeyAxes[] = {
    {"Horizontal1", KeyCode::L, KeyCode::J},
    {"Vertical1", KeyCode::I, KeyCode::K},
};
// Indexed by PadAxis, so the order must match that enum. flushAxes() also walks this list, so an
// axis that is missing here is never written, even if keys drive it.
const char* kPadAxisNames[] = {"Horizontal", "Vertical",    "Horizontal1",
                               "Vertical1",  "LeftTrigger", "RightTrigger"};
}  // namespace

// Input hears only about changes to the combined state: with Space held by both keyboard and pad,
// releasing one sends nothing and releasing the second sends the key up.
void InputRouter::setHeld(int source, KeyCode k, bool down) {
    const bool before = held(k);
    if (down)
        heldBy_.insert({source, k});
    else
        heldBy_.erase({source, k});
    const bool after = held(k);
    if (before != after) Input::setKey(k, after);
}

bool InputRouter::held(KeyCode k) const {
    for (const auto& [source, key] : heldBy_)
        if (key == k) return true;
    return false;
}

void InputRouter::padAxis(int pad, PadAxis axis, float value) {
    // A NaN would survive the clamp and compare unequal to everything, so flushAxes() would write
    // it on each call.
    if (std::isnan(value)) value = 0.0f;
    pads_[{pad, axis}] = value;
}

void InputRouter::removePad(int pad) {
    for (auto it = pads_.begin(); it != pads_.end();)
        it = it->first.first == pad ? pads_.erase(it) : std::next(it);
    // Collected first because setHeld() erases from heldBy_, which would invalidate the iterator
    // of a loop running over it.
    std::vector<KeyCode> keys;
    for (const auto& [source, key] : heldBy_)
        if (source == pad) keys.push_back(key);
    for (KeyCode k : keys)
        setHeld(pad, k, false);
}

float InputRouter::deviceAxis(const std::string& name) const {
    float v = 0.0f;
    for (const KeyAxis& ka : kKeyAxes)
        if (name == ka.axis) v += (held(ka.plus) ? 1.0f : 0.0f) - (held(ka.minus) ? 1.0f : 0.0f);
    for (const auto& [key, value] : pads_)
        if (name == kPadAxisNames[static_cast<int>(key.second)]) v += value;
    // Opposite keys cancel to 0, and a stick at 0.8 plus a held key gives 1.8, cut to 1.
    return std::clamp(v, -1.0f, 1.0f);
}

void InputRouter::flushAxes() {
    auto flush = [this](const char* name) {
        const float v = deviceAxis(name);
        auto it = written_.find(name);
        // An axis never written counts as 0, so a resting device doesn't overwrite a value set by
        // someone else.
        const float before = it == written_.end() ? 0.0f : it->second;
        if (v != before) {
            Input::setAxis(name, v);
            written_[name] = v;
        }
    };
    for (const char* n : kPadAxisNames)
        flush(n);
}

void InputRouter::pointerDown(int id, const glm::vec2& p) {
    if (pointers_.count(id)) pointerUp(id, p);  // a lost release: finish the old press first
    const glm::vec2 s = toScreen(p);
    pointers_[id] = s;
    Input::setTouchCount(pointerCount());
    UIEventSystem::pointerDown(id, s);
}

void InputRouter::pointerMove(int id, const glm::vec2& p) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    const glm::vec2 s = toScreen(p);
    if (s == it->second) return;
    it->second = s;
    UIEventSystem::pointerDrag(id, s);
}

void InputRouter::pointerUp(int id, const glm::vec2& p) {
    auto it = pointers_.find(id);
    if (it == pointers_.end()) return;
    const glm::vec2 s = toScreen(p);
    // Erased before the count is taken, so the touch count no longer includes this pointer.
    pointers_.erase(it);
    Input::setTouchCount(pointerCount());
    UIEventSystem::pointerUp(id, s);
}

void InputRouter::releaseAll() {
    // Released where they last were, so a held pedal lets go but nothing is clicked by surprise elsewhere.
    const auto pointers = pointers_;
    // Iterates over a copy since pointerUp() erases entries. Stored positions are already flipped,
    // so they are flipped back here: at height 720, a stored 700 goes in as 20 and becomes 700
    // again.
    for (const auto& [id, at] : pointers)
        pointerUp(id, {at.x, screenHeight_ - at.y});
    const auto held = heldBy_;
    for (const auto& [source, key] : held)
        setHeld(source, key, false);
    pads_.clear();
    flushAxes();
}

float InputRouter::stick(int raw) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, -1.0f, 1.0f);
    const float a = std::abs(v);
    if (a < kStickDeadZone) return 0.0f;
    // Rescaled so output starts at 0 at the dead zone's edge instead of jumping: half travel gives
    // (0.5 - 0.15) / 0.85, about 0.41, and full travel still gives 1.
    return std::copysign((a - kStickDeadZone) / (1.0f - kStickDeadZone), v);
}

float InputRouter::trigger(int raw) {
    const float v = std::clamp(static_cast<float>(raw) / 32767.0f, 0.0f, 1.0f);
    return v < kTriggerDeadZone ? 0.0f : (v - kTriggerDeadZone) / (1.0f - kTriggerDeadZone);
}

glm::vec3 InputRouter::accelerationInG(const glm::vec3& d, ScreenOrientation o) {
    // The screen's right and up in device axes, as the screen is turned.
    glm::vec2 right{1, 0}, up{0, 1};
    switch (o) {
        case ScreenOrientation::Portrait:
            break;
        case ScreenOrientation::Landscape:
            right = {0, -1}, up = {1, 0};
            break;  // device's right side up
        case ScreenOrientation::LandscapeFlipped:
            right = {0, 1}, up = {-1, 0};
            break;  // its left side up
        case ScreenOrientation::PortraitFlipped:
            right = {-1, 0}, up = {0, -1};
            break;
    }
    // Held upright in Landscape, the reading is about (9.8, 0, 0); right (0, -1) and up (1, 0)
    // turn it into (0, 9.8, 0), and the result is (0, -1, 0).
    const glm::vec3 screen{right.x * d.x + right.y * d.y, up.x * d.x + up.y * d.y, d.z};
    // The sensor reads the push that holds the device up; the game reads gravity's pull.
    return -screen / kGravity;
}

}  // namespace engine
