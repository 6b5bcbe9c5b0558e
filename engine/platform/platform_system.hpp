#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/core/engine.hpp"
#include "engine/platform/input_router.hpp"

namespace engine {

class Window;

/// The platform's events at the start of each frame: quitting, focus and the app going to the background
/// (to the engine's focus hooks), resizing (the canvases' screen size), F11 (full screen), and the
/// player's keyboard, mouse, fingers, game pads and accelerometer (through an InputRouter). Install it
/// before the input system, so this frame's presses show in this frame.
class PlatformSystem : public EngineSystem {
  public:
    explicit PlatformSystem(Window& window);
    ~PlatformSystem() override;

    /// Hands the devices' events to the game, unless its owner does that between frames (handOver()).
    void beginFrame() override;
    /// Hands the events waiting in the platform's queue, the accelerometer's reading and the axes they
    /// moved to the game now. An owner that calls it between frames (setHandedOverBetweenFrames(true))
    /// gives the game its devices' input where a script's commands come, before a frame takes its time
    /// step: a frame's input never changes that frame's step, and a replay of the input is exact.
    void handOver();
    void setHandedOverBetweenFrames(bool between) { betweenFrames_ = between; }
    InputRouter& router() { return router_; }

    // Events put in the platform's queue as the devices would send them, handled with the next frame's
    // events exactly as a player's (input scripts drive a window through here).
    /// A key by its position on the keyboard.
    void postKey(KeyCode key, bool down);
    /// The left mouse button at a point of the window (screen coordinates, from the top-left).
    void postMouseButton(glm::ivec2 at, bool down);
    /// The mouse moved to a point, its left button held or not.
    void postMouseMotion(glm::ivec2 at, bool leftHeld);
    /// A game pad's axis ("leftx", "lefty", "rightx", "righty": -1..1, y down as pads report it;
    /// "lefttrigger", "righttrigger": 0..1) or button ("a", "b", "x", "y", "back", "start", "dpup",
    /// "dpdown", "dpleft", "dpright"), from a pad that need not be plugged in. False for an unknown name.
    bool postPadAxis(const std::string& axis, float value);
    bool postPadButton(const std::string& button, bool down);
    /// The instance id posted pad events carry.
    static constexpr int kPostedPad = 4242;

  private:
    struct Impl;
    void handle(const void* event);
    void focus(bool focused);
    void screenChanged();

    Window& window_;
    InputRouter router_;
    std::unique_ptr<Impl> impl_;
    bool focused_ = true;
    bool betweenFrames_ = false;
};

}  // namespace engine
