#pragma once
#include <glm/glm.hpp>
#include <string>
#include <string_view>

namespace engine {

enum class KeyCode {
    Q, E, Escape, Space, W, A, S, D, UpArrow, DownArrow, LeftArrow, RightArrow, I, J, K, L, F11, Return,
    Count
};

/// What the player does with keys, axes, touches and tilt, as the game reads it. The platform layer
/// (window, sensors, on-screen joysticks) and the input script write it.
class Input {
public:
    /// A named axis, -1..1: the standard "Horizontal"/"Vertical" and the virtual ones joysticks feed.
    static float getAxis(std::string_view name);
    static void setAxis(std::string_view name, float value);
    static bool getKey(KeyCode k);
    /// True in the frame after the key went down.
    static bool getKeyDown(KeyCode k);
    static bool getKeyUp(KeyCode k);
    static void setKey(KeyCode k, bool down);
    static int touchCount();
    static void setTouchCount(int n);
    /// The device's acceleration in g; x points to the right of the screen.
    static glm::vec3 acceleration();
    static void setAcceleration(const glm::vec3& g);

    /// Start of a frame: key presses and releases since the last frame become visible.
    static void newFrame();
    static void reset();
    static bool keyFromName(std::string_view name, KeyCode& out);
    static const char* keyName(KeyCode k);
};

}  // namespace engine
