#pragma once
#include <glm/glm.hpp>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "engine/input/input.hpp"

namespace engine {

/// The axes and triggers of a game pad.
enum class PadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

/// How the screen is turned relative to the device's natural (portrait) orientation.
enum class ScreenOrientation { Portrait, Landscape, PortraitFlipped, LandscapeFlipped };

/// Turns the player's devices into the engine's input, without knowing the platform library:
/// - keys: held while any device holds them (the keyboard's Space and a pad's A button both brake);
/// - axes: I/J/K/L give "Vertical1" and "Horizontal1", a pad's sticks "Horizontal" / "Vertical" and the
///   same two, its triggers "LeftTrigger" and "RightTrigger" (0..1); the arrows and WASD are held keys,
///   which Input adds to "Horizontal" and "Vertical" itself. Devices add up (clamped); an axis is written
///   only when the devices' value for it changes, so an on-screen joystick that feeds the same axis keeps
///   its value while the devices rest;
/// - pointers: the mouse and fingers become UI pointer presses, drags and releases, in screen pixels with
///   the origin at the bottom-left (windows report from the top-left).
class InputRouter {
  public:
    /// Pointer ids of the mouse and the first finger (clear of the ids input scripts use).
    static constexpr int kMousePointer = 1000;
    static constexpr int kFirstFinger = 1001;

    void keyboardKey(KeyCode k, bool down) { setHeld(-1, k, down); }
    void padButton(int pad, KeyCode k, bool down) { setHeld(pad, k, down); }
    /// Sticks -1..1 with up and right positive; triggers 0..1.
    void padAxis(int pad, PadAxis axis, float value);
    /// A pad went away: its buttons and sticks let go.
    void removePad(int pad);
    /// Writes every axis whose value from the devices changed since the last call.
    void flushAxes();
    /// The devices' value of an axis now (what flushAxes() writes).
    float deviceAxis(const std::string& name) const;

    /// Pixels; positions come in from the top-left and go out from the bottom-left.
    void setScreenHeight(float h) { screenHeight_ = h; }
    void pointerDown(int id, const glm::vec2& fromTopLeft);
    void pointerMove(int id, const glm::vec2& fromTopLeft);
    void pointerUp(int id, const glm::vec2& fromTopLeft);
    int pointerCount() const { return static_cast<int>(pointers_.size()); }
    bool pointerHeld(int id) const { return pointers_.count(id) > 0; }

    /// Lets go of every pointer, key and stick (the window lost focus; nothing stays held).
    void releaseAll();

    /// A raw stick reading (-32768..32767) with a dead zone in the middle, -1..1.
    static float stick(int raw);
    /// A raw trigger reading (0..32767) with a small dead zone, 0..1.
    static float trigger(int raw);
    /// An accelerometer reading (m/s², device axes: x right, y top, z out of the screen, at rest +g
    /// away from the ground) as the game reads tilt: in g, x to the right of the screen as it is turned,
    /// lying flat about (0, 0, -1).
    static glm::vec3 accelerationInG(const glm::vec3& deviceMs2, ScreenOrientation o);

  private:
    void setHeld(int source, KeyCode k, bool down);
    bool held(KeyCode k) const;
    glm::vec2 toScreen(const glm::vec2& fromTopLeft) const {
        return {fromTopLeft.x, screenHeight_ - fromTopLeft.y};
    }

    std::set<std::pair<int, KeyCode>> heldBy_;
    std::map<std::pair<int, PadAxis>, float> pads_;
    std::map<std::string, float> written_;
    std::map<int, glm::vec2> pointers_;
    float screenHeight_ = 0.0f;
};

}  // namespace engine
