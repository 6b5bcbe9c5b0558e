#pragma once
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "engine/core/component.hpp"

namespace engine {

/// Keys the game reads. Escape is also the phone's back button.
enum class KeyCode {
    Q, E, Escape, Space, W, A, S, D, UpArrow, DownArrow, LeftArrow, RightArrow, I, J, K, L, F11, Return,
    Count
};

/// What the player does with keys, axes, touches and tilt, as the game reads it. The platform layer
/// (window, sensors, on-screen joysticks) and the input script write it.
///
/// While something covers the whole screen (a full-screen ad, a consent dialog, the store's review sheet)
/// the game underneath takes nothing from the player: its reads give every key up, every axis at 0, no
/// tilt and no finger on the screen. What the devices hold is still kept, so a key held when the cover
/// goes reads held again at once.
class Input {
public:
    /// A named axis, -1..1: the standard "Horizontal"/"Vertical" and the virtual ones on-screen joysticks
    /// feed ("Horizontal1", "Vertical1", ...). The standard axes also follow the keyboard: D or the right
    /// arrow +1, A or the left arrow -1 (W/S and the up/down arrows for "Vertical"), added to the held
    /// value and clamped.
    static float getAxis(std::string_view name);
    /// Holds an axis at a value (clamped to -1..1) until it is set again.
    static void setAxis(std::string_view name, float value);
    static bool getKey(KeyCode k);
    /// True in the frame after the key went down.
    static bool getKeyDown(KeyCode k);
    static bool getKeyUp(KeyCode k);
    static void setKey(KeyCode k, bool down);
    static int touchCount();
    static void setTouchCount(int n);
    /// The device's acceleration in g; x points to the right of the screen (a phone on its right side
    /// reads about x = 1, lying flat about (0, 0, -1)).
    static glm::vec3 acceleration();
    static void setAcceleration(const glm::vec3& g);
    /// The acceleration last set, covered or not (for whoever sets it in parts).
    static glm::vec3 heldAcceleration();

    /// `owner` starts (true) or stops (false) covering the screen; it is covered while any owner covers it.
    static void setCovered(const void* owner, bool covering);
    static bool covered();

    /// Start of a frame: key presses and releases since the last frame become visible.
    static void newFrame();
    static void reset();
    static bool keyFromName(std::string_view name, KeyCode& out);
    static const char* keyName(KeyCode k);
};

/// On an object that covers the whole screen: while it is active the game's controls take nothing.
class InputCover : public Component {
    DELVECRAFT_COMPONENT(InputCover)
public:
    void onEnable() override { Input::setCovered(this, true); }
    void onDisable() override { Input::setCovered(this, false); }
};

}  // namespace engine
