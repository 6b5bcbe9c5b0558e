/*
 * Holds one process-wide input state that setters write and the game's reads query. Key changes
 * take effect in the held state at once, but their down and up edges wait in pending flags until
 * newFrame() publishes them for one frame. Most reads pass through covered() first, while setters
 * ignore it and keep recording.
 */
#include "engine/input/input.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "engine/core/input_tap.hpp"

namespace engine {
namespace {
constexpr int kKeys = static_cast<int>(KeyCode::Count);
struct State {
    std::map<std::string, float, std::less<>> axes;
    bool held[kKeys] = {};
    bool pendingDown[kKeys] = {}, pendingUp[kKeys] = {};
    bool down[kKeys] = {}, up[kKeys] = {};
    int touches = 0;
    glm::vec3 accel{0.0f};
    std::set<const void*> covers;
};
State& st() {
    static State s;
    return s;
}
// Indexed by KeyCode, so the order must match the enum; a key added there without a name here
// leaves a null pointer.
const char* kNames[kKeys] = {"Q", "E", "Escape", "Space", "W", "A", "S", "D", "UpArrow", "DownArrow",
                             "LeftArrow", "RightArrow", "I", "J", "K", "L", "F11", "Return"};
}  // namespace

float Input::getAxis(std::string_view name) {
    if (covered()) return 0.0f;
    auto it = st().axes.find(name);
    float v = it == st().axes.end() ? 0.0f : it->second;
    auto key = [](KeyCode k) { return st().held[static_cast<int>(k)] ? 1.0f : 0.0f; };
    // Two keys for one direction count once, and opposite keys cancel. A held axis of 0.5 plus D
    // gives 1.5, which the clamp cuts to 1.
    if (name == "Horizontal")
        v += std::max(key(KeyCode::D), key(KeyCode::RightArrow)) - std::max(key(KeyCode::A), key(KeyCode::LeftArrow));
    else if (name == "Vertical")
        v += std::max(key(KeyCode::W), key(KeyCode::UpArrow)) - std::max(key(KeyCode::S), key(KeyCode::DownArrow));
    return std::clamp(v, -1.0f, 1.0f);
}
void Input::setAxis(std::string_view name, float v) {
    // NaN is caught first because std::clamp would let it through.
    const float value = std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
    const InputTap::Call tap;
    if (tap) {
        // Compared before the store below, so the tap hears only new axes and changed values.
        auto it = st().axes.find(name);
        if (it == st().axes.end() || it->second != value) tap->axis(name, value);
    }
    st().axes[std::string(name)] = value;
}

bool Input::getKey(KeyCode k) { return !covered() && st().held[static_cast<int>(k)]; }
bool Input::getKeyDown(KeyCode k) { return !covered() && st().down[static_cast<int>(k)]; }
bool Input::getKeyUp(KeyCode k) { return !covered() && st().up[static_cast<int>(k)]; }
void Input::setKey(KeyCode k, bool d) {
    const int i = static_cast<int>(k);
    // Repeated reports of the same state stop here and make no second edge.
    if (st().held[i] == d) return;
    if (const InputTap::Call tap; tap) tap->key(i, d);
    // A press and release between two frames sets both pending flags, so the next frame reads down
    // and up while getKey() is false.
    st().held[i] = d;
    (d ? st().pendingDown : st().pendingUp)[i] = true;
}
int Input::touchCount() { return covered() ? 0 : st().touches; }
void Input::setTouchCount(int n) {
    n = std::max(0, n);
    if (const InputTap::Call tap; tap && n != st().touches) tap->touches(n);
    st().touches = n;
}
glm::vec3 Input::acceleration() { return covered() ? glm::vec3(0.0f) : st().accel; }
glm::vec3 Input::heldAcceleration() { return st().accel; }
void Input::setAcceleration(const glm::vec3& g) {
    if (const InputTap::Call tap; tap && g != st().accel) tap->acceleration(g);
    st().accel = g;
}

void Input::setCovered(const void* owner, bool covering) {
    // A set, so an owner that covers twice is still removed by one stop.
    if (covering) st().covers.insert(owner);
    else st().covers.erase(owner);
}
bool Input::covered() { return !st().covers.empty(); }

void Input::newFrame() {
    auto& s = st();
    for (int i = 0; i < kKeys; ++i) {
        s.down[i] = s.pendingDown[i];
        s.up[i] = s.pendingUp[i];
        s.pendingDown[i] = s.pendingUp[i] = false;
    }
}

// Drops covers and pending edges too.
void Input::reset() { st() = State{}; }

bool Input::keyFromName(std::string_view name, KeyCode& out) {
    for (int i = 0; i < kKeys; ++i)
        if (name == kNames[i]) {
            out = static_cast<KeyCode>(i);
            return true;
        }
    // out is left unchanged.
    return false;
}
const char* Input::keyName(KeyCode k) { return kNames[static_cast<int>(k)]; }

}  // namespace engine
